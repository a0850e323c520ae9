// The colour combo: its list options, the selected colour kept in step with the text and the
// list, opening and closing the drop-down, the colour dialog, and the data binding by name or
// integer value. Keys are in vccolorcombokeys.cpp, painting in vccolorcombopaint.cpp.

#include "vcontrols/combos/vccolorcombo.h"

#include <algorithm>

#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/gdi/rect.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sysutils.h"
#include "platform/user/user.h"
#include "vcontrols/common/vccolors.h"
#include "vcontrols/common/vchosts.h"
#include "vcontrols/common/vctokens.h"

// Keeps the selected colour of a colour combo in step with its edit text, item index and a lazily
// created drop-down colour list, and binds it to a field by name or by integer value.
// CreateColorList builds the list once and routes its filter, add, mouse-down and mouse-up events
// back to the combo. DropDown snapshots the item index, colour and text and pushes the option
// settings into the list. CloseUp then either takes the list's colour or puts the snapshot back.
// The colour dialog stands in for the list with the ellipsis button, or opens on double click.
// DataChange and UpdateData move text or value between the field and the combo.
KORCAM_REGISTER_CLASS(TvcColorListOptions)
KORCAM_REGISTER_CLASS(TvcCustomColorCombo)
KORCAM_REGISTER_CLASS(TvcColorCombo)

using namespace vccombo;

namespace {

// A decimal whole number, as the integer fields show colours.
bool IsDecimalInteger(const std::string& Text, int32_t& Value) {
  if (Text.empty()) return false;
  for (size_t Index = 0; Index < Text.size(); ++Index) {
    const char C = Text[Index];
    // A minus is allowed only as the first character and only before at least one digit, so "-5"
    // passes while "-", "+5", "5-" and "12a" fail before conversion.
    if (!((C >= '0' && C <= '9') || (Index == 0 && C == '-' && Text.size() > 1))) return false;
  }
  // The characters alone do not bound the size: "99999999999" passes the loop and is left to
  // TryStrToInt to refuse.
  return TryStrToInt(Text, Value);
}

}  // namespace

// ---- list options ------------------------------------------------------------------------------

TvcColorListOptions::TvcColorListOptions(TvcCustomColorCombo* ACombo) : FCombo(ACombo) {
  FFont = std::make_unique<TFont>();
}

TvcColorListOptions::~TvcColorListOptions() = default;

void TvcColorListOptions::SetColorWidth(int32_t Value) {
  // A changed swatch width moves the text, so the combo's edit rectangle is recomputed and
  // repainted.
  if (Value == FColorWidth) return;
  FColorWidth = Value;
  if (FCombo) {
    FCombo->SetEditRect();
    FCombo->Invalidate();
  }
}

void TvcColorListOptions::SetFont(TFont* Value) {
  if (Value) FFont->Assign(Value);
}

void TvcColorListOptions::SetGreyScaleIncrement(int32_t Value) {
  // Out-of-range values are ignored rather than clamped: 0 or 300 leave the previous increment in
  // place.
  if (Value < 1 || Value > 255 || Value == FGreyScaleIncrement) return;
  FGreyScaleIncrement = Value;
}

void TvcColorListOptions::SetOptions(const TvcColorListBoxOptions& Value) {
  if (Value == FOptions) return;
  FOptions = Value;
  // An existing list takes the new options at once; a list made later reads them in
  // CreateColorList.
  if (FCombo && FCombo->ColorList()) FCombo->ColorList()->SetOptions(Value);
}

void TvcColorListOptions::Assign(TPersistent* Source) {
  // Only another options object is copied field by field; any other source goes to the base
  // Assign. FCombo is not copied, so the options stay tied to their own combo.
  auto* Other = dynamic_cast<TvcColorListOptions*>(Source);
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  FColor = Other->FColor;
  // Width, font, grey scale and options go through their setters so the owning combo re-lays out
  // and its list follows; the plain fields are copied directly.
  SetColorWidth(Other->FColorWidth);
  SetFont(Other->FFont.get());
  SetGreyScaleIncrement(Other->FGreyScaleIncrement);
  FIntegralHeight = Other->FIntegralHeight;
  FItemHeight = Other->FItemHeight;
  FNoneString = Other->FNoneString;
  SetOptions(Other->FOptions);
  FSortBy = Other->FSortBy;
}

// ---- the combo ---------------------------------------------------------------------------------

TvcCustomColorCombo::TvcCustomColorCombo(TComponent* AOwner) : TvcCustomCombo(AOwner) {
  FColorListOptions = std::make_unique<TvcColorListOptions>(this);
  FButtonStyle = cbsDownArrow;
  FDropDownCount = 8;
  FStyle = csDropDownList;
  FControlStyle.Include(csReplicatable);
  // Any change to the custom colours, including Assign and Clear in SetCustomColors, rebuilds
  // through CustomColorsChanged; the destructor and BeforeDestruction detach this handler first.
  FCustomColorList.OnChange = [this](TStringList&) { CustomColorsChanged(); };
}

TvcCustomColorCombo::~TvcCustomColorCombo() {
  FCustomColorList.OnChange = nullptr;
}

void TvcCustomColorCombo::BeforeDestruction() {
  FCustomColorList.OnChange = nullptr;
  // The list goes first: nothing of it may call back into a half-destroyed combo.
  if (FColorList) {
    FColorList->OnAddNewColor = nullptr;
    FColorList->OnFilterColor = nullptr;
    FColorList->OnMouseDown = nullptr;
    FColorList->OnMouseUp = nullptr;
  }
  // The list is created with the combo as owner; FreeAndNil also leaves FColorList null, so later
  // guards see no list.
  FreeAndNil(FColorList);
  TvcCustomCombo::BeforeDestruction();
}

TvcColorCombo::TvcColorCombo(TComponent* AOwner) : TvcCustomColorCombo(AOwner) {}

// ---- settings ----------------------------------------------------------------------------------

void TvcCustomColorCombo::SetColorAlignment(TLeftRight Value) {
  if (Value == FColorAlignment) return;
  FColorAlignment = Value;
  if (FColorList) FColorList->SetColorAlignment(Value);
  SetEditRect();
  Invalidate();
}

void TvcCustomColorCombo::SetColorDialog(TColorDialog* Value) {
  if (Value == FColorDialog) return;
  // The free notification makes Notification clear FColorDialog when the dialog is freed
  // elsewhere.
  if (FColorDialog) FColorDialog->RemoveFreeNotification(this);
  FColorDialog = Value;
  if (Value) Value->FreeNotification(this);
}

void TvcCustomColorCombo::SetColorListOptions(TvcColorListOptions* Value) {
  FColorListOptions->Assign(Value);
}

TStrings* TvcCustomColorCombo::CustomColors() const {
  return const_cast<TStringList*>(&FCustomColorList);
}

void TvcCustomColorCombo::SetCustomColors(TStrings* Value) {
  // Assigning the list to itself would clear the source while copying, so it is skipped.
  if (Value == &FCustomColorList) return;
  if (Value)
    FCustomColorList.Assign(*Value);
  else
    FCustomColorList.Clear();
  if (FColorList) FColorList->SetCustomColors(&FCustomColorList);
}

// Makes the list if needed and copies the custom colours, then sets the stored colour again on the
// list.
void TvcCustomColorCombo::CustomColorsChanged() {
  CreateColorList();
  FColorList->CustomColors()->Assign(FCustomColorList);
  FColorList->SetSelectedColor(FSelectedColor);
}

TLeftRight TvcCustomColorCombo::UnboundAlignment() const {
  // A bound field overrides the stored alignment.
  if (TField* F = Field()) return F->DataType() == ftString ? F->Alignment() : taLeftJustify;
  return FUnboundAlignment;
}

void TvcCustomColorCombo::SetUnboundAlignment(TLeftRight Value) {
  FUnboundAlignment = Value;
}

void TvcCustomColorCombo::Notification(TComponent* AComponent, TOperation Operation) {
  TvcCustomCombo::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FColorDialog) FColorDialog = nullptr;
  // Clearing the pointers keeps later calls from reaching a freed dialog or list.
  if (AComponent == FColorList) FColorList = nullptr;
}

// ---- the selected colour -----------------------------------------------------------------------

void TvcCustomColorCombo::SetSelectedColor(TColor Value) {
  if (Value == FSelectedColor) return;
  FSelectedColor = Value;
  // Before the window exists only the value is stored; CreateWnd runs SyncSelectedColor later.
  if (!HandleAllocated()) return;
  CreateColorList();
  SyncSelectedColor();
}

int TvcCustomColorCombo::ShownIndexOfName(const std::string& Name) {
  if (!FColorList) return -1;
  return IndexOfName(Name, *FColorList->Items());
}

int TvcCustomColorCombo::ShownIndexOfColor(TColor Color) {
  if (!FColorList) return -1;
  // Goes from colour to value text to name: the value is found in the master list, which holds
  // filtered-out entries too, and its name is looked up among the shown items. A colour that
  // OnFilterColor hides therefore gives -1.
  const int Master = IndexOfValue(ValueTextOf(Color), FColorList->MasterList());
  if (Master < 0) return -1;
  return ShownIndexOfName(GetNameAt(FColorList->MasterList(), Master));
}

void TvcCustomColorCombo::SyncSelectedColor() {
  if (!FColorList) return;
  const TColor Color = FSelectedColor;
  // No colour clears the item index and the text directly. The setters are bypassed because
  // SetItemIndex would keep the text.
  if (Color == vcNoColor) {
    FColorList->SetSelectedColor(vcNoColor);
    FItemIndex = -1;
    SetText("");
    Invalidate();
    return;
  }
  const std::string Hex = ValueTextOf(Color);
  if (IndexOfValue(Hex, FColorList->MasterList()) < 0) {
    // AddColor may consult OnAddNewColor, which can rename or refuse the entry, so the value is
    // looked up again.
    FColorList->AddColor(ColorToRGBText(Color), Hex);
    // Refused by OnAddNewColor: the text and the selection stay as they were.
    if (IndexOfValue(Hex, FColorList->MasterList()) < 0) return;
  }
  FColorList->SetSelectedColor(Color);
  const int Shown = ShownIndexOfColor(Color);
  // The text comes from the shown item, not the RGB text, because the handler may have renamed it.
  // A colour found but filtered out leaves the text empty.
  SetTextByName(Shown >= 0 ? GetNameAt(*FColorList->Items(), Shown) : std::string());
  Invalidate();
}

void TvcCustomColorCombo::SetTextByName(const std::string& Name) {
  const int Shown = ShownIndexOfName(Name);
  // An unmatched name still becomes the text; the item index then stays as it was.
  if (Shown >= 0) SetItemIndex(Shown);
  SetText(Name);
}

void TvcCustomColorCombo::SetItemIndex(int Index) {
  CreateColorList();
  // With 5 items, 9 becomes 4 and -7 becomes -1. The list is created first so that Count is
  // defined.
  Index = std::clamp(Index, -1, FColorList->Count() - 1);
  if (Index == FItemIndex) return;
  FItemIndex = Index;
  FColorList->SelectIndex(Index);
  FSelectedColor = Index >= 0 ? FColorList->ColorOfItem(Index) : vcNoColor;
  // For -1 the colour becomes vcNoColor but the text is kept, so typed text survives.
  if (Index >= 0) SetText(GetNameAt(*FColorList->Items(), Index));
  Invalidate();
}

std::string TvcCustomColorCombo::ColorName(TColor Color) {
  if (!FColorList) return std::string();
  const int Shown = ShownIndexOfColor(Color);
  if (Shown >= 0) return GetNameAt(*FColorList->Items(), Shown);
  return Color == vcNoColor ? std::string() : ColorToRGBText(Color);
}

TColor TvcCustomColorCombo::ColorOfItem(int Index) {
  // An index past the last item is not -1, so it falls through to SelectedColor. With 5 items,
  // index 10 gives FSelectedColor.
  if (Index >= 0 && FColorList && Index < FColorList->Count()) return FColorList->ColorOfItem(Index);
  if (Index == -1)
    if (auto Parsed = ParseRGBText(Text())) return *Parsed;
  return FSelectedColor;
}

void TvcCustomColorCombo::DoAddNewColor(TObject* Sender, TColor Color, std::string& Name, bool& Accept) {
  if (OnAddNewColor) OnAddNewColor(Sender, Color, Name, Accept);
}

void TvcCustomColorCombo::DoFilterColor(TObject* Sender, TColor Color, const std::string& Name,
                                        bool& Accept) {
  if (OnFilterColor) OnFilterColor(Sender, Color, Name, Accept);
}

void TvcCustomColorCombo::RebuildList() {
  if (FColorList) FColorList->BuildColorList();
}

// ---- the list ----------------------------------------------------------------------------------

void TvcCustomColorCombo::CreateColorList() {
  // Created once. FColorList is set before the setup steps, so SetItemIndex, reached again through
  // SyncSelectedColor, returns here instead of creating a second list.
  if (FColorList) return;
  FColorList = new TvcColorList(this);
  FColorList->OnFilterColor = TvcOnFilterColorEvent(this, &TvcCustomColorCombo::DoFilterColor);
  FColorList->OnAddNewColor = TvcAddNewColorEvent(this, &TvcCustomColorCombo::DoAddNewColor);
  FColorList->OnMouseDown = TMouseEvent(this, &TvcCustomColorCombo::ListMouseDown);
  FColorList->OnMouseUp = TMouseEvent(this, &TvcCustomColorCombo::ListMouseUp);
  TControlStyle Style = FColorList->ControlStyle();
  // The list is hidden and invisible at design time until DropDown shows it as the drop-down. Its
  // item height is provisional; DropDown applies the options' height.
  Style.Include(csNoDesignVisible);
  FColorList->SetControlStyle(Style);
  FColorList->SetVisible(false);
  FColorList->SetItemHeight(16);
  FColorList->SetNoneString(FColorListOptions->NoneString());
  FColorList->SetGreyScaleIncrement(FColorListOptions->GreyScaleIncrement());
  FColorList->CustomColors()->Assign(FCustomColorList);
  FColorList->SetOptions(FColorListOptions->Options());
  FColorList->BuildColorList();
  // The new list is brought to the colour the combo already stores.
  SyncSelectedColor();
}

TWinControl* TvcCustomColorCombo::GetDropDownControl() {
  CreateColorList();
  return FColorList;
}

TWinControl* TvcCustomColorCombo::GetDropDownContainer() {
  CreateColorList();
  return FColorList;
}

int TvcCustomColorCombo::GetDropDownItemCount() {
  return FColorList ? FColorList->Count() : 0;
}

void TvcCustomColorCombo::GetDropDownItemSize(int& Width, int& ItemHeight) {
  Width = FDropDownWidth;
  ItemHeight = FColorList ? FColorList->ItemHeight() : FColorListOptions->ItemHeight();
}

bool TvcCustomColorCombo::GetDroppedDown() {
  // Open means the list exists, is marked visible, has a window, and that window is actually
  // visible.
  return FColorList && FColorList->Visible() && FColorList->HandleAllocated() &&
         IsWindowVisible(FColorList->HandleIfAllocated());
}

void TvcCustomColorCombo::CreateWnd() {
  TvcCustomCombo::CreateWnd();
  // At design time no list is made.
  if (!IsDesigning(this)) {
    CreateColorList();
    SyncSelectedColor();
  }
}

// ---- opening and closing -----------------------------------------------------------------------

void TvcCustomColorCombo::DropDown() {
  // While the double-click dialog runs, opening is ignored.
  if (FDialogGuard) return;
  CreateColorList();
  FColorList->ClearDropDownMarks();
  // The snapshot is what CloseUp restores when nothing is chosen or the change is refused.
  FIndexAtDropDown = FItemIndex;
  FColorAtDropDown = FSelectedColor;
  FTextAtDropDown = Text();
  // A binding that names a source or a field but has no field yet shows nothing to choose from.
  if ((DataSource() || !DataField().empty()) && !Field()) return;
  if (FButtonStyle == cbsEllipsis) {
    DoDropDown();
    // The items are filled so that a colour returned by the dialog can be named from the shown
    // list.
    FColorList->FillItems();
    ExecuteColorDialog();
    return;
  }
  TvcColorListOptions* Options = FColorListOptions.get();
  FColorList->SetAlignment(UnboundAlignment());
  FColorList->SetColor(Options->Color());
  FColorList->SetItemHeight(Options->ItemHeight());
  FColorList->SetIntegralHeight(Options->IntegralHeight());
  FColorList->Font()->Assign(Options->Font());
  FColorList->SetGreyScaleIncrement(Options->GreyScaleIncrement());
  FColorList->SetOptions(Options->Options());
  FColorList->SetSortBy(Options->SortBy());
  FColorList->SetColorAlignment(FColorAlignment);
  // Width 0 fits the swatch inside the item: height 16 with margin 2 gives 16 - 2*2 = 12.
  FColorList->SetColorWidth(Options->ColorWidth() != 0
                                ? Options->ColorWidth()
                                : FColorList->ItemHeight() - 2 * FColorList->ColorMargin());
  FColorList->FillItems();
  // The item is taken from the edit text rather than the stored index, so typed names that match
  // are selected.
  FItemIndex = ShownIndexOfName(Text());
  FColorList->SelectIndex(FItemIndex);
  if (FItemIndex == -1 || FSelectedColor == vcNoColor)
    FColorList->SelectIndex(-1);
  else
    FColorList->SetSelectedColor(FSelectedColor);
  TvcCustomCombo::DropDown();
  Update();
  SelectAll();
  DisableTyping();
}

void TvcCustomColorCombo::CloseUp(bool Accept) {
  // Read before the base close, which may hide the list; only a close of an open list acts on the
  // choice.
  const bool WasOpen = GetDroppedDown();
  // OnCloseUp (or OnChange on the way) may free the combo: it goes once the close is done.
  TObjectProtector Guard(this);
  TvcCustomCombo::CloseUp(Accept);
  if (WasOpen && FColorList) {
    const TColor Chosen = FColorList->SelectedColor();
    // A choice counts only if accepted, different from the colour at opening and allowed by the
    // data link.
    if (Accept && Chosen != FColorAtDropDown && EditCanModify()) {
      const int Current = FColorList->GetCurrentIndex();
      const std::string Name = Current >= 0 ? GetNameAt(*FColorList->Items(), Current) : std::string();
      if (!Name.empty()) FItemIndex = Current;
      // FSelecting makes Change, reached through SetText, mark the combo modified; TScopeExit
      // resets it on every exit.
      FSelecting = true;
      TScopeExit Clear([this] { FSelecting = false; });
      SetSelectedColor(Chosen);
      if (!Name.empty()) SetText(Name);
      SetModified(true);
    } else {
      // Undo path: the index, colour and text from before opening are put back.
      SetItemIndex(ShownIndexOfColor(FColorAtDropDown));
      SetSelectedColor(FColorAtDropDown);
      // Without an item for the colour (none, or a name typed that lists nothing) the name that
      // browsing left in the edit would stand for a colour the combo does not hold.
      const std::string Name =
          FItemIndex >= 0 ? GetNameAt(*FColorList->Items(), FItemIndex) : FTextAtDropDown;
      if (Text() != Name) SetText(Name);
    }
    DoCloseUp(Accept);
  }
  if (Guard.Alive()) SelectAll();
}

void TvcCustomColorCombo::ListMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
  const RECT Client = FColorList->ClientRect();
  FPressedInside = PtInRect(&Client, POINT{X, Y});
  // Kept so that a drag out of the list can put the press back.
  FListIndexAtPress = FColorList->GetCurrentIndex();
}

void TvcCustomColorCombo::ListMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  // Only a left release after a press inside closes the list, and that close accepts.
  if (Button == mbLeft && FPressedInside) {
    const RECT Client = FColorList->ClientRect();
    if (!PtInRect(&Client, POINT{X, Y})) {
      // Dragged out of the list: the press is taken back, and closing takes nothing.
      FColorList->SelectIndex(FListIndexAtPress);
      FColorList->RestorePreviousColor();
    }
    CloseUp(true);
  }
  FPressedInside = false;
}

// ---- the colour dialog -------------------------------------------------------------------------

bool TvcCustomColorCombo::ExecuteColorDialog() {
  TColorDialog* Dialog = FColorDialog;
  // A dialog made for this call only goes with it.
  TColorDialog* OwnDialog = nullptr;
  TScopeExit FreeOwn([&OwnDialog] {
    if (OwnDialog) OwnDialog->Free();
  });
  if (!Dialog) {
    // A temporary dialog takes the combo's dialog options; an assigned dialog keeps its own
    // options and custom colours.
    OwnDialog = Dialog = new TColorDialog(nullptr);
    TColorDialogOptions Options;
    if (FColorDialogOptions.Contains(cdoPreventFullOpen)) Options.Include(cdPreventFullOpen);
    if (FColorDialogOptions.Contains(cdoFullOpen)) Options.Include(cdFullOpen);
    if (FColorDialogOptions.Contains(cdoSolidColor)) Options.Include(cdSolidColor);
    if (FColorDialogOptions.Contains(cdoAnyColor)) Options.Include(cdAnyColor);
    Dialog->SetOptions(Options);
    TStringList Custom;
    // At most 16 custom colours are passed as entries named ColorA to ColorP (index 0 gives
    // "ColorA", index 15 "ColorP"); later ones are left out.
    for (int Index = 0; Index < std::min(16, FCustomColorList.Count()); ++Index)
      Custom.Add(std::string("Color") + char('A' + Index) + "=" + GetValueAt(FCustomColorList, Index));
    Dialog->SetCustomColors(&Custom);
  }
  Dialog->SetColor(FSelectedColor);
  if (OnInitColorDialog) OnInitColorDialog(this, Dialog);
  const TModalResult Result = Dialog->Execute() ? mrOk : mrCancel;
  bool Accept = Result == mrOk;
  if (OnCloseColorDialog) OnCloseColorDialog(this, Dialog, Result, Accept);
  if (Accept && Result == mrOk && EditCanModify()) {
    SetModified(true);
    CreateColorList();
    SetSelectedColor(Dialog->Color());
    // Without a window SetSelectedColor only stores the value, so the list and text are synced
    // here.
    if (!HandleAllocated()) SyncSelectedColor();
  }
  Invalidate();
  // Reports the user's confirmation even when the handler or the data link refused the colour.
  return Result == mrOk;
}

void TvcCustomColorCombo::DblClick() {
  if (FColorDialogOptions.Contains(cdoEnabled)) {
    // The guard makes DropDown return at once while the dialog is open; the base DblClick runs
    // either way.
    FDialogGuard = true;
    TScopeExit Clear([this] { FDialogGuard = false; });
    CreateColorList();
    FColorList->FillItems();
    ExecuteColorDialog();
  }
  TvcCustomCombo::DblClick();
}

// ---- data binding ------------------------------------------------------------------------------

bool TvcCustomColorCombo::IsIntegerField() const {
  TField* F = Field();
  return F && F->DataType() == ftInteger;
}

std::string TvcCustomColorCombo::FieldColorName(TField* Field) {
  if (Field->IsNull()) return std::string();
  return ColorName(static_cast<TColor>(static_cast<uint32_t>(Field->AsLargeInt())));
}

bool TvcCustomColorCombo::EditCanModify() {
  // While the base check runs, DataChange returns at once, so no data-change notice raised during
  // it overwrites the edit text.
  FModifyGuard = true;
  TScopeExit Clear([this] { FModifyGuard = false; });
  return TvcCustomCombo::EditCanModify();
}

void TvcCustomColorCombo::DataChange(TObject*) {
  if (Destroying() || FModifyGuard) return;
  TField* F = Field();
  if (F) {
    // A string field with no length set limits typing to the field size.
    if (F->DataType() == ftString && FMaxLength == 0 && !IsDesigning(this)) SetMaxLength(F->Size());
    if (HasFocus() && FDataLink->CanModify()) {
      // A focused, editable control shows the edit form: for an integer field, the colour name.
      if (IsIntegerField())
        SetText(FieldColorName(F));
      else
        SetText(F->EditText());
    } else {
      if (IsIntegerField()) {
        const std::string Shown = F->DisplayText();
        int32_t Value = 0;
        if (Shown.empty())
          SetText("");
        else if (IsDecimalInteger(Shown, Value))
          SetText(ColorName(Value));
      } else {
        SetText(F->DisplayText());
      }
      if (FDataLink->Editing()) SetModified(true);
    }
  } else {
    // Unbound at design time, the component's name is shown.
    SetText(IsDesigning(this) ? Name() : std::string());
  }
  if (FColorList) {
    const int Shown = ShownIndexOfName(Text());
    SetItemIndex(Shown);
    Invalidate();
    // Text that names no shown item stays editable so it can stand as typed.
    if (Shown < 0) EnableTyping();
  }
}

void TvcCustomColorCombo::UpdateData(TObject*) {
  TField* F = Field();
  if (!F) return;
  if (IsIntegerField()) {
    // An integer field accepts RGB text as a value; it is written only when the field is null or
    // holds another colour.
    if (auto Parsed = ParseRGBText(Text())) {
      if (F->IsNull() || static_cast<TColor>(static_cast<uint32_t>(F->AsLargeInt())) != *Parsed)
        F->SetAsInteger(*Parsed);
    } else if (FSelectedColor == vcNoColor) {
      F->Clear();
    } else if (IntToStr(FSelectedColor) != F->EditText()) {
      F->SetEditText(IntToStr(FSelectedColor));
    }
    return;
  }
  if (Text() == F->EditText()) return;
  // For other fields, empty text stores null rather than an empty string.
  if (Text().empty())
    F->Clear();
  else
    F->SetEditText(Text());
}

void TvcCustomColorCombo::Change() {
  // A bound integer field in a grid cell shows the colour's name, not its number.
  if (Field() && ParentIsGrid(this) && !FTextGuard) {
    int32_t Value = 0;
    if (IsDecimalInteger(Text(), Value)) {
      // SetText raises Change again; the guard stops that nested call from converting once more.
      FTextGuard = true;
      TScopeExit Clear([this] { FTextGuard = false; });
      SetText(ColorName(Value));
    }
  }
  if (FSelecting) SetModified(true);
  TvcCustomCombo::Change();
}

void TvcCustomColorCombo::ClearColor() {
  // Only the stored colour is cleared; the list, item index and text are left alone, and a repaint
  // happens only on a real change.
  const TColor Old = FSelectedColor;
  FSelectedColor = vcNoColor;
  if (Old != FSelectedColor) Invalidate();
}

// ---- typing rules --------------------------------------------------------------------------------

bool TvcCustomColorCombo::IsTextEditable() const {
  // GetDroppedDown is not const, hence the cast. An open list or match-text display makes even a
  // drop-down-list combo editable.
  return FStyle == csDropDown || const_cast<TvcCustomColorCombo*>(this)->GetDroppedDown() || FShowMatchText;
}

void TvcCustomColorCombo::DisableTyping() {
  if (!FShowMatchText) TvcCustomCombo::DisableTyping();
}

void TvcCustomColorCombo::SelectAll() {
  // A pure drop-down list with no match text has no text to select, and while auto-dropping with
  // match text the typed text is kept unselected.
  if (FStyle == csDropDownList && !FShowMatchText) return;
  if (FAutoDropping && FStyle == csDropDown && FShowMatchText) return;
  TvcCustomCombo::SelectAll();
}
