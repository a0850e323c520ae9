/*
 * Implements the class registry, the name lookups on TClassInfo, deferred freeing, and the by-name
 * property accessors. TClassRegistrar first adds a class's rows, then enters it under a mutex,
 * keyed by its upper-cased name. The first class registered under a name keeps it, and InOrder
 * records registration order. Each lookup walks from a class up through Parent, so a descendant's
 * member hides its ancestor's. Free and TObjectProtector share FDispatchDepth and FFreePending: a
 * Free during a protected dispatch is only recorded, and the last protector to end carries it out.
 */
#include "platform/classes/object.h"

#include <map>
#include <mutex>

#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/sysutils.h"

namespace {

// Registration and FindClass both build keys here, so "tvclabel" and "TvcLabel" reach the same
// entry.
std::string RegistryKey(std::string_view Name) {
  return UpperCase(std::string(Name));
}

struct TClassRegistry {
  std::mutex Lock;
  std::map<std::string, const TClassInfo*> ByName;
  std::vector<const TClassInfo*> InOrder;
};

TClassRegistry& Registry() {
  // The registry is built on the first call, so a registrar in any translation unit can use it
  // during static initialization, whatever the order in which files are initialized.
  static TClassRegistry* Instance = new TClassRegistry;  // outlives every static destructor
  return *Instance;
}

// Enters TObject itself, with no rows, so FindClass("TObject") succeeds and every Parent chain
// ends at a registered class.
const TClassRegistrar RootRegistrar{TObject::StaticClass()};

}  // namespace

// ---------------------------------------------------------------------------------------------

TFieldInfo::TFieldInfo() = default;
TFieldInfo::TFieldInfo(const TFieldInfo&) = default;
TFieldInfo::TFieldInfo(TFieldInfo&&) noexcept = default;
TFieldInfo& TFieldInfo::operator=(const TFieldInfo&) = default;
TFieldInfo& TFieldInfo::operator=(TFieldInfo&&) noexcept = default;
TFieldInfo::~TFieldInfo() = default;

TClassInfo::TClassInfo() = default;
TClassInfo::TClassInfo(const TClassInfo&) = default;
TClassInfo::TClassInfo(TClassInfo&&) noexcept = default;
TClassInfo& TClassInfo::operator=(const TClassInfo&) = default;
TClassInfo& TClassInfo::operator=(TClassInfo&&) noexcept = default;
TClassInfo::~TClassInfo() = default;

// Compares addresses, starting with this class, so a class counts as inheriting from itself.
bool TClassInfo::InheritsFrom(const TClassInfo& Other) const {
  for (const TClassInfo* Class = this; Class; Class = Class->Parent)
    if (Class == &Other) return true;
  return false;
}

// Same walk, but compares names with SameText, so a TObject descendant inherits from "tobject".
bool TClassInfo::InheritsFrom(std::string_view ClassName) const {
  const std::string Wanted(ClassName);
  for (const TClassInfo* Class = this; Class; Class = Class->Parent)
    if (SameText(Class->Name, Wanted)) return true;
  return false;
}

// The walk returns the first match from the most-derived class upward, so a redeclared property
// resolves to the descendant's row.
const TPropertyInfo* TClassInfo::FindProperty(std::string_view PropertyName) const {
  const std::string Wanted(PropertyName);
  for (const TClassInfo* Class = this; Class; Class = Class->Parent)
    for (const TPropertyInfo& Info : Class->Properties)
      if (SameText(Info.Name, Wanted)) return &Info;
  return nullptr;
}

std::vector<const TPropertyInfo*> TClassInfo::PropertyList() const {
  std::vector<const TClassInfo*> Chain;
  // Inserting at the front leaves Chain root-first: TObject, ..., this class.
  for (const TClassInfo* Class = this; Class; Class = Class->Parent) Chain.insert(Chain.begin(), Class);
  std::vector<const TPropertyInfo*> Result;
  for (const TClassInfo* Class : Chain) {
    for (const TPropertyInfo& Info : Class->Properties) {
      bool Replaced = false;
      // A redeclared name replaces the earlier entry in place. If TObject declares A and B and the
      // child declares A and C, the result is [child's A, B, C].
      for (auto& Existing : Result) {
        if (SameText(Existing->Name, Info.Name)) {
          Existing = &Info;
          Replaced = true;
          break;
        }
      }
      if (!Replaced) Result.push_back(&Info);
    }
  }
  return Result;
}

const TMethodInfo* TClassInfo::FindMethod(std::string_view MethodName) const {
  const std::string Wanted(MethodName);
  for (const TClassInfo* Class = this; Class; Class = Class->Parent)
    for (const TMethodInfo& Info : Class->Methods)
      if (SameText(Info.Name, Wanted)) return &Info;
  return nullptr;
}

std::vector<const TFieldInfo*> TClassInfo::FieldList() const {
  std::vector<const TClassInfo*> Chain;
  for (const TClassInfo* Class = this; Class; Class = Class->Parent) Chain.insert(Chain.begin(), Class);
  std::vector<const TFieldInfo*> Result;
  // Fields are not merged by name: a name declared by both an ancestor and a descendant appears
  // twice.
  for (const TClassInfo* Class : Chain)
    for (const TFieldInfo& Info : Class->Fields) Result.push_back(&Info);
  return Result;
}

// Duplicates are checked only against this class's own list; a name that an ancestor already
// declares is accepted as a redeclaration.
void TClassInfo::AddProperty(TPropertyInfo Info) {
  for (const TPropertyInfo& Existing : Properties)
    if (SameText(Existing.Name, Info.Name))
      throw EPropertyError("Property " + Name + "." + Info.Name + " is declared twice");
  Properties.push_back(std::move(Info));
}

void TClassInfo::AddMethod(TMethodInfo Info) {
  for (const TMethodInfo& Existing : Methods)
    if (SameText(Existing.Name, Info.Name))
      throw EPropertyError("Method " + Name + "." + Info.Name + " is declared twice");
  Methods.push_back(std::move(Info));
}

void TClassInfo::AddField(TFieldInfo Info) {
  for (const TFieldInfo& Existing : Fields)
    if (SameText(Existing.Name, Info.Name))
      throw EPropertyError("Field " + Name + "." + Info.Name + " is declared twice");
  Fields.push_back(std::move(Info));
}

TClassRegistrar::TClassRegistrar(TClassInfo& Info, void (*AddRows)(TClassInfo&)) {
  // Rows are added before the class is entered, so anyone who finds the class by name sees it
  // complete.
  if (AddRows) AddRows(Info);
  auto& Classes = Registry();
  std::lock_guard Guard(Classes.Lock);
  // For a second class with the same case-folded name, emplace leaves the first entry, and the
  // second is also kept out of InOrder.
  auto [Where, Inserted] = Classes.ByName.emplace(RegistryKey(Info.Name), &Info);
  if (Inserted) Classes.InOrder.push_back(&Info);
}

const TClassInfo* FindClass(std::string_view Name) {
  auto& Classes = Registry();
  std::lock_guard Guard(Classes.Lock);
  auto Where = Classes.ByName.find(RegistryKey(Name));
  return Where == Classes.ByName.end() ? nullptr : Where->second;
}

const TClassInfo* GetClass(std::string_view Name) {
  return FindClass(Name);
}

std::vector<const TClassInfo*> RegisteredClasses() {
  auto& Classes = Registry();
  std::lock_guard Guard(Classes.Lock);
  // Returns a copy made under the lock, so callers can iterate it without holding the lock.
  return Classes.InOrder;
}

// ---------------------------------------------------------------------------------------------

TClassInfo& TObject::StaticClass() {
  // TObject's Parent is nullptr, which ends every ancestry walk.
  static TClassInfo& Info = TClassInfo::Make<TObject>("TObject", nullptr);
  return Info;
}

TObject::~TObject() {
  // Tells the holders of a LifeToken that the object is gone; nothing is done if no token was ever
  // requested.
  if (FLife) FLife->Alive = false;
}

void TObject::Free() {
  // FFreeing makes a nested Free (for example, one reached from BeforeDestruction) return instead
  // of deleting the object a second time.
  if (FFreeing) return;
  // A Free during a dispatch is only recorded; the protector's destructor calls Free again once
  // the depth reaches zero.
  if (FDispatchDepth > 0) {
    FFreePending = true;
    return;
  }
  FFreeing = true;
  // Called before delete so that the virtual override runs on the complete object, before the
  // destructors take it apart.
  BeforeDestruction();
  delete this;
}

std::shared_ptr<const TObjectLife> TObject::LifeToken() const {
  // The token is created on first request and shared after that; FLife is mutable so that a const
  // object can hand one out.
  if (!FLife) FLife = std::make_shared<TObjectLife>();
  return FLife;
}

TObjectProtector::TObjectProtector(TObject* Object) : FObject(Object) {
  // A null object is allowed: the protector then does nothing, and Alive reports false.
  if (FObject) ++FObject->FDispatchDepth;
}

TObjectProtector::~TObjectProtector() {
  if (!FObject) return;
  // Only the outermost protector frees the object. With nested dispatch at depth 2 and a Free
  // inside, the inner protector brings the depth to 1 and does nothing; the outer one reaches 0
  // and frees. FFreePending is cleared first so that Free goes ahead.
  if (--FObject->FDispatchDepth == 0 && FObject->FFreePending) {
    FObject->FFreePending = false;
    FObject->Free();
  }
}

bool TObjectProtector::Alive() const {
  // Alive is false once a free is pending, even though the object is not deleted until scope end.
  return FObject && !FObject->FFreePending;
}

// ---------------------------------------------------------------------------------------------

namespace korcam_detail {

void InvalidPropertyValue(const std::string& Name) {
  throw EPropertyError(std::string(SInvalidPropertyValue) + " for " + Name);
}

}  // namespace korcam_detail

namespace {

// Turns an absent property, or a null Instance, into EPropertyError for the setters.
const TPropertyInfo& RequireProperty(const TObject* Instance, std::string_view Name) {
  const TPropertyInfo* Info = GetPropInfo(Instance, Name);
  if (!Info) throw EPropertyError("Unknown property: \"" + std::string(Name) + "\"");
  return *Info;
}

}  // namespace

const TPropertyInfo* GetPropInfo(const TObject* Instance, std::string_view Name) {
  return Instance ? Instance->ClassType().FindProperty(Name) : nullptr;
}

bool IsPublishedProp(const TObject* Instance, std::string_view Name) {
  return GetPropInfo(Instance, Name) != nullptr;
}

TValue GetPropValue(const TObject* Instance, std::string_view Name) {
  const TPropertyInfo* Info = GetPropInfo(Instance, Name);
  // An absent property, a null Instance, or a row without Get all read as an empty TValue.
  if (!Info || !Info->Get) return {};
  return Info->Get(*Instance);
}

void SetPropValue(TObject* Instance, std::string_view Name, const TValue& Value) {
  const TPropertyInfo& Info = RequireProperty(Instance, Name);
  // A row without Set is read-only.
  if (!Info.Set) throw EPropertyError("Property " + Info.Name + " is read-only");
  Info.Set(*Instance, Value);
}

int64_t GetOrdProp(const TObject* Instance, std::string_view Name, int64_t Default) {
  const TValue Value = GetPropValue(Instance, Name);
  // Accepts integers and booleans (true is 1); any other kind, or an absent property, returns
  // Default.
  if (auto* Number = std::get_if<int64_t>(&Value)) return *Number;
  if (auto* Flag = std::get_if<bool>(&Value)) return *Flag ? 1 : 0;
  return Default;
}

void SetOrdProp(TObject* Instance, std::string_view Name, int64_t Value) {
  const TPropertyInfo& Info = RequireProperty(Instance, Name);
  // A boolean property is given a bool, because its setter accepts only bool: SetOrdProp with 2
  // stores true.
  if (Info.Kind == TTypeKind::Boolean)
    SetPropValue(Instance, Name, TValue(Value != 0));
  else
    SetPropValue(Instance, Name, TValue(Value));
}

std::string GetStrProp(const TObject* Instance, std::string_view Name) {
  const TValue Value = GetPropValue(Instance, Name);
  if (auto* Text = std::get_if<std::string>(&Value)) return *Text;
  return {};
}

void SetStrProp(TObject* Instance, std::string_view Name, const std::string& Value) {
  SetPropValue(Instance, Name, TValue(Value));
}

std::string GetEnumProp(const TObject* Instance, std::string_view Name) {
  const TPropertyInfo* Info = GetPropInfo(Instance, Name);
  if (!Info || !Info->Get) return {};
  const TValue Value = Info->Get(*Instance);
  // An ordinal outside the enumeration's range, or a property of any other kind, yields an empty
  // string.
  if (Info->Kind == TTypeKind::Boolean) return std::get<bool>(Value) ? "True" : "False";
  if (Info->Kind == TTypeKind::Enumeration && Info->Enum) {
    const int64_t Ordinal = std::get<int64_t>(Value);
    if (Ordinal >= 0 && Ordinal < Info->Enum->Count()) return Info->Enum->Name(static_cast<int>(Ordinal));
  }
  return {};
}

void SetEnumProp(TObject* Instance, std::string_view Name, std::string_view Value) {
  const TPropertyInfo& Info = RequireProperty(Instance, Name);
  if (Info.Kind == TTypeKind::Boolean) {
    // Only "True" and "False" (in any case) are accepted; any other text falls through to the
    // error below.
    if (SameText(std::string(Value), "True")) return SetPropValue(Instance, Name, TValue(true));
    if (SameText(std::string(Value), "False")) return SetPropValue(Instance, Name, TValue(false));
  } else if (Info.Kind == TTypeKind::Enumeration && Info.Enum) {
    // Ordinal returns a negative number for a name that is not in the enumeration.
    const int Ordinal = Info.Enum->Ordinal(Value);
    if (Ordinal >= 0) return SetPropValue(Instance, Name, TValue(static_cast<int64_t>(Ordinal)));
  }
  // Reached for unknown text, or for a property that is neither boolean nor enumeration; raises
  // EPropertyError naming the property.
  korcam_detail::InvalidPropertyValue(Info.Name);
}

TObject* GetObjectProp(const TObject* Instance, std::string_view Name) {
  const TValue Value = GetPropValue(Instance, Name);
  // Values that are not objects read as nullptr.
  if (auto* Object = std::get_if<TObject*>(&Value)) return *Object;
  return nullptr;
}

void SetObjectProp(TObject* Instance, std::string_view Name, TObject* Value) {
  SetPropValue(Instance, Name, TValue(Value));
}
