#pragma once
// The formats a rich-text document holds: the character format of a run of text and the
// paragraph format of a paragraph, with the conversions to and from the records of the window's
// messages. A record carries a mask: setting changes only the members it names, and reading
// reports in it which members are the same over the whole range read (a member whose bit is
// clear is "mixed").

#include <cstdint>
#include <string>
#include <vector>

#include "platform/richedit/richedit.h"

// A window shows characters from one point up to 1638 points (heights in twips).
constexpr int32_t RichMinCharHeight = 20;
constexpr int32_t RichMaxCharHeight = 32760;

// A size in points as a record's height, held to what a window shows: any size a program or a
// user's typing gives fits without overflowing on the way to twips.
int32_t RichCharHeightOfPoints(int64_t Points);

struct TRichCharFormat {
  std::string Face = "Arial";  // UTF-8, at most 31 bytes
  uint8_t Charset = 0;
  uint8_t PitchAndFamily = 0;
  int32_t Height = 200;  // twips
  int32_t Offset = 0;    // twips above the baseline
  // CFE_ bits: bold, italic, underline, strike-out, protected, link, automatic colours.
  uint32_t Effects = CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR;
  COLORREF Color = 0;      // when CFE_AUTOCOLOR is clear
  COLORREF BackColor = 0;  // when CFE_AUTOBACKCOLOR is clear

  bool operator==(const TRichCharFormat&) const = default;
  size_t Hash() const;

  // Takes the members the record's mask names. A CHARFORMATA (cbSize 60) carries no back colour.
  void Apply(const CHARFORMAT2A& Record);
  // Fills every member of the record (mask CFM_ALL2 for a CHARFORMAT2A, CFM_ALL for the short one).
  void Fill(CHARFORMAT2A& Record) const;
  // The CFM_ bits of the members that equal Other's.
  uint32_t SameMask(const TRichCharFormat& Other) const;
};

struct TRichParaFormat {
  uint16_t Numbering = 0;  // PFN_BULLET or 0
  uint16_t Effects = 0;    // PFE_RTLPARA, PFE_PAGEBREAKBEFORE
  int32_t StartIndent = 0;
  int32_t RightIndent = 0;
  int32_t Offset = 0;
  uint16_t Alignment = PFA_LEFT;
  std::vector<int32_t> Tabs;  // ascending, at most MAX_TAB_STOPS
  int32_t SpaceBefore = 0;
  int32_t SpaceAfter = 0;
  int32_t LineSpacing = 0;
  uint8_t LineSpacingRule = 0;

  bool operator==(const TRichParaFormat&) const = default;

  // Takes the members the mask names. A PARAFORMAT (cbSize 156) carries no spacing.
  void Apply(const PARAFORMAT2& Record);
  void Fill(PARAFORMAT2& Record) const;
  uint32_t SameMask(const TRichParaFormat& Other) const;
};

// A record's size as the window accepts it: 0 for a size that is neither of the two forms.
bool IsCharFormatSize(UINT Size);
bool IsParaFormatSize(UINT Size);
// A record of either size as the long form, the mask cut to what the short form carries.
CHARFORMAT2A WidenCharFormat(const void* Record);
PARAFORMAT2 WidenParaFormat(const void* Record);
// Copies the long form back into a record of the size it names.
void NarrowCharFormat(const CHARFORMAT2A& Wide, void* Record);
void NarrowParaFormat(const PARAFORMAT2& Wide, void* Record);
