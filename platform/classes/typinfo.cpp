/*
 * Turns enumerator-list text into ordered names and converts sets between uint64_t bit masks and
 * "[a, b]" text. It decides whether a property row's current value gets written, and formats any
 * property value as text. It also keeps a process-wide table of named-integer-constant converters,
 * looked up by type name. Every name comparison here is ASCII case-insensitive through SameText.
 * Set ordinals are limited to 0..63 because a mask has 64 bits.
 */
#include "platform/classes/typinfo.h"

#include "platform/classes/object.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/sysutils.h"

namespace {

// Trims any byte at or below ' ' (blanks, tabs, line breaks, control characters) from both ends
// without copying. The unsigned cast keeps bytes of 0x80 and above from counting as blanks on
// platforms where char is signed.
std::string_view TrimView(std::string_view Text) {
  while (!Text.empty() && static_cast<unsigned char>(Text.front()) <= ' ') Text.remove_prefix(1);
  while (!Text.empty() && static_cast<unsigned char>(Text.back()) <= ' ') Text.remove_suffix(1);
  return Text;
}

}  // namespace

// Example: "alNone = 0, alTop ,alBottom" gives alNone, alTop, alBottom. Empty items, such as one
// after a trailing comma, are dropped, so a name's ordinal is its position among the kept names.
// Any "= value" is discarded, so an explicit value does not move the ordinal.
TEnumInfo::TEnumInfo(const char* TypeName, const char* EnumeratorList) : FTypeName(TypeName) {
  std::string_view Rest(EnumeratorList);
  while (!Rest.empty()) {
    const size_t Comma = Rest.find(',');
    std::string_view Item = TrimView(Rest.substr(0, Comma));
    // "alNone = 0" style initialisers keep only the name.
    if (const size_t Equals = Item.find('='); Equals != std::string_view::npos)
      Item = TrimView(Item.substr(0, Equals));
    if (!Item.empty()) FNames.emplace_back(Item);
    if (Comma == std::string_view::npos) break;
    Rest.remove_prefix(Comma + 1);
  }
}

// Linear search; with duplicate names the first one wins.
int TEnumInfo::Ordinal(std::string_view Name) const {
  for (size_t Index = 0; Index < FNames.size(); ++Index)
    if (SameText(FNames[Index], std::string(Name))) return static_cast<int>(Index);
  return -1;
}

// Walks ordinals upward, so names come out in ordinal order. Bits at or above Count() or 64 are
// ignored. Example: Bits 5 (binary 101) with names a, b, c gives "[a, c]".
std::string SetToString(const TEnumInfo& Info, uint64_t Bits, bool Brackets) {
  std::string Result;
  for (int Ordinal = 0; Ordinal < Info.Count() && Ordinal < 64; ++Ordinal) {
    if ((Bits & (uint64_t{1} << Ordinal)) == 0) continue;
    if (!Result.empty()) Result += ", ";
    Result += Info.Name(Ordinal);
  }
  return Brackets ? "[" + Result + "]" : Result;
}

// Brackets are optional, but a leading '[' needs a closing ']', so a lone "[" throws. Empty text
// or "[]" gives 0, and a repeated name only sets its bit again.
uint64_t StringToSet(const TEnumInfo& Info, std::string_view Text) {
  Text = TrimView(Text);
  if (!Text.empty() && Text.front() == '[') {
    if (Text.back() != ']') throw EPropertyError(SInvalidPropertyValue);
    Text = Text.substr(1, Text.size() - 2);
  }
  uint64_t Bits = 0;
  // The trimmed test ends the loop on a trailing comma or trailing blanks, so "a," parses as "a".
  // An empty item in the middle, as in "a,,b", finds no name and throws.
  while (!TrimView(Text).empty()) {
    const size_t Comma = Text.find(',');
    const std::string_view Item = TrimView(Text.substr(0, Comma));
    const int Ordinal = Info.Ordinal(Item);
    // An ordinal of 64 or more has no bit in the mask.
    if (Ordinal < 0 || Ordinal >= 64) throw EPropertyError(SInvalidPropertyValue);
    Bits |= uint64_t{1} << Ordinal;
    if (Comma == std::string_view::npos) break;
    Text.remove_prefix(Comma + 1);
  }
  return Bits;
}

TPropertyInfo::TPropertyInfo() = default;
TPropertyInfo::TPropertyInfo(const TPropertyInfo&) = default;
TPropertyInfo::TPropertyInfo(TPropertyInfo&&) noexcept = default;
TPropertyInfo& TPropertyInfo::operator=(const TPropertyInfo&) = default;
TPropertyInfo& TPropertyInfo::operator=(TPropertyInfo&&) noexcept = default;
TPropertyInfo::~TPropertyInfo() = default;

// Checks run in a fixed order. A Stored callback overrides everything. A read-only or unreadable
// property is never written. A class reference is written only when the object is not owned and
// not null, because owned sub-objects are filled in place. String lists are not written as a
// value. Anything else is written when it has no default or differs from it.
bool TPropertyInfo::IsStored(const TObject& Instance) const {
  if (Stored) return Stored(Instance);
  if (ReadOnly || !Get) return false;
  if (Kind == TTypeKind::Class) return !Owned && std::get<TObject*>(Get(Instance)) != nullptr;
  if (Kind == TTypeKind::StringList) return false;  // owned lists are written as their items
  if (!HasDefault) return true;
  // Variant comparison: the alternative and the value must both match.
  return Get(Instance) != Default;
}

// Info affects only integers. An enumeration ordinal in range gives its name, a set mask gives
// bracketed names, and anything else gives decimal. Example: a Set property with names a, b, c and
// value 6 gives "[b, c]"; an out-of-range enumeration value 9 gives "9".
std::string ValueToText(const TPropertyInfo& Info, const TValue& Value) {
  struct TVisitor {
    const TPropertyInfo& Info;
    std::string operator()(std::monostate) const { return "(absent)"; }
    std::string operator()(int64_t Number) const {
      if (Info.Kind == TTypeKind::Enumeration && Info.Enum && Number >= 0 && Number < Info.Enum->Count())
        return Info.Enum->Name(static_cast<int>(Number));
      if (Info.Kind == TTypeKind::Set && Info.Enum)
        return SetToString(*Info.Enum, static_cast<uint64_t>(Number));
      return std::to_string(Number);
    }
    // std::to_string prints six decimals, so 1.5 gives "1.500000".
    std::string operator()(long double Number) const { return std::to_string(static_cast<double>(Number)); }
    std::string operator()(bool Flag) const { return Flag ? "True" : "False"; }
    std::string operator()(const std::string& Text) const { return "'" + Text + "'"; }
    std::string operator()(TObject* Object) const { return Object ? Object->ClassName() : "nil"; }
    std::string operator()(TStrings* List) const { return List ? "(strings)" : "nil"; }
    std::string operator()(const TMethod& Method) const { return Method.Data ? Method.Name : "nil"; }
  };
  return std::visit(TVisitor{Info}, Value);
}

namespace {

struct TIntegerConsts {
  TIdentToInt IdentToInt;
  TIntToIdent IntToIdent;
};

// Built on first call, so registrations made from other translation units' static initialisers
// find it ready. The pointer is never deleted, so the table stays usable during static
// destruction.
std::vector<std::pair<std::string, TIntegerConsts>>& IntegerConstTable() {
  static auto* Table = new std::vector<std::pair<std::string, TIntegerConsts>>;
  return *Table;
}

// The first registration with a matching name wins; a later one for the same name is never found.
const TIntegerConsts* FindIntegerConsts(const std::string& TypeName) {
  for (const auto& [Name, Consts] : IntegerConstTable())
    if (SameText(Name, TypeName)) return &Consts;
  return nullptr;
}

}  // namespace

// Appends without checking for an earlier entry under the same name.
void RegisterIntegerConsts(const std::string& TypeName, TIdentToInt IdentToInt, TIntToIdent IntToIdent) {
  IntegerConstTable().emplace_back(TypeName, TIntegerConsts{IdentToInt, IntToIdent});
}

// Returns false when the type is unregistered, has no converter for this direction, or the
// converter rejects Ident. Value is written only by the converter.
bool FindIntegerConst(const std::string& TypeName, const std::string& Ident, int64_t& Value) {
  const TIntegerConsts* Consts = FindIntegerConsts(TypeName);
  return Consts && Consts->IdentToInt && Consts->IdentToInt(Ident, Value);
}

bool FindIntegerIdent(const std::string& TypeName, int64_t Value, std::string& Ident) {
  const TIntegerConsts* Consts = FindIntegerConsts(TypeName);
  return Consts && Consts->IntToIdent && Consts->IntToIdent(Value, Ident);
}
