/*
 * Helpers for editor controls: tests of where a control sits (parent class by name, paint-copy
 * state, design mode), a few window chores (posting a held mouse-up, dropping WS_CLIPCHILDREN,
 * children outside the client area, a combo's drop state), a picture-mask key filter for edits,
 * and GDI drawing of ellipsis and drop-down buttons, focus frames, dotted lines and aligned or
 * measured text. The functions share no state. Text goes to the ANSI drawing calls with the UTF-8
 * byte length, and the measuring functions borrow the screen DC and put its old font back.
 */
#include "kvcontrols/editors/common/kvdrawing.h"

#include <algorithm>
#include <cstdlib>

#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/editors/common/kvpicturevalidator.h"
#include "platform/forms/core/form.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/edits/edit.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/rtl/unicode.h"
#include "platform/user/user.h"

namespace {

// True only when Control and its parent exist and the parent's class inherits ClassName, compared
// by name.
bool ParentInherits(const TControl* Control, const char* ClassName) {
  return Control && Control->Parent() && kvInheritsFromClassName(&Control->Parent()->ClassType(), ClassName);
}

bool PaintingCopy(const TControl* Control) {
  return Control->ControlState().Contains(csPaintCopy);
}

// The code points [From, From + Count) of Text.
std::string Utf8Mid(const std::string& Text, size_t From, size_t Count = std::string::npos) {
  // From and Count count code points and are turned into byte offsets, so a multi-byte character
  // is taken whole; Count npos means up to the end.
  const size_t Start = Utf8OffsetOf(Text, From);
  if (Count == std::string::npos) return Text.substr(Start);
  return Text.substr(Start, Utf8OffsetOf(Text, From + Count) - Start);
}

}  // namespace

// ---- where a control lives -----------------------------------------------------------------

bool kvParentIsGrid(const TControl* Control) {
  return ParentInherits(Control, "TCustomGrid");
}
bool kvParentIsInspector(const TControl* Control) {
  return ParentInherits(Control, "TkvDataInspector");
}
bool kvParentIsDBGrid(const TControl* Control) {
  return ParentInherits(Control, "TkvDBGrid");
}
bool kvParentIsCustomDBGrid(const TControl* Control) {
  return ParentInherits(Control, "TkvCustomDBGrid");
}

bool kvIsPaintCopyInGrid(const TControl* Control) {
  return kvParentIsGrid(Control) && PaintingCopy(Control);
}
bool kvIsPaintCopyInInspector(const TControl* Control) {
  return kvParentIsInspector(Control) && PaintingCopy(Control);
}
// Uses the custom DB grid test, so a copy painted inside any TkvCustomDBGrid descendant counts,
// not only inside TkvDBGrid.
bool kvIsPaintCopyInDBGrid(const TControl* Control) {
  return kvParentIsCustomDBGrid(Control) && PaintingCopy(Control);
}

// The parent form's design state wins over the control's own; the control's own flag is used only
// when it has no parent form. Null gives False.
bool kvIsDesigning(const TControl* Control) {
  if (!Control) return false;
  if (const TCustomForm* Form = GetParentForm(Control)) return Form->ComponentState().Contains(csDesigning);
  return Control->ComponentState().Contains(csDesigning);
}

void kvMarkDesignerModified(TComponent*) {}

// Reads the set property "Options" through RTTI and tests the bit at the option's ordinal in its
// enumeration. Missing property, a non-set kind, no enumeration, an unknown name or an ordinal
// outside 0-63 all give False.
bool kvHasOptionByName(const TComponent* Control, const char* Option) {
  if (!Control) return false;
  const TPropertyInfo* Info = GetPropInfo(Control, "Options");
  if (!Info || Info->Kind != TTypeKind::Set || !Info->Enum) return false;
  const int Ordinal = Info->Enum->Ordinal(Option);
  if (Ordinal < 0 || Ordinal >= 64) return false;
  return (uint64_t(GetOrdProp(Control, "Options")) >> Ordinal) & 1;
}

// ---- windows -------------------------------------------------------------------------------

void kvPostPendingMouseUp() {
  // The active form gets the WM_LBUTTONUP when it holds the button itself; otherwise the first
  // windowed direct child holding it, if its handle exists. Deeper descendants are not searched.
  TCustomForm* Form = Screen ? Screen->ActiveForm() : nullptr;
  if (!Form) return;
  if (Form->ControlState().Contains(csLButtonDown)) {
    PostMessage(Form->Handle(), WM_LBUTTONUP, 0, 0);
    return;
  }
  for (int Index = 0; Index < Form->ControlCount(); ++Index) {
    auto* Child = dynamic_cast<TWinControl*>(Form->Controls(Index));
    if (Child && Child->ControlState().Contains(csLButtonDown)) {
      if (Child->HandleAllocated()) PostMessage(Child->HandleIfAllocated(), WM_LBUTTONUP, 0, 0);
      return;
    }
  }
}

void kvClearClipChildren(TWinControl* Control) {
  if (!Control || !Control->HandleAllocated()) return;
  HWND Window = Control->HandleIfAllocated();
  // Only an existing window is changed; before the handle is allocated nothing happens.
  SetWindowLongA(Window, GWL_STYLE, GetWindowLongA(Window, GWL_STYLE) & ~LONG(WS_CLIPCHILDREN));
}

// Only visible windowed children count, and only their top-left corner is tested. PtInRect leaves
// out the right and bottom edges, so a child starting exactly at either edge counts as outside.
bool kvHasChildOutsideClient(const TWinControl* Control) {
  if (!Control) return false;
  const RECT Client = Control->ClientRect();
  for (int Index = 0; Index < Control->ControlCount(); ++Index) {
    auto* Child = dynamic_cast<TWinControl*>(Control->Controls(Index));
    if (!Child || !Child->IsVisibleOnScreen()) continue;
    const POINT TopLeft{Child->Left(), Child->Top()};
    if (!PtInRect(&Client, TopLeft)) return true;
  }
  return false;
}

bool kvReportsDroppedDown(TWinControl* Control) {
  // A control without a handle is reported as closed.
  return Control && Control->HandleAllocated() && Control->Perform(CB_GETDROPPEDSTATE, 0, 0) != 0;
}

// Acts only for keys 32-254 and only when the selection reaches the text's end; other edits return
// False for default handling. Once validated, Key becomes 0 and True is returned, so the edit
// never inserts the key itself.
bool kvPictureMaskKeyPress(TCustomEdit* Edit, const std::string& Mask, bool AutoFill, char32_t& Key) {
  if (!Edit || Key < 32 || Key > 254) return false;
  const std::string Old = Edit->Text();
  const int Length = int(Utf8Length(Old));
  const int SelStart = Edit->SelStart(), SelLength = Edit->SelLength();
  if (SelStart + SelLength < Length) return false;

  const bool WholeSelected = SelStart == 0 && SelLength >= Length;
  // The candidate is the old text with the selection replaced by Key, cut by code points.
  std::string Candidate = Utf8Mid(Old, 0, size_t(SelStart));
  Utf8Append(Candidate, Key);
  Candidate += Utf8Mid(Old, size_t(SelStart + SelLength));

  TkvPictureValidator Validator(Mask, AutoFill);
  const TkvPictureResult Result = Validator.CheckText(Candidate, AutoFill);
  const int Growth = int(Utf8Length(Candidate)) - Length;
  switch (Result) {
    case pmrComplete:
    case pmrIncomplete: {
      Edit->SetText(Candidate);
      int Caret;
      // Caret: the end when everything was selected; for a complete text, SelStart + Growth if it
      // grew, else SelStart + 1; for an incomplete one, SelStart + Growth without a selection,
      // else SelStart + 1. Example: "12", caret 2, key "3": "123", Growth 1, caret 3; "12" with
      // the "2" selected and key "5": "15", Growth 0, caret 2.
      if (WholeSelected)
        Caret = int(Utf8Length(Candidate));
      else if (Result == pmrComplete ? Growth > 0 : SelLength == 0)
        Caret = SelStart + Growth;
      else
        Caret = SelStart + 1;
      Edit->SetSelStart(Caret);
      Edit->SetSelLength(0);
      break;
    }
    case pmrError:
      // An error only beeps; the text stays and the key is still swallowed.
      MessageBeep(0);
      break;
    default:
      break;
  }
  Key = 0;
  return true;
}

// ---- drawing -------------------------------------------------------------------------------

void kvDrawEllipsisButton(TCanvas* Canvas, const RECT& Rect, TkvButtonFaceState ButtonState, bool,
                          bool FlatNotHot, bool Transparent, TControlState ControlState) {
  // Without FlatNotHot a raised edge is drawn, filled unless Transparent and flat when pressed
  // outside a copy paint.
  HDC DC = Canvas->Handle();
  const bool Down = ButtonState == kvbsDown;
  if (!FlatNotHot) {
    RECT Edge = Rect;
    UINT Flags = BF_RECT;
    if (!Transparent) Flags |= BF_MIDDLE;
    if (Down && !ControlState.Contains(csPaintCopy)) Flags |= BF_FLAT;
    DrawEdge(DC, &Edge, EDGE_RAISED, Flags);
  }
  const int Width = Rect.right - Rect.left, Height = Rect.bottom - Rect.top;
  // Three square dots Side wide, 2 * Side apart; a raised button moves them one pixel up-left, so
  // pressing seems to sink them. Width 16 gives Side 2 and dots at X - 4, X, X + 4.
  const int Side = std::max(1, (Width + 1) / 8);
  const int Shift = Down ? 0 : 1;
  const int Y = Rect.top + (Height + 1) / 2 - Shift;
  const int X = Rect.left + Width / 2 - Shift;
  for (int Dot = -1; Dot <= 1; ++Dot) PatBlt(DC, X + Dot * 2 * Side, Y, Side, Side, BLACKNESS);
}

void kvDrawDropDownButton(TCanvas* Canvas, const RECT& Rect, TkvButtonFaceState ButtonState, bool Enabled,
                          TControlState ControlState) {
  UINT State = DFCS_SCROLLCOMBOBOX;
  // Disabled wins over pressed; the pressed look is left out when painting a copy.
  if (!Enabled)
    State |= DFCS_INACTIVE;
  else if (ButtonState != kvbsUp && !ControlState.Contains(csPaintCopy))
    State |= DFCS_PUSHED | DFCS_FLAT;
  RECT Face = Rect;
  DrawFrameControl(Canvas->Handle(), &Face, DFC_SCROLL, State);
}

void kvDrawFocusFrame(TCanvas* Canvas, const RECT& Rect) {
  // A highlight-colored outline is drawn first with a clear brush; pen color and brush style are
  // restored before DrawFocusRect, which runs with the highlight as text color until the old one
  // returns.
  const TBrushStyle OldBrushStyle = Canvas->Brush()->Style();
  const TColor OldPenColor = Canvas->Pen()->Color();
  const COLORREF OldTextColor = GetTextColor(Canvas->Handle());
  Canvas->Pen()->SetColor(clHighlight);
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->Rectangle(Rect);
  SetTextColor(Canvas->Handle(), COLORREF(ColorToRGB(clHighlight)));
  Canvas->Brush()->SetStyle(OldBrushStyle);
  Canvas->Pen()->SetColor(OldPenColor);
  // This canvas never mirrors (no right-to-left layout of DCs), so the focus rectangle needs no
  // exchange of its left and right edges.
  Canvas->DrawFocusRect(Rect);
  SetTextColor(Canvas->Handle(), OldTextColor);
}

void DrawDottedLine(TCanvas* Canvas, POINT P1, POINT P2) {
  // Refresh first so the canvas's own pen is selected on the DC.
  Canvas->Refresh();
  const int DX = P2.x - P1.x, DY = P2.y - P1.y;
  // Walks the longer axis and plots one pixel at every even step, moving DX / Divisor each time.
  // From (0,0) to (10,0): Count 10, Divisor 5, dots at x = 0, 2, ..., 10.
  const int Count = std::max(std::abs(DX), std::abs(DY));
  const int Divisor = std::max(1, Count / 2);
  POINT Current = P1;
  for (int Step = 0; Step <= Count; ++Step) {
    if (Step % 2 != 0) continue;
    Canvas->Polyline({Current, POINT{Current.x + 1, Current.y + 1}});
    Current.x += DX / Divisor;
    Current.y += DY / Divisor;
  }
}

// Measures one line at the rect's width; True when a line plus two borders plus 3 pixels fills the
// height, e.g. 13 + 2 + 3 = 18 against a height of 18.
bool kvIsOneLineHigh(HDC DC, const RECT& Rect, UINT DrawTextFlags) {
  RECT Measure{0, 0, Rect.right - Rect.left, 0};
  DrawTextA(DC, " ", 1, &Measure, DrawTextFlags | DT_CALCRECT);
  const int Height = Measure.bottom - Measure.top;
  return Height + 2 * GetSystemMetrics(SM_CYBORDER) + 3 >= Rect.bottom - Rect.top;
}

// Alignment 1 is right, 2 centered, anything else left; kvdtPrefix lets "&" act again, and
// kvdtVCenter forces a single line.
UINT kvAlignedTextFlags(int Alignment, uint32_t Options) {
  UINT Flags = DT_EXPANDTABS | DT_NOPREFIX;
  if (Alignment == 1)
    Flags |= DT_RIGHT;
  else if (Alignment == 2)
    Flags |= DT_CENTER;
  if (Options & kvdtPrefix) Flags &= ~DT_NOPREFIX;
  if (Options & kvdtWordBreak) Flags |= DT_WORDBREAK;
  if (Options & kvdtVCenter) Flags |= DT_SINGLELINE | DT_VCENTER;
  return Flags;
}

UINT kvDrawAlignedText(TCanvas* Canvas, const RECT& Rect, int LeftMargin, int TopMargin,
                       const std::string& Text, int Alignment, uint32_t Options) {
  // The text rect is built relative to Rect and then offset: right alignment keeps 2 pixels off
  // the right edge, centering ignores LeftMargin (0 below 4, else 2), and 1 pixel stays free at
  // the bottom.
  const int Width = Rect.right - Rect.left, Height = Rect.bottom - Rect.top;
  RECT TextRect;
  switch (Alignment) {
    case 1:
      TextRect = RECT{LeftMargin, TopMargin, Width - 2, Height - 1};
      break;
    case 2:
      TextRect = RECT{LeftMargin < 4 ? 0 : 2, TopMargin, Width, Height - 1};
      break;
    default:
      TextRect = RECT{LeftMargin, TopMargin, Width, Height - 1};
      break;
  }
  OffsetRect(&TextRect, Rect.left, Rect.top);

  // Font and brush are selected afresh: a caller may have drawn on the DC behind the canvas.
  Canvas->Refresh();
  Canvas->Brush()->SetStyle(bsSolid);
  if (!(Options & kvdtNoFill)) Canvas->FillRect(Rect);
  HDC DC = Canvas->Handle();
  SetBkMode(DC, TRANSPARENT);

  UINT Flags = kvAlignedTextFlags(Alignment, Options);
  // Word breaking goes off with an ellipsis or when only one line fits, so the text is cut on a
  // single line; the flags used are returned.
  if ((Options & kvdtEllipsis) || kvIsOneLineHigh(DC, TextRect, Flags)) Flags &= ~DT_WORDBREAK;
  if (Options & kvdtEllipsis) Flags |= DT_END_ELLIPSIS;
  DrawTextA(DC, Text.c_str(), int(Text.size()), &TextRect, Flags);
  return Flags;
}

void kvDrawCaptionText(HDC DC, const std::string& Text, const RECT& Rect, UINT Format, TColor Color,
                       bool Enabled) {
  // A disabled caption is drawn embossed: a highlight copy shifted by (1,1), then the text in
  // clGrayText over it. The last text color stays set on the DC.
  if (!Enabled) {
    RECT Embossed = Rect;
    OffsetRect(&Embossed, 1, 1);
    SetTextColor(DC, COLORREF(ColorToRGB(clBtnHighlight)));
    DrawTextExA(DC, Text.c_str(), int(Text.size()), &Embossed, Format, nullptr);
    Color = clGrayText;
  }
  SetTextColor(DC, COLORREF(ColorToRGB(Color)));
  RECT Shown = Rect;
  DrawTextExA(DC, Text.c_str(), int(Text.size()), &Shown, Format, nullptr);
}

SIZE kvMeasureText(TFont* Font, const std::string& Text, int Width, UINT Format) {
  HDC DC = GetDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, Font->Handle());
  // A negative Width becomes 0; with DT_WORDBREAK in Format the text wraps at Width, and the size
  // is the calculated rect.
  RECT Rect{0, 0, std::max(Width, 0), 0};
  DrawTextExA(DC, Text.c_str(), int(Text.size()), &Rect, Format | DT_CALCRECT, nullptr);
  SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  return SIZE{Rect.right - Rect.left, Rect.bottom - Rect.top};
}

SIZE kvTextExtent(TFont* Font, const std::string& Text) {
  HDC DC = GetDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, Font->Handle());
  SIZE Size{0, 0};
  // One line measured as is: no tab expansion, prefix handling or wrapping.
  GetTextExtentPoint32A(DC, Text.c_str(), int(Text.size()), &Size);
  SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  return Size;
}
