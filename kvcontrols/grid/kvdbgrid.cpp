#include "kvcontrols/grid/kvdbgrid.h"

KORCAM_REGISTER_CLASS(TkvDBGrid)

TkvDBGrid::TkvDBGrid(TComponent* AOwner) : TkvCustomDBGrid(AOwner) {}

TkvDBGrid::~TkvDBGrid() = default;
