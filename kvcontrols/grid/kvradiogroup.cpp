/*
 * A radio group holds a list of item strings and keeps one TGroupButton per item in FButtons. It
 * lays the buttons out in columns, filling each column top to bottom, and at every layout copies
 * its frame, images, indents, alignment and transparency into each button. ItemIndex names the
 * checked button, and a click on a button runs ButtonClick, then Changed, then Click.
 * TkvRadioGroup binds the group to a field through a TFieldDataLink: the field's text selects the
 * item whose value matches, and a click writes the chosen item's value back. While the group is
 * reading or loading, setters only store values; Loaded builds the buttons.
 */
#include "kvcontrols/grid/kvradiogroup.h"

#include <algorithm>
#include <utility>

#include "kvcontrols/editors/common/kvdrawing.h"
#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/grid/kvcustomdbgrid.h"
#include "kvcontrols/grid/kvgroupbutton.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TkvCustomRadioGroup)
KORCAM_REGISTER_CLASS(TkvRadioGroup)

namespace {

// Selects the font into the screen device context, reads tmHeight, then restores the old object
// and releases the context. LayOutButtons uses this height to reserve the caption band.
int FontLineHeight(TFont* Font) {
  HDC DC = GetDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, Font->Handle());
  TEXTMETRICA Metrics{};
  GetTextMetricsA(DC, &Metrics);
  SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  return Metrics.tmHeight;
}

}  // namespace

// ---- construction -----------------------------------------------------------------------------------

TkvCustomRadioGroup::TkvCustomRadioGroup(TComponent* AOwner) : TkvCustomTransparentGroupBox(AOwner) {
  FFrame = std::make_unique<TkvEditFrame>(this);
  FShowFocusRect = true;
  SetTabStop(true);
  FShowText = true;
  FIndents = std::make_unique<TkvRGWinButtonIndents>(this);
  FButtonFrame = std::make_unique<TkvRGEditFrame>(this);
  FAlignment = taRightJustify;
  FControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
  FItems = std::make_unique<TStringList>();
  // Every edit to Items rebuilds the buttons through ItemsChange, which derived groups override.
  FItems->OnChange = [this](TStringList& Sender) { ItemsChange(Sender); };
  // -1 means no item is chosen.
  FItemIndex = -1;
  FColumns = 1;
  FShowBorder = true;
  FShowGroupCaption = true;
}

TkvCustomRadioGroup::~TkvCustomRadioGroup() = default;

// Frees the buttons while the group is still whole, and unhooks Items so that a change during
// teardown cannot rebuild them.
void TkvCustomRadioGroup::BeforeDestruction() {
  SetButtonCount(0);
  if (FItems) FItems->OnChange = nullptr;
  TkvCustomTransparentGroupBox::BeforeDestruction();
}

// Both streaming states count. Either one turns the setters into plain stores and makes
// LayOutButtons do nothing until Loaded.
bool TkvCustomRadioGroup::Reading() const {
  return ComponentState().Contains(csReading) || ComponentState().Contains(csLoading);
}

// ---- properties ---------------------------------------------------------------------------------------

void TkvCustomRadioGroup::SetIndents(TkvWinButtonIndents* Value) {
  // Settings are copied into the group's own object, which it keeps. A null value, or the object
  // itself, is ignored.
  if (Value && Value != FIndents.get()) FIndents->Assign(Value);
}

void TkvCustomRadioGroup::SetFrame(TkvEditFrame* Value) {
  if (Value && Value != FFrame.get()) FFrame->Assign(Value);
}

void TkvCustomRadioGroup::SetButtonFrame(TkvRGEditFrame* Value) {
  if (Value && Value != FButtonFrame.get()) FButtonFrame->Assign(Value);
}

TStrings* TkvCustomRadioGroup::Items() const {
  return FItems.get();
}

void TkvCustomRadioGroup::SetItems(TStrings* Value) {
  if (Value && Value != FItems.get()) FItems->Assign(*Value);
}

void TkvCustomRadioGroup::SetItemIndex(int32_t Value) {
  // While streaming, the buttons may not exist yet, so the value is kept unclamped. UpdateButtons
  // checks that button later if the index is in range.
  if (Reading()) {
    FItemIndex = Value;
    return;
  }
  // With 3 buttons, 5 becomes 2 and -7 becomes -1. With no buttons the range is -1 to -1, so every
  // value becomes -1.
  Value = std::clamp<int32_t>(Value, -1, ButtonCount() - 1);
  if (Value == FItemIndex) return;
  // The old button is unchecked before the new index is stored.
  if (FItemIndex >= 0 && FItemIndex < ButtonCount()) FButtons[size_t(FItemIndex)]->SetChecked(false);
  FItemIndex = Value;
  // Checking the button fires its OnClick, which reaches the group's ButtonClick and the
  // program's handlers; a handler that frees the group must not free the button under its own
  // SetChecked, so the group goes only once the button is done.
  const TObjectProtector Guard(this);
  if (FItemIndex >= 0) FButtons[size_t(FItemIndex)]->SetChecked(true);
}

void TkvCustomRadioGroup::SetColumns(int32_t Value) {
  // A value of 0 becomes 1, which keeps the divisions by FColumns in LayOutButtons from dividing
  // by zero.
  Value = std::clamp<int32_t>(Value, 1, 16);
  if (Value == FColumns) return;
  FColumns = Value;
  LayOutButtons();
  Invalidate();
}

void TkvCustomRadioGroup::SetShowBorder(bool Value) {
  if (FShowBorder == Value) return;
  FShowBorder = Value;
  LayOutButtons();
  Invalidate();
}

void TkvCustomRadioGroup::SetShowGroupCaption(bool Value) {
  if (FShowGroupCaption == Value) return;
  FShowGroupCaption = Value;
  LayOutButtons();
  Invalidate();
}

void TkvCustomRadioGroup::SetShowFocusRect(bool Value) {
  if (FShowFocusRect == Value) return;
  FShowFocusRect = Value;
  // Layout copies ShowFocusRect into every button. The group itself is not repainted.
  LayOutButtons();
}

void TkvCustomRadioGroup::SetTransparentActiveItem(bool Value) {
  if (FTransparentActiveItem == Value) return;
  FTransparentActiveItem = Value;
  LayOutButtons();
  // Besides the layout, which sets each button's AlwaysTransparent, every button is repainted.
  for (TGroupButton* Button : FButtons) Button->Invalidate();
}

TCustomImageList* TkvCustomRadioGroup::Images() const {
  return FImages;
}

void TkvCustomRadioGroup::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  FImages = Value;
  // Asking for free notification lets Notification clear this pointer when the list is destroyed.
  if (Value) Value->FreeNotification(this);
  LayOutButtons();
}

TCustomImageList* TkvCustomRadioGroup::GlyphImages() const {
  return FGlyphImages;
}

void TkvCustomRadioGroup::SetGlyphImages(TCustomImageList* Value) {
  if (FGlyphImages == Value) return;
  FGlyphImages = Value;
  if (Value) Value->FreeNotification(this);
  LayOutButtons();
}

void TkvCustomRadioGroup::SetShowText(bool Value) {
  if (FShowText == Value) return;
  FShowText = Value;
  // Nothing is copied to the buttons here; they are only repainted.
  for (TGroupButton* Button : FButtons) Button->Invalidate();
}

void TkvCustomRadioGroup::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  LayOutButtons();
}

void TkvCustomRadioGroup::SetAlignment(TLeftRight Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  LayOutButtons();
}

void TkvCustomRadioGroup::SetNoSpacing(bool Value) {
  if (FNoSpacing == Value) return;
  FNoSpacing = Value;
  LayOutButtons();
}

void TkvCustomRadioGroup::Notification(TComponent* AComponent, TOperation Operation) {
  TkvCustomTransparentGroupBox::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FImages) FImages = nullptr;
  if (AComponent == FGlyphImages) FGlyphImages = nullptr;
}

// ---- buttons -------------------------------------------------------------------------------------------

int TkvCustomRadioGroup::IndexOfButton(const TGroupButton* Button) const {
  // Linear search. It gives -1 for a button that is not in the list.
  auto Where = std::find(FButtons.begin(), FButtons.end(), Button);
  return Where == FButtons.end() ? -1 : int(Where - FButtons.begin());
}

// Growing relies on each new TGroupButton adding itself to FButtons, or the first loop never ends.
// Shrinking removes from the end, so the lower indices keep their buttons.
void TkvCustomRadioGroup::SetButtonCount(int Count) {
  while (ButtonCount() < Count) new TGroupButton(this);
  // A button still handling its own click (its handler freed the group) is freed once that
  // message ends: it leaves the list here, or the loop would wait on it forever.
  while (ButtonCount() > Count) {
    TGroupButton* Last = FButtons.back();
    FButtons.pop_back();
    Last->Free();
  }
}

void TkvCustomRadioGroup::UpdateButtons() {
  // Button count follows the item count, and every caption is rewritten from Items.
  SetButtonCount(FItems->Count());
  for (int Index = 0; Index < ButtonCount(); ++Index) FButtons[size_t(Index)]->SetCaption((*FItems)[Index]);
  if (FItemIndex >= 0 && FItemIndex < ButtonCount()) {
    // FUpdating makes ButtonClick ignore the click that SetChecked sends, so rebuilding fires no
    // Changed or Click. The scope exit clears the flag even if SetChecked throws.
    FUpdating = true;
    const TScopeExit Clear([this] { FUpdating = false; });
    FButtons[size_t(FItemIndex)]->SetChecked(true);
  }
  LayOutButtons();
  Invalidate();
}

void TkvCustomRadioGroup::ItemsChange(TStringList&) {
  if (Reading()) return;
  // If the items shrink below the chosen index, the index falls to the last item. For example,
  // index 4 with 3 items left becomes 2, and 0 items left gives -1.
  if (FItemIndex >= FItems->Count()) FItemIndex = FItems->Count() - 1;
  UpdateButtons();
}

void TkvCustomRadioGroup::ButtonClick(TObject* Sender) {
  if (FUpdating) return;
  // The index comes from the sender's position in the list, so a sender that is not one of the
  // group's buttons gives -1.
  FItemIndex = IndexOfButton(static_cast<TGroupButton*>(Sender));
  // The program's handlers run in Changed and Click and may free the group.
  const TObjectProtector Guard(this);
  Changed();
  if (!Guard.Alive()) return;
  Click();
  // A transparent group repaints itself after a choice, but only if the handlers left it alive.
  if (Guard.Alive() && FTransparent) Invalidate();
}

void TkvCustomRadioGroup::DoCreateRadioButton(TkvRadioButton* Button) {
  OnCreateRadioButton(this, Button);
}

bool TkvCustomRadioGroup::IsBorderShown() const {
  // Inside a grid the border is never drawn, whatever ShowBorder says.
  return FShowBorder && !(Parent() && Parent()->InheritsFrom("TCustomGrid"));
}

void TkvCustomRadioGroup::LayOutButtons() {
  // Example: a width of 200 with the border shown, the button frame disabled, spacing on, the
  // frame disabled and 2 columns gives W = 200-7-4 = 189 and ColumnWidth = (189-1)/2-1 = 93.
  if (Reading() || FButtons.empty()) return;
  const int LineHeight = FontLineHeight(Font());
  const int Count = ButtonCount();
  // Rounds up: 5 buttons in 2 columns need 3 rows.
  const int Rows = (Count + FColumns - 1) / FColumns;
  const bool Border = IsBorderShown();
  int W = Width();
  if (Border) W -= 7;
  if (!FButtonFrame->Enabled()) W -= 4;
  int ColumnWidth;
  if (FNoSpacing) {
    if (FFrame->Enabled()) W -= 2;
    ColumnWidth = W / FColumns;
  } else {
    ColumnWidth = (W - 1) / FColumns - 1;
    if (FFrame->Enabled()) ColumnWidth -= 2;
  }
  int H, RowHeight, Top0;
  if (Border && FShowGroupCaption) {
    H = Height() - LineHeight - 5;
    RowHeight = H / Rows;
    // Example: Height 100 and LineHeight 16 give H = 79, RowHeight = 26 and Top0 = (79%3)/2+17 =
    // 17. The leftover pixel is split above and below the rows.
    Top0 = (H % Rows) / 2 + LineHeight + 1;
  } else if (Border) {
    H = Height() - 5;
    RowHeight = H / Rows;
    Top0 = (H % Rows) / 2 + 2;
  } else {
    H = FNoSpacing ? Height() : Height() - 3;
    if (FFrame->Enabled()) H -= 2;
    RowHeight = H / Rows;
    Top0 = 2;
  }
  // One batch of moves for all buttons, always ended; buttons without a window (a group not shown
  // yet) take their bounds directly.
  HDWP Batch = HandleAllocated() ? BeginDeferWindowPos(Count) : nullptr;
  // The batch is ended on every path out of the loop. A null batch, meaning no window or a failed
  // DeferWindowPos, is skipped.
  const TScopeExit End([&Batch] {
    if (Batch) EndDeferWindowPos(Batch);
  });
  for (int Index = 0; Index < Count; ++Index) {
    TGroupButton* Button = FButtons[size_t(Index)];
    // Columns are filled first. With 3 rows, index 4 lands in column 1, row 1, at X = 93+9 = 102
    // and Y = 26+17 = 43 in the example above.
    const int Column = Index / Rows;
    const int Row = Index % Rows;
    Button->SetBiDiMode(BiDiMode());
    int X = Column * ColumnWidth + 9;
    if (!Border && Button->Frame()->Enabled()) X += 1;
    if (FButtonFrame->Enabled()) X -= 4;
    if (!Border) X -= 4;
    // Mirrors the column. With ClientWidth 200, X = 102 and ColumnWidth 93, the button moves to
    // 200-102-93 = 5.
    if (Button->UseRightToLeftAlignment()) X = ClientWidth() - X - ColumnWidth;
    // The grid and transparency settings below are applied after this copy from ButtonFrame.
    Button->Frame()->CopyFrom(FButtonFrame.get(), true);
    Button->SetWordWrap(FWordWrap);
    Button->SetAlignment(FAlignment);
    if ((Parent() && Parent()->InheritsFrom("TCustomGrid")) || IsTransparent()) {
      Button->Frame()->SetEnabled(true);
      if (IsTransparent()) Button->Frame()->SetTransparent(true);
    }
    // Set both ways: a group switched back must give its focused button its face again.
    Button->SetAlwaysTransparent(FTransparentActiveItem && FTransparent);
    Button->SetImages(FImages);
    Button->SetShowFocusRect(FShowFocusRect);
    Button->SetGlyphImages(FGlyphImages);
    Button->Indents()->Assign(FIndents.get());
    // The OnCreateRadioButton handler runs for every button at every layout, not only when the
    // button is made.
    DoCreateRadioButton(Button);
    int ButtonWidth = ColumnWidth;
    // Without spacing, the last column takes the remainder of the width. With W = 189 and 2
    // columns, ColumnWidth is 94 and the last column gets 95.
    if (FNoSpacing && Index >= (FColumns - 1) * Rows) ButtonWidth = W - (FColumns - 1) * ColumnWidth;
    int ButtonHeight = RowHeight;
    // Likewise, the last row absorbs the height lost to integer division.
    if (FNoSpacing && Row == Rows - 1) ButtonHeight = H - (Rows - 1) * RowHeight;
    const int Y = Row * RowHeight + Top0;
    // If DeferWindowPos fails, it returns null, and every later button falls back to SetBounds.
    if (Batch && Button->HandleAllocated())
      Batch = DeferWindowPos(Batch, Button->Handle(), nullptr, X, Y, ButtonWidth, ButtonHeight,
                             SWP_NOZORDER | SWP_NOACTIVATE);
    else
      Button->SetBounds(X, Y, ButtonWidth, ButtonHeight);
    Button->SetVisible(true);
  }
}

void TkvCustomRadioGroup::SetParent(TWinControl* AParent) {
  TkvCustomTransparentGroupBox::SetParent(AParent);
  // Layout depends on the parent, because a grid parent hides the border.
  if (AParent) LayOutButtons();
}

void TkvCustomRadioGroup::Loaded() {
  TkvCustomTransparentGroupBox::Loaded();
  UpdateButtons();
  LayOutButtons();
}

void TkvCustomRadioGroup::TransparentChanged() {
  // The buttons' frames follow the group's transparency at layout.
  LayOutButtons();
  TkvCustomTransparentGroupBox::TransparentChanged();
}

void TkvCustomRadioGroup::FocusFromButton() {
  // The flag stops WMSetFocus from handing the focus straight back to a button while a button is
  // focusing the group.
  FTabFocusing = true;
  const TScopeExit Clear([this] { FTabFocusing = false; });
  if (CanFocus()) SetFocus();
}

// ---- transparency, focus and keys ------------------------------------------------------------------------

bool TkvCustomRadioGroup::IsTransparent() const {
  if (TkvCustomTransparentGroupBox::IsTransparent()) return true;
  // A transparent edit frame makes the group transparent only while it is not entered.
  return FFrame->Enabled() && FFrame->Transparent() && !FEntered;
}

void TkvCustomRadioGroup::WMSetFocus(TMessage& Message) {
  TkvCustomTransparentGroupBox::Dispatch(Message);
  if (FTabFocusing || FButtons.empty()) return;
  // The focus goes on to the chosen button, or to the first button when none is chosen.
  TGroupButton* Target =
      FItemIndex >= 0 && FItemIndex < ButtonCount() ? FButtons[size_t(FItemIndex)] : FButtons[0];
  if (Target->CanFocus()) Target->SetFocus();
}

void TkvCustomRadioGroup::KeyDown(WORD& Key, TShiftState Shift) {
  TkvCustomTransparentGroupBox::KeyDown(Key, Shift);
  if (!Parent()) return;
  // Enter always returns the focus to the parent. F2 does so only when the parent is a TkvDBGrid.
  if (Key == VK_RETURN || (Key == VK_F2 && kvInheritsFromClassName(&Parent()->ClassType(), "TkvDBGrid")))
    if (Parent()->CanFocus()) Parent()->SetFocus();
}

void TkvCustomRadioGroup::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT:
      // The colour a host's copy draws text in (the cell's text colour).
      FCopyTextColor = clNone;
      // A nonzero WParam is the device context given for a paint copy, and its current text colour
      // is taken before painting.
      if (Message.WParam != 0 && kvIsPaintCopyInGrid(this))
        FCopyTextColor = TColor(GetTextColor(reinterpret_cast<HDC>(Message.WParam)));
      TkvCustomTransparentGroupBox::Dispatch(Message);
      return;
    case WM_SETFOCUS:
      WMSetFocus(Message);
      return;
    case WM_ERASEBKGND:
      // While unfocused with a non-focus colour, erasing is reported as done. Paint fills with
      // that colour when the frame is not transparent.
      if (FFrame->Enabled() && FFrame->NonFocusColor() != clNone && !FEntered) {
        Message.Result = 1;
        return;
      }
      break;
    case WM_SIZE:
    case CM_FONTCHANGED:
    case CM_BIDIMODECHANGED:  // the columns run from the other side
      TkvCustomTransparentGroupBox::Dispatch(Message);
      LayOutButtons();
      return;
    case CM_ENABLEDCHANGED:
      TkvCustomTransparentGroupBox::Dispatch(Message);
      // The group's enabled state is pushed to every button.
      for (TGroupButton* Button : FButtons) Button->SetEnabled(Enabled());
      return;
    case CM_ENTER:
      FEntered = true;
      TkvCustomTransparentGroupBox::Dispatch(Message);
      // While entered, a group that is transparent only through its frame drops WS_EX_TRANSPARENT
      // and paints opaque. On exit its window is recreated so that its style is built anew.
      if (FFrame->Enabled() && FFrame->Transparent() && !FTransparent && HandleAllocated())
        SetWindowLongPtrA(Handle(), GWL_EXSTYLE,
                          GetWindowLongPtrA(Handle(), GWL_EXSTYLE) & ~LONG_PTR(WS_EX_TRANSPARENT));
      if (FFrame->Enabled()) Invalidate();
      return;
    case CM_EXIT:
      FEntered = false;
      TkvCustomTransparentGroupBox::Dispatch(Message);
      if (FFrame->Enabled() && FFrame->Transparent() && !FTransparent) RecreateWnd();
      if (FFrame->Enabled()) Invalidate();
      return;
    default:
      break;
  }
  TkvCustomTransparentGroupBox::Dispatch(Message);
}

// ---- painting --------------------------------------------------------------------------------------------

void TkvCustomRadioGroup::Paint() {
  TCanvas* C = Canvas();
  const RECT Client = ClientRect();
  // The non-focus fill is drawn only for an opaque frame on an unfocused group.
  if (FFrame->Enabled() && !FFrame->Transparent() && !FEntered && FFrame->NonFocusColor() != clNone) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(FFrame->NonFocusColor());
    C->FillRect(Client);
  }
  // Without a border, only the edit frame is drawn, and only when the frame is enabled.
  if (!IsBorderShown()) {
    if (FFrame->Enabled()) kvPaintEditFrame(this, FFrame.get(), C, FEntered);
    return;
  }
  const std::string Text = Caption();
  // With an empty caption, neither the outline nor the caption is drawn.
  if (Text.empty()) return;
  C->SetFont(Font());
  // With the caption hidden, the outline starts at top 0, because 2/2-1 = 0.
  const int TextHeight = FShowGroupCaption ? C->TextHeight("0") : 2;
  RECT R{0, TextHeight / 2 - 1, Width(), Height()};
  const int CaptionWidth = C->TextWidth(Text);
  const bool RightToLeft = UseRightToLeftAlignment();
  int GapStart = R.left, GapEnd = R.left;
  if (FShowGroupCaption) {
    // The gap the outline leaves for the caption. Left to right it runs from 8 to 8+CaptionWidth.
    // Right to left, with a width of 200 and a caption 50 wide, it runs from 140 to 190.
    GapStart = RightToLeft ? Width() - CaptionWidth - 10 : 8;
    GapEnd = GapStart + CaptionWidth;
  }
  auto Outline = [&](const RECT& Box) {
    if (FShowGroupCaption) {
      // The line starts at the gap's start, goes round the box, and stops at the gap's end,
      // leaving the caption's space open.
      C->Polyline({POINT{GapStart, Box.top}, POINT{Box.left, Box.top}, POINT{Box.left, Box.bottom - 1},
                   POINT{Box.right - 1, Box.bottom - 1}, POINT{Box.right - 1, Box.top},
                   POINT{GapEnd, Box.top}});
    } else {
      C->Polyline({POINT{Box.left, Box.top}, POINT{Box.left, Box.bottom - 1},
                   POINT{Box.right - 1, Box.bottom - 1}, POINT{Box.right - 1, Box.top},
                   POINT{Box.left, Box.top}});
    }
  };
  // The highlight outline is drawn one pixel right and down, then the shadow outline at the
  // original place, which makes an etched line.
  if (Ctl3D()) {
    ++R.left;
    ++R.top;
    C->Brush()->SetColor(clBtnHighlight);
    C->Pen()->SetColor(clBtnHighlight);
    Outline(R);
    OffsetRect(&R, -1, -1);
    C->Brush()->SetColor(clBtnShadow);
    C->Pen()->SetColor(clBtnShadow);
  } else {
    C->Brush()->SetColor(clWindowFrame);
    C->Pen()->SetColor(clWindowFrame);
  }
  Outline(R);
  if (!FShowGroupCaption) return;
  RECT CaptionRect{RightToLeft ? R.right - CaptionWidth - 8 : 8, 0, 0, TextHeight};
  const UINT Format = DrawTextBiDiModeFlags(this, DT_SINGLELINE);
  HDC DC = C->Handle();
  SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, COLORREF(ColorToRGB(Enabled() ? Font()->Color() : clGrayText)));
  // DT_CALCRECT first sizes the rectangle to the text, so the second call draws into exactly that
  // space.
  DrawTextA(DC, Text.c_str(), int(Text.size()), &CaptionRect, Format | DT_CALCRECT);
  DrawTextA(DC, Text.c_str(), int(Text.size()), &CaptionRect, Format);
}

// ---- the data-bound group ---------------------------------------------------------------------------------

TkvRadioGroup::TkvRadioGroup(TComponent* AOwner) : TkvCustomRadioGroup(AOwner) {
  FDataLink = std::make_unique<TFieldDataLink>();
  FDataLink->SetControl(this);
  // The link calls DataChange when the field's value changes, and UpdateData when the record is
  // about to be posted.
  FDataLink->OnDataChange = TNotifyEvent(this, &TkvRadioGroup::DataChange);
  FDataLink->OnUpdateData = TNotifyEvent(this, &TkvRadioGroup::UpdateData);
  FValues = std::make_unique<TStringList>();
  FValues->OnChange = [this](TStringList& Sender) { ValuesChange(Sender); };
  SetTabStop(true);
}

TkvRadioGroup::~TkvRadioGroup() = default;

// The link's handlers are cleared and its source detached first, so no data event reaches a group
// that is part way through destruction.
void TkvRadioGroup::BeforeDestruction() {
  if (FDataLink) {
    FDataLink->OnDataChange.Clear();
    FDataLink->OnUpdateData.Clear();
    FDataLink->SetDataSource(nullptr);
  }
  if (FValues) FValues->OnChange = nullptr;
  TkvCustomRadioGroup::BeforeDestruction();
}

TDataSource* TkvRadioGroup::DataSource() const {
  return FDataLink->DataSource();
}

void TkvRadioGroup::SetDataSource(TDataSource* Value) {
  FDataLink->SetDataSource(Value);
  // Free notification lets Notification detach the link when the source is destroyed.
  if (Value) Value->FreeNotification(this);
}

const std::string& TkvRadioGroup::DataField() const {
  return FDataLink->FieldName();
}

void TkvRadioGroup::SetDataField(const std::string& Value) {
  FDataLink->SetFieldName(Value);
}

bool TkvRadioGroup::ReadOnly() const {
  return FDataLink->ReadOnly();
}

void TkvRadioGroup::SetReadOnly(bool Value) {
  FDataLink->SetReadOnly(Value);
}

TStrings* TkvRadioGroup::Values() const {
  return FValues.get();
}

void TkvRadioGroup::SetValues(TStrings* Value) {
  if (Value && Value != FValues.get()) FValues->Assign(*Value);
}

void TkvRadioGroup::ValuesChange(TStringList&) {
  if (!FDataLink->Field()) {
    // Without a field there is no stored value to look up again: the chosen item stays chosen
    // and its value is now whatever the new lines give it (an empty field text here would
    // choose nothing and lose the choice).
    if (Reading() || FItemIndex < 0) return;
    std::string NewValue = GetItemValue(FItemIndex);
    if (NewValue == FValue) return;
    FValue = std::move(NewValue);
    Change();
    return;
  }
  // With a field, the field's text is read again, and the item whose value matches is chosen.
  DataChange(nullptr);
  SelectItemOfValue();
}

void TkvRadioGroup::ItemsChange(TStringList& Sender) {
  TkvCustomRadioGroup::ItemsChange(Sender);
  // Once the base class rebuilds the buttons, the item matching the current value is chosen again.
  SelectItemOfValue();
}

int TkvRadioGroup::IndexOfValue(const std::string& Value) const {
  // The first match wins, so duplicate values always choose the lowest index. No match gives -1.
  for (int Index = 0; Index < Items()->Count(); ++Index)
    if (GetItemValue(Index) == Value) return Index;
  return -1;
}

void TkvRadioGroup::SelectItemOfValue() {
  // A value read from the field before the lists named it left no item chosen, and reading the
  // same value again is no change; an unbound group keeps the item it was given.
  if (Reading() || !FDataLink->Field()) return;
  // FChanging makes Click skip the write-back for the click that SetItemIndex causes.
  FChanging = true;
  const TScopeExit Clear([this] { FChanging = false; });
  SetItemIndex(IndexOfValue(FValue));
}

std::string TkvRadioGroup::GetItemValue(int Index) const {
  // Example: with Items "Yes" and "No" and Values "Y" and "", index 0 gives "Y", index 1 gives
  // "No", and index 2 gives "".
  if (Index >= 0 && Index < FValues->Count() && !(*FValues)[Index].empty()) return (*FValues)[Index];
  if (Index >= 0 && Index < Items()->Count()) return (*Items())[Index];
  return std::string();
}

std::string TkvRadioGroup::GetCaptionOfValue(const std::string& Value) const {
  for (int Index = 0; Index < Items()->Count(); ++Index)
    if (GetItemValue(Index) == Value)
      return Index < ButtonCount() ? Buttons(Index)->Caption() : (*Items())[Index];
  return std::string();
}

void TkvRadioGroup::SetValue(const std::string& Value) {
  if (Value == FValue) return;
  // OnChange may free the group (a choice that ends a question): the free waits until the flag
  // below is cleared, and nothing more is done to a group on its way out.
  const TObjectProtector Guard(this);
  FChanging = true;
  const TScopeExit Clear([this] { FChanging = false; });
  // The item is chosen first, with FChanging set so that Click writes nothing back. A value that
  // matches no item leaves no item chosen, yet it is still stored and reported.
  SetItemIndex(IndexOfValue(Value));
  if (!Guard.Alive()) return;
  FValue = Value;
  Change();
}

void TkvRadioGroup::Change() {
  OnChange(this);
}

void TkvRadioGroup::DataChange(TObject*) {
  // Without a field, the value becomes empty.
  SetValue(FDataLink->Field() ? FDataLink->Field()->Text() : std::string());
}

void TkvRadioGroup::UpdateData(TObject*) {
  // The stored value, not the item's caption, is what the field receives.
  if (FDataLink->Field()) FDataLink->Field()->SetText(FValue);
}

void TkvRadioGroup::Click() {
  // Clicks caused by SetValue or SelectItemOfValue are ignored here.
  if (FChanging) return;
  // The group's OnClick and OnChange may free it; a freed group has no record to mark.
  const TObjectProtector Guard(this);
  TkvCustomRadioGroup::Click();
  // Order: the group's handlers run first, then the chosen item's value is taken, and then the
  // record is marked modified if it is being edited.
  if (Guard.Alive() && FItemIndex >= 0) SetValue(GetItemValue(FItemIndex));
  if (Guard.Alive() && FDataLink->Editing()) FDataLink->Modified();
}

// Read-only refuses. With a dataset, the answer is whether the link could put it into edit. An
// unbound group always allows changes.
bool TkvRadioGroup::CanModify() {
  if (ReadOnly()) return false;
  if (FDataLink->DataSet()) return FDataLink->Edit();
  return true;
}

void TkvRadioGroup::KeyPress(char32_t& Key) {
  TkvCustomRadioGroup::KeyPress(Key);
  // Backspace and space start an edit; Escape resets the record's field through the link.
  if (Key == 8 || Key == U' ')
    FDataLink->Edit();
  else if (Key == 27)
    FDataLink->Reset();
}

void TkvRadioGroup::Notification(TComponent* AComponent, TOperation Operation) {
  TkvCustomRadioGroup::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource())
    FDataLink->SetDataSource(nullptr);
}

bool TkvRadioGroup::ExecuteAction(TBasicAction* Action) {
  // The group handles the action first, and the data link only when the group does not.
  return TkvCustomRadioGroup::ExecuteAction(Action) || (FDataLink && FDataLink->ExecuteAction(Action));
}

bool TkvRadioGroup::UpdateAction(TBasicAction* Action) {
  return TkvCustomRadioGroup::UpdateAction(Action) || (FDataLink && FDataLink->UpdateAction(Action));
}

void TkvRadioGroup::Dispatch(TMessage& Message) {
  if (Message.Msg == CM_EXIT) {
    // The edit stays where it failed: the chosen item (or the first) takes the focus back.
    TScopeExit KeepFocus([this] {
      const int Index = std::max(0, FItemIndex);
      if (Index < ButtonCount() && Buttons(Index)->CanFocus()) Buttons(Index)->SetFocus();
    });
    FDataLink->UpdateRecord();
    KeepFocus.Dismiss();
  }
  TkvCustomRadioGroup::Dispatch(Message);
}

void TkvRadioGroup::Paint() {
  // FPaintedBackgroundColor stays clNone unless the group fills itself as a focused grid cell
  // below.
  FPaintedBackgroundColor = clNone;
  auto* Grid = dynamic_cast<TWinControl*>(Parent());
  // Only the live editor in a focused grid is filled, never a paint copy.
  if (Grid && Grid->InheritsFrom("TCustomGrid") && !ControlState().Contains(csPaintCopy) && Grid->Focused()) {
    TCanvas* C = Canvas();
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    const bool DBGrid = kvInheritsFromClassName(&Grid->ClassType(), "TkvDBGrid");
    if (DBGrid) {
      C->Brush()->SetColor(clHighlight);
      C->Font()->SetColor(clHighlightText);
      auto* Engine = dynamic_cast<TkvCustomDBGrid*>(Grid);
      // The DB grid may change the highlight colours for this field through its own cell-colour
      // calculation.
      if (Engine && FDataLink->Field())
        Engine->DoCalcCellColors(FDataLink->Field(), TGridDrawState{}, true, C->Font(), C->Brush());
    }
    const RECT Client = ClientRect();
    C->FillRect(Client);
    FPaintedBackgroundColor = C->Brush()->Color();
    if (DBGrid) {
      C->Brush()->SetColor(clHighlight);
      C->Pen()->SetColor(clHighlight);
      C->Font()->SetColor(clHighlightText);
      C->FrameRect(Client);
      SetTextColor(C->Handle(), COLORREF(ColorToRGB(clHighlightText)));
      SetBkColor(C->Handle(), COLORREF(ColorToRGB(clHighlight)));
      C->DrawFocusRect(Client);
    }
  }
  // The base class then draws the frame or the border and caption over the fill.
  TkvCustomRadioGroup::Paint();
}
