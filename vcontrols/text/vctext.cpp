// TvcText: settings, the turned font and the measuring half of the caption renderer (the
// drawing half is in vctextpaint.cpp).

#include "vcontrols/text/vctext.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdiconsts.h"
#include "platform/gdi/text.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/unicode.h"
#include "vcontrols/common/vclayout.h"
#include "vcontrols/common/vctokens.h"

KORCAM_REGISTER_CLASS(TvcShadowEffects)
KORCAM_REGISTER_CLASS(TvcExtrudeEffects)
KORCAM_REGISTER_CLASS(TvcDisabledColors)
KORCAM_REGISTER_CLASS(TvcText)
KORCAM_REGISTER_CLASS(TvcCaptionText)

const POINT vcOrientationVectors[8] = {
    {1, 1},    // vcTopLeft
    {-1, 1},   // vcTopRight
    {1, -1},   // vcBottomLeft
    {-1, -1},  // vcBottomRight
    {0, 1},    // vcTop
    {-1, 0},   // vcRight
    {1, 0},    // vcLeft
    {0, -1},   // vcBottom
};

// Rounds down, except that values within 0.0001 below the next integer round up. Rnd(2.9) is
// nearbyint(2.4001) = 2, Rnd(2.99995) is nearbyint(2.50005) = 3, and Rnd(-0.4) is
// nearbyint(-0.8999) = -1.
int32_t Rnd(long double X) {
  return int32_t(std::nearbyint(X - 0.4999L));
}

// Turns every CR LF pair and every lone CR into one LF, so the caption can be split on LF alone.
// For example, a CR LF b CR c becomes a LF b LF c.
std::string UnifyLineEnds(const std::string& Text) {
  std::string Result;
  Result.reserve(Text.size());
  for (size_t Index = 0; Index < Text.size(); ++Index) {
    if (Text[Index] != '\r') {
      Result += Text[Index];
      continue;
    }
    Result += '\n';
    if (Index + 1 < Text.size() && Text[Index + 1] == '\n') ++Index;
  }
  return Result;
}

// Finds the first '&' that is not part of "&&", decodes the UTF-8 character after it and compares
// both upper-cased. "Save &As" matches 'a'. "R&&D" has no accelerator, and a trailing '&' gives
// none, so neither ever matches.
bool IsAccel(char32_t Key, const std::string& Caption) {
  char32_t Accelerator = 0;
  size_t Index = 0;
  while (Index < Caption.size()) {
    if (Caption[Index] != '&') {
      Index = Utf8Next(Caption, Index);
      continue;
    }
    ++Index;
    if (Index >= Caption.size()) break;
    // A pair "&&" is a literal ampersand, and scanning continues after it.
    if (Caption[Index] == '&') {
      ++Index;
      continue;
    }
    Accelerator = Utf8Decode(Caption, Index);
    break;
  }
  return Accelerator != 0 && UnicodeToUpper(Accelerator) == UnicodeToUpper(Key);
}

TvcTextOwnerHooks MakeTextOwnerHooks(std::function<void()> Invalidate, std::function<void()> AdjustBounds,
                                     std::function<bool()> IsEnabled) {
  return TvcTextOwnerHooks{std::move(Invalidate), std::move(AdjustBounds), std::move(IsEnabled)};
}

namespace {

// The sign of a number: -1, 0 or 1.
int32_t Sign(int32_t Value) {
  return (Value > 0) - (Value < 0);
}

// Saturates a 64-bit value into the int32 range instead of letting it wrap when narrowed.
int32_t ClampCoordinate(int64_t Value) {
  return int32_t(std::clamp<int64_t>(Value, INT32_MIN, INT32_MAX));
}

}  // namespace

// The shadow offsets, extrusion depth, line spacing and total text height pass through here, so
// each stays within plus or minus vcMaxEffectExtent.
int32_t ClampEffectExtent(int64_t Value) {
  return int32_t(std::clamp<int64_t>(Value, -vcMaxEffectExtent, vcMaxEffectExtent));
}

// --- TvcShadowEffects -------------------------------------------------------------------------

void TvcShadowEffects::SetColor(TColor Value) {
  // Colour does not change the measured size, so only Changed is called, not the resize hook.
  if (FColor == Value) return;
  FColor = Value;
  if (FOwner) FOwner->Changed();
}

// The shadow's offsets and the extrusion's depth are part of the caption's measured size: a
// change makes the owner re-measure.
#define KORCAM_EFFECT_SIZE_SETTER(Class, Type, Name) \
  void Class::Set##Name(Type Value) {                \
    if (F##Name == Value) return;                    \
    F##Name = Value;                                 \
    if (FOwner) {                                    \
      FOwner->Hooks().OnAdjustBounds();              \
      FOwner->Changed();                             \
    }                                                \
  }
KORCAM_EFFECT_SIZE_SETTER(TvcShadowEffects, bool, Enabled)
KORCAM_EFFECT_SIZE_SETTER(TvcShadowEffects, int32_t, XOffset)
KORCAM_EFFECT_SIZE_SETTER(TvcShadowEffects, int32_t, YOffset)

POINT TvcShadowEffects::EffectiveOffset() const {
  // A disabled shadow contributes no offset; enabled offsets are clamped first.
  POINT Offset = FEnabled ? POINT{ClampEffectExtent(FXOffset), ClampEffectExtent(FYOffset)} : POINT{0, 0};
  if (FOwner && FOwner->ExtrudeEffects()->Enabled()) {
    // A shadow on the side the body extends to hides behind the body: it adds nothing.
    const POINT Step = vcOrientationVectors[FOwner->ExtrudeEffects()->Orientation()];
    // Per axis, the offset survives only if its sign equals the extrusion step's. With vcTopLeft
    // ({1,1}) and offsets {3,-2}, x stays 3 and y becomes 0. A step of 0 on an axis, such as
    // vcTop's x, zeroes that axis too.
    if (Offset.x == 0 || Sign(Offset.x) != Sign(Step.x)) Offset.x = 0;
    if (Offset.y == 0 || Sign(Offset.y) != Sign(Step.y)) Offset.y = 0;
  }
  return Offset;
}

// Copying through the setters makes the target notify its own owner of each changed value. Any
// other destination type falls through to TPersistent::AssignTo.
void TvcShadowEffects::AssignTo(TPersistent* Dest) {
  auto* Target = dynamic_cast<TvcShadowEffects*>(Dest);
  if (!Target) {
    TPersistent::AssignTo(Dest);
    return;
  }
  Target->SetColor(FColor);
  Target->SetEnabled(FEnabled);
  Target->SetXOffset(FXOffset);
  Target->SetYOffset(FYOffset);
}

// --- TvcExtrudeEffects ------------------------------------------------------------------------

KORCAM_EFFECT_SIZE_SETTER(TvcExtrudeEffects, int32_t, Depth)
KORCAM_EFFECT_SIZE_SETTER(TvcExtrudeEffects, bool, Enabled)
KORCAM_EFFECT_SIZE_SETTER(TvcExtrudeEffects, TvcOrientation, Orientation)
#undef KORCAM_EFFECT_SIZE_SETTER

#define KORCAM_EXTRUDE_LOOK_SETTER(Type, Name)    \
  void TvcExtrudeEffects::Set##Name(Type Value) { \
    if (F##Name == Value) return;                 \
    F##Name = Value;                              \
    if (FOwner) FOwner->Changed();                \
  }
KORCAM_EXTRUDE_LOOK_SETTER(TColor, FarColor)
KORCAM_EXTRUDE_LOOK_SETTER(TColor, NearColor)
KORCAM_EXTRUDE_LOOK_SETTER(bool, Striated)
#undef KORCAM_EXTRUDE_LOOK_SETTER

POINT TvcExtrudeEffects::Extent(bool Directional) const {
  // Disabled extrusion adds nothing. The non-directional form, which the measuring code uses,
  // returns the depth on both axes. The directional form keeps only the axes the orientation moves
  // along: depth 5 toward vcRight ({-1,0}) gives {5,0}.
  if (!FEnabled) return POINT{0, 0};
  const int32_t Depth = ClampEffectExtent(FDepth);
  if (!Directional) return POINT{Depth, Depth};
  const POINT Step = vcOrientationVectors[FOrientation];
  return POINT{Depth * std::abs(Step.x), Depth * std::abs(Step.y)};
}

// Depth, Enabled and Orientation go through the size setters, so one assignment can make the
// target's owner re-measure up to three times.
void TvcExtrudeEffects::AssignTo(TPersistent* Dest) {
  auto* Target = dynamic_cast<TvcExtrudeEffects*>(Dest);
  if (!Target) {
    TPersistent::AssignTo(Dest);
    return;
  }
  Target->SetDepth(FDepth);
  Target->SetEnabled(FEnabled);
  Target->SetFarColor(FFarColor);
  Target->SetNearColor(FNearColor);
  Target->SetOrientation(FOrientation);
  Target->SetStriated(FStriated);
}

// --- TvcDisabledColors --------------------------------------------------------------------------

// The disabled colours only change how the caption looks: the owner repaints, directly.
void TvcDisabledColors::SetHighlightColor(TColor Value) {
  if (FHighlightColor == Value) return;
  FHighlightColor = Value;
  if (FOwner && FOwner->Hooks().OnInvalidate) FOwner->Hooks().OnInvalidate();
}

void TvcDisabledColors::SetShadeColor(TColor Value) {
  if (FShadeColor == Value) return;
  FShadeColor = Value;
  if (FOwner && FOwner->Hooks().OnInvalidate) FOwner->Hooks().OnInvalidate();
}

// --- TvcText: life and settings -----------------------------------------------------------------

TvcText::TvcText(const TvcTextOwnerHooks& Hooks, TFont* AFont, TCanvas* ACanvas)
    : FHooks(Hooks),
      FFont(AFont),
      FCanvas(ACanvas),
      FFlags(DT_NOCLIP),
      FDisabledColors(std::make_unique<TvcDisabledColors>(this)),
      FExtrudeEffects(std::make_unique<TvcExtrudeEffects>(this)),
      FShadow(std::make_unique<TvcShadowEffects>(this)) {
  // Hooks the owner left out do nothing, so the renderer can call them without testing.
  if (!FHooks.OnAdjustBounds) FHooks.OnAdjustBounds = [] {};
  if (!FHooks.IsEnabled) FHooks.IsEnabled = [] { return true; };
}

// The font is released first, because ReleaseFont selects a stock font into the measuring DC. Only
// then is that memory DC detached from its canvas and deleted.
TvcText::~TvcText() {
  ReleaseFont();
  if (FMeasureCanvas) {
    HDC DC = FMeasureCanvas->Handle();
    FMeasureCanvas->SetHandle(nullptr);
    DeleteDC(DC);
  }
}

// Forwards to the owner's resize hook, which the constructor turned into a no-op when the owner
// left it out.
void TvcText::AdjustBounds() {
  FHooks.OnAdjustBounds();
}

bool TvcText::IsEnabled() const {
  return FHooks.IsEnabled();
}

void TvcText::Changed() {
  // The status panel takes this hook away while its own draw event runs.
  if (FHooks.OnInvalidate) FHooks.OnInvalidate();
}

// Alignment, the colours and vertical alignment only repaint; the setters that change the measured
// size also call AdjustBounds first.
void TvcText::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Changed();
}

void TvcText::SetHighlightColor(TColor Value) {
  if (FHighlightColor == Value) return;
  FHighlightColor = Value;
  Changed();
}

void TvcText::SetOutlineColor(TColor Value) {
  if (FOutlineColor == Value) return;
  FOutlineColor = Value;
  Changed();
}

void TvcText::SetShadeColor(TColor Value) {
  if (FShadeColor == Value) return;
  FShadeColor = Value;
  Changed();
}

void TvcText::SetVAlignment(TvcVAlignment Value) {
  if (FVAlignment == Value) return;
  FVAlignment = Value;
  Changed();
}

void TvcText::SetLineSpacing(int32_t Value) {
  if (FLineSpacing == Value) return;
  FLineSpacing = Value;
  AdjustBounds();
  Changed();
}

void TvcText::SetStyle(TvcTextStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  AdjustBounds();
  Changed();
}

void TvcText::SetOptions(TvcTextOptions Value) {
  if (FOptions == Value) return;
  FOptions = Value;
  // Without accelerators every '&' is text; the ellipsis is DrawText's.
  SetFlag(!FOptions.Contains(toShowAccel), FFlags, DT_NOPREFIX);
  SetFlag(FOptions.Contains(toShowEllipsis), FFlags, DT_END_ELLIPSIS);
  AdjustBounds();
  Changed();
}

void TvcText::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  SetFlag(FWordWrap, FFlags, DT_WORDBREAK);
  Changed();
}

// Normalizes into 0..359, except that nonzero multiples of -360 give 360: -30 gives 330, 725 gives
// 5 and -720 gives 360. The absolute value is taken in 64 bits, so INT32_MIN does not overflow.
void TvcText::SetRotation(int32_t Value) {
  // -360 stays 360: it draws like 0, yet the font gets a full turn as its escapement.
  if (Value < 0)
    FRotation = 360 - int32_t(std::abs(int64_t(Value)) % 360);
  else
    FRotation = Value % 360;
  AdjustBounds();
  Changed();
}

// Degrees to radians for the sine and cosine in the measuring code; 90 gives about 1.5708.
long double TvcText::RotationRadians() const {
  return FRotation * 3.14159265358979323846264338327950288L / 180.0L;
}

void TvcText::AssignTo(TPersistent* Dest) {
  auto* Target = dynamic_cast<TvcText*>(Dest);
  // Unlike the effect classes, a wrong destination type throws EInvalidCast instead of deferring
  // to TPersistent.
  if (!Target) throw EInvalidCast(SInvalidCast);
  // Each value goes through the target's setter, so the target fires its own change and resize
  // hooks wherever values differ.
  Target->ExtrudeEffects()->Assign(FExtrudeEffects.get());
  Target->SetHighlightColor(FHighlightColor);
  Target->SetLineSpacing(FLineSpacing);
  Target->SetOptions(FOptions);
  Target->SetOutlineColor(FOutlineColor);
  Target->SetRotation(FRotation);
  Target->SetShadeColor(FShadeColor);
  Target->Shadow()->Assign(FShadow.get());
  Target->SetStyle(FStyle);
  Target->SetText(FText);
}

void TvcText::AssignFont(TFont* F) {
  // Null fonts, and assigning the font to itself, are ignored.
  if (!F || !FFont || F == FFont) return;
  FFont->SetStyle(F->Style());
  FFont->SetName(F->Name());
  FFont->SetSize(F->Size());
  FFont->SetColor(F->Color());
  FFont->SetHeight(F->Height());
  FFont->SetPitch(F->Pitch());
  FFont->SetCharset(F->Charset());
}

TCanvas* TvcText::GetCanvas() const {
  // While drawing to a buffer, all canvas work goes to the buffer canvas; otherwise it goes to the
  // owner's canvas, which may be null.
  return FDrawingToBuffer ? FBufferCanvas : FCanvas;
}

// --- the turned font ----------------------------------------------------------------------------

void TvcText::FillLogFont(LOGFONTA& LogFont) const {
  // Starts from a zeroed LOGFONTA, so every field not set below is 0.
  LogFont = LOGFONTA{};
  const TFont* Source = FFont;
  LogFont.lfHeight = Source ? Source->Height() : 0;
  LogFont.lfWidth = 0;
  // GDI takes escapement and orientation in tenths of a degree, so a rotation of 90 becomes 900.
  LogFont.lfEscapement = FRotation * 10;
  LogFont.lfOrientation = FRotation * 10;
  const TFontStyles Style = Source ? Source->Style() : TFontStyles{};
  LogFont.lfWeight = Style.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  LogFont.lfItalic = Style.Contains(fsItalic) ? 1 : 0;
  LogFont.lfUnderline = Style.Contains(fsUnderline) ? 1 : 0;
  LogFont.lfStrikeOut = Style.Contains(fsStrikeOut) ? 1 : 0;
  // DEFAULT_CHARSET from the font is written as 0 instead of being passed through.
  LogFont.lfCharSet = Source && Source->Charset() != DEFAULT_CHARSET ? BYTE(Source->Charset()) : 0;
  // A turned caption needs an outline face.
  LogFont.lfOutPrecision = FRotation == 0 ? OUT_TT_PRECIS : OUT_TT_ONLY_PRECIS;
  LogFont.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  LogFont.lfQuality = PROOF_QUALITY;
  LogFont.lfPitchAndFamily = VARIABLE_PITCH;
  // The face the font object would use ("Default" names the library's default face).
  const LOGFONTA FontFace = Source ? Source->LogFont() : LOGFONTA{};
  // The face name comes from the font's own LOGFONTA and is terminated at the last byte, in case
  // the copied name fills the buffer.
  std::memcpy(LogFont.lfFaceName, FontFace.lfFaceName, sizeof(LogFont.lfFaceName));
  LogFont.lfFaceName[LF_FACESIZE - 1] = '\0';
}

void TvcText::CreateTextFont() {
  // Any earlier font is released first, so at most one created font handle exists at a time.
  ReleaseFont();
  LOGFONTA LogFont;
  FillLogFont(LogFont);
  FTextFont = CreateFontIndirectA(&LogFont);
  FTextColor = FFont ? FFont->Color() : clBlack;
}

void TvcText::ReleaseFont() {
  // The cached lines width is reset even when no font exists, so a width measured with an old font
  // is discarded.
  FLinesWidth = 0;
  if (!FTextFont) return;
  // The canvas selects its own objects again on its next drawing call.
  for (TCanvas* Target : {FCanvas, FBufferCanvas, FMeasureCanvas.get()}) {
    if (!Target || !Target->HandleAllocated()) continue;
    HDC DC = Target->Handle();
    Target->Refresh();
    SelectObject(DC, GetStockObject(SYSTEM_FONT));
  }
  DeleteObject(FTextFont);
  FTextFont = nullptr;
}

void TvcText::SetFontColor(TColor Color) {
  FTextColor = Color;
  // The colour is converted to RGB and masked to its low 24 bits before it goes to the DC.
  SetTextColor(TextDC(), COLORREF(ColorToRGB(Color)) & 0xFFFFFF);
}

TCanvas* TvcText::MeasuringCanvas() {
  // The owner's canvas or the buffer is preferred. Only without either is a memory DC compatible
  // with the screen created, once, and kept until the destructor deletes it.
  if (TCanvas* Target = GetCanvas()) return Target;
  if (!FMeasureCanvas) {
    FMeasureCanvas = std::make_unique<TCanvas>();
    FMeasureCanvas->SetHandle(CreateCompatibleDC(nullptr));
  }
  return FMeasureCanvas.get();
}

TCanvas* TvcText::DrawingCanvas() const {
  TCanvas* Target = GetCanvas();
  // Drawing, unlike measuring, has no fallback and throws EInvalidOperation when no canvas is set.
  if (!Target) throw EInvalidOperation(SNoCanvasHandle);
  return Target;
}

HDC TvcText::TextDC() {
  // Font and colour are selected on every call, because the canvas may have reselected its own
  // objects in between, as ReleaseFont's Refresh makes it do.
  HDC DC = MeasuringCanvas()->Handle();
  if (FTextFont) {
    SelectObject(DC, FTextFont);
    SetTextColor(DC, COLORREF(ColorToRGB(FTextColor)) & 0xFFFFFF);
  }
  return DC;
}

void TvcText::PrepareFont() {
  // Order matters. The font must exist before CalcDrawRect and GetTextSize measure; because it
  // exists, they use it instead of creating and releasing their own.
  CreateTextFont();
  SetFontColor(FFont ? FFont->Color() : clBlack);
  FDrawRect = CalcDrawRect(false);
  FLinesWidth = GetTextSize().cx;
}

// --- measuring ----------------------------------------------------------------------------------

int32_t TvcText::MeasureHeight(const std::string& Line, int32_t Width) {
  // The box starts Width wide, so with DT_WORDBREAK among the flags the text wraps at that width.
  RECT Box{0, 0, Width, 0};
  DrawTextExA(TextDC(), Line.c_str(), int(Line.size()), &Box, DT_CALCRECT | FFlags, nullptr);
  return Box.bottom - Box.top;
}

// Single-line width in the caption font; neither the '&' handling nor the wrap flags apply here.
int32_t TvcText::TextWidth(const std::string& Line) {
  SIZE Size{};
  GetTextExtentPoint32A(TextDC(), Line.c_str(), int(Line.size()), &Size);
  return Size.cx;
}

SIZE TvcText::GetTextSize() {
  // Measured in the caption's own font, also outside a paint.
  const bool OwnFont = !FTextFont;
  // When no font exists, one is created for this call and the scope guard releases it on return;
  // an existing paint font is left alone.
  if (OwnFont) CreateTextFont();
  TScopeExit Release([this, OwnFont] {
    if (OwnFont) ReleaseFont();
  });
  // Lines end where drawing ends them.
  const bool Stripped = FOptions.Contains(toShowAccel);
  // With accelerators shown, the '&' marks are removed before measuring, so they take no width.
  const std::string Caption = UnifyLineEnds(Stripped ? StripAccelerators(FText) : FText);
  RECT R = FTextRect;
  const POINT Extrude = FExtrudeEffects->Extent(false);
  const POINT Offset = FShadow->EffectiveOffset();
  // The room for text shrinks on each axis by the larger of shadow offset and extrusion depth: a
  // 100-wide rect with shadow x 3 and depth 5 leaves 95.
  R.right = ClampCoordinate(int64_t(R.right) - Max(Offset.x, Extrude.x));
  R.bottom = ClampCoordinate(int64_t(R.bottom) - Max(Offset.y, Extrude.y));
  // A wrap width of 0 means no wrapping, and each line is measured as a single run.
  const int32_t WrapWidth = FWordWrap ? RectWidth(R) : 0;
  const int32_t Spacing = ClampEffectExtent(FLineSpacing);
  int32_t Widest = 0;
  int64_t Total = 0;
  // An empty caption gives no lines, and so a size of {1, 0}.
  const int32_t Count = Caption.empty() ? 0 : CountTokens(Caption, "\n");
  for (int32_t Index = 0; Index < Count; ++Index) {
    const std::string Line = GetToken(Caption, "\n", Index);
    if (WrapWidth != 0) {
      RECT Box{0, 0, WrapWidth, 0};
      // The marks are gone already: the routine must not take a single '&' left from "&&" as
      // one more, or the line measures narrower than it draws and wraps elsewhere.
      const UINT Format = DT_CALCRECT | FFlags | (Stripped ? UINT(DT_NOPREFIX) : 0u);
      DrawTextExA(TextDC(), Line.c_str(), int(Line.size()), &Box, Format, nullptr);
      Total += Box.bottom - Box.top;
      Widest = Max(Widest, Box.right - Box.left);
    } else {
      SIZE Size{};
      GetTextExtentPoint32A(TextDC(), Line.c_str(), int(Line.size()), &Size);
      Total += Size.cy;
      Widest = Max(Widest, Size.cx);
    }
    if (Index + 1 < Count) Total += Spacing;
  }
  // One pixel is added to the width; the height is clamped like the other effect sizes.
  return SIZE{Widest + 1, ClampEffectExtent(Total)};
}

SIZE TvcText::GetRotatedSize(bool Unclipped) {
  const SIZE Text = GetTextSize();
  const POINT Extrude = FExtrudeEffects->Extent(false);
  const POINT Offset = FShadow->EffectiveOffset();
  // The box to turn is the text plus extrusion depth and effective shadow offset; the outline
  // style adds 2 more on each axis.
  long double W = static_cast<long double>(Text.cx) + Extrude.x + Offset.x;
  long double H = static_cast<long double>(Text.cy) + Extrude.y + Offset.y;
  if (FStyle == vclsOutline) {
    W += 2;
    H += 2;
  }
  const long double Angle = RotationRadians();
  // Absolute sine and cosine give the bounding box of the turned box. A 100 by 20 box at 30
  // degrees gives Rnd(86.6 + 10) = 96 wide and Rnd(50 + 17.32) = 67 high; at 90 degrees it gives
  // about 20 by 100.
  const long double Cos = std::fabs(std::cos(Angle)), Sin = std::fabs(std::sin(Angle));
  SIZE Result{Rnd(Cos * W + Sin * H), Rnd(Sin * W + Cos * H)};
  // Unless unclipped, the result is cut to the text rect's size.
  if (!Unclipped) {
    Result.cx = Min(Result.cx, RectWidth(FTextRect));
    Result.cy = Min(Result.cy, RectHeight(FTextRect));
  }
  return Result;
}

RECT TvcText::CalcDrawRect(bool Unclipped) {
  const SIZE Text = GetTextSize();
  const POINT Offset = FShadow->EffectiveOffset();
  const POINT Extrude = FExtrudeEffects->Extent(false);
  const long double Angle = RotationRadians();
  const long double Cos = std::cos(Angle), Sin = std::sin(Angle);
  // The start point centres the turned text in FTextRect, less half the shadow and extrusion. With
  // a 0,0,100,20 rect, no rotation, no effects and 60 by 14 text, X = 50 - 30 = 20 and Y = 10 - 7
  // = 3.
  const int32_t X = FTextRect.left + RectWidth(FTextRect) / 2 - Offset.x / 2 - Extrude.x / 2 -
                    Rnd(Cos * Text.cx) / 2 - Rnd(Sin * Text.cy) / 2;
  const int32_t Y = FTextRect.top + RectHeight(FTextRect) / 2 - Offset.y / 2 - Extrude.y / 2 +
                    Rnd(Sin * Text.cx) / 2 - Rnd(Cos * Text.cy) / 2;
  const SIZE Size = GetRotatedSize(Unclipped);
  RECT R{X, Y, X + Size.cx, Y + Size.cy};
  // A start left of or above the text rect is moved back inside; a rect that overflows to the
  // right or bottom is not shifted.
  if (R.left < FTextRect.left) OffsetRect(&R, FTextRect.left - R.left, 0);
  if (R.top < FTextRect.top) OffsetRect(&R, 0, FTextRect.top - R.top);
  return R;
}

void TvcText::CalcRect(bool Unclipped, RECT& R) {
  // Inside a paint the paint's font measures; otherwise one is made for the measurement.
  if (FTextFont) {
    R = CalcDrawRect(Unclipped);
    return;
  }
  // The scope guard releases the temporary font on return, also when measuring throws.
  CreateTextFont();
  TScopeExit Release([this] { ReleaseFont(); });
  R = CalcDrawRect(Unclipped);
}
