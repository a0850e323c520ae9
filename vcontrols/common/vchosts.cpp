/*
 * Tests of a control's parent and form made by class name, and access to published properties by
 * name. IsClassNamed walks a class and its ancestors, and the parent tests build on it through
 * ParentClass, so classes known only by their names (grids, the data grid, the inspector) are
 * recognized.
 */
#include "vcontrols/common/vchosts.h"

#include "platform/classes/component.h"
#include "platform/forms/core/control.h"
#include "platform/forms/core/form.h"
#include "platform/forms/core/wincontrol.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"

// Compares case-insensitively against the class and each ancestor; a null class gives false, so a
// control without a parent fails every parent test.
bool IsClassNamed(const TClassInfo* Class, std::string_view Name) {
  const std::string Wanted = UpperCase(std::string(Name));
  for (; Class; Class = Class->Parent)
    if (UpperCase(Class->Name) == Wanted) return true;
  return false;
}

namespace {

const TClassInfo* ParentClass(const TControl* Control) {
  return Control && Control->Parent() ? &Control->Parent()->ClassType() : nullptr;
}

}  // namespace

bool ParentIsFocusedDataGrid(const TControl* Control) {
  // The parent is dereferenced only after the name test has found one.
  return IsClassNamed(ParentClass(Control), "TkvDBGrid") && Control->Parent()->Focused();
}

bool ParentIsGrid(const TControl* Control) {
  return Control && Control->Parent() && IsClassNamed(ParentClass(Control), "TCustomGrid");
}

bool ParentIsGridClass(const TControl* Control) {
  return IsClassNamed(ParentClass(Control), "TCustomGrid");
}

bool ParentIsInspector(const TControl* Control) {
  return IsClassNamed(ParentClass(Control), "TkvDataInspector");
}

bool IsInspectorPaintCopy(const TControl* Control) {
  return ParentIsInspector(Control) && Control->ControlState().Contains(csPaintCopy);
}

bool IsGridPaintCopy(const TControl* Control) {
  return ParentIsGridClass(Control) && Control->ControlState().Contains(csPaintCopy);
}

uint16_t DataGridOptions(const TControl* Control) {
  if (!IsClassNamed(ParentClass(Control), "TkvDBGrid")) return 0;
  // Only the low eight bits of the grid's Options are kept.
  return uint16_t(GetOrdPropByName(Control->Parent(), "Options") & 0xFF);
}

bool IsDesigning(const TControl* Control) {
  if (!Control) return false;
  const TComponent* Form = GetParentForm(Control);
  // A control on a form takes its designing state from the form; one without a form uses its own.
  return (Form ? Form : Control)->ComponentState().Contains(csDesigning);
}

int64_t GetOrdPropByName(const TObject* Object, std::string_view PropertyName) {
  return Object ? GetOrdProp(Object, PropertyName, 0) : 0;
}

void SetOrdPropByName(TObject* Object, std::string_view PropertyName, int64_t Value) {
  if (Object && IsPublishedProp(Object, PropertyName)) SetOrdProp(Object, PropertyName, Value);
}

void ListBooleanProps(const TObject* Object, TStrings& List) {
  if (!Object) return;
  for (const TPropertyInfo* Property : Object->ClassType().PropertyList())
    if (Property->Kind == TTypeKind::Boolean) List.Add(Property->Name);
}

std::string UniqueComponentName(const TComponent* Owner, const std::string& BaseName) {
  // Tries BaseName1, BaseName2, and so on, comparing names case-sensitively; with Button1 and
  // Button2 taken, "Button" gives "Button3", and a null Owner gives "Button1".
  for (int64_t Number = 1;; ++Number) {
    const std::string Name = BaseName + IntToStr(Number);
    bool Taken = false;
    for (int I = 0; Owner && I < Owner->ComponentCount() && !Taken; ++I)
      Taken = Owner->Components(I)->Name() == Name;
    if (!Taken) return Name;
  }
}
