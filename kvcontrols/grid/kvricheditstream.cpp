#include "kvcontrols/grid/kvricheditstream.h"

#include <cstdlib>
#include <cstring>
#include <vector>

int32_t TkvRichStreamReader::Read(char* Buffer, int32_t Count) {
  if (FEnded || Count <= 0) return 0;
  if (FLimit > 0 && FCounter >= FLimit) return 0;
  // A chunk that held back its only byte (a CR) hands out nothing, which the window would take
  // for the end: read on until there is something to give or the source ends.
  for (;;) {
    const int32_t Out = ReadChunk(Buffer, Count);
    if (Out > 0 || FEnded || Count < 4 || (FLimit > 0 && FCounter >= FLimit)) return Out;
  }
}

int32_t TkvRichStreamReader::ReadChunk(char* Buffer, int32_t Count) {
  // Half of the request, so that every byte can become two (a line end written as CR LF).
  const int32_t Half = (Count - (FHeldCR ? 2 : 0)) / 2;
  std::vector<char> Read(size_t(Half) + 1, '\0');
  const int32_t Got = Half > 0 ? FConverter.ConvertReadStream(FStream, Read.data(), Half) : 0;
  int32_t Out = 0;
  if (!FPlainText) {
    std::memcpy(Buffer, Read.data(), size_t(Got));
    Out = Got;
  } else {
    int32_t Index = 0;
    if (FHeldCR) {
      FHeldCR = false;
      Buffer[Out++] = '\r';
      Buffer[Out++] = '\n';
      if (Got > 0 && Read[0] == '\n') Index = 1;
    }
    for (; Index < Got; ++Index) {
      const char Byte = Read[size_t(Index)];
      if (Byte == '\r') {
        if (Index + 1 == Got) {
          FHeldCR = true;  // perhaps the first half of a CR LF
          break;
        }
        if (Read[size_t(Index) + 1] == '\n') ++Index;
        Buffer[Out++] = '\r';
        Buffer[Out++] = '\n';
      } else if (Byte == '\n') {
        Buffer[Out++] = '\r';
        Buffer[Out++] = '\n';
      } else {
        Buffer[Out++] = Byte;
      }
    }
  }
  if (Got == 0) {
    FEnded = true;
    return Out;  // a CR held back at the very end
  }
  if (FLimit > 0) {
    ++FCounter;
    if (FCounter == FLimit) {
      // The last chunk of a partial load ends where the first paragraph's formatting opens a
      // group, closed there, so what was read forms a whole.
      const std::string_view Text(Buffer, size_t(Out));
      const size_t Pard = Text.find("\\pard");
      const size_t Brace = Pard == std::string_view::npos ? std::string_view::npos : Text.find('{', Pard);
      if (Brace != std::string_view::npos) {
        Buffer[Brace] = '}';
        Out = int32_t(Brace) + 1;
      }
    }
    ++FCounter;
  }
  return Out;
}
