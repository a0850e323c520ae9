// TvcCustomBitBtn: life, settings, kinds, streaming and window regions (input is in
// vcbuttoninput.cpp, painting and layout in vcbuttonpaint.cpp).

#include "vcontrols/buttons/vcbutton.h"

#include <algorithm>
#include <array>

#include "platform/classes/formreader.h"
#include "platform/forms/actions/actionlist.h"
#include "platform/forms/actions/actions.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/form.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/gdi/gdi.h"
#include "platform/user/user.h"
#include "vcontrols/common/regions.h"
#include "vcontrols/common/vccolors.h"
#include "vcontrols/common/vcwindows.h"

KORCAM_REGISTER_CLASS(TvcOffsets)
KORCAM_REGISTER_CLASS(TvcShadeColors)
KORCAM_REGISTER_CLASS(TvcCustomBitBtn)

namespace {

// For each kind: the glyph resource name, and whether the kind makes the button the default or the
// cancel button.
struct TKindValues {
  const char* Resource;
  bool Default;
  bool Cancel;
};

const TKindValues& KindValues(TBitBtnKind Kind) {
  // The rows are indexed by the kind's ordinal, so their order must follow the order of the
  // TBitBtnKind values.
  static const TKindValues Table[] = {
      {"", false, false},         {"KVOK", true, false},     {"KVCANCEL", false, true},
      {"KVHELP", false, false},   {"KVYES", true, false},    {"KVNO", false, true},
      {"KVCLOSE", false, false},  {"KVABORT", false, false}, {"KVRETRY", false, false},
      {"KVIGNORE", false, false}, {"KVALL", false, false},
  };
  return Table[size_t(Kind)];
}

}  // namespace

TBitmap* LoadKindGlyph(TBitBtnKind Kind) {
  if (Kind == bkCustom) return nullptr;
  // Loaded once each and kept for the whole run (the buttons copy them).
  static std::array<TBitmap*, 11> Glyphs{};
  // A reference into the slot, so the bitmap loaded below is stored in place.
  TBitmap*& Glyph = Glyphs[size_t(Kind)];
  if (!Glyph) {
    // If LoadFromResourceName throws, the unique_ptr frees the bitmap and the slot stays null, so
    // the next call tries again.
    auto Loaded = std::make_unique<TBitmap>();
    Loaded->LoadFromResourceName(nullptr, KindValues(Kind).Resource);
    Glyph = Loaded.release();
  }
  return Glyph;
}

// --- TvcOffsets and TvcShadeColors ----------------------------------------------------------------

#define KORCAM_REPAINTING_SETTER(Class, Type, Name) \
  void Class::Set##Name(Type Value) {               \
    if (F##Name == Value) return;                   \
    F##Name = Value;                                \
    if (FButton) FButton->Invalidate();             \
  }
// Each setter repaints only on a real change, and only when the object is attached to a button.
KORCAM_REPAINTING_SETTER(TvcOffsets, int32_t, GlyphX)
KORCAM_REPAINTING_SETTER(TvcOffsets, int32_t, GlyphY)
KORCAM_REPAINTING_SETTER(TvcOffsets, int32_t, TextX)
KORCAM_REPAINTING_SETTER(TvcOffsets, int32_t, TextY)
KORCAM_REPAINTING_SETTER(TvcShadeColors, TColor, Btn3DLight)
KORCAM_REPAINTING_SETTER(TvcShadeColors, TColor, BtnHighlight)
KORCAM_REPAINTING_SETTER(TvcShadeColors, TColor, BtnShadow)
KORCAM_REPAINTING_SETTER(TvcShadeColors, TColor, BtnBlack)
KORCAM_REPAINTING_SETTER(TvcShadeColors, TColor, BtnFocus)
KORCAM_REPAINTING_SETTER(TvcShadeColors, TColor, Shadow)
#undef KORCAM_REPAINTING_SETTER

void TvcOffsets::AssignTo(TPersistent* Dest) {
  // Any other target type is left to TPersistent's AssignTo.
  auto* Target = dynamic_cast<TvcOffsets*>(Dest);
  if (!Target) {
    TPersistent::AssignTo(Dest);
    return;
  }
  // Copies through the target's setters, so the target's button repaints for each value that
  // changed.
  Target->SetGlyphX(FGlyphX);
  Target->SetGlyphY(FGlyphY);
  Target->SetTextX(FTextX);
  Target->SetTextY(FTextY);
  Target->SetTextDownX(FTextDownX);
  Target->SetTextDownY(FTextDownY);
}

void TvcShadeColors::AssignTo(TPersistent* Dest) {
  auto* Target = dynamic_cast<TvcShadeColors*>(Dest);
  if (!Target) {
    TPersistent::AssignTo(Dest);
    return;
  }
  Target->SetBtn3DLight(FBtn3DLight);
  Target->SetBtnHighlight(FBtnHighlight);
  Target->SetBtnShadow(FBtnShadow);
  Target->SetBtnBlack(FBtnBlack);
  Target->SetBtnFocus(FBtnFocus);
  Target->SetShadow(FShadow);
}

// --- life -----------------------------------------------------------------------------------------

TvcCustomBitBtn::TvcCustomBitBtn(TComponent* AOwner)
    : TWinControl(AOwner),
      FGlyph(std::make_unique<TBitmap>()),
      FShadeColors(std::make_unique<TvcShadeColors>(this)),
      FCanvas(std::make_unique<TCanvas>()),
      FOffsets(TvcCustomBitBtn::CreateOffsets()),
      FOwnLink(std::make_unique<TvcChangeLink>()) {
  // Any change to the glyph bitmap repaints the button.
  FGlyph->OnChange = TNotifyEvent([this](TObject* Sender) { GlyphChanged(Sender); });
  // The caption renderer shares the control's Font and FCanvas; the hooks let it repaint the
  // button, report a size change and ask whether to draw the text enabled.
  FTextOptions = std::make_unique<TvcCaptionText>(
      MakeTextOwnerHooks([this] { Invalidate(); }, [this] { TextSizeChanged(); },
                         [this] { return IsTextEnabled(); }),
      Font(), FCanvas.get());
  FTextOptions->SetAlignment(taCenter);
  FTextOptions->SetVAlignment(vaVCenter);
  FControlStyle = TControlStyle{csSetCaption, csOpaque, csReflector};
  SetParentColor(false);
  SetColor(clBtnFace);
  // Keeps the current position and gives a new button a size of 75 x 25.
  SetBounds(Left(), Top(), 75, 25);
  SetTabStop(true);
}

TvcCustomBitBtn::~TvcCustomBitBtn() {
  // Only the saved copy is deleted here; the region in use belongs to the window once SetWindowRgn
  // has taken it.
  if (FPreviousRegion) DeleteObject(FPreviousRegion);
}

TvcOffsets* TvcCustomBitBtn::CreateOffsets() {
  // The constructor names this version explicitly because a virtual call during construction
  // cannot reach a subclass override anyway.
  return new TvcOffsets(this);
}

// --- settings -------------------------------------------------------------------------------------

void TvcCustomBitBtn::SetAllowAllUp(bool Value) {
  if (FAllowAllUp == Value) return;
  FAllowAllUp = Value;
  NotifyGroup();
}

void TvcCustomBitBtn::SetDefault(bool Value) {
  // Before the handle exists nothing is broadcast; CreateWnd copies FDefault into FActiveDefault
  // instead.
  FDefault = Value;
  if (!HandleAllocated()) return;
  if (TCustomForm* Form = GetParentForm(this))
    Form->Perform(CM_FOCUSCHANGED, 0, LPARAM(Form->ActiveControl()));
}

void TvcCustomBitBtn::SetDown(bool Value) {
  // Example: a button with GroupIndex 0 outside loading turns SetDown(true) into false, and
  // nothing happens if it is already up.
  const bool Taken = (FGroupIndex != 0 || ComponentState().Contains(csLoading)) ? Value : false;
  if (Taken == FDown) return;
  SetDownState(Taken, true, true);
  // SelectionChanged fires only when SetDownState really left FDown at the requested value.
  if (FDown == Taken) SelectionChanged();
}

void TvcCustomBitBtn::SetGlyph(TBitmap* Value) {
  // Assign copies the picture into the button's own bitmap, so a shared kind glyph passed in stays
  // untouched.
  FGlyph->Assign(Value);
  Invalidate();
}

void TvcCustomBitBtn::SetGroupIndex(int32_t Value) {
  if (FGroupIndex == Value) return;
  FGroupIndex = Value;
  NotifyGroup();
}

TBitBtnKind TvcCustomBitBtn::Kind() const {
  if (FKind == bkCustom) return bkCustom;
  const TKindValues& Values = KindValues(FKind);
  // The kind decays lazily: after bkOK's Default is cleared, Kind() reads bkCustom and FKind is
  // overwritten, so restoring Default alone does not bring bkOK back.
  if (FDefault != Values.Default || FCancel != Values.Cancel || FModalResult != BitBtnModalResult(FKind)) {
    const_cast<TvcCustomBitBtn*>(this)->FKind = bkCustom;
    return bkCustom;
  }
  return FKind;
}

void TvcCustomBitBtn::SetKind(TBitBtnKind Value) {
  // Compared with the kind as it reads: a kind whose roles were changed since is custom, and
  // setting it again gives the roles back.
  if (Value == Kind()) return;
  if (Value == bkCustom) {
    FKind = Value;
    Invalidate();
    return;
  }
  SetDefault(Value == bkOK || Value == bkYes);
  SetCancel(Value == bkCancel || Value == bkNo);
  // While loading, a caption already streamed in is kept; otherwise the kind's caption replaces
  // it.
  if (!(ComponentState().Contains(csLoading) && !Caption().empty())) SetCaption(BitBtnCaption(Value));
  SetModalResult(BitBtnModalResult(Value));
  SetGlyph(LoadKindGlyph(Value));
  // A kind glyph has two cells, normal and disabled.
  SetNumGlyphs(2);
  // FKind is stored only after Default, Cancel and ModalResult match the kind, so Kind() reads it
  // back unchanged.
  FKind = Value;
  Invalidate();
}

void TvcCustomBitBtn::SetLayout(TButtonLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  Invalidate();
}

void TvcCustomBitBtn::SetMargin(int32_t Value) {
  if (FMargin == Value || Value < -1) return;
  FMargin = Value;
  Invalidate();
}

void TvcCustomBitBtn::SetNumGlyphs(TNumGlyphs Value) {
  // For example, 0 becomes 1 and 7 becomes 4; only a new button ever holds 0.
  Value = std::clamp(Value, 1, 4);
  if (FNumGlyphs == Value) return;
  FNumGlyphs = Value;
  Invalidate();
}

void TvcCustomBitBtn::SetOptions(TvcButtonOptions Value) {
  if (FOptions == Value) return;
  // When boAutoBold flips, SetDownState is called again without notifying, so the caption's weight
  // follows the current Down state.
  const bool BoldChanged = FOptions.Contains(boAutoBold) != Value.Contains(boAutoBold);
  FOptions = Value;
  // Clearing boFocusable drops the tab stop, but setting it again does not bring the tab stop
  // back.
  if (!FOptions.Contains(boFocusable)) SetTabStop(false);
  if (BoldChanged) SetDownState(FDown, false, true);
}

void TvcCustomBitBtn::SetShadeStyle(TvcShadeStyle Value) {
  if (FShadeStyle == Value) return;
  FShadeStyle = Value;
  RecreateWnd();
}

void TvcCustomBitBtn::SetSpacing(int32_t Value) {
  if (FSpacing == Value) return;
  FSpacing = Value;
  Invalidate();
}

void TvcCustomBitBtn::SetStyle(TButtonStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Invalidate();
}

void TvcCustomBitBtn::SetName(const std::string& Value) {
  TWinControl::SetName(Value);
  if (OnNameChanged) OnNameChanged(this);
}

void TvcCustomBitBtn::SetShadeColorsFrom(TColor Color) {
  // Shadow is Color adjusted by -50 and black is the shadow adjusted by -50 again; the two lights
  // go +50 in the same two steps.
  FShadeColors->SetBtnShadow(AdjustColor(Color, -50, true));
  FShadeColors->SetBtnBlack(AdjustColor(FShadeColors->BtnShadow(), -50, true));
  FShadeColors->SetBtn3DLight(AdjustColor(Color, 50, true));
  FShadeColors->SetBtnHighlight(AdjustColor(FShadeColors->Btn3DLight(), 50, true));
}

int32_t TvcCustomBitBtn::GlyphWidth() const {
  // A new button's 0 counts as one cell; a 36-pixel kind glyph with 2 cells gives 18.
  return FNumGlyphs != 0 ? FGlyph->Width() / FNumGlyphs : FGlyph->Width();
}

bool TvcCustomBitBtn::IsGlyphStored() const {
  // Kind glyphs come back through SetKind, so only a custom button stores its glyph.
  return Kind() == bkCustom;
}

bool TvcCustomBitBtn::IsCaptionStored() const {
  // The caption is written only when it differs from the kind's caption.
  return Caption() != BitBtnCaption(Kind());
}

bool TvcCustomBitBtn::IsTextEnabled() const {
  return Enabled();
}

void TvcCustomBitBtn::TextSizeChanged() {}

void TvcCustomBitBtn::GlyphChanged(TObject*) {
  Invalidate();
}

void TvcCustomBitBtn::SizeToImage() {}

// The base button is rectangular: it has no shape, uses no region and streams no region bytes;
// subclasses override these.
bool TvcCustomBitBtn::IsShaped() const {
  return false;
}

bool TvcCustomBitBtn::UsesRegion() const {
  return false;
}

bool TvcCustomBitBtn::StoreRegionData() const {
  return false;
}

void TvcCustomBitBtn::RenderFace(TvcBitmap*, bool, TvcShadeStyle, bool) {}

void TvcCustomBitBtn::AssignTo(TPersistent* Dest) {
  auto* Target = dynamic_cast<TvcCustomBitBtn*>(Dest);
  if (!Target) {
    TWinControl::AssignTo(Dest);
    return;
  }
  // Copies look and layout only; Kind, Glyph, caption, group, Down and the roles are not copied.
  Target->SetColor(Color());
  Target->Offsets()->Assign(FOffsets.get());
  Target->SetLayout(FLayout);
  Target->SetMargin(FMargin);
  Target->SetNumGlyphs(FNumGlyphs);
  Target->SetOptions(FOptions);
  Target->ShadeColors()->Assign(FShadeColors.get());
  Target->SetSpacing(FSpacing);
  Target->SetTabStop(TabStop());
  Target->TextOptions()->Assign(FTextOptions.get());
}

// --- links ----------------------------------------------------------------------------------------

void TvcCustomBitBtn::RegisterLink(TvcChangeLink* Link) {
  // Duplicates are not checked, and UnregisterLink removes only the first match.
  FLinks.push_back(Link);
}

void TvcCustomBitBtn::UnregisterLink(TvcChangeLink* Link) {
  auto Where = std::find(FLinks.begin(), FLinks.end(), Link);
  if (Where != FLinks.end()) FLinks.erase(Where);
}

// A handler may register or unregister links: the walks go over a copy.
void TvcCustomBitBtn::NotifyLinksChanged() {
  const std::vector<TvcChangeLink*> Links = FLinks;
  for (TvcChangeLink* Link : Links) {
    // SenderObject is set before each call, so a link shared by several buttons sees which one
    // spoke.
    Link->SenderObject = this;
    Link->Change();
  }
}

void TvcCustomBitBtn::NotifyLinksPressed() {
  const std::vector<TvcChangeLink*> Links = FLinks;
  for (TvcChangeLink* Link : Links) {
    Link->SenderObject = this;
    Link->ButtonDown();
  }
}

void TvcCustomBitBtn::NotifyLinksLoaded() {
  const std::vector<TvcChangeLink*> Links = FLinks;
  for (TvcChangeLink* Link : Links) {
    Link->SenderObject = this;
    Link->ComponentLoaded();
  }
}

// --- streaming ------------------------------------------------------------------------------------

void TvcCustomBitBtn::DefineProperties(TFiler* Filer) {
  TWinControl::DefineProperties(Filer);
  // Both region properties are written or skipped together, as StoreRegionData answers.
  const bool Store = StoreRegionData();
  Filer->DefineBinaryProperty(
      "RegionData", [this](TStream& Stream) { ReadRegionData(Stream); },
      [this](TStream& Stream) { WriteRegionData(Stream); }, Store);
  Filer->DefineBinaryProperty(
      "DownRegionData", [this](TStream& Stream) { ReadDownRegionData(Stream); },
      [this](TStream& Stream) { WriteDownRegionData(Stream); }, Store);
}

void TvcCustomBitBtn::ReadRegionData(TStream& Stream) {
  FRegionBytes = ReadRegionBytes(Stream);
}

void TvcCustomBitBtn::ReadDownRegionData(TStream& Stream) {
  FDownRegionBytes = ReadRegionBytes(Stream);
}

void TvcCustomBitBtn::WriteRegionData(TStream& Stream) {
  WriteRegionBytes(Stream, FRegionBytes);
}

void TvcCustomBitBtn::WriteDownRegionData(TStream& Stream) {
  WriteRegionBytes(Stream, FDownRegionBytes);
}

// --- regions --------------------------------------------------------------------------------------

HRGN TvcCustomBitBtn::CreateRegion(bool, bool IsDown) {
  // Picks the cached bytes of the requested state; with none cached there is no region.
  const std::vector<uint8_t>& Bytes = IsDown ? FDownRegionBytes : FRegionBytes;
  if (Bytes.empty()) return nullptr;
  // Bytes that form no region leave the button rectangular.
  return RegionFromBytes(Bytes);
}

void TvcCustomBitBtn::CaptureRegion(HRGN ARegion, bool IsDown) {
  (IsDown ? FDownRegionBytes : FRegionBytes) = CaptureRegionBytes(ARegion);
}

void TvcCustomBitBtn::FreeRegionData(std::vector<uint8_t>& Bytes) {
  // Assigning an empty vector drops both the content and its storage.
  Bytes = {};
}

void TvcCustomBitBtn::UpdateRegionState() {
  if (IsShaped()) ApplyRegion();
}

void TvcCustomBitBtn::DestroyRegions() {
  // Returns early when neither a live nor a saved region exists.
  if (!FRegion && !FPreviousRegion) return;
  // Taking the region away makes the system delete it, so FRegion is only cleared; this is skipped
  // while the control is being destroyed.
  if (!Destroying() && HandleAllocated()) SetWindowRgn(HandleIfAllocated(), nullptr, FALSE);
  if (FPreviousRegion) DeleteObject(FPreviousRegion);
  FPreviousRegion = nullptr;
  FRegion = nullptr;
}

void TvcCustomBitBtn::ApplyRegion() {
  if (!HandleAllocated() || !UsesRegion()) return;
  HWND Window = HandleIfAllocated();
  // The window lets go of (and deletes) the region it held.
  SetWindowRgn(Window, nullptr, FALSE);
  FRegion = nullptr;
  HRGN New = nullptr;
  try {
    // Builds the region of the state the button is drawn in, so a down button gets its down shape.
    New = CreateRegion(true, DrawnDown());
  } catch (...) {
    // A shape that cannot be built (a wrong point list) is reported once, like a failed paint,
    // and the window stays rectangular; it is not allowed to abort making the window.
    if (!Application) throw;
    Application->HandleException(this);
  }
  FRegion = New;
  const bool Shaped = IsShaped();
  if (FPreviousRegion && New && Shaped) {
    // Where the covered area changed, the parents paint again.
    CombineRgn(FPreviousRegion, FPreviousRegion, New, RGN_XOR);
    TCustomForm* Form = GetParentForm(this);
    // Each step moves the region by the control's offset into its parent's coordinates and
    // invalidates that parent, climbing until the form is reached.
    for (TControl* Walk = this; Walk && Walk != Form && Walk->Parent(); Walk = Walk->Parent()) {
      OffsetRgn(FPreviousRegion, Walk->Left(), Walk->Top());
      if (Walk->Parent()->HandleAllocated())
        InvalidateRgn(Walk->Parent()->HandleIfAllocated(), FPreviousRegion, TRUE);
    }
  }
  // A private copy is kept because the window takes over New below; the copy is next call's old
  // shape for the XOR.
  if (Shaped) {
    if (FPreviousRegion) DeleteObject(FPreviousRegion);
    FPreviousRegion = nullptr;
    if (New) {
      FPreviousRegion = CreateRectRgn(0, 0, 0, 0);
      CombineRgn(FPreviousRegion, New, nullptr, RGN_COPY);
    }
  }
  if (New) SetWindowRgn(Window, New, FALSE);
  // Siblings overlapping the button repaint, since its visible outline may have changed.
  if (Shaped && Parent() && Parent()->HandleAllocated())
    InvalidateOverlappingChildren(Parent()->HandleIfAllocated(), Window);
}

void TvcCustomBitBtn::InvalidateParentOutsideRegion(bool Erase) {
  if (!Parent() || !Parent()->HandleAllocated()) return;
  // The button's rectangle less its shape leaves the corners outside the shape; they are moved
  // into the parent's coordinates and repainted there.
  HRGN Outside = CreateRectRgn(0, 0, ClientWidth(), ClientHeight());
  // CreateRegion returns a new region owned here, so it is deleted after use.
  if (HRGN Shape = CreateRegion(false, FDown)) {
    CombineRgn(Outside, Outside, Shape, RGN_DIFF);
    DeleteObject(Shape);
  }
  OffsetRgn(Outside, Left(), Top());
  InvalidateRgn(Parent()->HandleIfAllocated(), Outside, Erase ? TRUE : FALSE);
  DeleteObject(Outside);
}

// --- the window -----------------------------------------------------------------------------------

void TvcCustomBitBtn::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  // The button is owner-drawn, so the base button class never paints the face itself.
  CreateSubClass(Params, ButtonClassName);
  Params.Style |= BS_OWNERDRAW;
}

void TvcCustomBitBtn::CreateWnd() {
  TWinControl::CreateWnd();
  FActiveDefault = FDefault;
  // The region can be applied only once a handle exists.
  ApplyRegion();
}

void TvcCustomBitBtn::DestroyWnd() {
  // Regions are dropped while the handle still exists, before the base destroys it.
  DestroyRegions();
  TWinControl::DestroyWnd();
}

void TvcCustomBitBtn::ActionChange(TObject* Sender, bool CheckDefaults) {
  TWinControl::ActionChange(Sender, CheckDefaults);
  auto* Source = dynamic_cast<TCustomAction*>(Sender);
  // The action's image is used only when the button has no glyph of its own and the action belongs
  // to a list.
  if (!Source || !Source->ActionList() || !FGlyph->Empty()) return;
  TCustomImageList* Images = Source->ActionList()->Images();
  if (!Images || Source->ImageIndex() < 0 || Source->ImageIndex() >= Images->Count()) return;
  TBitmap Copy;
  Copy.SetSize(Images->Width(), Images->Height());
  // The copy is first filled with fuchsia, so the image's uncovered pixels read as fuchsia in the
  // glyph.
  Copy.Canvas()->Brush()->SetColor(clFuchsia);
  Copy.Canvas()->FillRect(RECT{0, 0, Copy.Width(), Copy.Height()});
  Images->Draw(Copy.Canvas(), 0, 0, Source->ImageIndex(), true);
  SetGlyph(&Copy);
}

void TvcCustomBitBtn::Loaded() {
  TWinControl::Loaded();
  // After streaming, the tab stop is checked against the options again, the streamed region is
  // applied, and the links are told.
  if (!FOptions.Contains(boFocusable)) SetTabStop(false);
  ApplyRegion();
  NotifyLinksLoaded();
}
