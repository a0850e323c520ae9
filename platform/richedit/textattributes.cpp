#include "platform/richedit/textattributes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/forms/core/screen.h"
#include "platform/forms/graphics/font.h"
#include "platform/richedit/customrichedit.h"
#include "platform/richedit/richformat.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TTextAttributes)

namespace {

int ScreenPixelsPerInch() {
  return Screen ? Screen->PixelsPerInch() : 96;
}

}  // namespace

TTextAttributes::TTextAttributes(TCustomRichEdit* AOwner, TAttributeType AttributeType)
    : FRichEdit(AOwner), FType(AttributeType) {}

CHARFORMAT2A TTextAttributes::Get() const {
  CHARFORMAT2A Format{};
  Format.cbSize = sizeof(Format);
  if (FRichEdit && FRichEdit->CanHaveHandle()) {
    FRichEdit->HandleNeeded();
    SendMessageA(FRichEdit->Handle(), EM_GETCHARFORMAT, FType == atDefaultText ? SCF_DEFAULT : SCF_SELECTION,
                 LPARAM(&Format));
  }
  return Format;
}

void TTextAttributes::Set(CHARFORMAT2A& Format) {
  if (!FRichEdit || !FRichEdit->CanHaveHandle()) return;
  FRichEdit->HandleNeeded();
  Format.cbSize = sizeof(Format);
  SendMessageA(FRichEdit->Handle(), EM_SETCHARFORMAT, FType == atDefaultText ? SCF_DEFAULT : SCF_SELECTION,
               LPARAM(&Format));
}

TFontCharset TTextAttributes::Charset() const {
  return Get().bCharSet;
}

void TTextAttributes::SetCharset(TFontCharset Value) {
  CHARFORMAT2A Format{};
  Format.dwMask = CFM_CHARSET;
  Format.bCharSet = Value;
  Set(Format);
}

TColor TTextAttributes::Color() const {
  const CHARFORMAT2A Format = Get();
  return (Format.dwEffects & CFE_AUTOCOLOR) ? clWindowText : TColor(Format.crTextColor);
}

void TTextAttributes::SetColor(TColor Value) {
  CHARFORMAT2A Format{};
  Format.dwMask = CFM_COLOR;
  if (Value == clWindowText)
    Format.dwEffects = CFE_AUTOCOLOR;
  else
    Format.crTextColor = COLORREF(ColorToRGB(Value));
  Set(Format);
}

TConsistentAttributes TTextAttributes::ConsistentAttributes() const {
  const CHARFORMAT2A Format = Get();
  TConsistentAttributes Result;
  if (Format.dwMask & CFM_BOLD) Result.Include(caBold);
  if (Format.dwMask & CFM_COLOR) Result.Include(caColor);
  if (Format.dwMask & CFM_FACE) Result.Include(caFace);
  if (Format.dwMask & CFM_ITALIC) Result.Include(caItalic);
  if (Format.dwMask & CFM_SIZE) Result.Include(caSize);
  if (Format.dwMask & CFM_STRIKEOUT) Result.Include(caStrikeOut);
  if (Format.dwMask & CFM_UNDERLINE) Result.Include(caUnderline);
  if (Format.dwMask & CFM_PROTECTED) Result.Include(caProtected);
  return Result;
}

std::string TTextAttributes::Name() const {
  const CHARFORMAT2A Format = Get();
  return std::string(Format.szFaceName, strnlen(Format.szFaceName, sizeof(Format.szFaceName)));
}

void TTextAttributes::SetName(const std::string& Value) {
  CHARFORMAT2A Format{};
  Format.dwMask = CFM_FACE;
  std::strncpy(Format.szFaceName, Value.c_str(), sizeof(Format.szFaceName) - 1);
  Set(Format);
}

TFontPitch TTextAttributes::Pitch() const {
  switch (Get().bPitchAndFamily & 0x03) {
    case 1:
      return fpFixed;
    case 2:
      return fpVariable;
    default:
      return fpDefault;
  }
}

void TTextAttributes::SetPitch(TFontPitch Value) {
  CHARFORMAT2A Format = Get();
  Format.dwMask = CFM_FACE;
  Format.bPitchAndFamily = BYTE((Format.bPitchAndFamily & 0xF0) | (Value == fpFixed      ? 1
                                                                   : Value == fpVariable ? 2
                                                                                         : 0));
  Set(Format);
}

bool TTextAttributes::Protected() const {
  return Get().dwEffects & CFE_PROTECTED;
}

void TTextAttributes::SetProtected(bool Value) {
  CHARFORMAT2A Format{};
  Format.dwMask = CFM_PROTECTED;
  Format.dwEffects = Value ? CFE_PROTECTED : 0;
  Set(Format);
}

int32_t TTextAttributes::Size() const {
  return Get().yHeight / 20;
}

void TTextAttributes::SetSize(int32_t Value) {
  CHARFORMAT2A Format{};
  Format.dwMask = CFM_SIZE;
  Format.yHeight = RichCharHeightOfPoints(Value);
  Set(Format);
}

int32_t TTextAttributes::Height() const {
  return (Size() * ScreenPixelsPerInch() + 36) / 72;
}

void TTextAttributes::SetHeight(int32_t Value) {
  const int64_t Points = (int64_t(Value) * 72 + ScreenPixelsPerInch() / 2) / ScreenPixelsPerInch();
  SetSize(int32_t(std::clamp<int64_t>(Points, INT32_MIN, INT32_MAX)));
}

TFontStyles TTextAttributes::Style() const {
  const CHARFORMAT2A Format = Get();
  TFontStyles Result;
  if (Format.dwEffects & CFE_BOLD) Result.Include(fsBold);
  if (Format.dwEffects & CFE_ITALIC) Result.Include(fsItalic);
  if (Format.dwEffects & CFE_UNDERLINE) Result.Include(fsUnderline);
  if (Format.dwEffects & CFE_STRIKEOUT) Result.Include(fsStrikeOut);
  return Result;
}

void TTextAttributes::SetStyle(TFontStyles Value) {
  CHARFORMAT2A Format{};
  Format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
  if (Value.Contains(fsBold)) Format.dwEffects |= CFE_BOLD;
  if (Value.Contains(fsItalic)) Format.dwEffects |= CFE_ITALIC;
  if (Value.Contains(fsUnderline)) Format.dwEffects |= CFE_UNDERLINE;
  if (Value.Contains(fsStrikeOut)) Format.dwEffects |= CFE_STRIKEOUT;
  Set(Format);
}

void TTextAttributes::Assign(TPersistent* Source) {
  if (auto* Font = dynamic_cast<TFont*>(Source)) {
    CHARFORMAT2A Format{};
    Format.dwMask =
        CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_CHARSET | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    Format.yHeight = RichCharHeightOfPoints(Font->Size());
    if (Font->Color() == clWindowText)
      Format.dwEffects = CFE_AUTOCOLOR;
    else
      Format.crTextColor = COLORREF(ColorToRGB(Font->Color()));
    const TFontStyles Style = Font->Style();
    if (Style.Contains(fsBold)) Format.dwEffects |= CFE_BOLD;
    if (Style.Contains(fsItalic)) Format.dwEffects |= CFE_ITALIC;
    if (Style.Contains(fsUnderline)) Format.dwEffects |= CFE_UNDERLINE;
    if (Style.Contains(fsStrikeOut)) Format.dwEffects |= CFE_STRIKEOUT;
    std::strncpy(Format.szFaceName, Font->Name().c_str(), sizeof(Format.szFaceName) - 1);
    Format.bCharSet = Font->Charset();
    Format.bPitchAndFamily = BYTE(Font->Pitch() == fpFixed ? 1 : Font->Pitch() == fpVariable ? 2 : 0);
    Set(Format);
    return;
  }
  if (auto* Other = dynamic_cast<TTextAttributes*>(Source)) {
    CHARFORMAT2A Format = Other->Get();
    Set(Format);
    return;
  }
  TPersistent::Assign(Source);
}

void TTextAttributes::AssignTo(TPersistent* Dest) {
  if (auto* Font = dynamic_cast<TFont*>(Dest)) {
    Font->SetColor(Color());
    Font->SetName(Name());
    Font->SetCharset(Charset());
    Font->SetSize(Size());
    Font->SetStyle(Style());
    Font->SetPitch(Pitch());
    return;
  }
  if (auto* Other = dynamic_cast<TTextAttributes*>(Dest)) {
    Other->Assign(this);
    return;
  }
  TPersistent::AssignTo(Dest);
}
