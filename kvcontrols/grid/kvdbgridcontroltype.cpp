/*
 * Parses and applies ControlType entries: kind words and copy modes are looked up by exact text in
 * fixed tables, parameters are split on ';', and picture placement, blob headers and link texts
 * are computed from plain values. kvCheckControlTypeList reads a whole list the same way and
 * reports the first line that cannot be painted, so a caller can fall back to plain text.
 */
#include "kvcontrols/grid/kvdbgridcontroltype.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/gdi/rop.h"
#include "platform/rtl/stringlist.h"

namespace {

struct TKindName {
  const char* Name;
  TkvCellKind Kind;
};

// Matched case-sensitively and in full, so "checkbox" or "CheckBox " gives Unknown, not CheckBox.
constexpr TKindName KindNames[] = {
    {"CheckBox", TkvCellKind::CheckBox},       {"Bitmap", TkvCellKind::Bitmap},
    {"ImageIndex", TkvCellKind::ImageIndex},   {"URL-Link", TkvCellKind::URLLink},
    {"CustomEdit", TkvCellKind::CustomEdit},   {"RichEdit", TkvCellKind::RichEdit},
    {"LookupCombo", TkvCellKind::LookupCombo}, {"Combo", TkvCellKind::Combo},
};

struct TCopyModeName {
  const char* Name;
  DWORD Rop;
};

constexpr TCopyModeName CopyModes[] = {
    {"Source Copy", SRCCOPY},          {"Source Paint", SRCPAINT},  {"Source And", SRCAND},
    {"Source Invert", SRCINVERT},      {"Source Erase", SRCERASE},  {"Not Source Copy", NOTSRCCOPY},
    {"Not Source Erase", NOTSRCERASE}, {"Merge Paint", MERGEPAINT},
};

// The painter matches field names exactly, so the check does too.
bool HasFieldNamedExactly(TDataSet* DataSet, const std::string& Name) {
  for (TField* Field : *DataSet->Fields())
    if (Field->FieldName() == Name) return true;
  return false;
}

// Keeps error texts short: a line over 60 characters is cut to its first 57 plus "...", so at most
// 60 characters stand inside the quotes.
std::string Quoted(const std::string& Line) {
  std::string Shown = Line.size() > 60 ? Line.substr(0, 57) + "..." : Line;
  return "\"" + Shown + "\"";
}

}  // namespace

TkvCellKind kvCellKindOf(const std::string& Kind) {
  if (Kind.empty()) return TkvCellKind::None;
  for (const auto& Entry : KindNames)
    if (Kind == Entry.Name) return Entry.Kind;
  return TkvCellKind::Unknown;
}

bool kvIsEditorCellKind(TkvCellKind Kind) {
  return Kind == TkvCellKind::CustomEdit || Kind == TkvCellKind::RichEdit ||
         Kind == TkvCellKind::LookupCombo || Kind == TkvCellKind::Combo;
}

std::string kvControlTypeParameter(const std::string& Parameters, int Index) {
  size_t Start = 0;
  // Skips Index separators: for "A;B;C", Index 1 starts after the first ';' and ends at the next,
  // giving "B", while Index 3 runs out of separators and gives an empty string.
  for (int Token = 0; Token < Index; ++Token) {
    const size_t Next = Parameters.find(';', Start);
    if (Next == std::string::npos) return std::string();
    Start = Next + 1;
  }
  const size_t End = Parameters.find(';', Start);
  return Parameters.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
}

TkvBitmapFit kvBitmapFitOf(const std::string& FitMode) {
  if (FitMode == "Original Size") return TkvBitmapFit::OriginalSize;
  if (FitMode == "Stretch To Fit") return TkvBitmapFit::StretchToFit;
  if (FitMode == "Fit Height") return TkvBitmapFit::FitHeight;
  if (FitMode == "Fit Width") return TkvBitmapFit::FitWidth;
  return TkvBitmapFit::None;
}

DWORD kvBitmapCopyModeOf(const std::string& CopyMode) {
  for (const auto& Entry : CopyModes)
    if (CopyMode == Entry.Name) return Entry.Rop;
  return SRCCOPY;
}

bool kvBitmapPlacement(TkvBitmapFit Fit, int CW, int CH, int PW, int PH, int L, int T, int ColLine,
                       int RowLine, RECT& Source, RECT& Dest) {
  // A zero or negative picture size is rejected first, which also keeps the divisions by PW and PH
  // below from dividing by zero.
  if (PW < 1 || PH < 1) return false;
  // Products of picture and cell sizes go past 32 bits for large pictures.
  switch (Fit) {
    case TkvBitmapFit::OriginalSize: {
      const int Width = std::min(PW, CW - 1);
      const int Height = std::min(PH, CH - 1);
      if (Width < 1 || Height < 1) return false;
      Source = RECT{0, 0, Width, Height};
      Dest = RECT{L + ColLine, T + RowLine, L + Width + 1, T + Height + 1};
      return true;
    }
    case TkvBitmapFit::FitHeight: {
      // Scales the width to the cell height: a 200 x 100 picture in a 30 x 20 cell gives W2 = 40,
      // wider than 30, so 200 * 30 / 40 = 150 source columns are drawn into 30 pixels.
      const int64_t W2 = int64_t(PW) * CH / PH;
      int SourceWidth = PW;
      int64_t DrawnWidth = W2;
      if (W2 > CW) {
        SourceWidth = int(int64_t(PW) * CW / W2);
        DrawnWidth = CW;
      }
      if (DrawnWidth <= 2 || CH <= 2) return false;
      Source = RECT{0, 0, SourceWidth, PH};
      Dest = RECT{L + ColLine, T, L + int(DrawnWidth), T + CH - RowLine};
      return true;
    }
    case TkvBitmapFit::FitWidth: {
      // Mirror of FitHeight: a 100 x 50 picture in a 40 x 30 cell gives H2 = 20, within the cell,
      // so the whole picture is drawn 40 wide and 20 high.
      const int64_t H2 = int64_t(CW) * PH / PW;
      int SourceHeight = PH;
      int64_t DrawnHeight = H2;
      if (H2 > CH) {
        SourceHeight = int(int64_t(PH) * CH / H2);
        DrawnHeight = CH;
      }
      if (CW <= 2 || DrawnHeight <= 2) return false;
      Source = RECT{0, 0, PW, SourceHeight};
      Dest = RECT{L + ColLine, T, L + CW, T + int(DrawnHeight) - RowLine};
      return true;
    }
    default:
      return false;
  }
}

size_t kvBitmapBlobStart(const uint8_t* Data, size_t Size) {
  if (!Data || Size < 8) return 0;
  const uint16_t First = uint16_t(Data[0] | Data[1] << 8);
  const uint16_t Second = uint16_t(Data[2] | Data[3] << 8);
  const uint32_t Length =
      uint32_t(Data[4]) | uint32_t(Data[5]) << 8 | uint32_t(Data[6]) << 16 | uint32_t(Data[7]) << 24;
  // The header counts only when its length field equals exactly the number of bytes after it; any
  // mismatch means the data starts at 0.
  return First == 1 && Second == 256 && uint64_t(Length) == uint64_t(Size) - 8 ? 8 : 0;
}

void kvSplitURLText(const std::string& Text, std::string& Display, std::string& Address) {
  // Both parts are taken before either is written: the cell painter splits a text into itself.
  const size_t First = Text.find('#');
  std::string Shown = Text.substr(0, First);
  std::string Target;
  if (First != std::string::npos) {
    const size_t Second = Text.find('#', First + 1);
    Target = Text.substr(First + 1, Second == std::string::npos ? std::string::npos : Second - First - 1);
  }
  // A text with no '#', or an empty address part, links to its own display text: "Docs" and
  // "Docs##x" both give "Docs" for both parts.
  if (Target.empty()) Target = Shown;
  Display = std::move(Shown);
  Address = std::move(Target);
}

std::string kvCheckControlTypeList(const TStrings& ControlType, TDataSet* DataSet) {
  // Field names are checked only against an open data set; with a closed or missing one every
  // well-formed line passes.
  const bool CheckFields = DataSet && DataSet->Active();
  for (int Index = 0; Index < ControlType.Count(); ++Index) {
    const std::string Line = ControlType[Index];
    // Checking stops at the first failing line, so the message names only that line, numbered from
    // 1.
    const std::string Where = "line " + std::to_string(Index + 1) + " " + Quoted(Line);
    const size_t First = Line.find(';');
    // A line with no ';' or starting with one (an empty field name) fails; a missing second ';'
    // does not, and the kind then runs to the end of the line.
    if (First == std::string::npos || First == 0) return Where + " is not field;kind;parameters";
    const size_t Second = Line.find(';', First + 1);
    const std::string Kind =
        Line.substr(First + 1, Second == std::string::npos ? std::string::npos : Second - First - 1);
    if (kvCellKindOf(Kind) == TkvCellKind::Unknown || kvCellKindOf(Kind) == TkvCellKind::None)
      return Where + " has no known kind";
    if (CheckFields && !HasFieldNamedExactly(DataSet, Line.substr(0, First)))
      return Where + " names no field of the data set";
  }
  return std::string();
}
