// The streams of the library's rich edit: the growing memory stream's steps, and the stream-in
// contract -- half of each request, plain text's line ends as CR LF (also across chunks), rich
// text passed unchanged (binary data too), and the chunk limit of partial loads.
#include "kvcontrols/grid/kvricheditstream.h"

#include <gtest/gtest.h>

#include <string>

#include "kvcontrols/grid/kvrichmemorystream.h"

namespace {

std::string ReadAll(const std::string& Input, int32_t Request, int Limit, bool Plain, int* Chunks = nullptr) {
  TMemoryStream Stream;
  Stream.Write(Input.data(), int32_t(Input.size()));
  Stream.SetPosition(0);
  TConversion Converter;
  TkvRichStreamReader Reader(Converter, Stream, Limit, Plain);
  std::string Out;
  std::string Buffer(size_t(Request), '\0');
  int Count = 0;
  while (true) {
    const int32_t Got = Reader.Read(Buffer.data(), Request);
    EXPECT_LE(Got, Request) << "a chunk never exceeds the request";
    if (Got == 0) break;
    ++Count;
    Out.append(Buffer.data(), size_t(Got));
  }
  if (Chunks) *Chunks = Count;
  return Out;
}

TEST(KvRichStreamReader, LineEndsAndChunks) {
  struct TCase {
    const char* Name;
    std::string Input;
    int32_t Request;
    bool Plain;
    std::string Expected;
  };
  const TCase Cases[] = {
      {"every line end as CR LF", "a\nb\rc\r\nd", 64, true, "a\r\nb\r\nc\r\nd"},
      {"a CR at a chunk's end is no lost line end", "ab\rcd\ref", 6, true, "ab\r\ncd\r\nef"},
      {"a CR LF split over two chunks is one line end", "ab\r\ncd", 6, true, "ab\r\ncd"},
      {"a CR at the very end", "ab\r", 4, true, "ab\r\n"},
      {"bare CRs in a row", "\r\r\r", 4, true, "\r\n\r\n\r\n"},
      {"rich text passes unchanged, binary data too", std::string("{\\rtf1 \\bin4 \r\n\n\r}", 17), 6, false,
       std::string("{\\rtf1 \\bin4 \r\n\n\r}", 17)},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(ReadAll(Case.Input, Case.Request, 0, Case.Plain), Case.Expected);
  }
}

TEST(KvRichStreamReader, ChunkLimitOfPartialLoads) {
  const std::string Rtf =
      "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Times;}}{\\colortbl;}\\pard\\plain{\\b bold}{\\i more} and more "
      "text}";
  int Chunks = 0;
  // A limit of 2 delivers exactly one chunk (half of the request).
  EXPECT_EQ(ReadAll(Rtf, 40, 2, false, &Chunks), Rtf.substr(0, 20));
  EXPECT_EQ(Chunks, 1);
  // The chunk that reaches a limit of 3 (the second) ends at its first "{" after "\pard",
  // closed there.
  const std::string Second = Rtf.substr(40, 40);
  ASSERT_NE(Second.find("\\pard"), std::string::npos);
  const size_t Brace = Second.find('{', Second.find("\\pard"));
  EXPECT_EQ(ReadAll(Rtf, 80, 3, false, &Chunks), Rtf.substr(0, 40) + Second.substr(0, Brace) + "}");
  EXPECT_EQ(Chunks, 2);
  EXPECT_EQ(ReadAll(Rtf, 80, 0, false), Rtf) << "no limit: everything";
}

class TOpenMemoryStream : public TkvRichMemoryStream {
 public:
  using TkvRichMemoryStream::Capacity;
};

TEST(KvRichMemoryStream, GrowsIn128KiBSteps) {
  TOpenMemoryStream Stream;
  const char Byte = 'x';
  Stream.Write(&Byte, 1);
  EXPECT_EQ(Stream.Capacity(), 131072);
  Stream.SetSize(131073);
  EXPECT_EQ(Stream.Capacity(), 262144);
  Stream.SetSize(0);
  EXPECT_EQ(Stream.Capacity(), 0);
}

}  // namespace
