// The font combo: the shared glyphs, the font list and its recent block, and the font hint.

#include "vcontrols/combos/vcfontcombo.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/forms/core/application.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sysutils.h"
#include "platform/user/user.h"
#include "vcontrols/common/vctokens.h"
#include "vcontrols/text/vctooltip.h"
#include "vcontrols/treeview/vccanvas.h"

using namespace vccombo;

KORCAM_REGISTER_CLASS(TFontImageList)
KORCAM_REGISTER_CLASS(TvcFontPopupNode)
KORCAM_REGISTER_CLASS(TvcFontPopupTreeView)
KORCAM_REGISTER_CLASS(TvcCustomFontCombo)
KORCAM_REGISTER_CLASS(TvcFontCombo)

namespace {

// The one image list that all font combos share. Shared creates it on first use, and it is deleted
// when FontCombos drops to zero.
TFontImageList* SharedList = nullptr;
// The number of live font combos: the constructor adds one and the destructor takes one away.
int FontCombos = 0;

// Used as the tree's node factory, so each node it creates can carry the recent mark.
TvcTreeNode* MakeFontNode(TvcTreeNodes* Owner) {
  return new TvcFontPopupNode(Owner);
}

// Null, or a node of any other class, counts as not recent.
bool IsRecent(TvcTreeNode* Node) {
  auto* Font = dynamic_cast<TvcFontPopupNode*>(Node);
  return Font && Font->Recent();
}

// Callback for EnumFontFamiliesA; Data is the combo that LoadFonts passes as the LPARAM.
int EnumerateFont(const LOGFONTA* LogFont, const TEXTMETRICA* Metric, DWORD FontType, LPARAM Data) {
  auto* Combo = reinterpret_cast<TvcCustomFontCombo*>(Data);
  // The enumeration hands the start of the larger records.
  Combo->AddFont(*reinterpret_cast<const ENUMLOGFONTA*>(LogFont),
                 *reinterpret_cast<const NEWTEXTMETRICA*>(Metric), FontType);
  return 1;  // always on to the next family
}

}  // namespace

// ---- TFontImageList ------------------------------------------------------------------------------------

TFontImageList::TFontImageList(TComponent* AOwner) : TImageList(AOwner) {
  SetSize(12, 12);
  SetBlendColor(clHighlight);
  // The order fixes the indexes that AddFont's table uses: VCFONTTRUETYPE is image 0 and
  // VCFONTPRINTER is image 1.
  for (const char* Name : {"VCFONTTRUETYPE", "VCFONTPRINTER"}) {
    TBitmap Glyph;
    Glyph.LoadFromResourceName(nullptr, Name);
    AddMasked(&Glyph, Glyph.TransparentColor());
  }
}

TFontImageList::~TFontImageList() {
  // If the shared list is deleted some other way, the pointer is cleared so that Shared makes a
  // new list instead of returning a deleted one.
  if (SharedList == this) SharedList = nullptr;
}

TFontImageList* TFontImageList::Shared() {
  // The list is made with no owner; it is freed by the last font combo's destructor.
  if (!SharedList) SharedList = new TFontImageList(nullptr);
  return SharedList;
}

// ---- TvcFontPopupTreeView --------------------------------------------------------------------------------

TvcFontPopupTreeView::TvcFontPopupTreeView(TComponent* AOwner) : TvcPopupTreeView(AOwner) {
  SetNodeClass(MakeFontNode);
}

void TvcFontPopupTreeView::CreateWnd() {
  TvcPopupTreeView::CreateWnd();
  auto* Combo = dynamic_cast<TvcCustomFontCombo*>(FCombo);
  if (!Combo) return;
  // The recent block is rebuilt only when DestroyWnd removed it; std::exchange resets the flag in
  // the same step.
  if (std::exchange(FRecentRemoved, false)) {
    Combo->InsertRecentNodes();
    // The block comes first, so a name's first node is its copy there.
    if (!FRecentSelected.empty()) Combo->FSelectedNode = Items()->FindNode(FRecentSelected, false);
    if (!FRecentOpening.empty()) Combo->FOpeningNode = Items()->FindNode(FRecentOpening, false);
  }
  // The saved names are cleared in either case, so a stale name cannot be used later.
  FRecentSelected.clear();
  FRecentOpening.clear();
  if (Combo->PreLoad()) Combo->LoadOnDemand();
}

void TvcFontPopupTreeView::DestroyWnd() {
  auto* Combo = dynamic_cast<TvcCustomFontCombo*>(FCombo);
  // Skipped while the component itself is being destroyed or when there is no window. Only names
  // are kept, because the nodes go away with the window.
  if (Combo && HandleAllocated() && !ComponentState().Contains(csDestroying)) {
    FRecentSelected = IsRecent(Combo->FSelectedNode) ? Combo->FSelectedNode->Text() : std::string();
    FRecentOpening = IsRecent(Combo->FOpeningNode) ? Combo->FOpeningNode->Text() : std::string();
    Combo->RemoveRecentNodes();
    FRecentRemoved = true;
  }
  TvcPopupTreeView::DestroyWnd();
}

void TvcFontPopupTreeView::PaintItem(TvcTreeNode* Node, RECT Rect, TvcItemStates State) {
  TvcPopupTreeView::PaintItem(Node, Rect, State);
  auto* Combo = dynamic_cast<TvcCustomFontCombo*>(FCombo);
  // With no recent fonts there is no separator to draw.
  if (!Combo || Combo->RecentFonts()->Count() == 0) return;
  const RECT Row = Node->DisplayRect(false);
  int Y = -1;
  TvcTreeNode* Next = Node->GetNextSibling();
  TvcTreeNode* Previous = Node->GetPrevSibling();
  // The line goes 2 pixels above the bottom of the last recent row, or at the top of the first
  // ordinary row. It is therefore drawn whichever of the two rows repaints; for example, a recent
  // row spanning 40 to 58 draws at 56, and the next row, starting at 58, draws at 58.
  if (IsRecent(Node) && Next && !IsRecent(Next))
    Y = Row.bottom - 2;
  else if (!IsRecent(Node) && Previous && IsRecent(Previous))
    Y = Row.top;
  if (Y < 0) return;
  Canvas()->Pen()->SetColor(clBtnShadow);
  Canvas()->MoveTo(0, Y);
  Canvas()->LineTo(Width(), Y);
}

// ---- TvcCustomFontCombo ----------------------------------------------------------------------------------

TvcCustomFontCombo::TvcCustomFontCombo(TComponent* AOwner) : TvcCustomTreeCombo(AOwner) {
  ++FontCombos;
  ReplaceTreeView();
  FRecentFonts = std::make_unique<TStringList>();
  // While the tree has a window, each change to the list removes the block from the tree before
  // the change and inserts it again afterwards, so the block follows the list.
  FRecentFonts->OnChanging = [this](TStringList&) { RemoveRecentNodes(); };
  FRecentFonts->OnChange = [this](TStringList&) { InsertRecentNodes(); };
  SetSorted(true);
  FTreeView->SetShowHint(true);
  // Mouse moves switch the hint window class, and selection changes build the font hint.
  FTreeView->OnMouseMove = TvcTreeMouseMoveEvent(this, &TvcCustomFontCombo::FontTreeMouseMove);
  FTreeView->OnChange = TvcTVChangedEvent(this, &TvcCustomFontCombo::FontTreeChange);
  SetTreeOptions(TvcTreeViewOptions{tvoHideSelection, tvoRowSelect, tvoShowButtons, tvoToolTips});
  SetStyle(csDropDownList);
  SetBounds(FLeft, FTop, 145, FHeight);
}

TvcCustomFontCombo::~TvcCustomFontCombo() {
  // The last combo deletes the shared list. The pointer is cleared first, so the list's own
  // destructor finds it already null.
  if (--FontCombos == 0 && SharedList) {
    TFontImageList* List = SharedList;
    SharedList = nullptr;
    delete List;
  }
}

void TvcCustomFontCombo::BeforeDestruction() {
  if (FSavedHintClass) SetHintWindowClass(FSavedHintClass);
  // The handlers capture this; clearing them keeps later changes to the list during destruction
  // from calling back into the combo.
  FRecentFonts->OnChanging = nullptr;
  FRecentFonts->OnChange = nullptr;
  // The tree lets go of the shared list, which the destructor may delete.
  if (FTreeView) FTreeView->SetImages(nullptr);
  TvcCustomTreeCombo::BeforeDestruction();
}

void TvcCustomFontCombo::SetRecentFonts(TStringList* Value) {
  // A null value empties the list; otherwise the given strings are copied in.
  if (Value)
    FRecentFonts->Assign(*static_cast<TStrings*>(Value));
  else
    FRecentFonts->Clear();
}

void TvcCustomFontCombo::SetMaxMRU(int32_t Value) {
  // Setting the same value does nothing; a new limit trims the list at once.
  if (Value == FMaxMRU) return;
  FMaxMRU = Value;
  TrimRecentFonts();
}

std::string TvcCustomFontCombo::SelectedFont() const {
  // Without a tree window the result is an empty string.
  if (!FTreeView->HandleAllocated()) return std::string();
  TvcTreeNode* Node = FTreeView->Selected();
  return Node ? Node->Text() : std::string();
}

TvcPopupTreeView* TvcCustomFontCombo::CreateTreeView() {
  return SetUpTreeView(new TvcFontPopupTreeView(this));
}

void TvcCustomFontCombo::CreateWnd() {
  TvcCustomTreeCombo::CreateWnd();
  TFontImageList* Glyphs = TFontImageList::Shared();
  // The images are attached only when they differ from the current ones. FreeNotification tells
  // the combo when the shared list is freed, and the edit rectangle is set again afterwards.
  if (FTreeView->Images() != Glyphs) {
    FTreeView->SetImages(Glyphs);
    Glyphs->FreeNotification(this);
    SetEditRect();
  }
  if (FPreLoad) LoadOnDemand();
}

// ---- the list of fonts
// -------------------------------------------------------------------------------------

void TvcCustomFontCombo::LoadOnDemand() {
  // A call made while the list is loading is ignored.
  if (FLoading) return;
  FTreeView->HandleNeeded();
  // A tree holding no more nodes than there are recent fonts has only the recent block. For
  // example, 3 recent fonts and 3 nodes cause a load, while 3 recent fonts and 200 nodes do not.
  if (FTreeView->Items()->Count() <= FRecentFonts->Count()) LoadFonts(false);
}

void TvcCustomFontCombo::LoadFonts(bool RecentOnly) {
  // Removing and inserting the block again also restores the selection that RemoveRecentNodes
  // saved.
  if (RecentOnly) {
    RemoveRecentNodes();
    InsertRecentNodes();
    return;
  }
  // The flag blocks loading twice at once and is cleared by the scope exit on any exit.
  if (FLoading) return;
  FLoading = true;
  const TScopeExit Done([this] { FLoading = false; });
  FTreeView->HandleNeeded();
  // The hourglass shows only when the combo has focus.
  if (Focused() && Screen) Screen->SetCursor(crHourGlass);
  TvcTreeNodes* Items = FTreeView->Items();
  // The inner scope ends the update before the cursor is restored and the recent block is added.
  Items->BeginUpdate();
  {
    const TScopeExit EndUpdate([Items] { Items->EndUpdate(); });
    // Clearing the tree also drops the recent block, which is added again at the end.
    if (Items->Count() > 0) Items->Clear();
    HDC DC = GetDC(nullptr);
    // Each family found on the screen DC is reported to EnumerateFont together with this combo.
    EnumFontFamiliesA(DC, nullptr, &EnumerateFont, reinterpret_cast<LPARAM>(this));
    ReleaseDC(nullptr, DC);
    // The block is inserted after sorting, so it stays at the top rather than being sorted among
    // the other fonts.
    if (Sorted()) FTreeView->AlphaSort();
  }
  if (Screen) Screen->SetCursor(FCursor);
  InsertRecentNodes();
}

void TvcCustomFontCombo::AddFont(const ENUMLOGFONTA& LogFont, const NEWTEXTMETRICA& Metric, DWORD FontType) {
  // A printer draws with outline faces only.
  if (FFontSelections == vcPrinterFonts && (FontType & RASTER_FONTTYPE)) return;
  // Only the printer selection drops raster families. strnlen stops the name at LF_FACESIZE if no
  // terminator comes before it.
  const std::string Name(LogFont.elfLogFont.lfFaceName, strnlen(LogFont.elfLogFont.lfFaceName, LF_FACESIZE));
  // DEVICE_FONTTYPE counts as printer only when it is the sole flag; otherwise the TrueType bit,
  // then the raster bit, decides, and a family with neither is vector. For example,
  // DEVICE_FONTTYPE together with TRUETYPE_FONTTYPE gives TrueType.
  TvcComboFontType Kind = vcftVector;
  if (FontType == DEVICE_FONTTYPE)
    Kind = vcftPrinter;
  else if (FontType & TRUETYPE_FONTTYPE)
    Kind = vcftTrueType;
  else if (FontType & RASTER_FONTTYPE)
    Kind = vcftRaster;
  // An empty name is dropped even when OnAddFont accepts it.
  if (!DoAddFont(Name, Kind, LogFont, Metric) || Name.empty()) return;
  TvcTreeNode* Node = FTreeView->Items()->AddChild(nullptr, Name);
  // Image 2 does not exist: a raster font shows no glyph.
  const int32_t Images[] = {1, 0, -1, 2};
  // The table follows the enum's order: printer uses image 1, TrueType image 0, and vector -1,
  // which shows no glyph.
  Node->SetImageIndex(Images[Kind]);
}

bool TvcCustomFontCombo::DoAddFont(const std::string& Name, TvcComboFontType Kind,
                                   const ENUMLOGFONTA& LogFont, const NEWTEXTMETRICA& Metric) {
  // Accept starts true, so a handler that leaves it unchanged accepts the font.
  bool Accept = true;
  OnAddFont(this, Name, Kind, LogFont, Metric, Accept);
  return Accept;
}

TvcTreeNode* TvcCustomFontCombo::GetSearchStartNode() {
  const int32_t Recent = FRecentFonts->Count();
  // Searching starts at the first node after the recent block, which always sits at the front;
  // when there is no node past the block, the result is null.
  if (FTreeView->Items()->Count() <= Recent) return nullptr;
  return FTreeView->Items()->Item(Recent);
}

// ---- recent fonts
// ------------------------------------------------------------------------------------------

void TvcCustomFontCombo::RemoveRecentNodes() {
  if (!FTreeView->HandleAllocated()) return;
  if (TvcTreeNode* Selected = FTreeView->Selected()) {
    // The text is kept so that InsertRecentNodes can select the same font again by name.
    FSavedSelection = Selected->Text();
    FHasSavedSelection = true;
  }
  TvcTreeNodes* Items = FTreeView->Items();
  // Nodes are deleted from the front while the first one is recent, stopping at the first ordinary
  // font.
  for (TvcTreeNode* First = Items->GetFirstNode(); First && IsRecent(First); First = Items->GetFirstNode())
    First->Delete();
}

void TvcCustomFontCombo::InsertRecentNodes() {
  if (!FTreeView->HandleAllocated()) return;
  TvcTreeNodes* Items = FTreeView->Items();
  // The list is walked backwards and each name is added first, so the tree keeps the list's order:
  // for ["Arial","Courier"], Courier goes in first, then Arial above it.
  for (int32_t Index = FRecentFonts->Count() - 1; Index >= 0; --Index) {
    const std::string Name = (*FRecentFonts)[Index];
    // The image comes from the name's line in FTextImages; a value that is not a number gives 0,
    // and a missing name leaves the node's image unset.
    const int32_t Line = IndexOfName(Name, *FTextImages);
    const int32_t Image = Line >= 0 ? StrToIntDef(GetValueAt(*FTextImages, Line), 0) : 0;
    TvcTreeNode* Node = Items->AddChildFirst(nullptr, Name);
    static_cast<TvcFontPopupNode*>(Node)->SetRecent(true);
    if (Line >= 0) Node->SetImageIndex(Image);
  }
  if (FHasSavedSelection) {
    TvcTreeNode* Selected = FTreeView->Selected();
    // The saved font is selected again only if the selection has moved away from it; FindNode
    // returns its recent copy when there is one.
    if (!Selected || Selected->Text() != FSavedSelection)
      if (TvcTreeNode* Node = Items->FindNode(FSavedSelection, false)) Node->SetSelected(true);
  }
  // Cleared every time, so an old selection does not carry over to a later rebuild.
  FSavedSelection.clear();
  FHasSavedSelection = false;
}

void TvcCustomFontCombo::TrimRecentFonts() {
  // -1 keeps every entry, while any other negative value acts as 0. For example, a MaxMRU of 6
  // with 8 entries deletes the last 2, and -5 empties the list.
  if (FMaxMRU == -1) return;
  FRecentFonts->BeginUpdate();
  const TScopeExit Done([this] { FRecentFonts->EndUpdate(); });
  while (FRecentFonts->Count() > std::max(0, FMaxMRU)) FRecentFonts->Delete(FRecentFonts->Count() - 1);
}

void TvcCustomFontCombo::AddRecentFont(const std::string& Name) {
  // The delete, the insert and the trim are grouped in one update of the list.
  FRecentFonts->BeginUpdate();
  const TScopeExit Done([this] { FRecentFonts->EndUpdate(); });
  const int32_t Index = FRecentFonts->IndexOf(Name);
  if (Index >= 0) FRecentFonts->Delete(Index);
  // The newest font is always at index 0.
  FRecentFonts->Insert(0, Name);
  TrimRecentFonts();
}

// ---- opening and closing
// -----------------------------------------------------------------------------------

void TvcCustomFontCombo::DropDown() {
  // The fonts are loaded before the drop-down opens.
  LoadOnDemand();
  TvcCustomTreeCombo::DropDown();
  // If nothing opened, the hint class stays as it was.
  if (!GetDroppedDown()) return;
  // The current hint class is saved, or THintWindow when there is none, and the tooltip class
  // takes its place while the drop-down is open.
  FSavedHintClass = HintWindowClass ? HintWindowClass : &THintWindow::StaticClass();
  SetHintWindowClass(&TvcToolTip::StaticClass());
}

void TvcCustomFontCombo::CloseUp(bool Accept) {
  const bool WasOpen = GetDroppedDown();
  // CloseUp may free the combo, so nothing is touched once the guard reports it is gone.
  TObjectProtector Guard(this);
  TvcCustomTreeCombo::CloseUp(Accept);
  if (!Guard.Alive()) return;
  if (FSavedHintClass) {
    SetHintWindowClass(FSavedHintClass);
    FSavedHintClass = nullptr;
  }
  // A font is recorded only when an open drop-down closes with Accept, MaxMRU is not -1 and a node
  // is selected.
  if (!WasOpen || !Accept || FMaxMRU == -1 || !FTreeView->Selected()) return;
  const std::string Chosen = Text();
  AddRecentFont(Chosen);
  // After AddRecentFont the chosen font's first node is its new copy at the top, and that copy is
  // selected.
  if (TvcTreeNode* Node = FTreeView->Items()->FindNode(Chosen, false)) Node->SetSelected(true);
}

void TvcCustomFontCombo::KeyDown(WORD& Key, TShiftState Shift) {
  LoadOnDemand();
  // With ImmediateHints, a key pressed while the list is closed puts the saved class back, which
  // also restores the hint pause.
  if (FImmediateHints && FSavedHintClass && !GetDroppedDown()) {
    SetHintWindowClass(FSavedHintClass);
    FSavedHintClass = nullptr;
  }
  TvcCustomTreeCombo::KeyDown(Key, Shift);
}

void TvcCustomFontCombo::KeyPress(char32_t& Key) {
  LoadOnDemand();
  TvcCustomTreeCombo::KeyPress(Key);
}

// ---- the font hint
// -----------------------------------------------------------------------------------------

void TvcCustomFontCombo::SetHintWindowClass(const TClassInfo* Class) {
  // A null class is ignored.
  if (!Class) return;
  const TClassInfo* ToolTip = &TvcToolTip::StaticClass();
  if (FImmediateHints && Application) {
    // FSavedHintPause below 0 means nothing is saved. Switching to the tooltip saves the pause and
    // sets it to 0, and switching away restores it. For example, a pause of 500 is saved, set to
    // 0, and later restored to 500 with -1 stored again.
    if (Class == ToolTip && FSavedHintPause < 0) {
      FSavedHintPause = Application->HintPause();
      Application->SetHintPause(0);
    } else if (Class != ToolTip && FSavedHintPause >= 0) {
      Application->SetHintPause(FSavedHintPause);
      FSavedHintPause = -1;
    }
  }
  HintWindowClass = Class;
}

void TvcCustomFontCombo::FontTreeMouseMove(TvcCustomTreeView* Tree, TvcTreeNode*, TShiftState, int32_t X,
                                           int32_t Y) {
  // FSavedHintClass is set only from DropDown until the list closes, so this works only while the
  // drop-down is open.
  if (!FShowFontHint || !FSavedHintClass) return;
  const RECT Bounds{0, 0, Tree->Width(), Tree->Height()};
  // Inside the tree's bounds the tooltip class is used, outside them the saved class.
  SetHintWindowClass(PtInRect(&Bounds, POINT{X, Y}) ? &TvcToolTip::StaticClass() : FSavedHintClass);
}

void TvcCustomFontCombo::FontTreeChange(TvcCustomTreeView* Tree, TvcTreeNode* Node) {
  if (!FShowFontHint || !Tree->Selected()) return;
  TvcTreeNode* Selected = Tree->Selected();
  // The current hint is cancelled so that the new text can show.
  if (Application) Application->CancelHint();
  std::string Hint = Selected->Text();
  // By default the shared tooltip font is set to the selected face at size 12, so the hint shows
  // the name in that face; the handler may change both the text and the font.
  TFont* Font = vcToolTipFont();
  Font->SetName(Selected->Text());
  Font->SetSize(12);
  GenerateFontHint(Selected->Text(), Hint, Font);
  Tree->SetHint(Hint);
  (void)Node;
}

void TvcCustomFontCombo::GenerateFontHint(const std::string& FontName, std::string& Hint, TFont* Font) {
  // Forwards the call to OnGenerateFontHint.
  OnGenerateFontHint(this, FontName, Hint, Font);
}
