/*
 * Turns a filter block into a tree of nodes and tests rows against that tree. TDecoder checks the
 * header and then reads nodes from offset 0, children first. It builds each slot only once and
 * tracks each node's height and written-out size, so that shared nodes cannot stand for a tree
 * that is too deep or too large. The nodes it makes are owned by the TFilterExpression. TEvaluator
 * walks the tree for one row, using the column types kept at decode time to treat date columns as
 * time stamps and to widen 16-bit literals compared against word fields. Accepts reports whether
 * the root's value counts as true.
 */
#include "platform/db/engine/filterblock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/db/engine/collation.h"
#include "platform/db/engine/encodings.h"
#include "platform/db/engine/engineerror.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"

namespace {

constexpr size_t HeaderSize = 10;
// A node's offset divided by NodeSize is its slot number, so offset 28 is slot 2.
constexpr size_t NodeSize = 14;
// The most nodes a block's tree can have written out one slot per node. A node that two places
// of a block share is evaluated once for each place, so a block of a few dozen shared nodes
// could stand for a tree of billions; the tree a block stands for is held to what a block could
// hold without sharing.
constexpr size_t MaxTreeNodes = (UINT16_MAX - HeaderSize) / NodeSize;

enum class TNodeKind { Operator, Field, Constant };

// What a value stands for when it is compared: dates and times compare by milliseconds.
enum class TValueKind { Plain, DateTime };

// Field nodes of date columns and date, time and date-time literals are DateTime. Arithmetic and
// condition results are always Plain.
struct TOperand {
  TFieldValue Value;
  TValueKind Kind = TValueKind::Plain;
};

// The bytes are copied rather than read through a cast pointer, so a value may sit at any offset
// in the block.
template <class T>
T Read(const uint8_t* Where) {
  T Value;
  std::memcpy(&Value, Where, sizeof Value);
  return Value;
}

bool IsDateType(TFieldType Type) {
  return Type == ftDate || Type == ftTime || Type == ftDateTime || Type == ftTimeStamp;
}

// Null is false and a Boolean is itself. A number is true when non-zero, and anything else is true
// when its text is not empty.
bool Truthy(const TFieldValue& Value) {
  if (Value.IsNull()) return false;
  if (Value.IsBoolean()) return Value.Boolean();
  if (Value.IsNumber()) return Value.Float() != 0;
  return !Value.String().empty();
}

// Booleans count as 1 or 0. A string counts only when its conversion to ftFloat is not blank, so
// "12.5" gives 12.5. Any other value is refused, and callers then give a blank result or compare
// without numbers.
bool AsNumber(const TFieldValue& Value, double& Number) {
  if (Value.IsNumber()) {
    Number = Value.Float();
    return true;
  }
  if (Value.IsBoolean()) {
    Number = Value.Boolean() ? 1 : 0;
    return true;
  }
  if (!Value.IsString()) return false;
  const TFieldValue Converted = EngineValueForType(Value, ftFloat);
  if (Converted.IsNull()) return false;
  Number = Converted.Float();
  return true;
}

}  // namespace

// Left and Right point into the owning expression's node list and may both name the same shared
// node. Column is the cursor column that a field node reads.
struct TFilterExpression::TNode {
  TNodeKind Kind = TNodeKind::Constant;
  uint32_t Code = 0;
  const TNode* Left = nullptr;
  const TNode* Right = nullptr;
  int Column = -1;
  TOperand Constant;
  // A constant written as a 16-bit literal: its bits may stand for a word above 32767.
  bool SmallLiteral = false;
};

TFilterExpression::~TFilterExpression() = default;

namespace {

// Used for one Decode. Every node it builds is moved into Nodes, which the caller owns, and FMade
// keeps only raw pointers to them.
class TDecoder {
 public:
  TDecoder(const uint8_t* Block, size_t Size, const std::vector<TEngineColumn>& Columns,
           std::vector<std::unique_ptr<TFilterExpression::TNode>>& Nodes)
      : FBlock(Block), FSize(Size), FColumns(Columns), FNodes(Nodes) {}

  // With three nodes, the literal pool must start at 10 + 3 × 14 = 52, and Total must lie between
  // 52 and Size. The pool ends at Total, so any bytes past it are ignored. The per-slot tables are
  // sized before the root is read.
  int Run(const TFilterExpression::TNode*& Root) {
    if (!FBlock || FSize < HeaderSize) return engInvalidFilter;
    const uint16_t Version = Read<uint16_t>(FBlock);
    const uint16_t Total = Read<uint16_t>(FBlock + 2);
    FCount = Read<uint16_t>(FBlock + 4);
    const uint16_t NodeStart = Read<uint16_t>(FBlock + 6);
    const uint16_t LiteralStart = Read<uint16_t>(FBlock + 8);
    if (Version != 1 || FCount == 0 || NodeStart != HeaderSize ||
        LiteralStart != HeaderSize + NodeSize * static_cast<size_t>(FCount) || Total < LiteralStart ||
        Total > FSize)
      return engInvalidFilter;
    FNodeArea = FBlock + NodeStart;
    FPool = FBlock + LiteralStart;
    FPoolSize = Total - LiteralStart;
    FMade.assign(FCount, nullptr);
    FVisiting.assign(FCount, false);
    FHeight.assign(FCount, 0);
    FTreeSize.assign(FCount, 0);
    return Node(0, Root, 0);
  }

 private:
  // Reads the slot at Offset, counted from the node area, as a node at Depth. Children are read
  // before the node itself is recorded, so a failing child fails the whole decode.
  int Node(size_t Offset, const TFilterExpression::TNode*& Result, int Depth) {
    if (Depth > FilterBlockMaxDepth) return engInvalidFilter;
    if (Offset % NodeSize != 0 || Offset / NodeSize >= FCount) return engInvalidFilter;
    const size_t Index = Offset / NodeSize;
    // A node built earlier is reused, not rebuilt. For example, a subtree of height 10 met again
    // at depth 250 would reach 260 and is refused.
    if (FMade[Index]) {
      // A shared node: its subtree is read again in this place, as deep as it goes from here.
      if (Depth + FHeight[Index] > FilterBlockMaxDepth) return engInvalidFilter;
      Result = FMade[Index];
      return engOK;
    }
    // A node reached again while it is being read would make the tree a loop.
    if (FVisiting[Index]) return engInvalidFilter;
    // Cleared only once the node is built. A failed read abandons the decode, so a flag left set
    // is never looked at again.
    FVisiting[Index] = true;
    const uint8_t* Slot = FNodeArea + Offset;
    auto Made = std::make_unique<TFilterExpression::TNode>();
    const uint32_t Class = Read<uint32_t>(Slot);
    const uint32_t Code = Read<uint32_t>(Slot + 4);
    int Status = engOK;
    // Only the listed codes are admitted, so the evaluator's default branch sees comparison codes
    // only.
    if (Class == 2) {
      Made->Kind = TNodeKind::Operator;
      Made->Code = Code;
      switch (Code) {
        case fopEqual:
        case fopNotEqual:
        case fopGreater:
        case fopLess:
        case fopGreaterOrEqual:
        case fopLessOrEqual:
        case fopAnd:
        case fopOr:
        case fopAdd:
        case fopSubtract:
        case fopMultiply:
        case fopDivide:
          break;
        default:
          return engInvalidFilter;
      }
      Status = Node(Read<uint16_t>(Slot + 8), Made->Left, Depth + 1);
      if (Status == engOK) Status = Node(Read<uint16_t>(Slot + 10), Made->Right, Depth + 1);
    } else if (Class == 4 && Code == 13) {
      Made->Kind = TNodeKind::Field;
      std::string Name;
      // The whole pool is the limit, so a name may run up to the pool's end as long as its zero
      // lies within it.
      Status = PoolText(Read<uint16_t>(Slot + 10), FPoolSize, Name);
      if (Status == engOK) {
        for (size_t Column = 0; Column < FColumns.size() && Made->Column < 0; ++Column)
          if (SameText(FColumns[Column].Name, Name)) Made->Column = static_cast<int>(Column);
        if (Made->Column < 0) Status = engFieldNotFound;
      }
    } else if (Class == 5 && Code == 14) {
      Made->Kind = TNodeKind::Constant;
      const uint16_t Type = Read<uint16_t>(Slot + 8);
      Made->SmallLiteral = Type == fltSmallint;
      Status = Constant(Type, Read<uint16_t>(Slot + 10), Read<uint16_t>(Slot + 12), Made->Constant);
    } else {
      Status = engInvalidFilter;
    }
    if (Status != engOK) return Status;
    // Both children were read successfully, so their heights and sizes are already set. Leaves
    // have height 0. An AND whose two sides are the same 3000-node subtree counts 1 + 3000 + 3000
    // = 6001 and is refused.
    if (Made->Kind == TNodeKind::Operator) {
      const size_t Left = Read<uint16_t>(Slot + 8) / NodeSize, Right = Read<uint16_t>(Slot + 10) / NodeSize;
      FHeight[Index] = 1 + std::max(FHeight[Left], FHeight[Right]);
      FTreeSize[Index] = 1 + FTreeSize[Left] + FTreeSize[Right];
      if (FTreeSize[Index] > MaxTreeNodes) return engInvalidFilter;
    } else {
      FTreeSize[Index] = 1;
    }
    FVisiting[Index] = false;
    // Recorded only now, so later references to this slot reuse the finished node.
    FMade[Index] = Made.get();
    Result = Made.get();
    FNodes.push_back(std::move(Made));
    return engOK;
  }

  // Looks for the ending zero within Limit bytes of Offset, never past the pool, and refuses a
  // text that has none there.
  int PoolText(size_t Offset, size_t Limit, std::string& Text) const {
    if (Offset >= FPoolSize) return engInvalidFilter;
    const size_t End = std::min(FPoolSize, Offset + Limit);
    const void* Zero = std::memchr(FPool + Offset, 0, End - Offset);
    if (!Zero) return engInvalidFilter;
    Text.assign(reinterpret_cast<const char*>(FPool + Offset),
                static_cast<const uint8_t*>(Zero) - (FPool + Offset));
    return engOK;
  }

  int Constant(uint16_t Type, uint16_t Size, uint16_t Offset, TOperand& Value) const {
    // The sum is taken in size_t so two 16-bit values cannot wrap. Need then checks each type's
    // width against the literal's Size.
    if (static_cast<size_t>(Offset) + Size > FPoolSize) return engInvalidFilter;
    const uint8_t* Where = FPool + Offset;
    auto Need = [&](size_t Bytes) { return Size >= Bytes; };
    switch (Type) {
      case fltString: {
        std::string Text;
        // Size bounds the search, so a string's zero must fall inside its declared size, and a
        // size of 0 is refused.
        if (Size == 0 || PoolText(Offset, Size, Text) != engOK) return engInvalidFilter;
        Value.Value = TFieldValue(std::move(Text));
        return engOK;
      }
      case fltDate:
        if (!Need(4)) return engInvalidFilter;
        // The day number is shifted by DateDelta onto TDateTime's day count.
        Value.Value = TFieldValue(static_cast<double>(Read<int32_t>(Where)) - DateDelta);
        Value.Kind = TValueKind::DateTime;
        return engOK;
      case fltBoolean:
        if (!Need(2)) return engInvalidFilter;
        Value.Value = TFieldValue(Read<int16_t>(Where) != 0);
        return engOK;
      case fltSmallint:
        if (!Need(2)) return engInvalidFilter;
        Value.Value = TFieldValue(static_cast<int64_t>(Read<int16_t>(Where)));
        return engOK;
      case fltInteger:
        if (!Need(4)) return engInvalidFilter;
        Value.Value = TFieldValue(static_cast<int64_t>(Read<int32_t>(Where)));
        return engOK;
      case fltFloat: {
        if (!Need(8)) return engInvalidFilter;
        const double Number = Read<double>(Where);
        // Non-finite values are refused, so no float literal brings NaN or infinity into a
        // comparison.
        if (!std::isfinite(Number)) return engInvalidFilter;
        Value.Value = TFieldValue(Number);
        return engOK;
      }
      case fltBCD: {
        if (!Need(sizeof(TEngineBcd))) return engInvalidFilter;
        TEngineBcd Bcd;
        std::memcpy(&Bcd, Where, sizeof Bcd);
        double Number = 0;
        // A BCD value that does not convert makes the whole block invalid.
        if (EngineBcdToFloat(Bcd, Number) != engOK) return engInvalidFilter;
        Value.Value = TFieldValue(Number);
        return engOK;
      }
      case fltTime: {
        if (!Need(4)) return engInvalidFilter;
        const int32_t MSecs = Read<int32_t>(Where);
        // Only milliseconds within one day are accepted, and they become a fraction of a day:
        // 43200000 ms gives 0.5.
        if (MSecs < 0 || MSecs >= MSecsPerDay) return engInvalidFilter;
        Value.Value = TFieldValue(static_cast<double>(MSecs) / MSecsPerDay);
        Value.Kind = TValueKind::DateTime;
        return engOK;
      }
      case fltDateTime: {
        if (!Need(8)) return engInvalidFilter;
        const double MSecs = Read<double>(Where);
        // Bounded before it is turned into a time stamp and then into TDateTime days.
        if (!std::isfinite(MSecs) || std::fabs(MSecs) > 1e15) return engInvalidFilter;
        Value.Value = TFieldValue(TimeStampToDateTime(MSecsToTimeStamp(MSecs)));
        Value.Kind = TValueKind::DateTime;
        return engOK;
      }
      default:
        return engInvalidFilter;
    }
  }

  const uint8_t* FBlock;
  size_t FSize;
  const std::vector<TEngineColumn>& FColumns;
  std::vector<std::unique_ptr<TFilterExpression::TNode>>& FNodes;
  size_t FCount = 0;
  const uint8_t* FNodeArea = nullptr;
  const uint8_t* FPool = nullptr;
  size_t FPoolSize = 0;
  // Per slot, the node built from it, or null while it is unread.
  std::vector<const TFilterExpression::TNode*> FMade;
  // Per slot, whether it lies on the path currently being read from the root.
  std::vector<bool> FVisiting;
  // Of each node read: the longest path below it, and the nodes of its subtree written out.
  std::vector<int> FHeight;
  std::vector<size_t> FTreeSize;
};

// Holds references to one row and the column types, so it lives only for one Accepts call. It
// evaluates recursively, within the depth Decode allowed.
class TEvaluator {
 public:
  TEvaluator(const TEngineRow& Row, const std::vector<TFieldType>& Types) : FRow(Row), FTypes(Types) {}

  TOperand Evaluate(const TFilterExpression::TNode* Node) const {
    switch (Node->Kind) {
      case TNodeKind::Field: {
        TOperand Result;
        const auto Column = static_cast<size_t>(Node->Column);
        // A column beyond the row's end leaves the value at its default. A date column makes the
        // value compare as a time stamp.
        if (Column < FRow.size()) Result.Value = FRow[Column];
        if (Column < FTypes.size() && IsDateType(FTypes[Column])) Result.Kind = TValueKind::DateTime;
        return Result;
      }
      case TNodeKind::Constant:
        return Node->Constant;
      case TNodeKind::Operator:
        break;
    }
    switch (Node->Code) {
      case fopAnd:
        // && and || stop early, so the right side is not evaluated once the left side decides.
        return Condition(Truthy(Evaluate(Node->Left).Value) && Truthy(Evaluate(Node->Right).Value));
      case fopOr:
        return Condition(Truthy(Evaluate(Node->Left).Value) || Truthy(Evaluate(Node->Right).Value));
      case fopAdd:
      case fopSubtract:
      case fopMultiply:
      case fopDivide:
        return Arithmetic(Node->Code, Evaluate(Node->Left), Evaluate(Node->Right));
      default:
        // Side is applied with the operands in both orders, so a 16-bit literal is widened
        // whichever side of a word field it stands on.
        return Condition(Compare(Node->Code, Side(Node->Left, Node->Right), Side(Node->Right, Node->Left)));
    }
  }

 private:
  // The 16-bit literal is read as signed, which suits small integers; set against a word field it
  // holds the word's low 16 bits, so 40000 must not be taken for -25536.
  TOperand Side(const TFilterExpression::TNode* Node, const TFilterExpression::TNode* Other) const {
    TOperand Result = Evaluate(Node);
    if (Node->Kind == TNodeKind::Constant && Node->SmallLiteral && Other->Kind == TNodeKind::Field &&
        static_cast<size_t>(Other->Column) < FTypes.size() &&
        FTypes[static_cast<size_t>(Other->Column)] == ftWord && Result.Value.IsInteger())
      Result.Value = TFieldValue(Result.Value.Integer() & 0xFFFF);
    return Result;
  }

  static TOperand Condition(bool Value) {
    TOperand Result;
    Result.Value = TFieldValue(Value);
    return Result;
  }

  // Gives a Plain number, or a blank operand when a side is not a number, when dividing by zero,
  // or when the result is not finite. So 7 / 0 is blank, and so is a text that does not convert
  // plus 1.
  static TOperand Arithmetic(uint32_t Code, const TOperand& Left, const TOperand& Right) {
    TOperand Result;
    double A = 0, B = 0;
    if (!AsNumber(Left.Value, A) || !AsNumber(Right.Value, B)) return Result;
    double Number = 0;
    switch (Code) {
      case fopAdd:
        Number = A + B;
        break;
      case fopSubtract:
        Number = A - B;
        break;
      case fopMultiply:
        Number = A * B;
        break;
      default:
        if (B == 0) return Result;
        Number = A / B;
        break;
    }
    if (!std::isfinite(Number)) return Result;
    Result.Value = TFieldValue(Number);
    return Result;
  }

  static bool Compare(uint32_t Code, const TOperand& Left, const TOperand& Right) {
    int Order;
    // Blank means null or an empty text.
    const bool LeftBlank = Left.Value.IsNull() || (Left.Value.IsString() && Left.Value.String().empty());
    const bool RightBlank = Right.Value.IsNull() || (Right.Value.IsString() && Right.Value.String().empty());
    if (LeftBlank || RightBlank) {
      // Both blank gives 0, and blank against a value gives -1 or 1, so blanks sort first. A blank
      // Amount against 10 gives -1, so "Amount < 10" keeps it.
      Order = (LeftBlank ? 0 : 1) - (RightBlank ? 0 : 1);
    } else if (Left.Kind == TValueKind::DateTime || Right.Kind == TValueKind::DateTime) {
      double A = 0, B = 0;
      // When either side is a date, both must convert to numbers to compare by milliseconds.
      // Otherwise the plain comparison is used.
      if (AsNumber(Left.Value, A) && AsNumber(Right.Value, B)) {
        const double MsA = TimeStampToMSecs(DateTimeToTimeStamp(A));
        const double MsB = TimeStampToMSecs(DateTimeToTimeStamp(B));
        Order = MsA < MsB ? -1 : (MsA > MsB ? 1 : 0);
      } else {
        Order = EngineCompareValues(Left.Value, Right.Value, false);
      }
    } else {
      Order = EngineCompareValues(Left.Value, Right.Value, false);
    }
    switch (Code) {
      case fopEqual:
        return Order == 0;
      case fopNotEqual:
        return Order != 0;
      case fopGreater:
        return Order > 0;
      case fopLess:
        return Order < 0;
      case fopGreaterOrEqual:
        return Order >= 0;
      // Decode admits no other code, so the default here is <=.
      default:
        return Order <= 0;
    }
  }

  const TEngineRow& FRow;
  const std::vector<TFieldType>& FTypes;
};

}  // namespace

// Expression is cleared first and set only on success, so a failed decode leaves it empty and
// frees the nodes built so far.
int TFilterExpression::Decode(const uint8_t* Block, size_t Size, const std::vector<TEngineColumn>& Columns,
                              std::unique_ptr<TFilterExpression>& Expression) {
  Expression.reset();
  std::unique_ptr<TFilterExpression> Result(new TFilterExpression());
  TDecoder Decoder(Block, Size, Columns, Result->FNodes);
  const int Status = Decoder.Run(Result->FRoot);
  if (Status != engOK) return Status;
  Result->FTypes.reserve(Columns.size());
  for (const TEngineColumn& Column : Columns) Result->FTypes.push_back(Column.DataType);
  // A shared node appears only once in FNodes, but separate field nodes may name the same column,
  // so the list is sorted and duplicates are removed.
  for (const auto& Node : Result->FNodes)
    if (Node->Kind == TNodeKind::Field) Result->FColumns.push_back(Node->Column);
  std::sort(Result->FColumns.begin(), Result->FColumns.end());
  Result->FColumns.erase(std::unique(Result->FColumns.begin(), Result->FColumns.end()),
                         Result->FColumns.end());
  Expression = std::move(Result);
  return engOK;
}

// A comparison or AND/OR at the root gives a Boolean. A bare field, constant or arithmetic root is
// judged by Truthy, so a blank result rejects the row.
bool TFilterExpression::Accepts(const TEngineRow& Row) const {
  return Truthy(TEvaluator(Row, FTypes).Evaluate(FRoot).Value);
}
