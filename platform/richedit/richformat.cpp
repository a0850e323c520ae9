#include "platform/richedit/richformat.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/rtl/unicode.h"

namespace {

constexpr uint32_t EffectBits =
    CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_PROTECTED | CFE_LINK;

void HashCombine(size_t& Seed, size_t Value) {
  Seed ^= Value + 0x9E3779B97F4A7C15ull + (Seed << 6) + (Seed >> 2);
}

}  // namespace

int32_t RichCharHeightOfPoints(int64_t Points) {
  // Held in points first, so the product stays well inside 64 bits.
  const int64_t Held = std::clamp<int64_t>(Points, RichMinCharHeight / 20, RichMaxCharHeight / 20);
  return int32_t(Held * 20);
}

size_t TRichCharFormat::Hash() const {
  size_t Seed = std::hash<std::string>()(Face);
  HashCombine(Seed, Charset);
  HashCombine(Seed, PitchAndFamily);
  HashCombine(Seed, size_t(uint32_t(Height)));
  HashCombine(Seed, size_t(uint32_t(Offset)));
  HashCombine(Seed, Effects);
  HashCombine(Seed, Color);
  HashCombine(Seed, BackColor);
  return Seed;
}

void TRichCharFormat::Apply(const CHARFORMAT2A& Record) {
  const DWORD Mask = Record.dwMask;
  const uint32_t Bits = Mask & EffectBits;
  Effects = (Effects & ~Bits) | (Record.dwEffects & Bits);
  if (Mask & CFM_COLOR) {
    Effects = (Effects & ~CFE_AUTOCOLOR) | (Record.dwEffects & CFE_AUTOCOLOR);
    Color = Record.crTextColor & 0x00FFFFFF;
  }
  if ((Mask & CFM_BACKCOLOR) && Record.cbSize == sizeof(CHARFORMAT2A)) {
    Effects = (Effects & ~CFE_AUTOBACKCOLOR) | (Record.dwEffects & CFE_AUTOBACKCOLOR);
    BackColor = Record.crBackColor & 0x00FFFFFF;
  }
  // A height below one point or beyond 1638 points is not a size a window can show.
  if (Mask & CFM_SIZE) Height = std::clamp<int32_t>(Record.yHeight, RichMinCharHeight, RichMaxCharHeight);
  if (Mask & CFM_OFFSET) Offset = std::clamp<int32_t>(Record.yOffset, -32760, 32760);
  if (Mask & CFM_CHARSET) Charset = Record.bCharSet;
  if (Mask & CFM_FACE) {
    const size_t Length = strnlen(Record.szFaceName, LF_RICHFACESIZE - 1);
    Face = std::string(Utf8TruncateBytes(std::string_view(Record.szFaceName, Length), LF_RICHFACESIZE - 1));
    PitchAndFamily = Record.bPitchAndFamily;
  }
}

void TRichCharFormat::Fill(CHARFORMAT2A& Record) const {
  const bool Wide = Record.cbSize == sizeof(CHARFORMAT2A);
  Record.dwMask = Wide ? CFM_ALL2 : CFM_ALL;
  Record.dwEffects = Effects & (EffectBits | CFE_AUTOCOLOR | (Wide ? CFE_AUTOBACKCOLOR : 0));
  Record.yHeight = Height;
  Record.yOffset = Offset;
  Record.crTextColor = Color;
  Record.bCharSet = Charset;
  Record.bPitchAndFamily = PitchAndFamily;
  std::memset(Record.szFaceName, 0, sizeof(Record.szFaceName));
  std::memcpy(Record.szFaceName, Face.data(), std::min(Face.size(), size_t(LF_RICHFACESIZE - 1)));
  if (Wide) {
    Record.wWeight = (Effects & CFE_BOLD) ? 700 : 400;
    Record.crBackColor = BackColor;
  }
}

uint32_t TRichCharFormat::SameMask(const TRichCharFormat& Other) const {
  uint32_t Mask = CFM_ALL2;
  Mask &= ~((Effects ^ Other.Effects) & EffectBits);
  if (((Effects ^ Other.Effects) & CFE_AUTOCOLOR) || (!(Effects & CFE_AUTOCOLOR) && Color != Other.Color))
    Mask &= ~CFM_COLOR;
  if (((Effects ^ Other.Effects) & CFE_AUTOBACKCOLOR) ||
      (!(Effects & CFE_AUTOBACKCOLOR) && BackColor != Other.BackColor))
    Mask &= ~CFM_BACKCOLOR;
  if (Height != Other.Height) Mask &= ~CFM_SIZE;
  if (Offset != Other.Offset) Mask &= ~CFM_OFFSET;
  if (Charset != Other.Charset) Mask &= ~CFM_CHARSET;
  if (Face != Other.Face) Mask &= ~CFM_FACE;
  return Mask;
}

void TRichParaFormat::Apply(const PARAFORMAT2& Record) {
  const DWORD Mask = Record.dwMask;
  if (Mask & PFM_NUMBERING) Numbering = Record.wNumbering == PFN_BULLET ? PFN_BULLET : 0;
  if (Mask & PFM_RTLPARA) Effects = (Effects & ~PFE_RTLPARA) | (Record.wEffects & PFE_RTLPARA);
  // With PFM_OFFSETINDENT the start indent moves by the given amount instead of being set.
  if (Mask & PFM_OFFSETINDENT)
    StartIndent =
        int32_t(std::clamp<int64_t>(int64_t(StartIndent) + Record.dxStartIndent, -1 << 24, 1 << 24));
  else if (Mask & PFM_STARTINDENT)
    StartIndent = std::clamp<int32_t>(Record.dxStartIndent, -(1 << 24), 1 << 24);
  if (Mask & PFM_RIGHTINDENT) RightIndent = std::clamp<int32_t>(Record.dxRightIndent, -(1 << 24), 1 << 24);
  if (Mask & PFM_OFFSET) Offset = std::clamp<int32_t>(Record.dxOffset, -(1 << 24), 1 << 24);
  if (Mask & PFM_ALIGNMENT) {
    if (Record.wAlignment >= PFA_LEFT && Record.wAlignment <= PFA_JUSTIFY) Alignment = Record.wAlignment;
  }
  if (Mask & PFM_TABSTOPS) {
    const int Count = std::clamp<int>(Record.cTabCount, 0, MAX_TAB_STOPS);
    Tabs.assign(Record.rgxTabs, Record.rgxTabs + Count);
  }
  if (Record.cbSize == sizeof(PARAFORMAT2)) {
    if (Mask & PFM_PAGEBREAKBEFORE)
      Effects = (Effects & ~PFE_PAGEBREAKBEFORE) | (Record.wEffects & PFE_PAGEBREAKBEFORE);
    if (Mask & PFM_SPACEBEFORE) SpaceBefore = std::clamp<int32_t>(Record.dySpaceBefore, 0, 1 << 20);
    if (Mask & PFM_SPACEAFTER) SpaceAfter = std::clamp<int32_t>(Record.dySpaceAfter, 0, 1 << 20);
    if (Mask & PFM_LINESPACING) {
      LineSpacingRule = Record.bLineSpacingRule <= 5 ? Record.bLineSpacingRule : 0;
      LineSpacing = std::clamp<int32_t>(Record.dyLineSpacing, -(1 << 20), 1 << 20);
    }
  }
}

void TRichParaFormat::Fill(PARAFORMAT2& Record) const {
  const bool Wide = Record.cbSize == sizeof(PARAFORMAT2);
  Record.dwMask = Wide ? PFM_ALL2 : PFM_ALL;
  Record.wNumbering = Numbering;
  Record.wEffects = Wide ? Effects : Effects & PFE_RTLPARA;
  Record.dxStartIndent = StartIndent;
  Record.dxRightIndent = RightIndent;
  Record.dxOffset = Offset;
  Record.wAlignment = Alignment;
  Record.cTabCount = SHORT(std::min<size_t>(Tabs.size(), MAX_TAB_STOPS));
  std::fill(std::begin(Record.rgxTabs), std::end(Record.rgxTabs), 0);
  std::copy_n(Tabs.begin(), Record.cTabCount, Record.rgxTabs);
  if (Wide) {
    Record.dySpaceBefore = SpaceBefore;
    Record.dySpaceAfter = SpaceAfter;
    Record.dyLineSpacing = LineSpacing;
    Record.bLineSpacingRule = LineSpacingRule;
  }
}

uint32_t TRichParaFormat::SameMask(const TRichParaFormat& Other) const {
  uint32_t Mask = PFM_ALL2;
  if (Numbering != Other.Numbering) Mask &= ~PFM_NUMBERING;
  if ((Effects ^ Other.Effects) & PFE_RTLPARA) Mask &= ~PFM_RTLPARA;
  if ((Effects ^ Other.Effects) & PFE_PAGEBREAKBEFORE) Mask &= ~PFM_PAGEBREAKBEFORE;
  if (StartIndent != Other.StartIndent) Mask &= ~(PFM_STARTINDENT | PFM_OFFSETINDENT);
  if (RightIndent != Other.RightIndent) Mask &= ~PFM_RIGHTINDENT;
  if (Offset != Other.Offset) Mask &= ~PFM_OFFSET;
  if (Alignment != Other.Alignment) Mask &= ~PFM_ALIGNMENT;
  if (Tabs != Other.Tabs) Mask &= ~PFM_TABSTOPS;
  if (SpaceBefore != Other.SpaceBefore) Mask &= ~PFM_SPACEBEFORE;
  if (SpaceAfter != Other.SpaceAfter) Mask &= ~PFM_SPACEAFTER;
  if (LineSpacing != Other.LineSpacing || LineSpacingRule != Other.LineSpacingRule) Mask &= ~PFM_LINESPACING;
  return Mask;
}

bool IsCharFormatSize(UINT Size) {
  return Size == sizeof(CHARFORMATA) || Size == sizeof(CHARFORMAT2A);
}
bool IsParaFormatSize(UINT Size) {
  return Size == sizeof(PARAFORMAT) || Size == sizeof(PARAFORMAT2);
}

CHARFORMAT2A WidenCharFormat(const void* Record) {
  CHARFORMAT2A Wide{};
  const UINT Size = *static_cast<const UINT*>(Record);
  std::memcpy(&Wide, Record, std::min<size_t>(Size, sizeof(Wide)));
  if (Size != sizeof(CHARFORMAT2A)) Wide.dwMask &= CFM_ALL;
  return Wide;
}

PARAFORMAT2 WidenParaFormat(const void* Record) {
  PARAFORMAT2 Wide{};
  const UINT Size = *static_cast<const UINT*>(Record);
  std::memcpy(&Wide, Record, std::min<size_t>(Size, sizeof(Wide)));
  if (Size != sizeof(PARAFORMAT2)) Wide.dwMask &= PFM_ALL;
  return Wide;
}

void NarrowCharFormat(const CHARFORMAT2A& Wide, void* Record) {
  const UINT Size = *static_cast<const UINT*>(Record);
  std::memcpy(Record, &Wide, std::min<size_t>(Size, sizeof(Wide)));
  *static_cast<UINT*>(Record) = Size;
}

void NarrowParaFormat(const PARAFORMAT2& Wide, void* Record) {
  const UINT Size = *static_cast<const UINT*>(Record);
  std::memcpy(Record, &Wide, std::min<size_t>(Size, sizeof(Wide)));
  *static_cast<UINT*>(Record) = Size;
}
