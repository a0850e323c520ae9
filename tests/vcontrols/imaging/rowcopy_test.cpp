// A row copied through a byte table and a mirror, from pixels of three bytes and of four (the
// fourth dropped): the vector steps (sixteen pixels, or 64 bytes, at a time and a masked or
// pixel-by-pixel rest) against the literal rule, at every width around the steps' edges. Nothing
// past the row's last byte is written.

#include "vcontrols/imaging/rowcopy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcontrols/imaging/vectorpath.h"

namespace {

TEST(RowCopyTest, VectorStepsMatchTheRuleAtEveryEdge) {
  vcfx::TvcRowCopy Table;
  Table.Table = true;
  uint32_t State = 99;
  // Every value maps somewhere else, both halves of the table are read.
  for (int Value = 0; Value < 256; ++Value) Table.Bytes[Value] = uint8_t((255 - Value) ^ (Value * 37 >> 3));
  std::vector<int32_t> Widths;
  for (int32_t Width = 1; Width <= 70; ++Width) Widths.push_back(Width);
  for (int32_t Width : {85, 86, 1279, 1280, 1281}) Widths.push_back(Width);
  for (const int32_t SourceBytes : {3, 4})
    for (const bool Mirror : {false, true})
      for (const bool WithTable : {false, true}) {
        vcfx::TvcRowCopy Copy = Table;
        Copy.Table = WithTable;
        Copy.Mirror = Mirror;
        for (const int32_t Width : Widths) {
          SCOPED_TRACE(std::string(Mirror ? "mirror" : "straight") +
                       (WithTable ? " through the table, " : ", ") + std::to_string(Width) + " pixels of " +
                       std::to_string(SourceBytes) + " bytes");
          const size_t Bytes = 3 * size_t(Width);
          std::vector<uint8_t> Source(size_t(SourceBytes) * size_t(Width));
          for (uint8_t& Byte : Source) Byte = uint8_t((State = State * 1664525u + 1013904223u) >> 24);
          std::vector<uint8_t> Expected(Bytes + 64, 0xA5);
          for (int32_t X = 0; X < Width; ++X)
            for (int Channel = 0; Channel < 3; ++Channel) {
              const uint8_t Value =
                  Source[size_t(SourceBytes) * size_t(Mirror ? Width - 1 - X : X) + Channel];
              Expected[3 * size_t(X) + Channel] = WithTable ? Table.Bytes[Value] : Value;
            }
          std::vector<uint8_t> Actual(Bytes + 64, 0xA5), Plain(Bytes + 64, 0xA5);
          vcfx::CopyRowThrough(Copy, Source.data(), SourceBytes, Actual.data(), Width);
          vcfx::CopyRowThroughPlain(Copy, Source.data(), SourceBytes, Plain.data(), Width);
          ASSERT_EQ(Actual, Expected);
          ASSERT_EQ(Plain, Expected);
        }
      }
}

// The copy only pays with the vector units; a path forced narrower turns it off.
TEST(RowCopyTest, PaysOnlyOnTheWidestPath) {
  const TvcVectorPath Previous = vcSetVectorPath(TvcVectorPath::Wide);
  EXPECT_FALSE(vcfx::RowCopyPays());
  vcSetVectorPath(Previous);
}

}  // namespace
