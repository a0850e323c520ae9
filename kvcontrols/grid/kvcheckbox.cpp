// TkvCustomCheckBox, TkvDBCustomCheckBox and TkvCheckBox (see kvcheckbox.h).

#include "kvcontrols/grid/kvcheckbox.h"

#include <algorithm>

#include "kvcontrols/editors/common/kvdrawing.h"
#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/grid/kvcustomdbgrid.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/forms/edits/edit.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TkvCustomCheckBox)
KORCAM_REGISTER_CLASS(TkvDBCustomCheckBox)
KORCAM_REGISTER_CLASS(TkvCheckBox)

namespace {

// The system-drawn box is 13 pixels square.
constexpr int BoxSize = 13;

// The alternatives of a value list ("Yes;Y;1").
std::vector<std::string> Alternatives(const std::string& List) {
  // Splits at every ';' without trimming, so "Yes;;Y" gives "Yes", "" and "Y", and an empty list
  // gives one empty string. The result is never empty, which LinkUpdateData relies on when it
  // takes front().
  std::vector<std::string> Result;
  size_t Start = 0;
  while (true) {
    const size_t Semicolon = List.find(';', Start);
    Result.push_back(
        List.substr(Start, Semicolon == std::string::npos ? std::string::npos : Semicolon - Start));
    if (Semicolon == std::string::npos) break;
    Start = Semicolon + 1;
  }
  return Result;
}

// Compares case-insensitively with each alternative in turn; field text "yes" matches the list
// "Yes;Y;1". An empty list holds one empty alternative, so it matches only empty text.
bool InList(const std::string& Text, const std::string& List) {
  for (const std::string& Value : Alternatives(List))
    if (AnsiCompareText(Text, Value) == 0) return true;
  return false;
}

}  // namespace

// ---- TkvCustomCheckBox ---------------------------------------------------------------------------

TkvCustomCheckBox::TkvCustomCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {
  // Both helpers get this box as their control, so an indent change repaints the box through
  // TkvWinButtonIndents::Changed.
  FFrame = std::make_unique<TkvEditFrame>(this);
  FIndents = std::make_unique<TkvWinButtonIndents>(this);
  // With right-justify, GetButtonRect puts the box at the left edge and CalcTextRect puts the
  // caption to its right.
  FAlignment = taRightJustify;
}

TkvCustomCheckBox::~TkvCustomCheckBox() = default;

void TkvCustomCheckBox::SetFrame(TkvEditFrame* Value) {
  // Copies the values into the owned frame instead of taking the object; nil, or the frame itself,
  // is ignored.
  if (Value && Value != FFrame.get()) FFrame->Assign(Value);
}

void TkvCustomCheckBox::SetIndents(TkvWinButtonIndents* Value) {
  if (Value && Value != FIndents.get()) FIndents->Assign(Value);
}

const std::string& TkvCustomCheckBox::ValueChecked() const {
  return FValueChecked;
}
// DataChange re-reads the shown state, so a changed value list re-maps the current field value at
// once. The base DataChange does nothing.
void TkvCustomCheckBox::SetValueChecked(const std::string& Value) {
  FValueChecked = Value;
  DataChange();
}

const std::string& TkvCustomCheckBox::ValueUnchecked() const {
  return FValueUnchecked;
}
void TkvCustomCheckBox::SetValueUnchecked(const std::string& Value) {
  FValueUnchecked = Value;
  DataChange();
}

const std::string& TkvCustomCheckBox::DisplayValueChecked() const {
  // The fallback is the whole value list with its alternatives, so an empty display value with the
  // list "Yes;Y" shows "Yes;Y".
  return FDisplayValueChecked.empty() ? FValueChecked : FDisplayValueChecked;
}
void TkvCustomCheckBox::SetDisplayValueChecked(const std::string& Value) {
  FDisplayValueChecked = Value;
  Invalidate();
}

const std::string& TkvCustomCheckBox::DisplayValueUnchecked() const {
  return FDisplayValueUnchecked.empty() ? FValueUnchecked : FDisplayValueUnchecked;
}
void TkvCustomCheckBox::SetDisplayValueUnchecked(const std::string& Value) {
  FDisplayValueUnchecked = Value;
  Invalidate();
}

void TkvCustomCheckBox::SetDynamicCaption(bool Value) {
  FDynamicCaption = Value;
  Invalidate();
}

void TkvCustomCheckBox::SetNullAndBlankState(TCheckBoxState Value) {
  FNullAndBlankState = Value;
  DataChange();
}

void TkvCustomCheckBox::SetShowText(bool Value) {
  FShowText = Value;
  Invalidate();
}

void TkvCustomCheckBox::SetShowFocusRect(bool Value) {
  FShowFocusRect = Value;
  Invalidate();
}

void TkvCustomCheckBox::SetCenterTextVertically(bool Value) {
  FCenterTextVertically = Value;
  Invalidate();
}

TCustomImageList* TkvCustomCheckBox::Images() const {
  return FImages;
}
void TkvCustomCheckBox::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  FImages = Value;
  // FreeNotification makes the list report its removal to Notification, which clears FImages so
  // Paint stops using it.
  if (Value) Value->FreeNotification(this);
  Invalidate();
}

void TkvCustomCheckBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomCheckBox::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

std::string TkvCustomCheckBox::DisplayValueOf(TCheckBoxState Value) const {
  if (Value == cbChecked) return DisplayValueChecked();
  if (Value == cbUnchecked) return DisplayValueUnchecked();
  return std::string();
}

std::string TkvCustomCheckBox::GetCaptionText() {
  // A painting copy shows the state of the record the host is drawing, not the control's own
  // State, so the caption matches that row.
  if (FDynamicCaption) return DisplayValueOf(PaintingCopy() ? GetDisplayState() : State());
  return Caption();
}

TAlignment TkvCustomCheckBox::GetBoxAlignment() {
  return TAlignment(FAlignment);
}

bool TkvCustomCheckBox::InGrid() const {
  // The test goes by class name, so any TCustomGrid descendant counts. Being in a grid changes hit
  // testing, the box offset and the highlight.
  return Parent() && Parent()->InheritsFrom("TCustomGrid");
}

TCanvas* TkvCustomCheckBox::GetPaintCanvas() {
  // The canvas is made on first use. Its handle is set only for one paint (DrawItem or a WM_PAINT
  // copy) and reset to null afterwards.
  if (!FCanvas) {
    FCanvas = std::make_unique<TControlCanvas>();
    FCanvas->SetControl(this);
  }
  return FCanvas.get();
}

// ---- the window ------------------------------------------------------------------------------------

void TkvCustomCheckBox::CreateParams(TCreateParams& Params) {
  TCustomCheckBox::CreateParams(Params);
  // Owner-drawn: the whole face comes from Paint.
  Params.Style = (Params.Style & ~DWORD(0xF)) | BS_OWNERDRAW;
  // Without the class redraw styles, a resize does not repaint the whole window by itself;
  // repaints come from explicit invalidation.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TkvCustomCheckBox::DrawItem(const DRAWITEMSTRUCT& Item) {
  TCanvas* Target = GetPaintCanvas();
  Target->SetHandle(Item.hDC);
  // The guard detaches the DC even when Paint throws, so the canvas does not keep a DC it does not
  // own after this call.
  const TScopeExit Release([Target] { Target->SetHandle(nullptr); });
  Paint();
  // The frame is painted after the face, so it lies on top of it.
  if (HandleAllocated() && FFrame->Enabled())
    FFrame->PaintWindowFrame(Focused(), FAlwaysTransparent, nullptr);
}

void TkvCustomCheckBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT:
      // WParam carries the host's DC. A WM_PAINT with a zero WParam, or one that is not a copy,
      // takes the default path.
      if (PaintingCopy() && Message.WParam != 0) {
        // A picture of the box for a host's cell, drawn straight onto the host's device context.
        TCanvas* Target = GetPaintCanvas();
        Target->SetHandle(reinterpret_cast<HDC>(Message.WParam));
        const TScopeExit Release([Target] { Target->SetHandle(nullptr); });
        Paint();
        Message.Result = 0;
        return;
      }
      break;
    case WM_SETFOCUS:
      // Clearing the Space flag on focus means a Space press that began in another control cannot
      // toggle this box on its release.
      FSpaceDown = false;
      TCustomCheckBox::Dispatch(Message);
      Invalidate();
      return;
    case WM_KILLFOCUS:
      TCustomCheckBox::Dispatch(Message);
      Invalidate();
      return;
    case EM_GETMODIFY:
      // Answers the modified query with the user-toggle flag, so data-driven state changes do not
      // count as modifications.
      Message.Result = FUserChanged ? 1 : 0;
      return;
    case BM_SETCHECK:
      TCustomCheckBox::Dispatch(Message);
      Invalidate();
      return;
    case CM_MOUSEENTER:
      TCustomCheckBox::Dispatch(Message);
      OnMouseEnter(this);
      return;
    case CM_MOUSELEAVE:
      TCustomCheckBox::Dispatch(Message);
      OnMouseLeave(this);
      return;
    default:
      break;
  }
  TCustomCheckBox::Dispatch(Message);
}

// ---- keys and the mouse -------------------------------------------------------------------------------

void TkvCustomCheckBox::KeyDown(WORD& Key, TShiftState Shift) {
  if (Key == VK_SPACE) {
    // Space down only gives the box its pushed look; the toggle comes on the matching key-up in
    // KeyUp.
    FSpaceDown = true;
    Invalidate();
  }
  if (Key == VK_ESCAPE && InGrid() && !FUserChanged) {
    // Escape in a grid's cell belongs to the grid (it discards the record's edit).
    auto* Grid = static_cast<TWinControl*>(Parent());
    if (Grid->CanFocus()) {
      Grid->SetFocus();
      // Escape is re-sent only if the focus really moved to the grid. Either way the key is
      // swallowed here.
      if (Grid->Focused()) Grid->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
    }
    Key = 0;
    return;
  }
  TCustomCheckBox::KeyDown(Key, Shift);
}

void TkvCustomCheckBox::KeyUp(WORD& Key, TShiftState Shift) {
  // The flag must be set, so a Space release with no Space press in this box does nothing.
  if (Key == VK_SPACE && FSpaceDown) {
    FSpaceDown = false;
    Toggle();
    Invalidate();
  }
  TCustomCheckBox::KeyUp(Key, Shift);
}

void TkvCustomCheckBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomCheckBox::MouseUp(Button, Shift, X, Y);
  // The base handler runs for every button, but only the left button can toggle. In a grid the
  // release must lie on the box grown by 3 pixels each way, and ReleaseToggles must agree. Outside
  // a grid, any point in the client area counts.
  if (Button != mbLeft) return;
  const POINT Point{X, Y};
  if (InGrid()) {
    RECT Box{};
    GetButtonRect(Box);
    InflateRect(&Box, 3, 3);
    if (PtInRect(&Box, Point) && ReleaseToggles()) Toggle();
  } else {
    const RECT Client{0, 0, Width(), Height()};
    if (PtInRect(&Client, Point)) Toggle();
  }
}

// ---- painting ------------------------------------------------------------------------------------------

void TkvCustomCheckBox::GetButtonRect(RECT& Rect) {
  // An image list with images replaces the 13x13 system box with its own image size.
  int W = BoxSize, H = BoxSize;
  if (TCustomImageList* List = GetImages(); List && List->Count() > 0) {
    W = List->Width();
    H = List->Height();
  }
  // Outside a grid, with no extra indent, ButtonX 0 and right-justify: X = 1, Centre = 1 + 6 = 7,
  // and the 13-pixel box spans 1 to 14, right edge exclusive.
  int X = (InGrid() ? 1 : 0) + GetExtraIndent() + FIndents->ButtonX() + 1;
  // With a left focus border on an enabled frame, the box stays at least 3 pixels in so the border
  // does not cover it.
  if (FFrame->Enabled() && FFrame->FocusBorders().Contains(efLeftBorder)) X = std::max(X, 3);
  const int W2 = W / 2;
  int Centre;
  switch (GetBoxAlignment()) {
    case taRightJustify:
      Centre = X + W2;
      break;
    case taCenter:
      // For a 100-pixel client and a 13-pixel box: (100 - 6) / 2 = 47.
      Centre = (ClientWidth() - W2) / 2;
      break;
    default:
      // Otherwise the box sits at the right edge: with ClientWidth 100 and X 1, Centre = 100 - 1 -
      // 6 - 2 = 91.
      Centre = ClientWidth() - X - W2 - 2;
      break;
  }
  // The box is centred on the control's height, then moved by ButtonY. H 13 gives Middle - 6 to
  // Middle + 7, which is 13 rows.
  const int Middle = Height() / 2 + FIndents->ButtonY();
  Rect = RECT{Centre - W2, Middle - H / 2, Centre + W2 + 1, Middle + H / 2 + 1};
}

void TkvCustomCheckBox::CalcTextRect(RECT& Rect) {
  RECT Box{};
  GetButtonRect(Box);
  int TextX = FIndents->TextX();
  if (FFrame->Enabled() && FFrame->FocusBorders().Contains(efLeftBorder)) TextX = std::max(TextX, 3);
  // With right-justify the text starts 4 pixels past the box plus TextX. Otherwise it runs from
  // TextX + 2 up to the box's left edge.
  if (GetBoxAlignment() == taRightJustify)
    Rect = RECT{Box.right + TextX + 4, 0, Width(), Height()};
  else
    Rect = RECT{TextX + 2, 0, Box.left, Height()};
  std::string Measured = GetCaptionText();
  // A dynamic caption is measured on the longer display text (by byte length), so the height does
  // not depend on the current state. Empty text is measured as "W" to get a line height.
  if (FDynamicCaption) {
    const std::string A = DisplayValueChecked(), B = DisplayValueUnchecked();
    Measured = A.size() >= B.size() ? A : B;
  }
  const SIZE Size = kvMeasureText(Font(), Measured.empty() ? std::string("W") : Measured, 0, GetTextFormat());
  Rect.top =
      FCenterTextVertically ? (ClientHeight() - Size.cy) / 2 + FIndents->TextY() : FIndents->TextY() + 1;
  if (Parent() && Parent()->InheritsFrom("TkvDBGrid")) ++Rect.top;
  Rect.bottom = Rect.top + Size.cy;
}

bool TkvCustomCheckBox::InGridHighlight() {
  TWinControl* Host = Parent();
  if (!Host) return false;
  // Any box in a focused data grid takes the highlight.
  if (Host->InheritsFrom("TkvDBGrid") && Host->Focused()) return true;
  auto* Grid = dynamic_cast<TkvCustomDBGrid*>(Host);
  // Otherwise only an expand button in a data grid can be highlighted. The grid must mark its
  // active row (row select or an active-record colour), and it must always show the selection or
  // the button must have focus.
  if (!Grid || !InheritsFrom("TkvExpandButton")) return false;
  if (!Grid->Options().Contains(dgRowSelect) && Grid->PaintOptions()->ActiveRecordColor() == clNone)
    return false;
  return Grid->Options().Contains(dgAlwaysShowSelection) || Focused();
}

bool TkvCustomCheckBox::IsMouseInside(bool InGlyph) {
  if (!Parent() || !Parent()->HandleAllocated() || !HandleAllocated()) return false;
  POINT Cursor{};
  GetCursorPos(&Cursor);
  POINT InParent = Cursor;
  ::ScreenToClient(Parent()->Handle(), &InParent);
  // True only when the parent's child window under the cursor, with hidden children skipped, is
  // this box's window, so a sibling on top blocks it.
  if (ChildWindowFromPointEx(Parent()->Handle(), InParent, CWP_SKIPINVISIBLE) != Handle()) return false;
  if (!InGlyph) return true;
  RECT Box{};
  GetButtonRect(Box);
  InflateRect(&Box, 3, 3);
  POINT Inside = Cursor;
  ::ScreenToClient(Handle(), &Inside);
  return PtInRect(&Box, Inside);
}

void TkvCustomCheckBox::Paint() {
  TCanvas* Target = GetPaintCanvas();
  const RECT Client{0, 0, Width(), Height()};
  const bool Copy = PaintingCopy();
  const bool Focus = Focused();
  const bool Transparent = FFrame->Transparent() && FFrame->IsFrameEffective();
  const bool Grid = InGrid();
  const bool Highlight = Grid && InGridHighlight();
  auto* DBGrid = dynamic_cast<TkvCustomDBGrid*>(Parent());
  Target->SetFont(Font());
  // 1. The background: the grid's highlight while the grid shows this row selected, else the
  // box's own colour (a copy lies on the cell the grid painted already).
  if (!Copy && (!Transparent || (Focus && !FAlwaysTransparent))) {
    Target->Brush()->SetStyle(bsSolid);
    if (Highlight) {
      Target->Brush()->SetColor(clHighlight);
      Target->Font()->SetColor(clHighlightText);
      if (DBGrid) {
        if (DBGrid->PaintOptions()->ActiveRecordColor() != clNone)
          Target->Brush()->SetColor(DBGrid->PaintOptions()->ActiveRecordColor());
        // After the highlight colours are set, the grid's cell-colour hook may change them, as it
        // would for a selected, focused cell.
        DBGrid->DoCalcCellColors(GetField(), TGridDrawState{gdSelected, gdFocused}, true, Target->Font(),
                                 Target->Brush());
      }
      Target->FillRect(Client);
    } else if (FillsBackground()) {
      TColor Back = Color();
      // NonFocusColor replaces Color only for an enabled frame on an opaque, unfocused box; clNone
      // keeps Color.
      if (FFrame->Enabled() && !Transparent && !Focus && FFrame->NonFocusColor() != clNone)
        Back = FFrame->NonFocusColor();
      Target->Brush()->SetColor(Back);
      Target->FillRect(Client);
    }
  }
  // 2. The box.
  const TCheckBoxState Shown = Copy ? GetDisplayState() : State();
  if (!HideGlyph()) {
    RECT Box{};
    GetButtonRect(Box);
    if (UseRightToLeftAlignment()) {
      // Mirrored with the box's own width (an image list's glyph need not be 13 pixels wide).
      const LONG BoxWidth = Box.right - Box.left;
      // With ClientWidth 100, the box at 1..14 mirrors to 86..99.
      Box.left = ClientWidth() - Box.right;
      Box.right = Box.left + BoxWidth;
    }
    // Checked uses the plain check style; unchecked and grayed use the 3-state style, so grayed
    // with DFCS_CHECKED draws the grayed mark.
    UINT Flags = Shown == cbChecked ? DFCS_BUTTONCHECK : DFCS_BUTTON3STATE;
    if (Shown != cbUnchecked) Flags |= DFCS_CHECKED;
    // Pushed while the button is held over the box (inside a grid: over the glyph itself) or
    // while Space is held.
    const bool ButtonHeld = ControlState().Contains(csLButtonDown) && IsMouseInside(Grid);
    // GetKeyState below zero means Space is down right now, so a stale FSpaceDown alone does not
    // keep the pushed look.
    const bool Pushed = !Copy && Focus && (ButtonHeld || (FSpaceDown && GetKeyState(VK_SPACE) < 0));
    if (Pushed) Flags |= DFCS_PUSHED;
    TCustomImageList* List = GetImages();
    // A list too short for the state's index gets a plain button-face square instead of an image.
    const int Index = Shown == cbChecked ? 1 : Shown == cbGrayed ? 2 : 0;
    if (List && List->Count() > 0) {
      if (FBoxAroundImage) {
        RECT Around = Box;
        InflateRect(&Around, 1, 1);
        Target->Brush()->SetStyle(bsSolid);
        Target->Brush()->SetColor(clWhite);
        Target->FillRect(Around);
        Target->Brush()->SetColor(clBlack);
        Target->FrameRect(Around);
      }
      if (ShowsAsButton()) {
        RECT Frame = Box;
        InflateRect(&Frame, 2, 2);
        UINT Push = DFCS_BUTTONPUSH | (Pushed ? DFCS_PUSHED : 0) | (Enabled() ? 0 : DFCS_INACTIVE);
        DrawFrameControl(Target->Handle(), &Frame, DFC_BUTTON, Push);
      }
      if (Index < List->Count()) {
        List->Draw(Target, Box.left, Box.top, Index, true);
      } else {
        Target->Brush()->SetStyle(bsSolid);
        Target->Brush()->SetColor(clBtnFace);
        Target->FillRect(Box);
      }
    } else {
      if (!Enabled()) Flags |= DFCS_INACTIVE;
      DrawFrameControl(Target->Handle(), &Box, DFC_BUTTON, Flags);
    }
  }
  // 3. The caption.
  if (FShowText) PaintCaption(Highlight);
  // 4. The grid's focus mark on the highlighted cell, unless the whole row of a row-select grid
  // carries the highlight.
  const bool RowSelectButton = DBGrid && InheritsFrom("TkvExpandButton") &&
                               DBGrid->Options().Contains(dgRowSelect) &&
                               (DBGrid->Options().Contains(dgAlwaysShowSelection) || Focus);
  // Parent is non-null here because Highlight requires InGrid. The focus mark needs the grid
  // itself to hold focus, not just the box.
  if (Highlight && Parent()->Focused() && !Copy && !RowSelectButton) {
    Target->Brush()->SetStyle(bsSolid);
    Target->Brush()->SetColor(clHighlight);
    Target->FrameRect(Client);
    Target->Font()->SetColor(clHighlightText);
    Target->DrawFocusRect(Client);
  }
}

void TkvCustomCheckBox::PaintCaption(bool Highlight) {
  TCanvas* Target = GetPaintCanvas();
  const bool Copy = PaintingCopy();
  const bool Focus = Focused();
  const bool Transparent = FFrame->Transparent() && FFrame->IsFrameEffective();
  const std::string Text = GetCaptionText();
  RECT TextRect{};
  CalcTextRect(TextRect);
  if (UseRightToLeftAlignment()) {
    // The caption rectangle is mirrored with its own width, like the box.
    const LONG TextWidth = TextRect.right - TextRect.left;
    TextRect.left = ClientWidth() - TextRect.right;
    TextRect.right = TextRect.left + TextWidth;
  }
  // The colour the text takes: the box's font, the highlight's, or (in a copy) what the grid set.
  HDC DC = Target->Handle();
  TColor TextColor = Font()->Color();
  if (Highlight) TextColor = Target->Font()->Color();
  // A copy uses the DC's current text colour, which the host set for the cell.
  if (Copy) TextColor = TColor(GetTextColor(DC));
  // With a dynamic caption the focus rectangle is drawn even for empty text. It is then measured
  // on a space so it still has a height.
  if (Focus && FShowFocusRect && (!Text.empty() || FDynamicCaption) && !Copy) {
    const SIZE Size = kvMeasureText(Font(), Text.empty() ? std::string(" ") : Text, 0, GetTextFormat());
    const bool Grid = InGrid();
    // The rectangle hugs the measured text with 2 pixels of margin, but goes no further than the
    // text rectangle. In a grid the vertical margin is 1 pixel; outside a grid its top is kept at
    // 0 or below.
    RECT FocusRect{TextRect.left - 2, Grid ? TextRect.top - 1 : std::max<LONG>(TextRect.top - 2, 0),
                   std::min<LONG>(TextRect.right + 2, TextRect.left + Size.cx + 2),
                   TextRect.bottom + (Grid ? 1 : 2)};
    Target->Brush()->SetStyle(bsSolid);
    Target->Brush()->SetColor(Highlight ? clBlack : Color());
    Target->FillRect(FocusRect);
    Target->Brush()->SetColor(Highlight ? clBlack : clWhite);
    Target->Font()->SetColor(Highlight ? clWhite : clBlack);
    Target->DrawFocusRect(FocusRect);
  }
  if (Text.empty()) return;
  SetBkMode(DC, TRANSPARENT);
  TextRect.bottom += 2;
  // Unfocused text passes through the frame's non-focus colour, which also receives the
  // transparency flag.
  if (!Focus) TextColor = FFrame->NonFocusTextColor(TextColor, Transparent);
  kvDrawCaptionText(DC, Text, TextRect, GetTextFormat(), TextColor, Enabled());
}

// ---- TkvDBCustomCheckBox ----------------------------------------------------------------------------

TkvDBCustomCheckBox::TkvDBCustomCheckBox(TComponent* AOwner) : TkvCustomCheckBox(AOwner) {
  // csReplicatable lets a host paint copies of this box, which is the csPaintCopy path in Paint
  // and WM_PAINT.
  FControlStyle.Include(csReplicatable);
  FState = cbUnchecked;
  FDataLink = std::make_unique<TFieldDataLink>();
  FDataLink->SetControl(this);
  FDataLink->OnDataChange = TNotifyEvent(this, &TkvDBCustomCheckBox::LinkDataChange);
  FDataLink->OnUpdateData = TNotifyEvent(this, &TkvDBCustomCheckBox::LinkUpdateData);
}

TkvDBCustomCheckBox::~TkvDBCustomCheckBox() {
  // The handlers are cleared before the link is destroyed, which happens after this body, so a
  // late notice does not call into a half-destroyed box.
  FDataLink->OnDataChange = TNotifyEvent();
  FDataLink->OnUpdateData = TNotifyEvent();
}

TDataSource* TkvDBCustomCheckBox::DataSource() const {
  return FDataLink->DataSource();
}
void TkvDBCustomCheckBox::SetDataSource(TDataSource* Value) {
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

const std::string& TkvDBCustomCheckBox::DataField() const {
  return FDataLink->FieldName();
}
void TkvDBCustomCheckBox::SetDataField(const std::string& Value) {
  FDataLink->SetFieldName(Value);
}

bool TkvDBCustomCheckBox::ReadOnly() const {
  return FDataLink->ReadOnly();
}
void TkvDBCustomCheckBox::SetReadOnly(bool Value) {
  FDataLink->SetReadOnly(Value);
}

void TkvDBCustomCheckBox::Notification(TComponent* AComponent, TOperation Operation) {
  TkvCustomCheckBox::Notification(AComponent, Operation);
  // When the data source goes away, the link is detached from it.
  if (Operation == opRemove && FDataLink && AComponent == DataSource()) SetDataSource(nullptr);
}

TField* TkvDBCustomCheckBox::GetField() {
  return FDataLink->Field();
}

bool TkvDBCustomCheckBox::IsBound() const {
  return FDataLink->DataSource() && !FDataLink->FieldName().empty();
}

TCheckBoxState TkvDBCustomCheckBox::GetDisplayState() {
  TField* Field = GetField();
  // A bound box whose field cannot be found shows NullAndBlankState; an unbound box shows its own
  // State.
  if (!Field) return IsBound() ? FNullAndBlankState : State();
  if (Field->IsNull()) return FNullAndBlankState;
  // Boolean fields skip the value lists. For other fields the text is checked against ValueChecked
  // first, so a text found in both lists shows checked, and a text found in neither shows
  // NullAndBlankState.
  if (Field->DataType() == ftBoolean) return Field->AsBoolean() ? cbChecked : cbUnchecked;
  const std::string Text = Field->Text();
  if (InList(Text, FValueChecked)) return cbChecked;
  if (InList(Text, FValueUnchecked)) return cbUnchecked;
  return FNullAndBlankState;
}

void TkvDBCustomCheckBox::DataChange() {
  if (!FDataLink) return;
  const bool Saved = ClicksDisabled();
  // Clicks are off while the state follows the data, so loading a value does not act as a user
  // click. The guard restores the old setting even if something throws.
  SetClicksDisabled(true);
  const TScopeExit Restore([this, Saved] { SetClicksDisabled(Saved); });
  SetState(GetDisplayState());
  // In browse state the shown value is the stored one, so the user flag resets. In edit or insert
  // the flag is kept.
  if (FDataLink->DataSource() && FDataLink->DataSource()->State() == dsBrowse) FUserChanged = false;
}

void TkvDBCustomCheckBox::LinkDataChange(TObject*) {
  DataChange();
}

void TkvDBCustomCheckBox::LinkUpdateData(TObject*) {
  TField* Field = GetField();
  if (!Field) return;
  // Grayed writes null, a boolean field gets Checked, and any other field gets the first
  // alternative: "Yes;Y;1" posts "Yes".
  if (State() == cbGrayed)
    Field->Clear();
  else if (Field->DataType() == ftBoolean)
    Field->SetAsBoolean(Checked());
  else
    Field->SetText(Alternatives(Checked() ? FValueChecked : FValueUnchecked).front());
}

void TkvDBCustomCheckBox::Toggle() {
  if (IsBound()) {
    // If the record cannot be put into edit, nothing changes. Modified after the toggle marks the
    // record, so the next UpdateRecord writes it through LinkUpdateData.
    if (!FDataLink->Edit()) return;
    TkvCustomCheckBox::Toggle();
    FDataLink->Modified();
    FUserChanged = true;
    return;
  }
  if (!ReadOnly()) TkvCustomCheckBox::Toggle();
}

void TkvDBCustomCheckBox::KeyPress(char32_t& Key) {
  TkvCustomCheckBox::KeyPress(Key);
  // After the base handling, Backspace or Space puts the record into edit. Escape resets the link
  // to the field's value and clears the user flag.
  if (Key == 8 || Key == U' ') {
    FDataLink->Edit();
  } else if (Key == 27) {
    FDataLink->Reset();
    FUserChanged = false;
  }
}

void TkvDBCustomCheckBox::Dispatch(TMessage& Message) {
  // Gaining focus clears the user flag only for a bound box.
  if (Message.Msg == WM_SETFOCUS && IsBound()) FUserChanged = false;
  if (Message.Msg == CM_EXIT) {
    // The value the field refuses keeps the user in the box to mend it.
    TScopeExit KeepFocus([this] { SetFocus(); });
    FDataLink->UpdateRecord();
    KeepFocus.Dismiss();
  }
  if (Message.Msg == CM_GETDATALINK) {
    // Returns the data link itself, so a host asking for it can reach the field link.
    Message.Result = LRESULT(FDataLink.get());
    return;
  }
  TkvCustomCheckBox::Dispatch(Message);
}
