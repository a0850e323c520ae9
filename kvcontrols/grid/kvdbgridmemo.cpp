// TkvDBGrid: the memo dialog opened from a memo cell (F2 or a double click).

#include <algorithm>

#include "kvcontrols/grid/kvdbgrid.h"
#include "kvcontrols/grid/kvmemodialog.h"
#include "platform/db/field.h"
#include "platform/rtl/scopeexit.h"

void TkvDBGrid::ExecuteCellMemo() {
  // With mDisableDialog set, nothing opens and no field is looked at.
  if (FMemoAttributes.Contains(mDisableDialog)) return;
  TField* Field = SelectedField();
  if (!Field) return;
  auto* Dialog = new TkvMemoDialog(this);
  // Runs when the method returns, after Execute and both handlers: it frees the dialog, repaints
  // the cell and leaves edit mode.
  const TScopeExit Done([&] {
    Dialog->Free();
    InvalidateCell(Col(), Row());
    SetEditorMode(false);
  });
  Dialog->SetDataSource(DataSource());
  Dialog->SetDataField(Field->FieldName());
  TkvMemoAttributes Attributes = FMemoAttributes;
  // The attributes are copied, so view-only applies to this opening alone and never to the grid's
  // own setting.
  if (!CanEditGrid() || Field->ReadOnly()) Attributes.Include(mViewOnly);
  Dialog->SetMemoAttributes(Attributes);
  std::string Caption = Field->DisplayLabel();
  // Tildes in the label show as spaces, e.g. "Net~Price" becomes "Net Price".
  std::replace(Caption.begin(), Caption.end(), '~', ' ');
  Dialog->SetCaption(Caption);
  Dialog->SetFont(Font());
  // The window's own placement.
  Dialog->SetDlgLeft(-1);
  if (OnMemoOpen) OnMemoOpen(this, Dialog);
  const bool Confirmed = Dialog->Execute();
  // The handler gets true when the dialog was not confirmed.
  if (OnMemoClose) OnMemoClose(this, !Confirmed);
}
