#include "app/shell/optiontableview.h"

#include <algorithm>

#include "app/settings/optiontable.h"
#include "app/shell/optionhints.h"
#include "app/shell/shellcolors.h"
#include "kvcontrols/editors/combos/kvcombobox.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "platform/forms/core/application.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/user/user.h"
#include "vcontrols/buttons/vcimgbtn.h"

namespace {

// The form marks the top rows of both tables, the groups, with this tag.
constexpr int32_t GroupRowTag = -1;

bool IsGroupRow(const TkvInspectorItem* Item) {
  return Item->Tag() == GroupRowTag;
}

void Line(TCanvas* Canvas, TColor Color, int Width, int X1, int Y1, int X2, int Y2) {
  Canvas->Pen()->SetColor(Color);
  Canvas->Pen()->SetWidth(Width);
  Canvas->MoveTo(X1, Y1);
  Canvas->LineTo(X2, Y2);
}

}  // namespace

TOptionTableView::TOptionTableView(TOptionTable& Options, const TControls& Controls, const THints& Hints)
    : FOptions(Options), FControls(Controls), FHints(Hints) {}

// ---- expanding -------------------------------------------------------------------------------

bool TOptionTableView::Expanded() const {
  return FControls.ExpandButton->Tag() == 1;
}

void TOptionTableView::ToggleExpanded() {
  TkvDataInspector* Table = FControls.Table;
  Table->LockRedraw();
  TvcImageBtn* Button = FControls.ExpandButton;
  Button->SetTag(Button->Tag() == 1 ? 0 : 1);
  const bool Expand = Expanded();
  // Every visible row, also those under a collapsed row, so that the next expand shows all.
  for (TkvInspectorItem* Item = Table->FirstItem(true); Item; Item = Item->NextItem(true, false))
    Item->SetExpanded(Expand);
  ShowExpandState();
  Table->UnlockRedraw(true);
}

void TOptionTableView::ShowExpandState() {
  TvcImageBtn* Button = FControls.ExpandButton;
  Button->SetHint(Expanded() ? FHints.Collapse : FHints.Expand);
  TBitmap Glyph;
  if (FControls.Glyphs->GetBitmap(Expanded() ? 1 : 0, &Glyph)) Button->SetGlyph(&Glyph);
}

// ---- painting --------------------------------------------------------------------------------

void TOptionTableView::DrawDataCell(TkvInspectorItem* Item, bool Selected, const RECT& Rect) {
  if (!Item) return;
  TCanvas* Canvas = FControls.Table->GetPaintCanvas();
  // The selected value sits on a shadow, except on a group row without a value of its own.
  if (Selected && (!IsGroupRow(Item) || !Item->EditText().empty()))
    Line(Canvas, clBtnShadow, 1, Rect.left - 1, Rect.bottom, Rect.right, Rect.bottom);
  if (IsGroupRow(Item)) Line(Canvas, clBlack, 1, Rect.left - 1, Rect.top - 1, Rect.right, Rect.top - 1);
  Canvas->Pen()->SetWidth(1);
}

void TOptionTableView::DrawCaptionCell(TkvInspectorItem* Item, const RECT& Rect) {
  if (!Item) return;
  TCanvas* Canvas = FControls.Table->GetPaintCanvas();
  if (IsGroupRow(Item)) Line(Canvas, clBlack, 1, Rect.left + 1, Rect.top - 1, Rect.right, Rect.top - 1);
  // The bar between caption and value, in the status bar's colour.
  Line(Canvas, ShellPanelColor, 3, Rect.right - 2, Rect.top, Rect.right - 2, Rect.bottom);
  Canvas->Pen()->SetWidth(1);
}

// ---- hints -----------------------------------------------------------------------------------

void TOptionTableView::MouseMoved(int X, int Y) {
  if (!FOptions.Checked(TOptionKey::ShowHints)) return;
  TkvDataInspector* Table = FControls.Table;
  TkvInspectorItem* Item = Table->ItemAtPoint(X, Y);
  if (!Item) return;
  const std::string Hint = GetOptionHint(Item->TagString());
  if (Hint.empty()) {
    Table->SetHint("");
    Application->CancelHint();
    Application->SetHintPause(500);
    return;
  }
  if (Hint == Table->Hint()) return;
  // A new row's hint shows at once, not after the usual pause: the old one goes first.
  if (X != FHintPosition.x || Y != FHintPosition.y) {
    Application->SetHintPause(1);
    Application->CancelHint();
    Application->SetHintPause(1);
    Table->SetHint(Hint);
  }
  FHintPosition = POINT{X, Y};
}

void TOptionTableView::ShowHintsChanged() {
  const bool Show = FOptions.Checked(TOptionKey::ShowHints);
  TkvDataInspector* Table = FControls.Table;
  if (!Show) Table->SetHint("");
  // A row's editor and its button lie over the table: the mouse over them never moves over the
  // table, whose hint stays that of the last row it did move over (the row above when the mouse
  // came down onto the editor, any row when it came in from beside the table or stood there when
  // a dialog closed). The editor, asked first for a hint, answers for its own row.
  for (TkvInspectorItem* Item = Table->FirstItem(false); Item; Item = Item->NextItem(false, false))
    if (TWinControl* Editor = Item->CustomControl())
      Editor->SetHint(Show ? GetOptionHint(Item->TagString()) : std::string());
}

void TOptionTableView::FitListToEntries(TkvDBCustomComboBox* Combo) {
  TBitmap Measure;
  Measure.Canvas()->Font()->Assign(Combo->Font());
  int Widest = 0;
  for (int Index = 0; Index < Combo->Items()->Count(); ++Index)
    Widest = std::max(Widest, Measure.Canvas()->TextWidth(Combo->Items()->Strings(Index)));
  // The entries' margins and the list's frame, and its scroll bar when it has more entries than
  // it shows.
  int Needed = Widest + 8;
  if (Combo->Items()->Count() > Combo->DropDownCount()) Needed += GetSystemMetrics(SM_CXVSCROLL);
  Combo->SetDropDownWidth(std::max<int>(Needed, Combo->Width()));
}
