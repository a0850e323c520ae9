/*
 * Turns a parsed form tree into live components, and live components back into a tree. Reading
 * goes top down: the root's class is checked, and each child node is either found (inherited) or
 * created and parented. Property values are matched to type info by kind, and references that
 * cannot be resolved yet are queued as fixups. These are resolved once every component exists,
 * then the root's fields are bound by name and each loaded component gets Loaded. Writing walks
 * the type info, recursing into owned sub-objects and collections. Both directions then call
 * DefineProperties, passing themselves, and keep the pending value or output list in member fields
 * only for that call.
 */
#include "platform/classes/formreader.h"

#include <algorithm>

#include "platform/classes/collection.h"
#include "platform/classes/resources.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/unicode.h"

namespace {

// Heap-allocated and never deleted, so it has no destructor at exit, and a root that unregisters
// from a static destructor still finds the list alive.
std::vector<TComponent*>& GlobalRoots() {
  static auto* Roots = new std::vector<TComponent*>;
  return *Roots;
}

// Every dot starts a new part, so "Font.Name" gives {"Font", "Name"}, a name without dots gives
// itself, and "A..B" gives an empty middle part. On the last pass Dot is npos, and substr then
// takes the rest of the string.
std::vector<std::string> SplitPath(const std::string& Path) {
  std::vector<std::string> Parts;
  size_t Start = 0;
  for (;;) {
    const size_t Dot = Path.find('.', Start);
    Parts.push_back(Path.substr(Start, Dot - Start));
    if (Dot == std::string::npos) break;
    Start = Dot + 1;
  }
  return Parts;
}

// Messages raised here carry no line prefix; ReadProperties or the callers add "Line N: " around
// them.
[[noreturn]] void Fail(const std::string& What) {
  throw EReadError(What);
}

// Phrases for error messages, with their article, e.g. "an identifier".
const char* KindName(TFormValue::TKind Kind) {
  switch (Kind) {
    case TFormValue::TKind::Integer:
      return "an integer";
    case TFormValue::TKind::Float:
      return "a number";
    case TFormValue::TKind::String:
      return "a string";
    case TFormValue::TKind::Ident:
      return "an identifier";
    case TFormValue::TKind::Set:
      return "a set";
    case TFormValue::TKind::List:
      return "a list";
    case TFormValue::TKind::Binary:
      return "binary data";
    case TFormValue::TKind::Collection:
      return "a collection";
    case TFormValue::TKind::ResourceRef:
      return "a resource file";
  }
  return "a value";
}

// A string given for a property named Left gives "...: a string cannot be assigned to Left ("
// followed by that property's type name and ")".
[[noreturn]] void WrongKind(const TPropertyInfo& Info, const TFormValue& Value) {
  Fail(std::string(SInvalidPropertyValue) + ": " + KindName(Value.Kind) + " cannot be assigned to " +
       Info.Name + " (" + Info.TypeName + ")");
}

// Inline hex data is returned as is. A resource reference is loaded through FindResourceData by
// its path under resources/ and copied. Any other kind fails.
std::vector<uint8_t> BinaryOf(const TFormValue& Value) {
  if (Value.Kind == TFormValue::TKind::Binary) return Value.Binary;
  if (Value.Kind == TFormValue::TKind::ResourceRef) {
    auto Data = FindResourceData(Value.Text);
    if (!Data) Fail("Resource file '" + Value.Text + "' not found");
    return std::vector<uint8_t>(Data->begin(), Data->end());
  }
  Fail(std::string("Binary data expected, found ") + KindName(Value.Kind));
}

// Label for error messages: a named component gives its name, an unnamed persistent (such as a
// collection item) gives its name path, and anything else gives its class name.
std::string InstanceName(TObject* Instance) {
  if (auto* Component = dynamic_cast<TComponent*>(Instance); Component && !Component->Name().empty())
    return Component->Name();
  if (auto* Persistent = dynamic_cast<TPersistent*>(Instance)) return Persistent->GetNamePath();
  return Instance->ClassName();
}

}  // namespace

// Adding is idempotent, so registering a root twice leaves one entry; removing erases every copy.
void AddGlobalRoot(TComponent* Root) {
  auto& Roots = GlobalRoots();
  if (std::find(Roots.begin(), Roots.end(), Root) == Roots.end()) Roots.push_back(Root);
}

void RemoveGlobalRoot(TComponent* Root) {
  auto& Roots = GlobalRoots();
  Roots.erase(std::remove(Roots.begin(), Roots.end(), Root), Roots.end());
}

// Matching is case-insensitive, and the first registered root with that name wins; nullptr when
// none matches.
TComponent* FindGlobalRoot(const std::string& Name) {
  for (TComponent* Root : GlobalRoots())
    if (SameText(Root->Name(), Name)) return Root;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Reading

void TReader::ReadRootComponent(const TFormObject& Tree) {
  // The root may be the tree's class or a descendant of it, so text describing a base form can
  // load into a subclass but not the other way round.
  TComponent* Root = this->Root();
  if (!Root->InheritsFrom(Tree.ClassName))
    Fail("Line " + std::to_string(Tree.Line) + ": the form describes a " + Tree.ClassName + ", not a " +
         Root->ClassName());
  // Drops the loaded list and fixups of any earlier read on this reader, so both describe only
  // this tree.
  FLoaded.clear();
  FFixups.clear();
  {
    // Half-read components stay owned by the root (freed with it) but are not loading any more.
    TScopeExit Rollback([&] {
      // Runs only when an exception leaves the block; Dismiss after BindFields disarms it, and in
      // that case Loaded is never called.
      for (TComponent* Component : FLoaded)
        Component->SetComponentState(Component->ComponentState() - csLoading - csReading);
    });
    // Flags are set before any property is assigned, so setters can see that they run during
    // loading and reading.
    Root->SetComponentState(Root->ComponentState() + csLoading + csReading);
    FLoaded.push_back(Root);
    // An empty name in the tree keeps the root's current name.
    if (!Tree.Name.empty()) Root->SetName(Tree.Name);
    ReadProperties(Root, Tree.Properties);
    for (const TFormObject& Child : Tree.Children) ReadChild(Root, Child);
    // Deferred until all children exist, so a property can name a component declared later in the
    // text, e.g. PopupMenu = PopupMenu1 before the object PopupMenu1 block.
    ResolveFixups();
    BindFields();
    Rollback.Dismiss();
  }
  // Two passes: every component first leaves csReading, then each gets Loaded in read order (root,
  // then children depth-first). So a Loaded handler never sees another component of this read
  // still reading.
  for (TComponent* Component : FLoaded) Component->SetComponentState(Component->ComponentState() - csReading);
  for (TComponent* Component : FLoaded) Component->Loaded();
}

// Every created component is owned by the root, whatever node it is nested in; nesting only
// decides the parent component. Inherited nodes must already exist under the root with a
// compatible class.
TComponent* TReader::ReadChild(TComponent* Parent, const TFormObject& Node) {
  const std::string Where = "Line " + std::to_string(Node.Line) + ": ";
  TComponent* Component = nullptr;
  if (Node.Inherited) {
    Component = Root()->FindComponent(Node.Name);
    if (!Component) Fail(Where + "inherited component " + Node.Name + " not found");
    if (!Component->InheritsFrom(Node.ClassName))
      Fail(Where + Node.Name + " is a " + Component->ClassName() + ", not a " + Node.ClassName);
  } else {
    const TClassInfo* Class = FindClass(Node.ClassName);
    // Raised as EClassNotFound rather than EReadError, so callers can tell an unknown class from a
    // malformed value.
    if (!Class) throw EClassNotFound(Where + "Class " + Node.ClassName + " not found");
    if (!Class->CreateComponent)
      Fail(Where + "Class " + Node.ClassName + " is not a component that forms can create");
    Component = Class->CreateComponent(Root());
    // The new component is not yet in FLoaded, so if naming fails (for instance because the owner
    // already has a component of that name) it is freed here before the error goes out.
    try {
      Component->SetComponentState(Component->ComponentState() + csLoading + csReading);
      Component->SetName(Node.Name);
    } catch (const Exception& E) {
      Component->Free();
      Fail(Where + E.Message());
    }
  }
  Component->SetComponentState(Component->ComponentState() + csLoading + csReading);
  // Recorded before parenting and before properties, so the rollback in ReadRootComponent clears
  // its flags if anything below throws.
  FLoaded.push_back(Component);
  try {
    Component->SetParentComponent(Parent);
  } catch (const Exception& E) {
    Fail(Where + "Error reading " + InstanceName(Component) + ": " + E.Message());
  }
  // Properties come before children, so a component is configured before its children are attached
  // to it.
  ReadProperties(Component, Node.Properties);
  for (const TFormObject& Child : Node.Children) ReadChild(Component, Child);
  return Component;
}

// Every failure is raised again as EReadError with the prefix "Line N: Error reading
// Instance.Property: ". The first failing property stops the read.
void TReader::ReadProperties(TObject* Instance, const std::vector<TFormProperty>& Properties) {
  for (const TFormProperty& Property : Properties) {
    try {
      ReadProperty(Instance, Property);
    } catch (const EReadError& E) {
      // A message that already starts with "Line " was prefixed by an inner ReadProperties (a
      // collection item's property), so it passes unchanged and the prefix names the innermost
      // property once.
      if (E.Message().rfind("Line ", 0) == 0) throw;
      Fail("Line " + std::to_string(Property.Line) + ": Error reading " + InstanceName(Instance) + "." +
           Property.Name + ": " + E.Message());
    } catch (const Exception& E) {
      Fail("Line " + std::to_string(Property.Line) + ": Error reading " + InstanceName(Instance) + "." +
           Property.Name + ": " + E.Message());
    }
  }
}

// All parts but the last are walked through class-typed properties to the sub-object that holds
// the final one. For "Font.Name", Font's object is fetched and Name is assigned on it.
void TReader::ReadProperty(TObject* Instance, const TFormProperty& Property) {
  const std::vector<std::string> Path = SplitPath(Property.Name);
  TObject* Object = Instance;
  for (size_t Index = 0; Index + 1 < Path.size(); ++Index) {
    const TPropertyInfo* Info = Object->ClassType().FindProperty(Path[Index]);
    if (!Info) Fail("Property " + Path[Index] + " does not exist");
    // A string-list property followed by exactly one last part, "Strings" (as in Items.Strings),
    // takes the whole list value itself instead of descending into the list.
    if (Info->Kind == TTypeKind::StringList && Index + 2 == Path.size() &&
        SameText(Path[Index + 1], "Strings")) {
      AssignValue(Object, *Info, Property.Value, Property.Line);
      return;
    }
    if (Info->Kind != TTypeKind::Class) Fail("Property " + Path[Index] + " is not an object");
    TObject* Sub = std::get<TObject*>(Info->Get(*Object));
    if (!Sub) Fail("Property " + Path[Index] + " holds no object");
    Object = Sub;
  }
  const std::string& Name = Path.back();
  // When the last part is no published property, the object may still declare it through
  // DefineProperties.
  if (const TPropertyInfo* Info = Object->ClassType().FindProperty(Name)) {
    AssignValue(Object, *Info, Property.Value, Property.Line);
    return;
  }
  if (auto* Persistent = dynamic_cast<TPersistent*>(Object)) {
    // Points the pending name and value at this property, then lets DefineProperties call back
    // DefineProperty or DefineBinaryProperty, one of which may claim it. Both pointers are cleared
    // again before the result is checked.
    FPendingName = &Name;
    FValue = &Property.Value;
    FPendingHandled = false;
    Persistent->DefineProperties(this);
    const bool Handled = FPendingHandled;
    FPendingName = nullptr;
    FValue = nullptr;
    if (Handled) return;
  }
  Fail("Property " + Name + " does not exist");
}

void TReader::AssignValue(TObject* Instance, const TPropertyInfo& Info, const TFormValue& Value, int Line) {
  // Class and string-list properties are filled in place (an existing collection or list), so they
  // pass without a setter; every other kind needs one.
  if (!Info.Set && Info.Kind != TTypeKind::Class && Info.Kind != TTypeKind::StringList)
    Fail("Property " + Info.Name + " is read-only");
  using K = TFormValue::TKind;
  switch (Info.Kind) {
    // Takes a number, or an identifier that FindIntegerConst maps for this property's type name,
    // such as a named colour.
    case TTypeKind::Integer: {
      int64_t Number = 0;
      if (Value.Kind == K::Integer)
        Number = Value.Integer;
      else if (Value.Kind == K::Ident && FindIntegerConst(Info.TypeName, Value.Text, Number)) {
      } else
        WrongKind(Info, Value);
      Info.Set(*Instance, TValue(Number));
      return;
    }
    // Takes a code number, or a string of exactly one character decoded from UTF-8; 'A' gives 65.
    case TTypeKind::Char: {
      int64_t Code = 0;
      if (Value.Kind == K::Integer) {
        Code = Value.Integer;
      } else if (Value.Kind == K::String && Utf8Length(Value.Text) == 1) {
        size_t At = 0;
        Code = Utf8Decode(Value.Text, At);
      } else {
        WrongKind(Info, Value);
      }
      Info.Set(*Instance, TValue(Code));
      return;
    }
    case TTypeKind::Enumeration: {
      // The type's enumeration info maps the name to an ordinal; an unknown name gives a negative
      // ordinal and fails.
      if (Value.Kind != K::Ident || !Info.Enum) WrongKind(Info, Value);
      const int Ordinal = Info.Enum->Ordinal(Value.Text);
      if (Ordinal < 0)
        Fail(std::string(SInvalidPropertyValue) + " " + Value.Text + " for " + Info.Name + " (" +
             Info.TypeName + ")");
      Info.Set(*Instance, TValue(static_cast<int64_t>(Ordinal)));
      return;
    }
    case TTypeKind::Boolean: {
      // Only True and False are accepted, compared case-insensitively.
      if (Value.Kind == K::Ident && SameText(Value.Text, "True"))
        Info.Set(*Instance, TValue(true));
      else if (Value.Kind == K::Ident && SameText(Value.Text, "False"))
        Info.Set(*Instance, TValue(false));
      else
        WrongKind(Info, Value);
      return;
    }
    // Each element sets the bit at its ordinal, so ordinals of 64 or more cannot be stored and
    // fail. Elements with ordinals 0 and 1 give 3, a repeated element sets the same bit again, and
    // an empty set gives 0.
    case TTypeKind::Set: {
      if (Value.Kind != K::Set || !Info.Enum) WrongKind(Info, Value);
      uint64_t Bits = 0;
      for (const std::string& Element : Value.Names) {
        const int Ordinal = Info.Enum->Ordinal(Element);
        if (Ordinal < 0 || Ordinal >= 64) Fail("Invalid set element " + Element + " for " + Info.Name);
        Bits |= uint64_t{1} << Ordinal;
      }
      Info.Set(*Instance, TValue(static_cast<int64_t>(Bits)));
      return;
    }
    case TTypeKind::Float: {
      // An integer is widened to long double, so Width = 50 is accepted for a float property.
      if (Value.Kind == K::Float)
        Info.Set(*Instance, TValue(Value.Float));
      else if (Value.Kind == K::Integer)
        Info.Set(*Instance, TValue(static_cast<long double>(Value.Integer)));
      else
        WrongKind(Info, Value);
      return;
    }
    case TTypeKind::String: {
      if (Value.Kind != K::String) WrongKind(Info, Value);
      Info.Set(*Instance, TValue(Value.Text));
      return;
    }
    // The list held by the property is cleared and refilled between BeginUpdate and EndUpdate. A
    // non-string element closes the update before failing, leaving the strings read so far in the
    // list.
    case TTypeKind::StringList: {
      if (Value.Kind != K::List) WrongKind(Info, Value);
      TStrings* List = std::get<TStrings*>(Info.Get(*Instance));
      if (!List) Fail("Property " + Info.Name + " holds no list");
      List->BeginUpdate();
      List->Clear();
      for (const TFormValue& Element : Value.List) {
        if (Element.Kind != K::String) {
          List->EndUpdate();
          Fail(std::string(SInvalidPropertyValue) + ": a list of strings expected for " + Info.Name);
        }
        List->Add(Element.Text);
      }
      List->EndUpdate();
      return;
    }
    // A handler names a method of the root class, and the bound method pairs the root with that
    // name; nil clears the handler.
    case TTypeKind::Method: {
      if (Value.Kind != K::Ident) WrongKind(Info, Value);
      if (SameText(Value.Text, "nil")) {
        Info.Set(*Instance, TValue(TMethod{}));
        return;
      }
      if (!Root()->ClassType().FindMethod(Value.Text))
        Fail("Method " + Value.Text + " not found in " + Root()->ClassName());
      Info.Set(*Instance, TValue(TMethod{Root(), Value.Text}));
      return;
    }
    case TTypeKind::Class: {
      // A collection value refills the collection the property already holds.
      if (Value.Kind == K::Collection) {
        ReadCollection(std::get<TObject*>(Info.Get(*Instance)), Value);
        return;
      }
      // Unlike collections, a reference needs a setter.
      if (Value.Kind != K::Ident || !Info.Set) WrongKind(Info, Value);
      if (SameText(Value.Text, "nil")) {
        Info.Set(*Instance, TValue(static_cast<TObject*>(nullptr)));
        return;
      }
      if (TComponent* Target = FindReference(Value.Text)) {
        Info.Set(*Instance, TValue(static_cast<TObject*>(Target)));
        return;
      }
      // The instance, property row, name and line are kept, so ResolveFixups can retry after all
      // components exist and report the line where the reference appeared.
      FFixups.push_back({Instance, &Info, Value.Text, Line});
      return;
    }
  }
}

// Items are rebuilt from scratch, one Add per item followed by its properties. The scope exit ends
// the update even when an item fails.
void TReader::ReadCollection(TObject* Object, const TFormValue& Value) {
  auto* Collection = dynamic_cast<TCollection*>(Object);
  if (!Collection) Fail("Property holds no collection");
  Collection->BeginUpdate();
  const TScopeExit AtExit([&] { Collection->EndUpdate(); });
  Collection->Clear();
  for (const TFormItem& Item : Value.Items) ReadProperties(Collection->Add(), Item.Properties);
}

// A dotted reference picks a root by name (this one or a registered global root) and looks the
// rest up among that root's components. Given a registered Form2, "Form2.Button1" gives Form2's
// Button1. An undotted name is tried among this root's components first, then as the root itself,
// then as a global root.
TComponent* TReader::FindReference(const std::string& Reference) const {
  const size_t Dot = Reference.find('.');
  if (Dot != std::string::npos) {
    const std::string RootName = Reference.substr(0, Dot);
    TComponent* Other = SameText(RootName, Root()->Name()) ? Root() : FindGlobalRoot(RootName);
    return Other ? Other->FindComponent(Reference.substr(Dot + 1)) : nullptr;
  }
  if (TComponent* Found = Root()->FindComponent(Reference)) return Found;
  if (SameText(Reference, Root()->Name())) return Root();
  return FindGlobalRoot(Reference);
}

void TReader::ResolveFixups() {
  // The first reference still unresolved fails the read with its own line; the list is cleared
  // only after every fixup succeeded.
  for (const TFixup& Fixup : FFixups) {
    TComponent* Target = FindReference(Fixup.Reference);
    if (!Target)
      Fail("Line " + std::to_string(Fixup.Line) + ": Error reading " + InstanceName(Fixup.Instance) + "." +
           Fixup.Info->Name + ": component " + Fixup.Reference + " not found");
    try {
      Fixup.Info->Set(*Fixup.Instance, TValue(static_cast<TObject*>(Target)));
    } catch (const Exception& E) {
      Fail("Line " + std::to_string(Fixup.Line) + ": Error reading " + InstanceName(Fixup.Instance) + "." +
           Fixup.Info->Name + ": " + E.Message());
    }
  }
  FFixups.clear();
}

void TReader::BindFields() {
  TComponent* Root = this->Root();
  // Every field declared by the root class must find a root-owned component of that name.
  // Field->Set returns false for one of the wrong class; either mismatch fails the read.
  for (const TFieldInfo* Field : Root->ClassType().FieldList()) {
    TComponent* Component = Root->FindComponent(Field->Name);
    if (!Component)
      Fail("Field " + Root->ClassName() + "." + Field->Name + " has no component of that name in the form");
    if (!Field->Set(*Root, Component))
      Fail("Field " + Root->ClassName() + "." + Field->Name + " is a " + Field->FieldClass->Name + ", but " +
           Field->Name + " is a " + Component->ClassName());
  }
}

void TReader::DefineProperty(const std::string& Name, const TReaderProc& ReadData, const TWriterProc&, bool) {
  // Only the first matching call with a reader is used, and later ones are ignored once handled.
  // Names match case-insensitively. Outside ReadProperty FPendingName is null, so every call does
  // nothing. The callback takes the value through ReadInteger, ReadString and the other Read*
  // methods.
  if (!FPendingName || FPendingHandled || !SameText(Name, *FPendingName) || !ReadData) return;
  FPendingHandled = true;
  ReadData(*this);
}

void TReader::DefineBinaryProperty(const std::string& Name, const TStreamProc& ReadData, const TStreamProc&,
                                   bool) {
  // Same matching as DefineProperty. The bytes, inline or from a resource file, go into a memory
  // stream rewound to 0 so the callback reads from the start; empty data gives an empty stream.
  if (!FPendingName || FPendingHandled || !SameText(Name, *FPendingName) || !ReadData) return;
  FPendingHandled = true;
  const std::vector<uint8_t> Bytes = BinaryOf(*FValue);
  TMemoryStream Stream;
  if (!Bytes.empty()) Stream.WriteBuffer(Bytes.data(), static_cast<int32_t>(Bytes.size()));
  Stream.SetPosition(0);
  ReadData(Stream);
}

int64_t TReader::ReadInteger() const {
  // The Read* methods work only while a defined property is being read; at any other time FValue
  // is null and they fail.
  if (!FValue || FValue->Kind != TFormValue::TKind::Integer) Fail("Integer value expected");
  return FValue->Integer;
}

std::string TReader::ReadString() const {
  if (!FValue || FValue->Kind != TFormValue::TKind::String) Fail("String value expected");
  return FValue->Text;
}

bool TReader::ReadBoolean() const {
  if (FValue && FValue->Kind == TFormValue::TKind::Ident) {
    if (SameText(FValue->Text, "True")) return true;
    if (SameText(FValue->Text, "False")) return false;
  }
  Fail("Boolean value expected");
}

long double TReader::ReadFloat() const {
  if (FValue && FValue->Kind == TFormValue::TKind::Float) return FValue->Float;
  // ReadFloat also accepts an integer, widened as in AssignValue.
  if (FValue && FValue->Kind == TFormValue::TKind::Integer) return static_cast<long double>(FValue->Integer);
  Fail("Number expected");
}

std::string TReader::ReadIdent() const {
  if (!FValue || FValue->Kind != TFormValue::TKind::Ident) Fail("Identifier expected");
  return FValue->Text;
}

// ---------------------------------------------------------------------------------------------
// Writing

TFormObject TWriter::WriteRootComponent() {
  return WriteComponent(Root());
}

// The node's children are whatever GetChildren reports for this root, not the owned components.
// Inherited is never set, so the text always says "object".
TFormObject TWriter::WriteComponent(TComponent* Component) {
  TFormObject Node;
  Node.Name = Component->Name();
  Node.ClassName = Component->ClassName();
  WriteProperties(Component, "", Node.Properties);
  Component->GetChildren([&](TComponent* Child) { Node.Children.push_back(WriteComponent(Child)); }, Root());
  return Node;
}

// Components owned by the root, or by nothing, are written by bare name; any other is written
// "Owner.Name" (Button1 owned by Form2 gives "Form2.Button1"), which FindReference resolves
// through the global roots.
std::string TWriter::ReferenceName(TComponent* Component) const {
  if (Component == Root()) return Component->Name();
  if (Component->Owner() == Root() || !Component->Owner()) return Component->Name();
  return Component->Owner()->Name() + "." + Component->Name();
}

// Published properties are visited in the class's order, and Prefix makes dotted names for owned
// sub-objects. The Name of a component at top level is skipped because the object header carries
// it, and properties without a getter are skipped.
void TWriter::WriteProperties(TObject* Instance, const std::string& Prefix, std::vector<TFormProperty>& Out) {
  const bool IsComponent = dynamic_cast<TComponent*>(Instance) != nullptr;
  for (const TPropertyInfo* Info : Instance->ClassType().PropertyList()) {
    if (IsComponent && Prefix.empty() && SameText(Info->Name, "Name")) continue;
    if (!Info->Get) continue;
    TFormProperty Property;
    Property.Name = Prefix + Info->Name;
    TFormValue& Value = Property.Value;
    const TValue Current = Info->Get(*Instance);
    switch (Info->Kind) {
      case TTypeKind::Class: {
        TObject* Object = std::get<TObject*>(Current);
        if (!Object) continue;
        auto* AsComponent = dynamic_cast<TComponent*>(Object);
        // Owned objects and non-component objects are not written as references. A non-empty
        // collection becomes one collection value and an empty one is omitted. Any other such
        // object is flattened into Out under dotted names, with no entry of its own.
        if (Info->Owned || !AsComponent) {
          // An owned object is written member by member, unless its row says it is not stored
          // now (a button's glyph while a stock kind supplies it).
          if (Info->Stored && !Info->Stored(*Instance)) continue;
          if (auto* Collection = dynamic_cast<TCollection*>(Object)) {
            if (Collection->Count() == 0) continue;
            Value.Kind = TFormValue::TKind::Collection;
            for (int Index = 0; Index < Collection->Count(); ++Index) {
              TFormItem Item;
              WriteProperties(Collection->Items(Index), "", Item.Properties);
              Value.Items.push_back(std::move(Item));
            }
            break;
          }
          WriteProperties(Object, Property.Name + ".", Out);
          continue;
        }
        // Component references go through the property's stored check and are written as
        // identifiers.
        if (!Info->IsStored(*Instance)) continue;
        Value.Kind = TFormValue::TKind::Ident;
        Value.Text = ReferenceName(AsComponent);
        break;
      }
      case TTypeKind::StringList: {
        TStrings* List = std::get<TStrings*>(Current);
        if (!List || List->Count() == 0) continue;
        // A list whose row says it is not stored (a rich edit's lines travel as its own data).
        if (Info->Stored && !Info->Stored(*Instance)) continue;
        // The ".Strings" suffix is the form that ReadProperty routes back to the list property.
        Property.Name += ".Strings";
        Value.Kind = TFormValue::TKind::List;
        for (int Index = 0; Index < List->Count(); ++Index) {
          TFormValue Element;
          Element.Kind = TFormValue::TKind::String;
          Element.Text = List->Strings(Index);
          Value.List.push_back(std::move(Element));
        }
        break;
      }
      default: {
        if (!Info->IsStored(*Instance)) continue;
        switch (Info->Kind) {
          case TTypeKind::Boolean:
            Value.Kind = TFormValue::TKind::Ident;
            Value.Text = std::get<bool>(Current) ? "True" : "False";
            break;
          case TTypeKind::Enumeration:
            Value.Kind = TFormValue::TKind::Ident;
            Value.Text = Info->Enum->Name(static_cast<int>(std::get<int64_t>(Current)));
            break;
          case TTypeKind::Set: {
            Value.Kind = TFormValue::TKind::Set;
            // Only ordinals below both the enumeration's count and 64 are checked, so bits outside
            // that range are not written.
            const uint64_t Bits = static_cast<uint64_t>(std::get<int64_t>(Current));
            for (int Ordinal = 0; Ordinal < Info->Enum->Count() && Ordinal < 64; ++Ordinal)
              if (Bits & (uint64_t{1} << Ordinal)) Value.Names.push_back(Info->Enum->Name(Ordinal));
            break;
          }
          case TTypeKind::Integer: {
            const int64_t Number = std::get<int64_t>(Current);
            // An identifier is preferred when FindIntegerIdent has one for this type, mirroring
            // FindIntegerConst on reading.
            if (FindIntegerIdent(Info->TypeName, Number, Value.Text)) {
              Value.Kind = TFormValue::TKind::Ident;
            } else {
              Value.Kind = TFormValue::TKind::Integer;
              Value.Integer = Number;
            }
            break;
          }
          // A char is written as its code, which the reader accepts as an integer.
          case TTypeKind::Char:
            Value.Kind = TFormValue::TKind::Integer;
            Value.Integer = std::get<int64_t>(Current);
            break;
          case TTypeKind::Float:
            Value.Kind = TFormValue::TKind::Float;
            Value.Float = std::get<long double>(Current);
            break;
          case TTypeKind::String:
            Value.Kind = TFormValue::TKind::String;
            Value.Text = std::get<std::string>(Current);
            break;
          case TTypeKind::Method:
            Value.Kind = TFormValue::TKind::Ident;
            Value.Text = std::get<TMethod>(Current).Name;
            break;
          // Any other kind writes nothing; continue skips the push below.
          default:
            continue;
        }
      }
    }
    Out.push_back(std::move(Property));
  }
  // With FDefinedOut pointing at a local list, DefineProperties adds its data, and each entry gets
  // the prefix, so a sub-object's data is named like "Glyph.Data".
  if (auto* Persistent = dynamic_cast<TPersistent*>(Instance)) {
    std::vector<TFormProperty> Defined;
    FDefinedOut = &Defined;
    Persistent->DefineProperties(this);
    FDefinedOut = nullptr;
    for (TFormProperty& Property : Defined) {
      Property.Name = Prefix + Property.Name;
      Out.push_back(std::move(Property));
    }
  }
}

void TWriter::DefineProperty(const std::string& Name, const TReaderProc&, const TWriterProc& WriteData,
                             bool HasData) {
  // Does nothing outside WriteProperties or when the object reports no data. FPendingValue is
  // reset first, so a callback that writes nothing yields the default, integer 0. Line is 0
  // because no text line produced it.
  if (!FDefinedOut || !HasData || !WriteData) return;
  FPendingValue = TFormValue{};
  WriteData(*this);
  FDefinedOut->push_back({Name, FPendingValue, 0});
}

void TWriter::DefineBinaryProperty(const std::string& Name, const TStreamProc&, const TStreamProc& WriteData,
                                   bool HasData) {
  // Whatever the callback writes to the stream becomes inline binary data; writing never produces
  // a resource reference.
  if (!FDefinedOut || !HasData || !WriteData) return;
  TMemoryStream Stream;
  WriteData(Stream);
  TFormValue Value;
  Value.Kind = TFormValue::TKind::Binary;
  const auto* Bytes = static_cast<const uint8_t*>(Stream.Memory());
  Value.Binary.assign(Bytes, Bytes + Stream.Size());
  FDefinedOut->push_back({Name, std::move(Value), 0});
}

// Each Write* sets the pending kind, so when a callback calls several, the last call decides the
// kind.
void TWriter::WriteInteger(int64_t Value) {
  FPendingValue.Kind = TFormValue::TKind::Integer;
  FPendingValue.Integer = Value;
}

void TWriter::WriteString(const std::string& Value) {
  FPendingValue.Kind = TFormValue::TKind::String;
  FPendingValue.Text = Value;
}

void TWriter::WriteBoolean(bool Value) {
  WriteIdent(Value ? "True" : "False");
}

void TWriter::WriteFloat(long double Value) {
  FPendingValue.Kind = TFormValue::TKind::Float;
  FPendingValue.Float = Value;
}

void TWriter::WriteIdent(const std::string& Value) {
  FPendingValue.Kind = TFormValue::TKind::Ident;
  FPendingValue.Text = Value;
}

// ---------------------------------------------------------------------------------------------

void ReadComponentText(TComponent* Root, std::string_view Text) {
  // Parsing comes first, so a syntax error raises before the root is touched.
  const TFormObject Tree = ParseFormText(Text);
  TReader Reader(Root);
  Reader.ReadRootComponent(Tree);
}

// Returns false only when no resource of that name exists; parse and read errors still raise. The
// resource bytes are read as the form text.
bool ReadComponentResource(TComponent* Root, std::string_view ResourceName) {
  auto Data = FindResourceData(ResourceName);
  if (!Data) return false;
  ReadComponentText(Root, std::string_view(reinterpret_cast<const char*>(Data->data()), Data->size()));
  return true;
}

// The root's class comes from the text, and the root is created with Owner as its owner. If
// reading throws, the new root is freed and the exception passes on; on success the caller
// receives it.
TComponent* CreateComponentFromText(std::string_view Text, TComponent* Owner) {
  const TFormObject Tree = ParseFormText(Text);
  const TClassInfo* Class = FindClass(Tree.ClassName);
  if (!Class)
    throw EClassNotFound("Line " + std::to_string(Tree.Line) + ": Class " + Tree.ClassName + " not found");
  if (!Class->CreateComponent)
    throw EReadError("Line " + std::to_string(Tree.Line) + ": Class " + Tree.ClassName +
                     " is not a component that forms can create");
  TComponent* Root = Class->CreateComponent(Owner);
  {
    TScopeExit Rollback([&] { Root->Free(); });
    TReader Reader(Root);
    Reader.ReadRootComponent(Tree);
    Rollback.Dismiss();
  }
  return Root;
}

std::string WriteComponentText(TComponent* Root) {
  // The writer builds the tree, and FormatFormText renders it in the layout of formparser.h.
  TWriter Writer(Root);
  return FormatFormText(Writer.WriteRootComponent());
}
