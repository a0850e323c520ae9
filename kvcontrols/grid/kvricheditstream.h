#pragma once
// What the library's rich edit's stream-in hands the window chunk by chunk: half of
// each request read through the converter, plain text's line ends (LF, CR, CR LF) written as
// CR LF, and a count of chunks against a limit for partial loads: once the count reaches the
// limit the chunk ends at the first "{" after the first "\pard" (which becomes "}"), and the next
// request gets nothing.
//
// A CR at the end of one chunk may be the first half of a CR LF split over two: it is held back
// and written with the next chunk, so no line end is lost or doubled. Rich text passes unchanged:
// its line ends mean nothing to the reader, and rewriting them would damage binary data ("\bin").

#include <cstdint>
#include <string>

#include "platform/richedit/conversion.h"
#include "platform/rtl/streams.h"

class TkvRichStreamReader {
 public:
  TkvRichStreamReader(TConversion& Converter, TStream& Stream, int ParagraphLimit, bool PlainText)
      : FConverter(Converter), FStream(Stream), FLimit(ParagraphLimit), FPlainText(PlainText) {}

  // Fills Buffer with at most Count bytes for a request of Count; 0 at the end.
  int32_t Read(char* Buffer, int32_t Count);
  int Counter() const { return FCounter; }

 private:
  int32_t ReadChunk(char* Buffer, int32_t Count);

  TConversion& FConverter;
  TStream& FStream;
  int FLimit;
  bool FPlainText;
  int FCounter = 0;
  bool FHeldCR = false;
  bool FEnded = false;
};
