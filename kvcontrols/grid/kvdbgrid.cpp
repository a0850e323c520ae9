#include "kvcontrols/grid/kvdbgrid.h"

KORCAM_REGISTER_CLASS(TkvDBGrid)

TkvDBGrid::TkvDBGrid(TComponent* AOwner) : TkvCustomDBGrid(AOwner) {
  FIniAttributes = std::make_unique<TkvIniAttributes>(this);
  FExportOptions = std::make_unique<TkvExportOptions>(this);
}

TkvDBGrid::~TkvDBGrid() {
  SaveLayoutOnDestruction();
}

void TkvDBGrid::BeforeDestruction() {
  // Saved while the grid still has its form, its name and its data set.
  SaveLayoutOnDestruction();
  TkvCustomDBGrid::BeforeDestruction();
}

void TkvDBGrid::SaveLayoutOnDestruction() {
  if (FLayoutSaved) return;
  FLayoutSaved = true;
  Destroying();
  if (!FIniAttributes->Enabled()) return;
  try {
    SaveColumnLayout();
  } catch (const Exception&) {
    // The grid is going away and nobody is left to act on it; the layout of the last run stays.
  }
}

void TkvDBGrid::SetIniAttributes(TkvIniAttributes* Value) {
  if (Value) FIniAttributes->Assign(Value);
}

void TkvDBGrid::SetExportOptions(TkvExportOptions* Value) {
  if (Value) FExportOptions->Assign(Value);
}
