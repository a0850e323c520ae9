#include "kvcontrols/grid/kvfiltercompiler.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "kvcontrols/editors/common/kvtextutils.h"
#include "kvcontrols/grid/kvfilterstacks.h"
#include "platform/db/dataset.h"
#include "platform/db/engine/encodings.h"
#include "platform/db/engine/filterblock.h"
#include "platform/db/field.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numberformat.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/unicode.h"

namespace {

constexpr size_t HeaderSize = 10;
constexpr size_t SlotSize = 14;
// The block's sizes and offsets are 16-bit: at most this many nodes fit beside a full pool.
constexpr size_t MaxNodes = (0xFFFF - HeaderSize - kvFilterPoolSize) / SlotSize;
// Deeper nesting than any filter a person writes; it keeps the parser's recursion bounded.
constexpr int MaxNesting = 100;
constexpr size_t MaxConstantBytes = 255;

// ---- tokens --------------------------------------------------------------------------------------

bool IsNameStart(char32_t Code) {
  if (Code >= 146) return true;
  if (Code >= 'A' && Code <= 'Z') return true;
  if (Code >= 'a' && Code <= 'z') return true;
  return Code != 0 && std::strchr("!#$*+-/@_`", static_cast<int>(Code)) != nullptr;
}

bool IsNamePart(char32_t Code) {
  return IsNameStart(Code) || Code == ' ' || (Code >= '0' && Code <= '9');
}

bool IsDigit(char C) {
  return C >= '0' && C <= '9';
}

bool IsRelationChar(char C) {
  return C == '<' || C == '=' || C == '>';
}

bool IsRelation(const std::string& Token) {
  return Token == "=" || Token == "<>" || Token == "<" || Token == ">" || Token == "<=" || Token == ">=";
}

uint32_t OperatorCode(const std::string& Token) {
  if (Token == "=") return fopEqual;
  if (Token == "<>") return fopNotEqual;
  if (Token == ">") return fopGreater;
  if (Token == "<") return fopLess;
  if (Token == ">=") return fopGreaterOrEqual;
  if (Token == "<=") return fopLessOrEqual;
  if (Token == "AND") return fopAnd;
  if (Token == "OR") return fopOr;
  if (Token == "+") return fopAdd;
  if (Token == "-") return fopSubtract;
  if (Token == "*") return fopMultiply;
  return fopDivide;
}

// ---- the parser ----------------------------------------------------------------------------------

struct TSyntaxError {};

class TParser {
 public:
  explicit TParser(const std::string& Text) : FText(Text) {}

  // The tree of the whole text; nullptr when it does not parse.
  std::unique_ptr<TNode> Parse() {
    try {
      ParseL();
      // Whatever follows the filter would be silently dropped otherwise, a token or a character
      // no token starts with ("40,000", "&", "|"): Peek only steps over the blanks.
      Peek(false);
      if (FPos < FText.size()) return nullptr;
      std::unique_ptr<TNode> Root = FNodes.Pop();
      if (!Root || FNodes.Count() != 0) return nullptr;
      return Root;
    } catch (const TSyntaxError&) {
      return nullptr;
    }
  }

 private:
  // The next token, leading blanks and TABs skipped; empty when none of the rules applies.
  // AllowLogical: the place right after a complete relation, where AND and OR are words.
  std::string Peek(bool AllowLogical) {
    while (FPos < FText.size() && (FText[FPos] == ' ' || FText[FPos] == '\t')) ++FPos;
    if (FPos >= FText.size()) return std::string();
    const char First = FText[FPos];
    if (First == '(' || First == ')') return std::string(1, First);
    if (IsRelationChar(First)) {
      std::string Token(1, First);
      if (FPos + 1 < FText.size() && IsRelationChar(FText[FPos + 1])) Token += FText[FPos + 1];
      return Token;
    }
    if (AllowLogical) {
      const std::string Head = UpperCase(FText.substr(FPos, 3));
      if (Head.rfind("AND", 0) == 0) return FText.substr(FPos, 3);
      if (Head.rfind("OR", 0) == 0) return FText.substr(FPos, 2);
    }
    size_t Index = FPos;
    // A minus straight before a digit signs a number: read as a name it would take the ".5" of
    // "-1.5" or the AND of "Amount = -5 AND ..." with it, and the filter would not compile.
    const bool SignedNumber = First == '-' && FPos + 1 < FText.size() && IsDigit(FText[FPos + 1]);
    if (!SignedNumber && IsNameStart(Utf8Decode(FText, Index))) {
      size_t End = Index;
      while (End < FText.size()) {
        size_t Next = End;
        if (!IsNamePart(Utf8Decode(FText, Next))) break;
        End = Next;
      }
      std::string Token = FText.substr(FPos, End - FPos);
      while (!Token.empty() && Token.back() == ' ') Token.pop_back();
      return Token;
    }
    Index = FPos;
    if (Index < FText.size() && FText[Index] == '-') ++Index;
    if (Index < FText.size() && IsDigit(FText[Index])) {
      while (Index < FText.size() && IsDigit(FText[Index])) ++Index;
      if (Index < FText.size() && FText[Index] == FormatSettings().DecimalSeparator) {
        ++Index;
        while (Index < FText.size() && IsDigit(FText[Index])) ++Index;
      }
      return FText.substr(FPos, Index - FPos);
    }
    if (First == '"') {
      const size_t Close = FText.find('"', FPos + 1);
      if (Close != std::string::npos) return FText.substr(FPos, Close + 1 - FPos);
    }
    return std::string();
  }

  void Consume(const std::string& Token) {
    if (Token.empty() || FText.compare(FPos, Token.size(), Token) != 0) throw TSyntaxError();
    FPos += Token.size();
    FSymbols.Push(Token);
  }

  // Replaces the last Count symbols by Symbol.
  void Reduce(int Count, const char* Symbol) {
    std::string Ignored;
    for (int Index = 0; Index < Count; ++Index)
      if (!FSymbols.Pop(Ignored)) throw TSyntaxError();
    FSymbols.Push(Symbol);
  }

  void MakeNode(TkvNodeKind Kind, const std::string& Token) {
    if (++FNodeCount > MaxNodes) throw TSyntaxError();
    auto Node = std::make_unique<TNode>(Kind, Token);
    if (Kind != nkOperand) {
      Node->Right = FNodes.Pop();
      Node->Left = FNodes.Pop();
      if (!Node->Left || !Node->Right) throw TSyntaxError();
    }
    FNodes.Push(std::move(Node));
  }

  void ParseL() {
    ParseC();
    Reduce(1, "L");
    for (;;) {
      const std::string Token = Peek(true);
      if (UpperCase(Token) != "OR") return;
      Consume(Token);
      ParseC();
      Reduce(3, "L");
      MakeNode(nkLogical, "OR");
    }
  }

  void ParseC() {
    ParseR();
    Reduce(1, "C");
    for (;;) {
      const std::string Token = Peek(true);
      if (UpperCase(Token) != "AND") return;
      Consume(Token);
      ParseR();
      Reduce(3, "C");
      MakeNode(nkLogical, "AND");
    }
  }

  void ParseR() {
    ParseE();
    Reduce(1, "R");
    const std::string Token = Peek(false);
    if (Token.empty() || !IsRelationChar(Token[0])) return;
    // "==", "=<", "><" and the like are no relation: the filter would mean something else.
    if (!IsRelation(Token)) throw TSyntaxError();
    Consume(Token);
    ParseE();
    Reduce(3, "R");
    MakeNode(nkComparison, Token);
  }

  void ParseE() {
    ParseT();
    Reduce(1, "E");
    for (;;) {
      const std::string Token = Peek(false);
      if (Token != "+" && Token != "-") return;
      Consume(Token);
      ParseT();
      Reduce(3, "E");
      MakeNode(nkArithmetic, Token);
    }
  }

  void ParseT() {
    ParseP();
    Reduce(1, "T");
    for (;;) {
      const std::string Token = Peek(false);
      if (Token != "*" && Token != "/") return;
      Consume(Token);
      ParseP();
      Reduce(3, "T");
      MakeNode(nkArithmetic, Token);
    }
  }

  void ParseP() {
    const std::string Token = Peek(false);
    if (Token == "(") {
      if (++FNesting > MaxNesting) throw TSyntaxError();
      Consume(Token);
      ParseL();
      Consume(Peek(false) == ")" ? std::string(")") : std::string());
      Reduce(3, "P");
      --FNesting;
      return;
    }
    if (Token.empty() || Token == ")" || IsRelationChar(Token[0])) throw TSyntaxError();
    Consume(Token);
    Reduce(1, "P");
    MakeNode(nkOperand, Token);
  }

  const std::string& FText;
  size_t FPos = 0;
  TStackPtr FNodes;
  TStackStr FSymbols;
  size_t FNodeCount = 0;
  int FNesting = 0;
};

// ---- typing --------------------------------------------------------------------------------------

struct TCompileError {
  TkvFilterError Error;
  std::string FieldName;
};

class TTyper {
 public:
  explicit TTyper(const std::vector<TkvFilterField>& Fields) : FFields(Fields) {}

  void Run(TNode& Root) {
    if (Root.Kind == nkOperand)
      RequireField(Root);
    else
      Visit(Root);
  }

 private:
  const TkvFilterField* Find(const std::string& Name) const {
    for (const TkvFilterField& Field : FFields)
      if (kvEqualsIgnoreCase(Field.Name, Name)) return &Field;
    return nullptr;
  }

  const TkvFilterField& RequireField(TNode& Node) {
    const TkvFilterField* Field = Find(Node.Text);
    if (!Field) throw TCompileError{TkvFilterError::FieldNotFound, Node.Text};
    Node.IsField = true;
    return *Field;
  }

  // The field that leads a subtree: its leftmost operand, which the parser's rules make a field.
  const TkvFilterField& LeadingField(TNode& Node) {
    TNode* Leaf = &Node;
    while (Leaf->Kind != nkOperand) Leaf = Leaf->Left.get();
    return RequireField(*Leaf);
  }

  static void SetLiteralType(TNode& Node, const TkvFilterField& Field) {
    switch (Field.DataType) {
      case ftString:
      case ftFixedChar:
      case ftWideString:
        Node.LiteralType = ltString;
        break;
      case ftFloat:
      case ftCurrency:
        Node.LiteralType = ltFloat;
        break;
      case ftDateTime:
      case ftTimeStamp:
        Node.LiteralType = ltDateTime;
        break;
      case ftDate:
        Node.LiteralType = ltDate;
        break;
      case ftTime:
        Node.LiteralType = ltTime;
        break;
      case ftBoolean:
        Node.LiteralType = ltBoolean;
        break;
      case ftInteger:
      case ftAutoInc:
        Node.LiteralType = ltInteger;
        break;
      case ftBCD:
        Node.LiteralType = ltBCD;
        Node.Decimals = Field.Size;
        break;
      case ftSmallint: {
        // A number no small integer can hold would keep only its low 16 bits, another number
        // ("S < 40000" would keep the values below -25536): it is written whole.
        int64_t Number = 0;
        Node.LiteralType =
            TryStrToInt64(Trim(Node.Text), Number) && (Number < INT16_MIN || Number > INT16_MAX) ? ltInteger
                                                                                                 : ltSmallInt;
        break;
      }
      case ftWord: {
        // A word's 16 bits are read back unsigned against it; a number no word can hold (below 0,
        // past 65535) is written whole, so that no word is taken for it.
        int64_t Number = 0;
        Node.LiteralType = TryStrToInt64(Trim(Node.Text), Number) && (Number < 0 || Number > 0xFFFF)
                               ? ltInteger
                               : ltSmallInt;
        break;
      }
      default:
        // No literal type of its own (large integers, memos): the engine compares the text with
        // the field's value, as a number when it is one.
        Node.LiteralType = ltString;
        break;
    }
  }

  // Iterative over the left spine, so a long chain of operators does not recurse per operator.
  void Visit(TNode& Root) {
    for (TNode* Node = &Root; Node && Node->Kind != nkOperand; Node = Node->Left.get()) {
      if (Node->Kind == nkLogical) {
        // The sides of AND and OR are conditions: an operand standing there is a field.
        if (Node->Left->Kind == nkOperand) RequireField(*Node->Left);
        if (Node->Right->Kind == nkOperand)
          RequireField(*Node->Right);
        else
          Visit(*Node->Right);
        continue;
      }
      const TkvFilterField& Leading =
          Node->Left->Kind == nkOperand ? RequireField(*Node->Left) : LeadingField(*Node->Left);
      TNode& Right = *Node->Right;
      if (Right.Kind != nkOperand) {
        Visit(Right);
      } else if (Find(Right.Text)) {
        RequireField(Right);
      } else {
        SetLiteralType(Right, Leading);
      }
    }
  }

  const std::vector<TkvFilterField>& FFields;
};

// ---- the emitter ---------------------------------------------------------------------------------

template <class T>
void Put(uint8_t* Where, T Value) {
  std::memcpy(Where, &Value, sizeof Value);
}

std::string Unquoted(const std::string& Text) {
  if (Text.size() >= 2 && Text.front() == '"') return Text.substr(1, Text.size() - 2);
  return Text;
}

uint16_t EngineLiteralType(TkvLiteralType Type) {
  switch (Type) {
    case ltString:
      return fltString;
    case ltFloat:
      return fltFloat;
    case ltDateTime:
      return fltDateTime;
    case ltDate:
      return fltDate;
    case ltTime:
      return fltTime;
    case ltBoolean:
      return fltBoolean;
    case ltInteger:
      return fltInteger;
    case ltBCD:
      return fltBCD;
    default:
      return fltSmallint;
  }
}

// The bytes of a constant as its literal type writes it; raises EConvertError when the text does
// not convert.
std::vector<uint8_t> ConstantBytes(const TNode& Node) {
  std::vector<uint8_t> Bytes;
  auto Append = [&Bytes](const auto& Value) {
    const size_t At = Bytes.size();
    Bytes.resize(At + sizeof Value);
    std::memcpy(Bytes.data() + At, &Value, sizeof Value);
  };
  switch (Node.LiteralType) {
    case ltString: {
      const std::string Text = Unquoted(Node.Text);
      if (Text.size() > MaxConstantBytes) throw TCompileError{TkvFilterError::TooLarge, {}};
      Bytes.assign(Text.begin(), Text.end());
      Bytes.push_back(0);
      break;
    }
    case ltFloat:
      Append(static_cast<double>(StrToFloat(Node.Text)));
      break;
    case ltDateTime: {
      const std::string Text = Unquoted(Node.Text);
      const TDateTime Value = Text.find(' ') == std::string::npos ? StrToDate(Text) : StrToDateTime(Text);
      Append(TimeStampToMSecs(DateTimeToTimeStamp(Value)));
      break;
    }
    case ltDate:
      Append(DateTimeToTimeStamp(StrToDate(Unquoted(Node.Text))).Date);
      break;
    case ltTime:
      Append(DateTimeToTimeStamp(StrToTime(Unquoted(Node.Text))).Time);
      break;
    case ltBoolean: {
      const std::string Text = Unquoted(Node.Text);
      Append(static_cast<int16_t>(!Text.empty() && (Text[0] == 'T' || Text[0] == 't') ? -1 : 0));
      break;
    }
    case ltInteger:
      Append(static_cast<int32_t>(StrToInt(Node.Text)));
      break;
    case ltBCD: {
      TEngineBcd Bcd;
      if (Node.Decimals < 0 ||
          EngineFloatToBcd(static_cast<double>(StrToFloat(Node.Text)), 32, Node.Decimals, Bcd) != 0)
        throw EConvertError("'" + Node.Text + "' is not a valid BCD value");
      Append(Bcd);
      break;
    }
    default:
      // The low 16 bits, as a small integer slot keeps them.
      Append(static_cast<int16_t>(static_cast<uint16_t>(StrToInt(Node.Text) & 0xFFFF)));
      break;
  }
  return Bytes;
}

class TEmitter {
 public:
  explicit TEmitter(size_t NodeCount) : FCount(NodeCount), FNext(NodeCount) {
    FBlock.assign(HeaderSize + SlotSize * NodeCount, 0);
  }

  TkvFilterBlock Run(TNode& Root) {
    Emit(Root);
    if (FPool.size() > kvFilterPoolSize) throw TCompileError{TkvFilterError::TooLarge, {}};
    const size_t Total = FBlock.size() + FPool.size();
    Put(FBlock.data(), static_cast<uint16_t>(1));
    Put(FBlock.data() + 2, static_cast<uint16_t>(Total));
    Put(FBlock.data() + 4, static_cast<uint16_t>(FCount));
    Put(FBlock.data() + 6, static_cast<uint16_t>(HeaderSize));
    Put(FBlock.data() + 8, static_cast<uint16_t>(HeaderSize + SlotSize * FCount));
    FBlock.insert(FBlock.end(), FPool.begin(), FPool.end());
    return std::move(FBlock);
  }

 private:
  uint16_t AddToPool(const std::vector<uint8_t>& Bytes) {
    // Checked before anything is written: a pool that would overflow ends the compilation.
    if (FPool.size() + Bytes.size() > kvFilterPoolSize) throw TCompileError{TkvFilterError::TooLarge, {}};
    const auto Offset = static_cast<uint16_t>(FPool.size());
    FPool.insert(FPool.end(), Bytes.begin(), Bytes.end());
    return Offset;
  }

  uint8_t* TakeSlot(TNode& Node) {
    --FNext;
    Node.Offset = static_cast<uint32_t>(FNext * SlotSize);
    return FBlock.data() + HeaderSize + Node.Offset;
  }

  void EmitLeaf(TNode& Node) {
    if (Node.IsField) {
      std::vector<uint8_t> Name(Node.Text.begin(), Node.Text.end());
      Name.push_back(0);
      const uint16_t Offset = AddToPool(Name);
      uint8_t* Slot = TakeSlot(Node);
      Put(Slot, static_cast<uint32_t>(4));
      Put(Slot + 4, static_cast<uint32_t>(13));
      Put(Slot + 8, static_cast<uint16_t>(++FFieldNumber));
      Put(Slot + 10, Offset);
      return;
    }
    const std::vector<uint8_t> Value = ConstantBytes(Node);
    const uint16_t Offset = AddToPool(Value);
    uint8_t* Slot = TakeSlot(Node);
    Put(Slot, static_cast<uint32_t>(5));
    Put(Slot + 4, static_cast<uint32_t>(14));
    Put(Slot + 8, EngineLiteralType(Node.LiteralType));
    Put(Slot + 10, static_cast<uint16_t>(Value.size()));
    Put(Slot + 12, Offset);
  }

  // Post-order without recursion: left subtree, right subtree, then the node.
  void Emit(TNode& Root) {
    struct TFrame {
      TNode* Node;
      bool ChildrenDone;
    };
    std::vector<TFrame> Stack{{&Root, false}};
    while (!Stack.empty()) {
      TFrame Frame = Stack.back();
      Stack.pop_back();
      TNode& Node = *Frame.Node;
      if (Node.Kind == nkOperand) {
        EmitLeaf(Node);
        continue;
      }
      if (!Frame.ChildrenDone) {
        Stack.push_back({&Node, true});
        Stack.push_back({Node.Right.get(), false});
        Stack.push_back({Node.Left.get(), false});
        continue;
      }
      uint8_t* Slot = TakeSlot(Node);
      Put(Slot, static_cast<uint32_t>(2));
      Put(Slot + 4, OperatorCode(Node.Kind == nkLogical ? Node.Text : Node.Text));
      Put(Slot + 8, static_cast<uint16_t>(Node.Left->Offset));
      Put(Slot + 10, static_cast<uint16_t>(Node.Right->Offset));
    }
  }

  size_t FCount;
  size_t FNext;
  uint16_t FFieldNumber = 0;
  TkvFilterBlock FBlock;
  std::vector<uint8_t> FPool;
};

struct TTreeSize {
  size_t Nodes = 0;
  int Depth = 0;  // of the deepest node, the root at 0
};

TTreeSize MeasureTree(const TNode& Root) {
  TTreeSize Size;
  std::vector<std::pair<const TNode*, int>> Pending{{&Root, 0}};
  while (!Pending.empty()) {
    const auto [Node, Depth] = Pending.back();
    Pending.pop_back();
    ++Size.Nodes;
    Size.Depth = std::max(Size.Depth, Depth);
    if (Node->Left) Pending.emplace_back(Node->Left.get(), Depth + 1);
    if (Node->Right) Pending.emplace_back(Node->Right.get(), Depth + 1);
  }
  return Size;
}

}  // namespace

TkvFilterResult kvCompileFilter(const std::string& Text, const std::vector<TkvFilterField>& Fields) {
  TkvFilterResult Result;
  std::unique_ptr<TNode> Root = TParser(Text).Parse();
  if (!Root) {
    Result.Error = TkvFilterError::Syntax;
    return Result;
  }
  // Parentheses are bounded while parsing, but a long chain of operators ("a - b - c - ...")
  // nests as deep as it is long; the engine would refuse such a block, so the text is refused
  // here, as nesting beyond what a block holds.
  const TTreeSize Size = MeasureTree(*Root);
  if (Size.Depth > FilterBlockMaxDepth) {
    Result.Error = TkvFilterError::Syntax;
    return Result;
  }
  try {
    TTyper(Fields).Run(*Root);
    Result.Block = TEmitter(Size.Nodes).Run(*Root);
  } catch (const TCompileError& Error) {
    Result.Error = Error.Error;
    Result.FieldName = Error.FieldName;
  } catch (const EConvertError&) {
    // A constant that does not fit its field's type gives no filter, not a different one.
    Result.Error = TkvFilterError::Conversion;
  }
  return Result;
}

std::vector<TkvFilterField> kvFilterFieldsOf(TDataSet* Table) {
  std::vector<TkvFilterField> Fields;
  if (!Table) return Fields;
  for (TField* Field : *Table->Fields())
    if (Field->FieldKind() == fkData)
      Fields.push_back({Field->FieldName(), Field->DataType(), Field->Size()});
  return Fields;
}

TkvFilterBlock CompileFilterText(const std::string& Text, TDataSet* Table) {
  TkvFilterResult Result = kvCompileFilter(Text, kvFilterFieldsOf(Table));
  if (Result.Error == TkvFilterError::FieldNotFound)
    MessageDlg(Result.FieldName + "\rField not found in Table. ", mtWarning, TMsgDlgButtons{mbOK}, 0);
  return std::move(Result.Block);
}
