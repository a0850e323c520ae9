// Arbitrary bytes as a grid's ControlType list, a picture blob and cell sizes. The check must end;
// each line's kind and parameters must split without running past the line; a picture placed
// by its fit must land inside the cell; the blob's start must lie inside the blob.
#include <algorithm>
#include <cstdint>
#include <string>

#include "kvcontrols/grid/kvdbgridcontroltype.h"
#include "platform/rtl/assertion.h"
#include "platform/rtl/stringlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 8) return 0;
  const int CW = Data[0], CH = Data[1], PW = 1 + Data[2] * 37, PH = 1 + Data[3] * 29;
  const int ColLine = Data[4] & 1, RowLine = (Data[4] >> 1) & 1;
  const std::string Text(reinterpret_cast<const char*>(Data + 5), Size - 5);
  TStringList List;
  List.SetText(Text);
  (void)kvCheckControlTypeList(List, nullptr);
  for (int Index = 0; Index < List.Count(); ++Index) {
    const std::string Line = List[Index];
    (void)kvCellKindOf(Line);
    for (int Token = 0; Token < 3; ++Token)
      KORCAM_ASSERT(kvControlTypeParameter(Line, Token).size() <= Line.size());
    (void)kvBitmapCopyModeOf(Line);
    std::string Display, Address;
    kvSplitURLText(Line, Display, Address);
    KORCAM_ASSERT(Display.size() <= Line.size() && Address.size() <= Line.size());
    KORCAM_ASSERT(!Address.empty() || Display.empty());
    const TkvBitmapFit Fit = kvBitmapFitOf(kvControlTypeParameter(Line, 0));
    RECT Source{}, Dest{};
    if (kvBitmapPlacement(Fit, CW, CH, PW, PH, 10, 20, ColLine, RowLine, Source, Dest)) {
      KORCAM_ASSERT(Source.left == 0 && Source.top == 0 && Source.right <= PW && Source.bottom <= PH);
      KORCAM_ASSERT(Dest.left >= 10 && Dest.top >= 20 && Dest.right <= 10 + std::max(CW, 2) + 1 &&
                    Dest.bottom <= 20 + std::max(CH, 2) + 1);
    }
  }
  const size_t Start = kvBitmapBlobStart(Data + 5, Size - 5);
  KORCAM_ASSERT(Start == 0 || Start == 8);
  return 0;
}
