// The sponge: every pixel, in raster order, takes the value of a pixel displaced at random. It
// draws three words a pixel from the generator (one when the first draw is 0) and moves one
// pixel; a pixel may read one that was just replaced.
//
// The words depend only on the generator's state and their position, so they are made ahead, a
// chunk at a time, with the vector units. Which words start a pixel follows from one bit a word
// (whether a first draw there would be 0: the pixel then takes one word, else three), through a
// small automaton that reads eight such bits at a time. The starts pick the pixels' words out of
// the chunk, and the displacements of many pixels are worked out side by side. A draw that
// rejects its word (the bounded draw's rare retry) is found there and that pixel is drawn by the
// rule, word by word; the walk goes on after its words. Then the pixels are moved, in raster
// order.
//
// On several threads the word stream is cut into bands, each worked out alone: its chain of
// starts entered at its first word with that chain's displacements, and where the chains entered
// at its second and third words meet that one. The bands' entries and first pixels then follow
// from one band to the next, and each band's displacements are written into one list. Then bands
// of rows are moved side by side (see "the moves on threads" below).

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

#include "vcontrols/imaging/pixeleffects.h"
#include "vcontrols/imaging/vectorpath.h"

#if VC_HAS_WIDE_PATH
#include <immintrin.h>
#endif

#if defined(__GNUC__) && !defined(__clang__)
// The compiler's 512-bit shifts and products fill the unused operand of their masked forms with a
// value left undefined on purpose, which its own checks of uninitialised values then report once
// the forms are inlined here.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace vcfx {

namespace {

// --- the generator's words --------------------------------------------------------------------

// Words First ... First + Count - 1 from State.
void FillWordsPlain(uint64_t State, uint64_t First, uint32_t* Words, int32_t Count) {
  uint64_t Value = State + (First + 1) * TvcRandom::Increment;
  for (int32_t I = 0; I < Count; ++I, Value += TvcRandom::Increment) Words[I] = TvcRandom::Mix(Value);
}

#if VC_HAS_WIDE_PATH
// Value x (High:Low) modulo 2^64 in each 64-bit lane, from three 32 x 32-bit products.
VC_WIDE_TARGET inline __m256i Multiply64(__m256i Value, __m256i Low, __m256i High) {
  const __m256i Cross =
      _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(Value, 32), Low), _mm256_mul_epu32(Value, High));
  return _mm256_add_epi64(_mm256_mul_epu32(Value, Low), _mm256_slli_epi64(Cross, 32));
}

// The generator's mixer in four lanes; the word is the high half of each lane.
VC_WIDE_TARGET inline __m256i MixLanes(__m256i Value) {
  const __m256i Low1 = _mm256_set1_epi64x(0x1CE4E5B9), High1 = _mm256_set1_epi64x(0xBF58476D);
  const __m256i Low2 = _mm256_set1_epi64x(0x133111EB), High2 = _mm256_set1_epi64x(0x94D049BB);
  Value = Multiply64(_mm256_xor_si256(Value, _mm256_srli_epi64(Value, 30)), Low1, High1);
  Value = Multiply64(_mm256_xor_si256(Value, _mm256_srli_epi64(Value, 27)), Low2, High2);
  return _mm256_xor_si256(Value, _mm256_srli_epi64(Value, 31));
}

// Eight words at a time: the even positions in one register, the odd in another, so that one
// blend puts the high halves in order. Returns the words done.
VC_WIDE_TARGET __attribute__((noinline)) int32_t FillWordsWide(uint64_t State, uint64_t First,
                                                               uint32_t* Words, int32_t Count) {
  constexpr uint64_t Step = TvcRandom::Increment;
  const uint64_t Base = State + (First + 1) * Step;
  __m256i Even = _mm256_setr_epi64x(int64_t(Base), int64_t(Base + 2 * Step), int64_t(Base + 4 * Step),
                                    int64_t(Base + 6 * Step));
  __m256i Odd = _mm256_setr_epi64x(int64_t(Base + Step), int64_t(Base + 3 * Step), int64_t(Base + 5 * Step),
                                   int64_t(Base + 7 * Step));
  const __m256i Advance = _mm256_set1_epi64x(int64_t(8 * Step));
  int32_t I = 0;
  for (; I + 8 <= Count; I += 8) {
    const __m256i WordLanes = _mm256_blend_epi32(_mm256_srli_epi64(MixLanes(Even), 32), MixLanes(Odd), 0xAA);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Words + I), WordLanes);
    Even = _mm256_add_epi64(Even, Advance);
    Odd = _mm256_add_epi64(Odd, Advance);
  }
  return I;
}

// The mixer in eight lanes with the 64-byte units' own 64-bit multiply (the 32-byte units need
// three 32-bit products for one), all but its last step: that one is done on the words.
VC_WIDEST_TARGET inline __m512i MixLanesWidest(__m512i Value) {
  const __m512i First = _mm512_set1_epi64(int64_t(0xBF58476D1CE4E5B9ull)),
                Second = _mm512_set1_epi64(int64_t(0x94D049BB133111EBull));
  Value = _mm512_mullo_epi64(_mm512_xor_si512(Value, _mm512_srli_epi64(Value, 30)), First);
  return _mm512_mullo_epi64(_mm512_xor_si512(Value, _mm512_srli_epi64(Value, 27)), Second);
}

// Sixteen words from the generator's values at even (Even) and odd (Odd) positions, as in the
// 32-byte form. The high halves are put in order by a shuffle (the 64-byte units shift on one
// port and shuffle on the other), and the mixer's last step, x ^ x >> 31, is done on them: its
// high half is hi ^ hi >> 31.
VC_WIDEST_TARGET inline __m512i SixteenWords(__m512i Even, __m512i Odd) {
  const __m512i High =
      _mm512_mask_shuffle_epi32(MixLanesWidest(Odd), __mmask16(0x5555), MixLanesWidest(Even), _MM_PERM_CDAB);
  return _mm512_xor_si512(High, _mm512_srli_epi32(High, 31));
}

// The generator's values of sixteen words from word First on, at even and odd positions.
VC_WIDEST_TARGET inline void FirstValues(uint64_t State, uint64_t First, __m512i& Even, __m512i& Odd) {
  constexpr uint64_t Step = TvcRandom::Increment;
  const uint64_t Base = State + (First + 1) * Step;
  Even = _mm512_add_epi64(
      _mm512_set1_epi64(int64_t(Base)),
      _mm512_setr_epi64(0, int64_t(2 * Step), int64_t(4 * Step), int64_t(6 * Step), int64_t(8 * Step),
                        int64_t(10 * Step), int64_t(12 * Step), int64_t(14 * Step)));
  Odd = _mm512_add_epi64(Even, _mm512_set1_epi64(int64_t(Step)));
}

// Sixteen words at a time. The still bits of the first StillCount words (at most Limit) go into
// Still on the way, a compare on the port the shifts leave free.
VC_WIDEST_TARGET __attribute__((noinline)) int32_t FillWordsWidest(uint64_t State, uint64_t First,
                                                                   uint32_t* Words, int32_t Count,
                                                                   uint32_t Limit = 0,
                                                                   uint8_t* Still = nullptr,
                                                                   int32_t StillCount = 0) {
  __m512i Even, Odd;
  FirstValues(State, First, Even, Odd);
  const __m512i Advance = _mm512_set1_epi64(int64_t(16 * TvcRandom::Increment));
  int32_t I = 0;
  for (; I + 16 <= Count; I += 16) {
    const __m512i WordLanes = SixteenWords(Even, Odd);
    _mm512_storeu_si512(Words + I, WordLanes);
    if (I < StillCount) {
      const uint16_t Bits = _mm512_cmple_epu32_mask(WordLanes, _mm512_set1_epi32(int32_t(Limit)));
      std::memcpy(Still + I / 8, &Bits, 2);
    }
    Even = _mm512_add_epi64(Even, Advance);
    Odd = _mm512_add_epi64(Odd, Advance);
  }
  return I;
}
#endif

void FillWords(uint64_t State, uint64_t First, uint32_t* Words, int32_t Count, TvcVectorPath Path) {
  int32_t Done = 0;
#if VC_HAS_WIDE_PATH
  if (Path == TvcVectorPath::Widest)
    Done = FillWordsWidest(State, First, Words, Count);
  else if (Path == TvcVectorPath::Wide)
    Done = FillWordsWide(State, First, Words, Count);
#endif
  FillWordsPlain(State, First + uint64_t(Done), Words + Done, Count - Done);
}

// --- which words start a pixel ----------------------------------------------------------------

// The words of a chunk: a multiple of 64, small enough that a chunk's words, bits and lanes stay
// in the first-level cache.
constexpr int32_t ChunkWords = 2048;
constexpr int32_t ChunkBytes = ChunkWords / 8;
// Words made past a chunk: a pixel that starts at its last word draws two more, and the vector
// loops read a little past what they use.
constexpr int32_t WordsAfter = 32;

// A first draw of Word is 0 (before any rejection) exactly when Word x Amount < 2^32.
constexpr uint32_t StillLimit(uint32_t Amount) {
  return 0xFFFFFFFFu / Amount;
}

// Bit i of Bits (Count / 8 bytes) is set where a pixel that starts at word i stands still.
void StillBitsPlain(const uint32_t* Words, int32_t From, int32_t Count, uint32_t Limit, uint8_t* Bits) {
  for (int32_t I = From; I < Count; I += 8) {
    uint32_t Byte = 0;
    for (int32_t K = 0; K < 8; ++K) Byte |= uint32_t(Words[I + K] <= Limit) << K;
    Bits[I / 8] = uint8_t(Byte);
  }
}

#if VC_HAS_WIDE_PATH
VC_WIDE_TARGET __attribute__((noinline)) void StillBitsWide(const uint32_t* Words, int32_t Count,
                                                            uint32_t Limit, uint8_t* Bits) {
  const __m256i LimitLanes = _mm256_set1_epi32(int32_t(Limit));
  for (int32_t I = 0; I < Count; I += 8) {
    const __m256i WordLanes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Words + I));
    const __m256i Still = _mm256_cmpeq_epi32(_mm256_min_epu32(WordLanes, LimitLanes), WordLanes);
    Bits[I / 8] = uint8_t(_mm256_movemask_ps(_mm256_castsi256_ps(Still)));
  }
}

VC_WIDEST_TARGET __attribute__((noinline)) void StillBitsWidest(const uint32_t* Words, int32_t Count,
                                                                uint32_t Limit, uint8_t* Bits) {
  const __m512i LimitLanes = _mm512_set1_epi32(int32_t(Limit));
  for (int32_t I = 0; I < Count; I += 16) {
    const uint16_t Still = _mm512_cmple_epu32_mask(_mm512_loadu_si512(Words + I), LimitLanes);
    std::memcpy(Bits + I / 8, &Still, 2);
  }
}
#endif

void StillBits(const uint32_t* Words, int32_t Count, uint32_t Limit, uint8_t* Bits, TvcVectorPath Path) {
#if VC_HAS_WIDE_PATH
  if (Path == TvcVectorPath::Widest) return StillBitsWidest(Words, Count, Limit, Bits);
  if (Path == TvcVectorPath::Wide) return StillBitsWide(Words, Count, Limit, Bits);
#endif
  StillBitsPlain(Words, 0, Count, Limit, Bits);
}

// How many bits a byte has set (a table: without a processor option the compiler makes a library
// call of every bit count, and the walks count bits for every eight words).
constexpr std::array<uint8_t, 256> MakeBitCounts() {
  std::array<uint8_t, 256> Counts{};
  for (uint32_t I = 1; I < 256; ++I) Counts[I] = uint8_t(Counts[I / 2] + (I & 1));
  return Counts;
}
constexpr std::array<uint8_t, 256> BitCounts = MakeBitCounts();

// The chain of starts over eight words. Entering with the first start Entry words in (0, 1 or
// 2), a byte of still bits gives a byte of start bits and the entry of the next eight words. The
// table holds, for each still byte, the three results side by side, 21 bits each from bit
// 21 x entry: in the low six bits the next byte's field offset (21 x its entry), then the number
// of starts in four bits, then the start bits. A step is one shift by the last step's low six
// bits (the processor's own masking of a shift count), with no lookup on the chain from one byte
// to the next.
constexpr uint32_t FieldBits = 21;
constexpr uint32_t StartCount(uint64_t Step) {
  return uint32_t(Step >> 6 & 0xF);
}
constexpr uint8_t StartBits(uint64_t Step) {
  return uint8_t(Step >> 10);
}
constexpr uint32_t NextField(uint64_t Step) {
  return uint32_t(Step & 63);
}
constexpr std::array<uint64_t, 256> MakeStartTable() {
  std::array<uint64_t, 256> Table{};
  for (uint32_t Still = 0; Still < 256; ++Still)
    for (uint32_t Entry = 0; Entry < 3; ++Entry) {
      uint32_t Skip = Entry, Starts = 0;
      for (uint32_t Bit = 0; Bit < 8; ++Bit) {
        if (Skip > 0) {
          --Skip;
          continue;
        }
        Starts |= 1u << Bit;
        Skip = (Still >> Bit & 1) ? 0 : 2;
      }
      Table[Still] |= uint64_t(Starts << 10 | uint32_t(BitCounts[Starts]) << 6 | Skip * FieldBits)
                      << (FieldBits * Entry);
    }
  return Table;
}
constexpr std::array<uint64_t, 256> StartTable = MakeStartTable();

// How many start bits Bytes bytes of them hold, counted eight bytes at a time, off the chain.
inline int32_t CountStarts(const uint8_t* Starts, int32_t Bytes) {
  int32_t Found = 0, I = 0;
  for (; I + 8 <= Bytes; I += 8) {
    uint64_t Eight;
    std::memcpy(&Eight, Starts + I, 8);
    Found += std::popcount(Eight);
  }
  for (; I < Bytes; ++I) Found += BitCounts[Starts[I]];
  return Found;
}

// The start bits of Bytes bytes of still bits, entered at Entry, and how many there are; returns
// the entry after them.
inline uint32_t ChainStartsIn(const uint8_t* Still, int32_t Bytes, uint32_t Entry, uint8_t* Starts,
                              int32_t& Count) {
  uint64_t Step = FieldBits * Entry;
  for (int32_t I = 0; I < Bytes; ++I) {
    Step = StartTable[Still[I]] >> (Step & 63);
    Starts[I] = StartBits(Step);
  }
  Count = CountStarts(Starts, Bytes);
  return NextField(Step) / FieldBits;
}

#if VC_HAS_WIDE_PATH
// With the processor's own shift by a register's count and its own bit count.
VC_WIDEST_TARGET __attribute__((noinline)) uint32_t ChainStartsWidest(const uint8_t* Still, int32_t Bytes,
                                                                      uint32_t Entry, uint8_t* Starts,
                                                                      int32_t& Count) {
  return ChainStartsIn(Still, Bytes, Entry, Starts, Count);
}
#endif

uint32_t ChainStarts(const uint8_t* Still, int32_t Bytes, uint32_t Entry, uint8_t* Starts, int32_t& Count,
                     TvcVectorPath Path) {
#if VC_HAS_WIDE_PATH
  if (Path == TvcVectorPath::Widest) return ChainStartsWidest(Still, Bytes, Entry, Starts, Count);
#endif
  return ChainStartsIn(Still, Bytes, Entry, Starts, Count);
}

#if VC_HAS_WIDE_PATH
// A chunk's words from word First on (ChunkWords and WordsAfter more), their still bits into
// Still, and the chain of starts over them entered at Entry, as ChainStarts follows it, in the
// same loop: the chain's steps wait on one another, a shift each, and run on the scalar units
// while the vector units make the next words. The chain reads the still bits back from memory
// a few words behind: a compare's bits moved to a scalar register take a turn on a port the
// multiplies need, where a store of them does not. Returns the entry after the chunk.
VC_WIDEST_TARGET __attribute__((noinline)) uint32_t WordsAndStartsWidest(uint64_t State, uint64_t First,
                                                                         uint32_t* Words, uint32_t Limit,
                                                                         uint8_t* Still, uint32_t Entry,
                                                                         uint8_t* Starts, int32_t& Count) {
  constexpr int32_t Block = 32;  // words made before the chain follows their still bits
  static_assert(ChunkWords % Block == 0);
  __m512i Even, Odd;
  FirstValues(State, First, Even, Odd);
  const __m512i Advance = _mm512_set1_epi64(int64_t(16 * TvcRandom::Increment));
  const __m512i Limits = _mm512_set1_epi32(int32_t(Limit));
  uint64_t Step = FieldBits * Entry;
  for (int32_t From = 0; From < ChunkWords; From += Block) {
    for (int32_t I = From; I < From + Block; I += 16) {
      const __m512i WordLanes = SixteenWords(Even, Odd);
      _mm512_storeu_si512(Words + I, WordLanes);
      _store_mask16(reinterpret_cast<__mmask16*>(Still + I / 8), _mm512_cmple_epu32_mask(WordLanes, Limits));
      Even = _mm512_add_epi64(Even, Advance);
      Odd = _mm512_add_epi64(Odd, Advance);
    }
    for (int32_t Byte = From / 8; Byte < (From + Block) / 8; ++Byte) {
      Step = StartTable[Still[Byte]] >> (Step & 63);
      Starts[Byte] = StartBits(Step);
    }
  }
  for (int32_t I = ChunkWords; I < ChunkWords + WordsAfter; I += 16) {
    _mm512_storeu_si512(Words + I, SixteenWords(Even, Odd));
    Even = _mm512_add_epi64(Even, Advance);
    Odd = _mm512_add_epi64(Odd, Advance);
  }
  Count = CountStarts(Starts, ChunkBytes);
  return NextField(Step) / FieldBits;
}
static_assert(WordsAfter % 16 == 0);
#endif

// The word of the Nth start (counted from 0) in the start bits.
int32_t NthStart(const uint8_t* Starts, int32_t Nth) {
  for (int32_t Byte = 0;; ++Byte) {
    const int32_t Count = BitCounts[Starts[Byte]];
    if (Nth < Count) {
      uint32_t Bits = Starts[Byte];
      for (int32_t K = 0; K < Nth; ++K) Bits &= Bits - 1;
      return 8 * Byte + std::countr_zero(Bits);
    }
    Nth -= Count;
  }
}

// --- displacements ------------------------------------------------------------------------------

// A displacement as the moves read it: dx and dy in the two 16-bit halves (the amounts with
// codes stay below 2^15).
constexpr uint32_t Displacement(int32_t Dx, int32_t Dy) {
  return (uint32_t(Dx) & 0xFFFF) | uint32_t(Dy) << 16;
}
constexpr int32_t CodedAmounts = 32767;

// Whether a draw of Range on a word whose product with it has this low half rejects the word.
inline bool Rejects(uint32_t Low, uint32_t Range) {
  return Low < Range && Low < (0u - Range) % Range;
}

// The code of a pixel from its three words; false when one of its draws rejects its word.
inline bool PixelCode(uint32_t First, uint32_t Across, uint32_t Down, uint32_t Amount, uint32_t& Code) {
  const uint64_t FirstProduct = uint64_t(First) * Amount;
  if (Rejects(uint32_t(FirstProduct), Amount)) return false;
  const uint32_t R = uint32_t(FirstProduct >> 32);
  if (R == 0) {
    Code = 0;
    return true;
  }
  const uint32_t Range = 2 * R;
  const uint64_t AcrossProduct = uint64_t(Across) * Range, DownProduct = uint64_t(Down) * Range;
  if (Rejects(uint32_t(AcrossProduct), Range) || Rejects(uint32_t(DownProduct), Range)) return false;
  Code = Displacement(int32_t(R - uint32_t(AcrossProduct >> 32)), int32_t(R - uint32_t(DownProduct >> 32)));
  return true;
}

// The generator's words from a fixed state, drawn one after the other from Index on.
struct TWordSource {
  uint64_t State = 0;
  uint64_t Index = 0;  // the next word to draw
  uint32_t operator()() { return TvcRandom::Word(State, Index++); }
};

// The draws of a pixel whose draws start at word Index, by the generator's own rule: the
// displacement and the word after its draws.
uint64_t DrawByRule(int32_t Amount, uint64_t State, uint64_t Index, int32_t& Dx, int32_t& Dy) {
  TWordSource Words{State, Index};
  const int32_t R = TvcRandom::BelowFrom(Amount, Words);
  Dx = R - TvcRandom::BelowFrom(2 * R, Words);
  Dy = R - TvcRandom::BelowFrom(2 * R, Words);
  return Words.Index;
}

// The codes of the pixels that start at the set bits of Starts (Count words; Words holds them
// and WordsAfter more), in order, at most Limit of them. Returns how many were made: all of
// them, or those before the first pixel one of whose draws rejects its word.
int32_t CodesPlain(const uint32_t* Words, const uint8_t* Starts, int32_t Count, uint32_t Amount,
                   int32_t Limit, uint32_t* Codes) {
  int32_t Made = 0;
  for (int32_t Byte = 0; Byte < Count / 8 && Made < Limit; ++Byte)
    for (uint32_t Bits = Starts[Byte]; Bits != 0 && Made < Limit; Bits &= Bits - 1) {
      const int32_t I = 8 * Byte + std::countr_zero(Bits);
      if (!PixelCode(Words[I], Words[I + 1], Words[I + 2], Amount, Codes[Made])) return Made;
      ++Made;
    }
  return Made;
}

#if VC_HAS_WIDE_PATH
// The first of the lanes in Candidates (lanes whose low halves came below their range) whose draw
// really rejects its word, checked by the scalar rule in lane order; Lanes when none does.
inline int32_t FirstRejected(uint32_t Candidates, const uint32_t* First, const uint32_t* Across,
                             const uint32_t* Down, uint32_t Amount, int32_t Lanes) {
  for (; Candidates != 0; Candidates &= Candidates - 1) {
    const int32_t Lane = std::countr_zero(Candidates);
    uint32_t Code;
    if (!PixelCode(First[Lane], Across[Lane], Down[Lane], Amount, Code)) return Lane;
  }
  return Lanes;
}

// The 32-byte form: the draws of eight words side by side, as if a pixel started at each, then
// the codes of the words where a pixel does start packed together by a permutation from a table
// (one per byte of start bits). Working out the words where no pixel starts costs less than
// packing each pixel's three words first (three stores where one does).
constexpr std::array<uint64_t, 256> MakeGatherTable() {
  std::array<uint64_t, 256> Table{};
  for (uint32_t Bits = 0; Bits < 256; ++Bits) {
    uint32_t Lane = 0;
    for (uint32_t Bit = 0; Bit < 8; ++Bit)
      if (Bits >> Bit & 1) Table[Bits] |= uint64_t(Bit) << (8 * Lane++);
  }
  return Table;
}
constexpr std::array<uint64_t, 256> GatherTable = MakeGatherTable();

// High and low halves of the unsigned products of eight 32-bit lanes.
VC_WIDE_TARGET inline void MultiplyLanes(__m256i A, __m256i B, __m256i& High, __m256i& Low) {
  const __m256i Even = _mm256_mul_epu32(A, B);
  const __m256i Odd = _mm256_mul_epu32(_mm256_srli_epi64(A, 32), _mm256_srli_epi64(B, 32));
  High = _mm256_blend_epi32(_mm256_srli_epi64(Even, 32), Odd, 0xAA);
  Low = _mm256_blend_epi32(Even, _mm256_slli_epi64(Odd, 32), 0xAA);
}

// A < B for unsigned lanes, as a bit per lane.
VC_WIDE_TARGET inline uint32_t BelowBits(__m256i A, __m256i B) {
  const __m256i Bias = _mm256_set1_epi32(int32_t(0x80000000));
  return uint32_t(_mm256_movemask_ps(
      _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_xor_si256(B, Bias), _mm256_xor_si256(A, Bias)))));
}

VC_WIDE_TARGET __attribute__((noinline)) int32_t CodesWide(const uint32_t* Words, const uint8_t* Starts,
                                                           int32_t Count, uint32_t Amount, int32_t Limit,
                                                           uint32_t* Codes) {
  const __m256i AmountLanes = _mm256_set1_epi32(int32_t(Amount)), Low16 = _mm256_set1_epi32(0xFFFF);
  int32_t Pixels = 0;
  for (int32_t I = 0; I < Count && Pixels < Limit; I += 8) {
    const uint32_t Bits = Starts[I / 8];
    const __m256i W0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Words + I));
    const __m256i W1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Words + I + 1));
    const __m256i W2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Words + I + 2));
    __m256i R, Low0, H1, Low1, H2, Low2;
    MultiplyLanes(W0, AmountLanes, R, Low0);
    const __m256i Range = _mm256_add_epi32(R, R);
    MultiplyLanes(W1, Range, H1, Low1);
    MultiplyLanes(W2, Range, H2, Low2);
    const __m256i Code = _mm256_or_si256(_mm256_and_si256(_mm256_sub_epi32(R, H1), Low16),
                                         _mm256_slli_epi32(_mm256_sub_epi32(R, H2), 16));
    const __m256i Order = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(int64_t(GatherTable[Bits])));
    const __m256i Packed = _mm256_permutevar8x32_epi32(Code, Order);
    const int32_t Moved = BitCounts[Bits], Room = Limit - Pixels;
    // No store past the last pixel: the codes of the next band may follow.
    if (Room >= 8)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(Codes + Pixels), Packed);
    else
      _mm256_maskstore_epi32(reinterpret_cast<int*>(Codes + Pixels),
                             _mm256_cmpgt_epi32(_mm256_set1_epi32(std::min(Moved, Room)),
                                                _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)),
                             Packed);
    const uint32_t Candidates =
        (BelowBits(Low0, AmountLanes) | BelowBits(Low1, Range) | BelowBits(Low2, Range)) & Bits;
    if (Candidates != 0) {
      const int32_t Lane = FirstRejected(Candidates, Words + I, Words + I + 1, Words + I + 2, Amount, 8);
      if (Lane < 8) {
        const int32_t Pixel = Pixels + BitCounts[Bits & ((1u << Lane) - 1)];
        if (Pixel < Limit) return Pixel;
      }
    }
    Pixels += Moved;
  }
  return std::min(Pixels, Limit);
}

// The 64-byte form packs first: a piece of the chunk at a time, the three words of every pixel
// that starts in it are put together (the lanes of the starts among sixteen words by the units'
// own compress, then each word kind by a permute of those lanes, a whole register stored per
// kind), then the codes are worked out sixteen pixels at a time. Working out every word as if a
// pixel started there, as the 32-byte form does, costs the 64-byte units more than the compress:
// about a third of the words start a pixel. Half a chunk a piece: the codes' loop ends where the
// processor cannot foresee it, and a quarter of a chunk ended it often enough to cost a twentieth
// of the sponge; the packed words still stay in the first-level cache with the chunk's.
constexpr int32_t CodePiece = 1024;
// The packed words of a piece: the first, across and down words of its pixels, each list with
// room for a whole register stored at its last pixel and read one past it.
constexpr int32_t PackedRoom = CodePiece + 32;
constexpr size_t PackedWords = 3 * PackedRoom;
static_assert(ChunkWords % CodePiece == 0);

// The high halves of the unsigned products of sixteen 32-bit lanes, from the products of the even
// lanes (Even) and of the odd lanes (Odd), 64 bits in each pair of lanes: one permute of the two
// (a shift and a blend took two operations).
VC_WIDEST_TARGET inline __m512i HighHalves(__m512i Even, __m512i Odd) {
  const __m512i Highs = _mm512_setr_epi32(1, 17, 3, 19, 5, 21, 7, 23, 9, 25, 11, 27, 13, 29, 15, 31);
  return _mm512_permutex2var_epi32(Even, Highs, Odd);
}

// The codes of Count packed pixels (First, Across and Down hold their words and more), at most
// sixteen a step; returns Count, or the first pixel one of whose draws rejects its word.
VC_WIDEST_TARGET inline int32_t PackedCodesWidest(const uint32_t* First, const uint32_t* Across,
                                                  const uint32_t* Down, int32_t Count, uint32_t Amount,
                                                  uint32_t* Codes) {
  const __m512i AmountLanes = _mm512_set1_epi32(int32_t(Amount)), Low16 = _mm512_set1_epi32(0xFFFF);
  for (int32_t P = 0; P < Count; P += 16) {
    // A load one word further on puts the odd lanes where the products read (the even places).
    const __m512i Even0 = _mm512_mul_epu32(_mm512_loadu_si512(First + P), AmountLanes);
    const __m512i Odd0 = _mm512_mul_epu32(_mm512_loadu_si512(First + P + 1), AmountLanes);
    const __m512i R = HighHalves(Even0, Odd0);
    const __m512i Range = _mm512_add_epi32(R, R), RangeOdd = _mm512_srli_epi64(Range, 32);
    const __m512i Even1 = _mm512_mul_epu32(_mm512_loadu_si512(Across + P), Range);
    const __m512i Odd1 = _mm512_mul_epu32(_mm512_loadu_si512(Across + P + 1), RangeOdd);
    const __m512i Even2 = _mm512_mul_epu32(_mm512_loadu_si512(Down + P), Range);
    const __m512i Odd2 = _mm512_mul_epu32(_mm512_loadu_si512(Down + P + 1), RangeOdd);
    const __m512i Code =
        _mm512_ternarylogic_epi32(_mm512_sub_epi32(R, HighHalves(Even1, Odd1)), Low16,
                                  _mm512_slli_epi32(_mm512_sub_epi32(R, HighHalves(Even2, Odd2)), 16),
                                  0xEA);  // a & b | c
    const __mmask16 Valid = Count - P >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (Count - P)) - 1);
    _mm512_mask_storeu_epi32(Codes + P, Valid, Code);
    // A draw rejects its word only where the low half of its product lies below its range. The
    // low halves stand in the even places of the products; the least of a pair of lanes' first
    // draws says the pair may reject, and a rare hit is checked pixel by pixel by the rule.
    const uint32_t Suspects =
        uint32_t(_mm512_mask_cmplt_epu32_mask(__mmask16(0x5555), _mm512_min_epu32(Even0, Odd0), AmountLanes) |
                 _mm512_mask_cmplt_epu32_mask(__mmask16(0x5555), _mm512_min_epu32(Even1, Even2), Range) |
                 _mm512_mask_cmplt_epu32_mask(__mmask16(0x5555), _mm512_min_epu32(Odd1, Odd2), RangeOdd));
    const uint32_t Candidates = (Suspects | Suspects << 1) & Valid;
    if (Candidates != 0) {
      const int32_t Lane = FirstRejected(Candidates, First + P, Across + P, Down + P, Amount, 16);
      if (Lane < 16) return P + Lane;
    }
  }
  return Count;
}

// Packed holds PackedWords words.
VC_WIDEST_TARGET __attribute__((noinline)) int32_t CodesWidest(const uint32_t* Words, const uint8_t* Starts,
                                                               int32_t Count, uint32_t Amount, int32_t Limit,
                                                               uint32_t* Codes, uint32_t* Packed) {
  uint32_t* const First = Packed;
  uint32_t* const Across = First + PackedRoom;
  uint32_t* const Down = Across + PackedRoom;
  const __m512i Lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i One = _mm512_set1_epi32(1), Two = _mm512_set1_epi32(2);
  int32_t Made = 0;
  for (int32_t Piece = 0; Piece < Count && Made < Limit; Piece += CodePiece) {
    int32_t Pixels = 0;
    // The across and down words, a word or two further on, are picked from this register and the
    // next: a load one or two words on would straddle two cache lines.
    __m512i Here = _mm512_loadu_si512(Words + Piece);
    for (int32_t I = Piece; I < Piece + CodePiece; I += 16) {
      const __m512i Next = _mm512_loadu_si512(Words + I + 16);
      uint16_t Bits;
      std::memcpy(&Bits, Starts + I / 8, 2);
      const __m512i Order = _mm512_maskz_compress_epi32(Bits, Lanes);
      _mm512_storeu_si512(First + Pixels, _mm512_permutexvar_epi32(Order, Here));
      _mm512_storeu_si512(Across + Pixels,
                          _mm512_permutex2var_epi32(Here, _mm512_add_epi32(Order, One), Next));
      _mm512_storeu_si512(Down + Pixels, _mm512_permutex2var_epi32(Here, _mm512_add_epi32(Order, Two), Next));
      Pixels += BitCounts[Bits & 0xFF] + BitCounts[Bits >> 8];
      Here = Next;
    }
    // No code past Limit: the codes of the next band may follow.
    const int32_t Wanted = std::min(Pixels, Limit - Made);
    const int32_t Done = PackedCodesWidest(First, Across, Down, Wanted, Amount, Codes + Made);
    Made += Done;
    if (Done < Wanted) return Made;
  }
  return Made;
}
#endif

// A walk's words and packed words start on a cache line: the vector loops read and write them a
// whole register at a time, and a register that straddles two lines costs two accesses.
constexpr size_t LineWords = 64 / sizeof(uint32_t);
constexpr size_t WholeLines(size_t Words) {
  return (Words + LineWords - 1) / LineWords * LineWords;
}
// Memory handed to walks, rounded up to the next line; the caller asks for LineWords more.
uint32_t* LineAligned(uint32_t* Memory) {
  const auto Address = reinterpret_cast<uintptr_t>(Memory);
  return Memory + (WholeLines(Address) - Address) / sizeof(uint32_t);
}
// Where the parts of a walk's memory start, in 32-bit words: the words, the still bits and start
// bits (each with a little room after), the packed words.
constexpr size_t WalkStillAt = ChunkWords + WordsAfter;
constexpr size_t WalkStartsAt = WalkStillAt + ChunkBytes / 4 + 4;
constexpr size_t WalkPackedAt = WholeLines(WalkStartsAt + ChunkBytes / 4 + 4);
static_assert(WalkStillAt % LineWords == 0);
// The memory one walk of the word stream uses (one per thread), in 32-bit words.
constexpr size_t WalkMemoryWords = WholeLines(WalkPackedAt
#if VC_HAS_WIDE_PATH
                                              + PackedWords
#endif
);

// A walk along the word stream, a chunk at a time: where it stands is the word of the next
// pixel's first draw, as a chunk's first word (Base) and how far into it (Entry).
class TSpongeWalk {
 public:
  TSpongeWalk(uint64_t State, int32_t Amount, TvcVectorPath Path, uint32_t* Memory)
      : FState(State),
        FAmount(uint32_t(Amount)),
        FLimit(StillLimit(uint32_t(Amount))),
        FPath(Path),
        FWords(Memory),
        FStill(reinterpret_cast<uint8_t*>(Memory + WalkStillAt)),
        FStarts(reinterpret_cast<uint8_t*>(Memory + WalkStartsAt)),
        FPacked(Memory + WalkPackedAt) {}

  uint64_t Base = 0;
  uint32_t Entry = 0;

  // The codes of the next pixels into Codes (at most Limit, and at most a chunk's worth), and
  // the walk moved past their draws. Still, when given, holds the chunk's still bits already.
  int32_t Next(int32_t Limit, uint32_t* Codes, const uint8_t* Still = nullptr) {
    int32_t Starts;
    uint32_t Exit;
    if (Still) {
      FillChunk();
      Exit = ChainStarts(Still, ChunkBytes, Entry, FStarts, Starts, FPath);
    } else {
      Exit = StillAndStarts(Starts);
    }
    const int32_t Made = this->Codes(Limit, Codes);
    if (Made == Limit) {
      if (Made == 0) return 0;
      // Cut short: the walk goes on after the last pixel's draws (one word if it stood still).
      const int32_t Last = NthStart(FStarts, Made - 1);
      Restart(Base + uint64_t(Last) + (FWords[Last] <= FLimit ? 1 : 3));
      return Made;
    }
    // Did the chunk end, or a pixel's draws reject a word? Every pixel that starts in the chunk
    // makes a code unless a draw rejects.
    if (Made == Starts) {
      Base += ChunkWords;
      Entry = Exit;
      return Made;
    }
    // That pixel by the rule, and the walk from the word after its draws.
    int32_t Dx, Dy;
    const uint64_t Start = Base + uint64_t(NthStart(FStarts, Made));
    Restart(DrawByRule(int32_t(FAmount), FState, Start, Dx, Dy));
    Codes[Made] = Displacement(Dx, Dy);
    FRejected = true;
    return Made + 1;
  }

  // Whether a pixel drawn by the rule ended the last chunk early.
  bool Rejected() const { return FRejected; }
  void ClearRejected() { FRejected = false; }

  // The words of the chunk at Base, and their still bits into Bits (which a band keeps).
  void Still(uint8_t* Bits) {
#if VC_HAS_WIDE_PATH
    if (FPath == TvcVectorPath::Widest) {
      const int32_t Count = ChunkWords + WordsAfter;
      const int32_t Done = FillWordsWidest(FState, Base, FWords, Count, FLimit, Bits, ChunkWords);
      FillWordsPlain(FState, Base + uint64_t(Done), FWords + Done, Count - Done);
      return;
    }
#endif
    FillChunk();
    StillBits(FWords, ChunkWords, FLimit, Bits, FPath);
  }
  // The words of the chunk at Base, their still bits (into Bits, the walk's own by default) and
  // the chain of starts over them from Entry: returns the entry after the chunk, and the starts'
  // count in Count.
  uint32_t StillAndStarts(int32_t& Count, uint8_t* Bits = nullptr) {
    if (!Bits) Bits = FStill;
#if VC_HAS_WIDE_PATH
    if (FPath == TvcVectorPath::Widest)
      return WordsAndStartsWidest(FState, Base, FWords, FLimit, Bits, Entry, FStarts, Count);
#endif
    Still(Bits);
    return ChainStarts(Bits, ChunkBytes, Entry, FStarts, Count, FPath);
  }
  // The words of the chunk at Base.
  void FillChunk() {
    FillWords(FState, Base, FWords, ChunkWords + WordsAfter, FPath);
  }
  // The start bits of the chunk's pixels, which the caller may write.
  uint8_t* Starts() {
    return FStarts;
  }
  TvcVectorPath Path() const {
    return FPath;
  }
  // The codes of the pixels that start at the start bits in the chunk's words, at most Limit:
  // all of them, or those before the first whose draws reject a word.
  int32_t Codes(int32_t Limit, uint32_t* Codes) const {
#if VC_HAS_WIDE_PATH
    if (FPath == TvcVectorPath::Widest)
      return CodesWidest(FWords, FStarts, ChunkWords, FAmount, Limit, Codes, FPacked);
    if (FPath == TvcVectorPath::Wide) return CodesWide(FWords, FStarts, ChunkWords, FAmount, Limit, Codes);
#endif
    return CodesPlain(FWords, FStarts, ChunkWords, FAmount, Limit, Codes);
  }

 private:
  void Restart(uint64_t Word) {
    Base = Word;
    Entry = 0;
  }

  uint64_t FState;
  uint32_t FAmount, FLimit;
  TvcVectorPath FPath;
  uint32_t* FWords;
  uint8_t* FStill;
  uint8_t* FStarts;
  uint32_t* FPacked;  // the 64-byte form's packed words
  bool FRejected = false;
};

// --- the moves ------------------------------------------------------------------------------------

inline void MovePixel(uint8_t* Target, const uint8_t* Source) {
  uint16_t BlueGreen;
  std::memcpy(&BlueGreen, Source, 2);
  const uint8_t Red = Source[2];
  std::memcpy(Target, &BlueGreen, 2);
  Target[2] = Red;
}

// The row of a move's sources that the moves reach first: the farthest below, Reach rows down. Its
// bytes are first read by the gathers, at columns that jump about, which the processor's own
// fetching does not follow; so the moves fetch that row a stretch ahead of the column they make
// (FrontAhead bytes), as a stream. Without it, a picture larger than the caches nearest the
// processor (1920 x 1080) moved at half the speed of a smaller one.
constexpr int32_t FrontAhead = 1024;
struct TMoveFront {
  const uint8_t* Row;  // the farthest row below, within the picture
  int32_t Last;        // its last byte's offset
  void Fetch(int32_t X) const { __builtin_prefetch(Row + std::min(3 * X + FrontAhead, Last)); }
};

#if VC_HAS_WIDE_PATH
// The moves of the pixels of a row from From on that need no clamp, eight at a time with the
// 32-byte units, as the 64-byte form below does sixteen.
VC_WIDE_TARGET __attribute__((noinline)) int32_t MoveInnerWide(uint8_t* Row, const uint32_t* ByColumn,
                                                               int32_t From, int32_t To, int32_t RowSize,
                                                               TMoveFront Front) {
  const __m256i Lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i Zero = _mm256_setzero_si256(), Three = _mm256_set1_epi32(3);
  const __m256i RowSizes = _mm256_set1_epi32(RowSize);
  const __m256i PackLane =
      _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
  const __m256i PackLanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
  int32_t X = From;
  for (; X + 8 <= To; X += 8) {
    Front.Fetch(X);
    const __m256i Code = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ByColumn + X));
    const __m256i Dx = _mm256_srai_epi32(_mm256_slli_epi32(Code, 16), 16), Dy = _mm256_srai_epi32(Code, 16);
    const __m256i SourceLane = _mm256_add_epi32(Lanes, Dx);
    const __m256i Offset =
        _mm256_add_epi32(_mm256_mullo_epi32(Dy, RowSizes), _mm256_mullo_epi32(SourceLane, Three));
    uint8_t* const Target = Row + 3 * X;
    __m256i Pixels = _mm256_i32gather_epi32(reinterpret_cast<const int*>(Target), Offset, 1);
    __m256i Earlier =
        _mm256_andnot_si256(_mm256_cmpgt_epi32(Zero, SourceLane),
                            _mm256_and_si256(_mm256_cmpeq_epi32(Dy, Zero), _mm256_cmpgt_epi32(Zero, Dx)));
    while (!_mm256_testz_si256(Earlier, Earlier)) {
      Pixels = _mm256_blendv_epi8(Pixels, _mm256_permutevar8x32_epi32(Pixels, SourceLane), Earlier);
      Earlier = _mm256_and_si256(Earlier, _mm256_permutevar8x32_epi32(Earlier, SourceLane));
    }
    const __m256i Packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(Pixels, PackLane), PackLanes);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Target), _mm256_castsi256_si128(Packed));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(Target + 16), _mm256_extracti128_si256(Packed, 1));
  }
  return X;
}

// The end of a step of sixteen moves on the 64-byte units. Each lane's new value is one of 32:
// the sixteen sources as read (Read, 0 ... 15) or the sixteen pixels the last step wrote
// (Written, 16 ... 31). A lane in Linked takes another's: the new value of an earlier lane of the
// sixteen, or one the last step wrote, as the low five bits of SourceLane say. An earlier lane may
// itself have taken another's, so the links are followed by doubling: four rounds cover the
// longest chain (fifteen links), without a branch on how long the chains are (the processor could
// not foresee it). Then the sixteen pixels are written at Target and become Written.
VC_WIDEST_TARGET inline void PlaceSixteen(uint8_t* Target, __m512i Read, __m512i& Written, __mmask16 Linked,
                                          __m512i SourceLane, int32_t Count = 16) {
  const __m512i Lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i WrittenLanes = _mm512_add_epi32(Lanes, _mm512_set1_epi32(16));
  __m512i Link = _mm512_mask_blend_epi32(Linked, Lanes, SourceLane);
  for (int32_t Round = 0; Round < 4; ++Round) Link = _mm512_permutex2var_epi32(Link, Link, WrittenLanes);
  const __m512i Pixels = _mm512_permutex2var_epi32(Read, Link, Written);
  // The three bytes of each lane's pixel packed to the front of each 16-byte lane, then the
  // lanes' twelve bytes put together: 48 bytes, sixteen pixels.
  const __m512i PackLane =
      _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
  const __m512i PackLanes = _mm512_setr_epi32(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 15, 15, 15, 15);
  const __m512i Packed = _mm512_permutexvar_epi32(PackLanes, _mm512_shuffle_epi8(Pixels, PackLane));
  // Two stores of exactly the sixteen pixels' bytes: a masked store of a whole register would
  // hold up the next step's reads of the bytes after them. A row's last step may move fewer.
  if (Count == 16) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Target), _mm512_castsi512_si256(Packed));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Target + 32), _mm512_extracti32x4_epi32(Packed, 2));
  } else {
    _mm512_mask_storeu_epi8(Target, (uint64_t(1) << (3 * Count)) - 1, Packed);
  }
  Written = Pixels;
}

// Sixteen moves of pixels that need no clamp, from column X of Row on, with the 64-byte units:
// the sources of the sixteen in one gather (four bytes each, as the plain moves read them), then
// the sixteen written in one store. The gather reads every source before any of the sixteen is
// written, so a pixel whose source is an earlier one of the sixteen (same row, to the left) takes
// that pixel's new value from the register instead, and is not read (see PlaceSixteen); so does
// one whose source the last step wrote (Written, when Kept): read back from memory so soon, it
// would wait for that store to reach the cache. Sources further left were written by earlier
// stores, sources to the right and in other rows are read as the plain moves read them.
// RowSize x Reach stays far below 2^31, and RowSize below 2^15.
VC_WIDEST_TARGET inline __attribute__((always_inline)) void InnerSixteen(uint8_t* Row,
                                                                         const uint32_t* ByColumn, int32_t X,
                                                                         int32_t RowSize, __m512i& Written,
                                                                         __mmask16 Kept) {
  const __m512i Lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i LaneBytes = _mm512_mullo_epi32(Lanes, _mm512_set1_epi32(3));
  const __m512i InRowLimit = _mm512_set1_epi32(0x10000), DxSign = _mm512_set1_epi32(0x8000);
  // A code's two halves times 3 and RowSize, added: the source's offset from the pixel's.
  const __m512i Steps = _mm512_set1_epi32(int32_t(uint32_t(RowSize) << 16 | 3));
  const __m512i Sixteen = _mm512_set1_epi32(0xFFF0);
  const __m512i Code = _mm512_loadu_si512(ByColumn + X);
  // The source's lane if in this row: lane + dx in the low half, dy left in the high half.
  const __m512i SourceLane = _mm512_add_epi16(Code, Lanes);
  const __m512i Offset = _mm512_add_epi32(_mm512_madd_epi16(Code, Steps), LaneBytes);
  uint8_t* const Target = Row + 3 * X;
  const __mmask16 InRow = _mm512_cmplt_epu32_mask(Code, InRowLimit);
  const __mmask16 Behind = Kept & InRow & _mm512_cmpge_epu32_mask(SourceLane, Sixteen);
  const __mmask16 Earlier =
      InRow & _mm512_test_epi32_mask(Code, DxSign) & _mm512_testn_epi32_mask(SourceLane, DxSign);
  const __m512i Read =
      _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), __mmask16(~(Behind | Earlier)), Offset, Target, 1);
  PlaceSixteen(Target, Read, Written, Behind | Earlier, SourceLane);
}
#endif

// The rows the moves work on: the whole picture, or a band's window of consecutive rows (from
// row Top on) of a picture of Width x Height, where the edges clamp the displacements.
struct TMoveRows {
  uint8_t* First = nullptr;  // row Top
  int32_t Top = 0, Width = 0, Height = 0, RowSize = 0;
  uint8_t* Row(int32_t Y) const { return First + ptrdiff_t(Y - Top) * RowSize; }
  uint8_t* At(int32_t X, int32_t Y) const { return Row(Y) + ptrdiff_t(X) * 3; }
};

#if VC_HAS_WIDE_PATH
// Count moves (at most sixteen) from column X of row Y on, of pixels whose sources may lie past
// the picture's edges (clamped to them), as InnerSixteen does; a source in the row is one whose
// clamped row is this one, whatever its displacement. A source in the last column is read from
// one byte before it, so that no read passes its row's end. Needs a width of at least 2, and
// RowSize x Reach far below 2^31.
VC_WIDEST_TARGET inline __attribute__((always_inline)) void ClampedSixteen(const TMoveRows& Image,
                                                                           const uint32_t* ByColumn,
                                                                           int32_t X, int32_t Count,
                                                                           int32_t Y, __m512i& Written,
                                                                           __mmask16 Kept) {
  const __m512i Lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i Zero = _mm512_setzero_si512(), Three = _mm512_set1_epi32(3);
  const __m512i LastColumn = _mm512_set1_epi32(Image.Width - 1),
                LastRow = _mm512_set1_epi32(Image.Height - 1);
  const __m512i Row = _mm512_set1_epi32(Y), RowSizes = _mm512_set1_epi32(Image.RowSize);
  const __m512i Minus16 = _mm512_set1_epi32(-16);
  const __mmask16 Moved = Count >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << Count) - 1);
  const __m512i Code = _mm512_maskz_loadu_epi32(Moved, ByColumn + X);
  const __m512i Dx = _mm512_srai_epi32(_mm512_slli_epi32(Code, 16), 16), Dy = _mm512_srai_epi32(Code, 16);
  const __m512i Column = _mm512_add_epi32(_mm512_set1_epi32(X), Lanes);
  const __m512i SourceColumn =
      _mm512_min_epi32(_mm512_max_epi32(_mm512_add_epi32(Column, Dx), Zero), LastColumn);
  const __m512i Rows =
      _mm512_sub_epi32(_mm512_min_epi32(_mm512_max_epi32(_mm512_add_epi32(Row, Dy), Zero), LastRow), Row);
  const __m512i SourceLane = _mm512_sub_epi32(SourceColumn, _mm512_set1_epi32(X));  // if in this row
  const __mmask16 AtEnd = _mm512_cmpeq_epi32_mask(SourceColumn, LastColumn);
  const __m512i Offset =
      _mm512_add_epi32(_mm512_mullo_epi32(Rows, RowSizes), _mm512_mullo_epi32(SourceLane, Three));
  const __m512i ReadAt = _mm512_mask_sub_epi32(Offset, AtEnd, Offset, _mm512_set1_epi32(1));
  uint8_t* const Target = Image.Row(Y) + 3 * X;
  const __mmask16 InRow = _mm512_cmpeq_epi32_mask(Rows, Zero);
  const __mmask16 Behind =
      Kept & InRow & _mm512_cmplt_epi32_mask(SourceLane, Zero) & _mm512_cmpge_epi32_mask(SourceLane, Minus16);
  const __mmask16 Earlier =
      InRow & _mm512_cmpge_epi32_mask(SourceLane, Zero) & _mm512_cmplt_epi32_mask(SourceLane, Lanes);
  const __mmask16 Reads = __mmask16(~(Behind | Earlier) & Moved);
  __m512i Read = _mm512_mask_i32gather_epi32(Zero, Reads, ReadAt, Target, 1);
  Read = _mm512_mask_srli_epi32(Read, AtEnd & Reads, Read, 8);
  PlaceSixteen(Target, Read, Written, Behind | Earlier, SourceLane, Count);
}

// The moves of pixels X0 ... X1 - 1 of row Y sixteen at a time, those from Left to Right with no
// clamp (Left - X0 and Right - Left multiples of sixteen unless Left is X1), the others clamped,
// a last step of fewer masked. The pixels the last step wrote stay in a register from one step to
// the next, across the three parts.
VC_WIDEST_TARGET __attribute__((noinline)) void MoveRowWidest(const TMoveRows& Image,
                                                              const uint32_t* ByColumn, int32_t X0,
                                                              int32_t Left, int32_t Right, int32_t X1,
                                                              int32_t Y, TMoveFront Front) {
  __m512i Written = _mm512_setzero_si512();
  __mmask16 Kept = 0;
  int32_t X = X0;
  for (; X < Left; X += 16, Kept = 0xFFFF)
    ClampedSixteen(Image, ByColumn, X, std::min(16, Left - X), Y, Written, Kept);
  // (The row's size read once: the stores could alias it, and it would be read every step.)
  const int32_t RowSize = Image.RowSize;
  for (uint8_t* const Row = Image.Row(Y); X < Right; X += 16, Kept = 0xFFFF) {
    Front.Fetch(X);
    InnerSixteen(Row, ByColumn, X, RowSize, Written, Kept);
  }
  for (; X < X1; X += 16, Kept = 0xFFFF)
    ClampedSixteen(Image, ByColumn, X, std::min(16, X1 - X), Y, Written, Kept);
}
#endif

TMoveRows WholePicture(const TvcRaster& Image) {
  return TMoveRows{Image.Pixels, 0, Image.Width, Image.Height, Image.RowSize};
}

// Moves pixels X0 ... X1 - 1 of row Y; Codes holds their codes from X0 on. The rows hold every
// source of the row (Reach rows above and below it, within the picture). Pixels at least Reach
// from every edge (one more from the right edge) need no clamp, and their sources are never the
// last pixel of a row: a source is read as four bytes, one load where three bytes take two. The
// fourth byte, unused, is the next pixel's first, inside the rows. Far displacements fetch their
// sources ahead (they lie rows away, out of the nearer caches).
void MoveRow(const TMoveRows& Image, int32_t Reach, const uint32_t* Codes, int32_t X0, int32_t X1, int32_t Y,
             TvcVectorPath Path) {
  const int32_t W = Image.Width, H = Image.Height;
  const ptrdiff_t RowSize = Image.RowSize;
  uint8_t* const Row = Image.Row(Y);
  const uint32_t* const ByColumn = Codes - X0;  // indexed by column below, read from X0 on
  const bool InnerRow = Y >= Reach && Y < H - Reach;
  const int32_t InnerLeft = InnerRow ? std::min(Reach, W) : W;
  const int32_t InnerRight = InnerRow ? std::max(InnerLeft, W - Reach - 1) : W;
  [[maybe_unused]] const TMoveFront Front{Image.Row(std::min(Y + Reach, H - 1)), 3 * W - 1};
  const auto Clamped = [&](int32_t From, int32_t To) {
    for (int32_t X = From; X < To; ++X) {
      const uint32_t Code = ByColumn[X];
      const int32_t Xs = ClampInt(X + int16_t(Code), 0, W - 1),
                    Ys = ClampInt(Y + (int32_t(Code) >> 16), 0, H - 1);
      MovePixel(Row + 3 * X, Image.At(Xs, Ys));
    }
  };
  const auto Inner = [&](int32_t From, int32_t To) {
    for (int32_t X = From; X < To; ++X) {
      const uint32_t Code = ByColumn[X];
      uint8_t* Target = Row + 3 * X;
      uint32_t Source;
      std::memcpy(&Source, Target + (int32_t(Code) >> 16) * RowSize + 3 * int16_t(Code), 4);
      const uint16_t BlueGreen = uint16_t(Source);
      std::memcpy(Target, &BlueGreen, 2);
      Target[2] = uint8_t(Source >> 16);
    }
  };
#if VC_HAS_WIDE_PATH
  // The 64-byte form moves the whole row sixteen at a time: the clamped parts at the ends are
  // widened to whole steps (clamping changes nothing inside). It reads four bytes a source and
  // keeps clear of a row's end itself, which needs two columns.
  if (Path == TvcVectorPath::Widest && W >= 2 && RowSize <= INT16_MAX &&
      int64_t(Reach + 16) * RowSize < (int64_t(1) << 30)) {
    const int32_t Left = X0 < InnerLeft ? std::min(X1, X0 + (InnerLeft - X0 + 15) / 16 * 16) : X0;
    const int32_t InnerEnd = std::max(Left, std::min(X1, InnerRight));
    return MoveRowWidest(Image, ByColumn, X0, Left, Left + (InnerEnd - Left) / 16 * 16, X1, Y, Front);
  }
#endif
  Clamped(X0, std::min(X1, InnerLeft));
  int32_t From = std::max(X0, InnerLeft);
  const int32_t To = std::min(X1, InnerRight);
#if VC_HAS_WIDE_PATH
  if (Path >= TvcVectorPath::Wide && int64_t(Reach + 16) * RowSize < (int64_t(1) << 30))
    From = MoveInnerWide(Row, ByColumn, From, std::max(From, To), int32_t(RowSize), Front);
#endif
  constexpr int32_t Ahead = 24;
  if (Reach > 16 && To - From > Ahead) {
    for (int32_t X = From; X < To - Ahead; ++X) {
      const uint32_t Later = ByColumn[X + Ahead];
      __builtin_prefetch(Row + 3 * (X + Ahead) + (int32_t(Later) >> 16) * RowSize + 3 * int16_t(Later));
      Inner(X, X + 1);
    }
    Inner(To - Ahead, To);
  } else {
    Inner(From, To);
  }
  Clamped(std::max(X0, InnerRight), X1);
}

// Moves Count pixels in raster order from pixel First on, whose codes are Codes[0 ...].
void MoveCodes(const TvcRaster& Image, int32_t Reach, const uint32_t* Codes, int64_t First, int64_t Count,
               TvcVectorPath Path) {
  const int32_t W = Image.Width;
  int64_t Done = 0;
  while (Done < Count) {
    const int64_t Pixel = First + Done;
    const int32_t Y = int32_t(Pixel / W), X = int32_t(Pixel % W);
    const int32_t Run = int32_t(std::min<int64_t>(Count - Done, W - X));
    MoveRow(WholePicture(Image), Reach, Codes + Done, X, X + Run, Y, Path);
    Done += Run;
  }
}

// --- one thread -----------------------------------------------------------------------------------

// The chunks one after the other, each chunk's pixels moved as soon as its codes are made.
// Returns the word after the last pixel's draws.
uint64_t SpongeAlone(const TvcRaster& Image, int32_t Amount, uint64_t State, TvcVectorPath Path,
                     TvcEffectScratch& Scratch) {
  uint32_t* const Memory = LineAligned(Scratch.Records(WalkMemoryWords + ChunkWords + 16 + LineWords));
  uint32_t* const Codes = Memory + WalkMemoryWords;
  TSpongeWalk Walk(State, Amount, Path, Memory);
  const int64_t Pixels = int64_t(Image.Width) * Image.Height;
  for (int64_t Pixel = 0; Pixel < Pixels;) {
    const int32_t Made = Walk.Next(int32_t(std::min<int64_t>(Pixels - Pixel, ChunkWords)), Codes);
    MoveCodes(Image, Amount - 1, Codes, Pixel, Made, Path);
    Pixel += Made;
  }
  return Walk.Base + Walk.Entry;
}

// --- several threads --------------------------------------------------------------------------------

// The word stream is cut into bands, and the threads take them in order from a counter. A band
// can be entered at its first, second or third word (the last pixel of the band before draws one
// or three words), and which one is known only once every band before it is placed. So a band is
// first worked out alone: its still bits, the chain of starts entered at the first word (chain 0)
// with that chain's displacements, kept in a slot of the band's own, and the chains entered at
// the second and third words, followed until each meets chain 0 (the same entry into a byte of
// still bits: from there on the two are one chain). Chains meet soon, within a few hundred words
// as a rule, since a pixel that stands still moves its chain by one word instead of three. Then
// the bands are placed one after the other, which takes a few steps a band, and in a second job
// each band gets the displacements of its entered chain before it met chain 0 (made then, from
// the words of the first chunk or two), written into its slot just in front of chain 0's from the
// meeting on (over chain 0's own before the meeting, or into a little room kept in front of the
// slot). The band's displacements so stand in one row in its slot, and the moves read them there:
// copying every band's slot into one list for the picture took about a tenth of the sponge's time
// on six threads. A band whose entered chain has more pixels before the meeting than that room
// takes, or in which a word is rejected, has its displacements written into the picture's list
// instead; so has a band whose entered chain does not meet chain 0 within it, or where chain 0
// rejects a word before they meet, which is walked again from its entry. A pixel whose draws
// reject a word ends the run of bands there: the pixel is drawn by the rule, and a new run starts
// after its words; the slots serve that run, so the run before it copies its bands' displacements
// from their slots into the picture's list first.
//
// (Bands that placed themselves one after the other as soon as each was worked out kept every
// thread waiting for the slowest band before its own, most of the time.)

// The chunks a band of words is cut to (tests cut smaller ones, see SetSpongeBandChunks), and
// bands at most, per run.
constexpr int32_t UsualBandChunks = 16;
std::atomic<int32_t> GBandChunks{UsualBandChunks};
constexpr int32_t MaxBands = 1024;

// Displacements a slot has room for in front of it: the entered chain has a pixel or two more
// than chain 0 before they meet now and then, a few dozen never in practice (tests take the room
// away, see SetSpongeSlotRoom).
constexpr int32_t UsualSlotRoom = 64;
std::atomic<int32_t> GSlotRoom{UsualSlotRoom};

// A band's size in words and in bytes of still bits, and the room in front of its slot.
struct TBandShape {
  int32_t Chunks = GBandChunks.load(std::memory_order_relaxed);
  int64_t Words = int64_t(Chunks) * ChunkWords;
  int32_t Bytes = Chunks * ChunkBytes;
  int32_t Room = GSlotRoom.load(std::memory_order_relaxed);
};
// Amounts up to this go on threads: a rejection (about 3 x Amount in 2^32 a pixel) ends a run of
// bands early, and the bands after it are worked out again.
constexpr int32_t ThreadedAmounts = 1024;

// Bands of rows the moves are cut into, at most.
constexpr int32_t MaxMoveBands = 64;

// Pixels per word: one word where the first draw is 0 (one pixel in Amount), three otherwise.
double PixelsPerWord(int32_t Amount) {
  return 1.0 / (3.0 - 2.0 / Amount);
}

// The words that Pixels pixels are expected to draw, with room for chance; a run that falls short
// goes on in another.
int64_t ExpectedWords(int64_t Pixels, int32_t Amount) {
  const double Still = 1.0 / Amount;
  return int64_t(double(Pixels) / PixelsPerWord(Amount) + 16.0 * std::sqrt(double(Pixels) * Still) + 64);
}

// The three chains of a band, byte by byte of its still bits: chain 0 with its start bits, the
// others counted, each until it meets chain 0 (Meet: the byte at whose start they meet, -1 while
// they have not, with the pixels of chain 0 and of its own before that byte).
struct TBandChains {
  uint64_t Shift[3] = {0, FieldBits, 2 * FieldBits};  // the chains' field offsets
  int64_t Count[3] = {};
  int32_t Meet[3] = {0, -1, -1};
  int64_t MeetCount0[3] = {}, MeetCount[3] = {};
  bool Met() const { return Meet[1] >= 0 && Meet[2] >= 0; }
};

// Follows the chains over Bytes bytes of still bits that start at byte FirstByte of the band,
// writing chain 0's start bits, until both other chains have met chain 0; returns the bytes
// followed (chain 0 goes on alone from there, a third of the work a byte).
int32_t FollowChains(const uint8_t* Still, int32_t Bytes, int32_t FirstByte, uint8_t* Starts,
                     TBandChains& Chains) {
  for (int32_t I = 0; I < Bytes; ++I) {
    for (int32_t E = 1; E < 3; ++E)
      if (Chains.Meet[E] < 0 && Chains.Shift[E] == Chains.Shift[0]) {
        Chains.Meet[E] = FirstByte + I;
        Chains.MeetCount0[E] = Chains.Count[0];
        Chains.MeetCount[E] = Chains.Count[E];
      }
    if (Chains.Met()) return I;
    const uint64_t Table = StartTable[Still[I]];
    const uint64_t Step0 = Table >> Chains.Shift[0], Step1 = Table >> Chains.Shift[1],
                   Step2 = Table >> Chains.Shift[2];
    Starts[I] = StartBits(Step0);
    Chains.Count[0] += StartCount(Step0);
    Chains.Count[1] += StartCount(Step1);
    Chains.Count[2] += StartCount(Step2);
    Chains.Shift[0] = NextField(Step0);
    Chains.Shift[1] = NextField(Step1);
    Chains.Shift[2] = NextField(Step2);
  }
  return Bytes;
}

// A band of words: what its thread found working alone, its placement, and how it ended.
struct TWordBand {
  uint64_t Base = 0;
  uint8_t* Still = nullptr;
  // Chain 0's displacements, in a slot of the band's own (SlotCodes of them at most).
  uint32_t* Slot = nullptr;
  int64_t SlotCodes = 0;
  // Per entry: the entry of the next band when the chain leaves this one, and the pixels that
  // start on it (no word rejected); where the chain met chain 0.
  uint32_t Exit[3] = {};
  int64_t Pixels[3] = {};
  int32_t Meet[3] = {};
  int64_t MeetCount0[3] = {}, MeetCount[3] = {};
  // Chain 0's displacements that were made: every pixel's, or those before the first whose
  // draws reject a word, which starts at word Rejected0 (from the base), or those the slot
  // holds (Full).
  int64_t Made0 = 0;
  int64_t Rejected0 = -1;
  bool Full = false;
  // The placement: the entry, the first pixel, and whether chain 0's displacements serve (else
  // the band is walked again); whether the picture ends in the band, its last pixel after the
  // meeting and chain 0's displacement made (the walk's end then follows from the still bits).
  uint32_t Entry = 0;
  int64_t FirstPixel = 0;
  bool Walked = false;
  bool EndsInside = false;
  // The task that worked it out.
  int32_t Task = 0;
  // Where its displacements stand once written: Codes[I] is pixel FirstPixel + I's, in its slot or
  // in the picture's list.
  const uint32_t* Codes = nullptr;
  // Whether the run ends in this band: the picture's list then holds the displacements of the
  // pixels before EndPixel, and the walk goes on at word EndWord.
  bool Ends = false;
  int64_t EndPixel = 0;
  uint64_t EndWord = 0;
};

// The bands of one run on the threads.
class TBandRun {
 public:
  TBandRun(const TBandShape& Shape, int64_t Pixels, int32_t Amount, uint64_t State, uint32_t* Codes)
      : FShape(Shape), FPixels(Pixels), FAmount(Amount), FState(State), FCodes(Codes) {}

  // Works out a band alone (Walk: the thread's walk).
  void Survey(TWordBand& Band, TSpongeWalk& Walk) const;
  // Places Count bands one after the other from the run's start; returns how many the run
  // takes (up to and with the band in which it is known to end).
  int32_t Place(TWordBand* Bands, int32_t Count, uint32_t Entry, int64_t Pixel) const;
  // Writes a placed band's displacements, into its slot where they fit there, else into the
  // picture's list. A word rejected where only writing them finds it ends the run in the band
  // all the same: the bands after it were written for nothing, and the run after this one writes
  // over them.
  void Write(TWordBand& Band, TSpongeWalk& Walk) const;
  // Copies a band's displacements from its slot into the picture's list (the run is followed by
  // another, which takes the slots).
  void Keep(TWordBand& Band) const;

 private:
  // The run ends in Band: the list holds the pixels before Pixel, and the walk goes on at Word.
  static void End(TWordBand& Band, int64_t Pixel, uint64_t Word) {
    Band.Ends = true;
    Band.EndPixel = Pixel;
    Band.EndWord = Word;
  }
  // Draws pixel Pixel, whose draws starting at Word reject a word, by the rule, and ends the run
  // after it.
  void Reject(TWordBand& Band, int64_t Pixel, uint64_t Word) const;
  // Walks Band again from its entry, by the walk's own rule.
  void WalkAgain(TWordBand& Band, TSpongeWalk& Walk) const;
  // The word after the draws of chain 0's pixel Index (counted from the band's first word).
  uint64_t AfterPixel(const TWordBand& Band, int64_t Index, TSpongeWalk& Walk) const;

  TBandShape FShape;
  int64_t FPixels;
  int32_t FAmount;
  uint64_t FState;
  uint32_t* FCodes;
};

void TBandRun::Survey(TWordBand& Band, TSpongeWalk& Walk) const {
  TBandChains Chains;
  Band.Made0 = 0;
  Band.Rejected0 = -1;
  Band.Full = false;
  Band.Ends = false;
  for (int32_t Chunk = 0; Chunk < FShape.Chunks; ++Chunk) {
    Walk.Base = Band.Base + uint64_t(Chunk) * ChunkWords;
    uint8_t* const Still = Band.Still + Chunk * ChunkBytes;
    const int64_t Before = Chains.Count[0];
    int32_t Found;
    if (Chains.Met()) {
      // Chain 0 alone, followed while the words are made.
      Walk.Entry = uint32_t(Chains.Shift[0] / FieldBits);
      Chains.Shift[0] = FieldBits * Walk.StillAndStarts(Found, Still);
    } else {
      Walk.Still(Still);
      const int32_t Followed = FollowChains(Still, ChunkBytes, Chunk * ChunkBytes, Walk.Starts(), Chains);
      Chains.Shift[0] = FieldBits * ChainStarts(Still + Followed, ChunkBytes - Followed,
                                                uint32_t(Chains.Shift[0] / FieldBits),
                                                Walk.Starts() + Followed, Found, Walk.Path());
    }
    Chains.Count[0] += Found;
    const int32_t Starts = int32_t(Chains.Count[0] - Before);
    if (Band.Rejected0 >= 0 || Band.Full) continue;
    if (Band.Made0 + Starts > Band.SlotCodes) {
      Band.Full = true;
      continue;
    }
    const int32_t Made = Walk.Codes(Starts, Band.Slot + Band.Made0);
    Band.Made0 += Made;
    if (Made < Starts) Band.Rejected0 = int64_t(Chunk) * ChunkWords + NthStart(Walk.Starts(), Made);
  }
  for (int32_t E = 0; E < 3; ++E) {
    Band.Meet[E] = Chains.Meet[E];
    Band.MeetCount0[E] = Chains.MeetCount0[E];
    Band.MeetCount[E] = Chains.MeetCount[E];
    // A chain that met chain 0 was no longer followed once both met.
    Band.Pixels[E] =
        Chains.Meet[E] >= 0 ? Chains.MeetCount[E] + Chains.Count[0] - Chains.MeetCount0[E] : Chains.Count[E];
    Band.Exit[E] = uint32_t((Chains.Meet[E] >= 0 ? Chains.Shift[0] : Chains.Shift[E]) / FieldBits);
  }
}

int32_t TBandRun::Place(TWordBand* Bands, int32_t Count, uint32_t Entry, int64_t Pixel) const {
  for (int32_t B = 0; B < Count; ++B) {
    TWordBand& Band = Bands[B];
    Band.Entry = Entry;
    Band.FirstPixel = Pixel;
    const int64_t Room = FPixels - Pixel;
    // The picture ended with the band before: the walk stands after its last pixel's draws.
    if (Room <= 0) {
      End(Band, Pixel, Band.Base + Entry);
      return B + 1;
    }
    // Chain 0's displacements serve from the meeting on, up to a rejection on the entered chain.
    // Where the picture ends in the band they serve if its last pixel comes after the meeting
    // and before any rejection (the run then ends there); else the band is walked again.
    Band.Walked =
        Band.Meet[Entry] < 0 || Band.Full || (Band.Rejected0 >= 0 && Band.Made0 < Band.MeetCount0[Entry]);
    const bool Inside = Band.Pixels[Entry] > Room;
    if (Inside && !Band.Walked)
      Band.Walked =
          Room <= Band.MeetCount[Entry] ||
          (Band.Rejected0 >= 0 && Band.Made0 <= Room - 1 - Band.MeetCount[Entry] + Band.MeetCount0[Entry]);
    Band.EndsInside = Inside && !Band.Walked;
    if (Inside || (!Band.Walked && Band.Rejected0 >= 0)) return B + 1;
    Pixel += Band.Pixels[Entry];
    Entry = Band.Exit[Entry];
  }
  return Count;
}

void TBandRun::Write(TWordBand& Band, TSpongeWalk& Walk) const {
  uint32_t* const List = FCodes + Band.FirstPixel;
  Band.Codes = List;
  if (Band.Ends) return;  // at the picture's end already
  if (Band.Walked) return WalkAgain(Band, Walk);
  const uint32_t Entry = Band.Entry;
  // Chain 0's displacements serve from the meeting on; the entered chain's before it go in
  // front of them in the slot, unless a rejection ends the band (the walk then goes on from the
  // picture's list) or they do not fit.
  const int64_t From = Band.MeetCount0[Entry], Before = Band.MeetCount[Entry];
  const bool InSlot = Band.Rejected0 < 0 && Before <= From + FShape.Room;
  uint32_t* const Out = InSlot ? Band.Slot + (From - Before) : List;
  // The entered chain's pixels before it met chain 0, from the words of the chunks they lie in.
  const int32_t MeetByte = Band.Meet[Entry];
  uint32_t ChunkEntry = Entry;
  int64_t Made = 0;
  for (int32_t Chunk = 0; Chunk * ChunkBytes < MeetByte; ++Chunk) {
    const int32_t Bytes = std::min(ChunkBytes, MeetByte - Chunk * ChunkBytes);
    Walk.Base = Band.Base + uint64_t(Chunk) * ChunkWords;
    Walk.FillChunk();
    uint8_t* const Starts = Walk.Starts();
    int32_t Found;
    ChunkEntry = ChainStarts(Band.Still + Chunk * ChunkBytes, Bytes, ChunkEntry, Starts, Found, Walk.Path());
    std::memset(Starts + Bytes, 0, size_t(ChunkBytes - Bytes));
    const int32_t Codes = Walk.Codes(Found, Out + Made);
    if (Codes < Found) {
      if (InSlot) std::memcpy(List, Out, size_t(Made + Codes) * sizeof(uint32_t));
      return Reject(Band, Band.FirstPixel + Made + Codes, Walk.Base + uint64_t(NthStart(Starts, Codes)));
    }
    Made += Found;
  }
  // Where the picture ends in the band, its last pixel is chain 0's Last.
  const int64_t Room = FPixels - Band.FirstPixel, Last = Room - 1 - Made + From;
  if (InSlot) {
    Band.Codes = Out;
  } else {
    // Then chain 0's, from the meeting on.
    const int64_t Count =
        Band.EndsInside ? Last + 1 - From : (Band.Rejected0 >= 0 ? Band.Made0 : Band.Pixels[0]) - From;
    std::memcpy(Out + Made, Band.Slot + From, size_t(Count) * sizeof(uint32_t));
    if (!Band.EndsInside && Band.Rejected0 >= 0)
      return Reject(Band, Band.FirstPixel + Made + Count, Band.Base + uint64_t(Band.Rejected0));
  }
  if (Band.EndsInside) End(Band, FPixels, AfterPixel(Band, Last, Walk));
}

uint64_t TBandRun::AfterPixel(const TWordBand& Band, int64_t Index, TSpongeWalk& Walk) const {
  // Chain 0 again over the band's still bits, a chunk at a time, to the chunk that holds it
  // (Place took the band's end from the still bits only for a pixel whose displacement was made).
  uint32_t Entry = 0;
  int64_t Before = 0;
  for (int32_t Chunk = 0;; ++Chunk) {
    const uint8_t* const Still = Band.Still + Chunk * ChunkBytes;
    int32_t Found;
    const uint32_t Exit = ChainStarts(Still, ChunkBytes, Entry, Walk.Starts(), Found, Walk.Path());
    if (Index < Before + Found) {
      const int32_t Word = NthStart(Walk.Starts(), int32_t(Index - Before));
      // A pixel that stands still draws one word, any other three.
      const bool Stands = (Still[Word / 8] >> (Word % 8)) & 1;
      return Band.Base + uint64_t(Chunk) * ChunkWords + uint64_t(Word) + (Stands ? 1 : 3);
    }
    Before += Found;
    Entry = Exit;
  }
}

void TBandRun::Keep(TWordBand& Band) const {
  uint32_t* const List = FCodes + Band.FirstPixel;
  if (Band.Codes == List) return;
  std::memcpy(List, Band.Codes, size_t(Band.Pixels[Band.Entry]) * sizeof(uint32_t));
  Band.Codes = List;
}

void TBandRun::Reject(TWordBand& Band, int64_t Pixel, uint64_t Word) const {
  int32_t Dx, Dy;
  const uint64_t After = DrawByRule(FAmount, FState, Word, Dx, Dy);
  FCodes[Pixel] = Displacement(Dx, Dy);
  End(Band, Pixel + 1, After);
}

void TBandRun::WalkAgain(TWordBand& Band, TSpongeWalk& Walk) const {
  Walk.Base = Band.Base;
  Walk.Entry = Band.Entry;
  Walk.ClearRejected();
  const int64_t First = Band.FirstPixel, Room = FPixels - First;
  // The walk's vector stores reach past its last pixel up to its limit: no further than the
  // band's own pixels, since the band after it is written at the same time.
  const int64_t Limit = std::min(Room, Band.Pixels[Band.Entry]);
  int64_t Made = 0;
  for (int32_t Chunk = 0; Chunk < FShape.Chunks && Made < Limit; ++Chunk) {
    Made += Walk.Next(int32_t(std::min<int64_t>(Limit - Made, ChunkWords)), FCodes + First + Made,
                      Band.Still + Chunk * ChunkBytes);
    // The walk drew the pixel whose draws rejected a word by the rule and stands after its words.
    if (Walk.Rejected()) return End(Band, First + Made, Walk.Base + Walk.Entry);
  }
  if (Made >= Room) End(Band, FPixels, Walk.Base + Walk.Entry);
}

// The bands of a run cut into runs of consecutive bands, one per task: a task takes its own
// run's bands from the front, then the others' last bands. A task's own run holds about the
// pixels of the band of rows that the same thread moves later (the pool gives job after job the
// same thread to a task of the same number, see MoveOnThreads), so the moves mostly read
// displacements that their own processor's cache holds: taken from one shared counter, the bands
// went to the threads at random, and the moves took about a sixth longer.
class TBandClaims {
 public:
  TBandClaims(int32_t Count, int32_t Tasks) : FRuns(std::clamp(Tasks, 1, MaxRuns)) {
    for (int32_t R = 0; R < FRuns; ++R)
      FClaims[R].Word.store(
          uint32_t(vcBandStart(Count, FRuns, R + 1)) << 16 | uint32_t(vcBandStart(Count, FRuns, R)),
          std::memory_order_relaxed);
  }

  // Task's next band, or -1 when every band is taken.
  int32_t Take(int32_t Task) {
    for (int32_t I = 0; I < FRuns; ++I)
      if (const int32_t Band = TakeFrom((Task + I) % FRuns, I == 0); Band >= 0) return Band;
    return -1;
  }

 private:
  static constexpr int32_t MaxRuns = 64;
  static_assert(MaxBands <= 0xFFFF);

  int32_t TakeFrom(int32_t Run, bool Front) {
    std::atomic<uint32_t>& Word = FClaims[Run].Word;
    uint32_t Observed = Word.load(std::memory_order_relaxed);
    for (;;) {
      const int32_t Next = int32_t(Observed & 0xFFFF), End = int32_t(Observed >> 16);
      if (Next >= End) return -1;
      if (Word.compare_exchange_weak(Observed, Front ? Observed + 1 : Observed - (1u << 16),
                                     std::memory_order_relaxed))
        return Front ? Next : End - 1;
    }
  }

  // A run's next band in the low half of its word, its end in the high half.
  struct alignas(64) TClaim {
    std::atomic<uint32_t> Word{0};
  };
  int32_t FRuns;
  TClaim FClaims[MaxRuns];
};

// Codes a slot holds: chain 0's expected pixels in a band with room for chance, at most one a word.
int64_t SlotCodes(const TBandShape& Shape, int32_t Amount) {
  const double Expected = double(Shape.Words) * PixelsPerWord(Amount);
  return std::min<int64_t>(Shape.Words, int64_t(Expected * 1.05) + 256);
}

// Where the displacements of the picture's pixels stand: runs of consecutive pixels, each in a
// row of its own (a band's slot, or the picture's list), in pixel order.
struct TCodeSpan {
  int64_t First = 0;                // the run's first pixel
  const uint32_t* Codes = nullptr;  // Codes[I]: pixel First + I's
};

class TCodeSpans {
 public:
  TCodeSpans(const TCodeSpan* Spans, int32_t Count) : FSpans(Spans), FCount(Count) {}

  // The displacement of pixel Pixel. Span is where to look first (the span of the pixel looked
  // up before, which holds the next one more often than not) and becomes the pixel's.
  uint32_t At(int64_t Pixel, int32_t& Span) const {
    if (Pixel < FSpans[Span].First || (Span + 1 < FCount && Pixel >= FSpans[Span + 1].First))
      Span = int32_t(&Holding(Pixel) - FSpans);
    return FSpans[Span].Codes[Pixel - FSpans[Span].First];
  }
  // Calls Part(X0, X1, Codes) for the parts of pixels X0 ... X1 - 1 of row Y (Width pixels a row)
  // that stand in one row, from the left; Codes holds their displacements from X0 on.
  template <class TPart>
  void ForRow(int32_t Y, int32_t Width, const TPart& Part) const {
    const int64_t RowFirst = int64_t(Y) * Width;
    for (int32_t X = 0; X < Width;) {
      const TCodeSpan* const Span = &Holding(RowFirst + X);
      const int64_t End = Span + 1 < FSpans + FCount ? Span[1].First : INT64_MAX;
      const int32_t X1 = int32_t(std::min<int64_t>(Width, End - RowFirst));
      Part(X, X1, Span->Codes + (RowFirst + X - Span->First));
      X = X1;
    }
  }

 private:
  // The last span that starts at or before Pixel (spans may be empty: a later one starts at the
  // same pixel).
  const TCodeSpan& Holding(int64_t Pixel) const {
    return *(std::upper_bound(FSpans, FSpans + FCount, Pixel,
                              [](int64_t P, const TCodeSpan& Span) { return P < Span.First; }) -
             1);
  }

  const TCodeSpan* FSpans;
  int32_t FCount;
};

// The codes of every pixel of the picture, the bands on Threads threads: into Codes, or left in
// the slots of the last run's bands. Spans (MaxBands + 1 of them) tells where each stands. Returns
// the word after the last pixel's draws and the spans used. Memory: the threads' walks, the bands'
// still bits and slots (each with the room in front of it), the bands.
uint64_t CodesOnThreads(const TBandShape& Shape, int64_t Pixels, int32_t Amount, uint64_t State,
                        TvcVectorPath Path, int32_t Threads, TvcBandPool& Pool, uint32_t* Codes,
                        uint32_t* WalkMemory, uint32_t* SlotMemory, uint8_t* StillMemory, TWordBand* Bands,
                        TCodeSpan* Spans, int32_t& SpanCount) {
  const TBandRun Run(Shape, Pixels, Amount, State, Codes);
  const int64_t Slot = SlotCodes(Shape, Amount), SlotStride = Shape.Room + Slot;
  uint64_t Word = 0;
  uint32_t Entry = 0;
  int64_t Pixel = 0;
  while (Pixel < Pixels) {
    const int32_t Count = int32_t(
        std::min<int64_t>(MaxBands, (ExpectedWords(Pixels - Pixel, Amount) + Shape.Words - 1) / Shape.Words));
    for (int32_t I = 0; I < Count; ++I) {
      Bands[I].Base = Word + uint64_t(I) * uint64_t(Shape.Words);
      Bands[I].Still = StillMemory + size_t(I) * size_t(Shape.Bytes);
      Bands[I].Slot = SlotMemory + size_t(I) * size_t(SlotStride) + size_t(Shape.Room);
      Bands[I].SlotCodes = Slot;
    }
    TBandClaims Claims(Count, Threads);
    Pool.Run(Threads, [&](int32_t Task) {
      TSpongeWalk Walk(State, Amount, Path, WalkMemory + size_t(Task) * WalkMemoryWords);
      for (int32_t B = Claims.Take(Task); B >= 0; B = Claims.Take(Task)) {
        Bands[B].Task = Task;
        Run.Survey(Bands[B], Walk);
      }
    });
    const int32_t Used = Run.Place(Bands, Count, Entry, Pixel);
    // Each task writes the bands it worked out: their slots and still bits are still in its
    // processor's cache (the pool runs a task on the same thread from job to job).
    Pool.Run(Threads, [&](int32_t Task) {
      TSpongeWalk Walk(State, Amount, Path, WalkMemory + size_t(Task) * WalkMemoryWords);
      for (int32_t B = 0; B < Used; ++B)
        if (Bands[B].Task == Task) Run.Write(Bands[B], Walk);
    });
    // The run ends in the first band that says so, or goes on after the last.
    const TWordBand* const Last =
        std::find_if(Bands, Bands + Used, [](const TWordBand& B) { return B.Ends; });
    if (Last < Bands + Used) {
      Pixel = Last->EndPixel;
      Word = Last->EndWord;
      Entry = 0;
    } else {
      const TWordBand& Band = Bands[Used - 1];
      Pixel = Band.FirstPixel + Band.Pixels[Band.Entry];
      Word = Band.Base + uint64_t(Shape.Words);
      Entry = Band.Exit[Band.Entry];
    }
    const int32_t Taken = int32_t(std::min<ptrdiff_t>(Last - Bands + 1, Used));
    if (Pixel < Pixels) {
      // Another run follows and takes the slots (a rejected word, rare below the largest amounts).
      Pool.Run(Threads, [&](int32_t Task) {
        for (int32_t B = 0; B < Taken; ++B)
          if (Bands[B].Task == Task) Run.Keep(Bands[B]);
      });
      continue;
    }
    // The last run: the pixels before it stand in the list (an empty span when it is the first),
    // its bands' where they were written.
    Spans[0] = TCodeSpan{0, Codes};
    for (int32_t B = 0; B < Taken; ++B) Spans[B + 1] = TCodeSpan{Bands[B].FirstPixel, Bands[B].Codes};
    SpanCount = Taken + 1;
  }
  return Word + Entry;
}

// --- the moves on threads ----------------------------------------------------------------------------
//
// A pixel takes the value its source has at its turn in raster order: the source's final value
// when the source came earlier (it was moved before and is never written again), else the
// source's original value (it has not moved yet; a pixel that stands still reads itself). So the
// final value of any pixel follows from the codes and the original picture alone, by following
// its sources back for as long as they lie earlier, and a band of rows does not have to wait for
// the band above it.
//
// Each thread takes a band of rows and moves it in place, in raster order, except near its borders,
// where it reads rows that another band moves at the same time: its first Reach rows read the Reach
// rows above the band in their final state, and its last Reach rows read the Reach rows below it as
// they were. So the first job, which only reads the picture, keeps the first Reach rows of every
// band as they are, and makes for every band a window of the Reach rows above it, made final (moved
// in raster order in the window like any others, after the sources above them were followed back
// through the codes to the original picture and put where the moves read them), and the band's
// first 2 x Reach rows. The thread of the band above makes a band's windows: the rows and
// displacements the sources are followed back through are that band's, in its processor's cache
// (made by the band's own thread, the windows took a fifth longer). The second job moves each
// band's first rows in its window and copies them back, moves the rows between in place, and moves
// its last rows in a second window that holds the band's own rows above them and the kept rows of
// the band below. A thread so never waits for another within a job: rows moved side by side, each a
// few columns behind the row above, waited on each other and passed the rows at their borders from
// one processor's cache to another's, and ran slower on six threads than on one.

// Pixels whose final values are wanted, each followed back through its sources while they lie
// earlier: Image still holds the original picture, and a pixel whose source comes at or after it
// takes that source's original value. Target[I] gets the final value of (X[I], Y[I]); the arrays
// are worked on in place. Every chain takes one step a round, so that the loads of many chains
// overlap (followed one at a time, each chain waited on each load, mostly of displacements
// another processor wrote, and the processor mispredicted where it ended). Span: see
// TCodeSpans::At.
void FollowToOriginals(const TvcRaster& Image, const TCodeSpans& Codes, int32_t* X, int32_t* Y,
                       uint8_t** Target, int32_t Count, int32_t& Span) {
  const int32_t W = Image.Width, H = Image.Height;
  while (Count > 0) {
    int32_t Going = 0;
    for (int32_t I = 0; I < Count; ++I) {
      const int32_t From = X[I], Row = Y[I];
      uint8_t* const To = Target[I];
      const uint32_t Code = Codes.At(int64_t(Row) * W + From, Span);
      const int32_t Xs = ClampInt(From + int16_t(Code), 0, W - 1),
                    Ys = ClampInt(Row + (int32_t(Code) >> 16), 0, H - 1);
      // Written whether or not the chain ends here: a chain that goes on writes its target again
      // in a later round (two chains with one target are the same chain).
      MovePixel(To, Image.At(Xs, Ys));
      X[Going] = Xs;
      Y[Going] = Ys;
      Target[Going] = To;
      Going += int32_t(Ys < Row || (Ys == Row && Xs < From));
    }
    Count = Going;
  }
}

// A band of rows (First ... End - 1) and its windows (byte offsets into the windows' memory): the
// top window holds rows TopFrom - Reach ... First + 2 x Reach - 1 (the first Reach of them only
// where the rows above the band read them), the bottom one rows End - 2 x Reach ... BottomEnd - 1,
// the last Reach of them kept from the band below.
struct TMoveBand {
  int32_t First = 0, End = 0, TopFrom = 0, BottomEnd = 0;
  size_t Top = 0, Bottom = 0;
};

// Bands of rows to move side by side: one per thread, each at least four displacements high, so
// that its first and last Reach rows and the rows the windows hold beside them do not overlap.
int32_t MoveBandCount(const TvcRaster& Image, int32_t Amount, int32_t Threads) {
  return std::clamp(Image.Height / (4 * std::max(Amount, 2)), 1, std::min(Threads, MaxMoveBands));
}

// Moves rows First ... End - 1 of Rows, their displacements in Codes.
void MoveRows(const TMoveRows& Rows, int32_t Reach, const TCodeSpans& Codes, int32_t First, int32_t End,
              TvcVectorPath Path) {
  for (int32_t Y = First; Y < End; ++Y)
    Codes.ForRow(Y, Rows.Width, [&](int32_t X0, int32_t X1, const uint32_t* From) {
      MoveRow(Rows, Reach, From, X0, X1, Y, Path);
    });
}

void MoveOnThreads(const TvcRaster& Image, int32_t Amount, const TCodeSpans& Codes, int32_t Count,
                   TvcVectorPath Path, TvcEffectScratch& Scratch) {
  const int32_t W = Image.Width, H = Image.Height, Reach = Amount - 1;
  const size_t RowBytes = size_t(3) * size_t(W), RowSize = size_t(Image.RowSize);
  TMoveBand Bands[MaxMoveBands];
  size_t Bytes = 0;
  for (int32_t B = 0; B < Count; ++B) {
    TMoveBand& Band = Bands[B];
    Band.First = vcBandStart(H, Count, B);
    Band.End = vcBandStart(H, Count, B + 1);
    Band.TopFrom = std::max(0, Band.First - Reach);
    Band.BottomEnd = std::min(H, Band.End + Reach);
    Band.Top = Bytes;
    Bytes += size_t(Band.First + 2 * Reach - std::max(0, Band.TopFrom - Reach)) * RowSize;
    Band.Bottom = Bytes;
    Bytes += size_t(Band.BottomEnd - (Band.End - 2 * Reach)) * RowSize;
  }
  uint8_t* const Windows = Scratch.Image(Bytes);
  const auto TopWindow = [&](const TMoveBand& Band) {
    return TMoveRows{Windows + Band.Top, std::max(0, Band.TopFrom - Reach), W, H, Image.RowSize};
  };
  const auto BottomWindow = [&](const TMoveBand& Band) {
    return TMoveRows{Windows + Band.Bottom, Band.End - 2 * Reach, W, H, Image.RowSize};
  };
  const auto CopyRows = [&](const TMoveRows& To, const TMoveRows& From, int32_t First, int32_t End) {
    for (int32_t Y = First; Y < End; ++Y) std::memcpy(To.Row(Y), From.Row(Y), RowBytes);
  };
  const TMoveRows Picture = WholePicture(Image);
  TvcBandPool& Pool = Scratch.Bands();
  Pool.Run(Count, [&](int32_t Task) {
    const int32_t B = Task + 1;
    if (B == Count) return;
    const TMoveBand& Band = Bands[B];
    // The band below reads this band's first rows as they are: they go into its bottom window.
    CopyRows(BottomWindow(Bands[B - 1]), Picture, Band.First, Band.First + Reach);
    const TMoveRows Rows = TopWindow(Band);
    CopyRows(Rows, Picture, Band.TopFrom, Band.First + 2 * Reach);
    // A source above those rows gives its final value, followed back through the codes to the
    // original picture; it goes where the moves read it, in the window's rows above them. The
    // columns whose source lies above are listed first, without a branch: a pixel in four or five
    // has one, at random, and a branch on it mispredicted for most of them.
    int32_t Span = 0;
    constexpr int32_t Block = 256;
    int32_t Columns[Block], Xs[Block], Ys[Block];
    uint8_t* Targets[Block];
    for (int32_t Y = Band.TopFrom; Y < Band.First; ++Y) {
      const int32_t Above = Band.TopFrom - Y;  // a row displacement below this reads above
      Codes.ForRow(Y, W, [&](int32_t X0, int32_t X1, const uint32_t* RowCodes) {
        for (int32_t From = X0; From < X1; From += Block) {
          const int32_t To = std::min(X1, From + Block);
          int32_t Found = 0;
          for (int32_t X = From; X < To; ++X) {
            Columns[Found] = X;
            Found += int32_t((int32_t(RowCodes[X - X0]) >> 16) < Above);
          }
          for (int32_t I = 0; I < Found; ++I) {
            const int32_t X = Columns[I];
            const uint32_t Code = RowCodes[X - X0];
            Xs[I] = ClampInt(X + int16_t(Code), 0, W - 1);
            Ys[I] = Y + (int32_t(Code) >> 16);
            Targets[I] = Rows.At(Xs[I], Ys[I]);
          }
          FollowToOriginals(Image, Codes, Xs, Ys, Targets, Found, Span);
        }
      });
    }
    MoveRows(Rows, Reach, Codes, Band.TopFrom, Band.First, Path);
  });
  Pool.Run(Count, [&](int32_t B) {
    const TMoveBand& Band = Bands[B];
    const bool Above = B > 0, Below = B < Count - 1;
    const auto Move = [&](const TMoveRows& Rows, int32_t First, int32_t End) {
      MoveRows(Rows, Reach, Codes, First, End, Path);
    };
    const int32_t Middle = Above ? Band.First + Reach : Band.First,
                  MiddleEnd = Below ? Band.End - Reach : Band.End;
    if (Above) {
      Move(TopWindow(Band), Band.First, Middle);
      CopyRows(Picture, TopWindow(Band), Band.First, Middle);
    }
    Move(Picture, Middle, MiddleEnd);
    if (Below) {
      const TMoveRows Rows = BottomWindow(Band);
      CopyRows(Rows, Picture, Band.End - 2 * Reach, Band.End);
      Move(Rows, MiddleEnd, Band.End);
      CopyRows(Picture, Rows, MiddleEnd, Band.End);
    }
  });
}

}  // namespace

int32_t SetSpongeBandChunks(int32_t Chunks) {
  return GBandChunks.exchange(Chunks > 0 ? Chunks : UsualBandChunks);
}

int32_t SetSpongeSlotRoom(int32_t Codes) {
  return GSlotRoom.exchange(Codes >= 0 ? Codes : UsualSlotRoom);
}

void MoveSpongePixels(const TvcRaster& Image, int32_t Reach, const uint32_t* Codes) {
  MoveCodes(Image, Reach, Codes, 0, int64_t(Image.Width) * Image.Height, vcVectorPath());
}

void ApplySponge(const TvcRaster& Image, int32_t Amount, TvcRandom& Random, TvcEffectScratch& Scratch) {
  // An amount of 0 or less draws nothing, 1 draws one word a pixel and moves nothing.
  if (Image.Empty() || Amount <= 0) return;
  if (Amount == 1) return Random.Skip(uint64_t(Image.Width) * uint64_t(Image.Height));
  if (Amount > CodedAmounts) {
    // Displacements beyond 16 bits: the rule itself, pixel by pixel (as far as any other). Twice
    // a displacement must fit 32 bits: larger amounts move no pixel farther across any picture.
    Amount = std::min(Amount, int32_t(1) << 30);
    for (int32_t Y = 0; Y < Image.Height; ++Y)
      for (int32_t X = 0; X < Image.Width; ++X) {
        const int32_t R = Random.Below(Amount);
        const int32_t Xs = ClampInt(R - Random.Below(2 * R) + X, 0, Image.Width - 1);
        const int32_t Ys = ClampInt(R - Random.Below(2 * R) + Y, 0, Image.Height - 1);
        MovePixel(Image.At(X, Y), Image.At(Xs, Ys));
      }
    return;
  }
  const TvcVectorPath Path = vcVectorPath();
  const uint64_t State = Random.State();
  const int64_t Pixels = int64_t(Image.Width) * Image.Height;
  TvcBandPool& Pool = Scratch.Bands();
  // The bands cut the word stream, not rows: a picture of a few long rows is cut as well.
  const TBandShape Shape;
  const int32_t Threads = Amount <= ThreadedAmounts && Pixels < INT32_MAX
                              ? Pool.ThreadCount(ExpectedWords(Pixels, Amount) / Shape.Words, Shape.Words * 4)
                              : 1;
  if (Threads <= 1) return Random.Skip(SpongeAlone(Image, Amount, State, Path, Scratch));
  const int64_t Words = ExpectedWords(Pixels, Amount);
  const int32_t Bands = int32_t(std::min<int64_t>(MaxBands, (Words + Shape.Words - 1) / Shape.Words));
  // Codes for every pixel (and slack for the vector stores past the last), the walks' memory,
  // the bands' slots (each with its room in front) and still bits, the bands and the spans.
  const size_t CodeWords = size_t(Pixels) + ChunkWords + 16;
  const size_t WalkWords = size_t(Threads) * WalkMemoryWords + LineWords;
  const size_t SlotWords = size_t(Bands) * size_t(Shape.Room + SlotCodes(Shape, Amount));
  const size_t StillWords = size_t(Bands) * size_t(Shape.Bytes / 4);
  const size_t BandBytes = size_t(Bands) * sizeof(TWordBand),
               SpanBytes = size_t(Bands + 1) * sizeof(TCodeSpan);
  const size_t ListWords = (BandBytes + alignof(TWordBand) + SpanBytes + alignof(TCodeSpan)) / 4 + 1;
  uint32_t* const Memory = Scratch.Records(CodeWords + WalkWords + SlotWords + StillWords + ListWords);
  uint32_t* const Codes = Memory;
  uint32_t* const Walks = LineAligned(Codes + CodeWords);
  uint32_t* const Slots = Codes + CodeWords + WalkWords;
  uint8_t* const Still = reinterpret_cast<uint8_t*>(Slots + SlotWords);
  void* ListMemory = Slots + SlotWords + StillWords;
  size_t Space = ListWords * 4;
  auto* const BandList =
      static_cast<TWordBand*>(std::align(alignof(TWordBand), BandBytes, ListMemory, Space));
  void* SpanMemory = BandList + Bands;
  Space -= BandBytes;
  auto* const SpanList =
      static_cast<TCodeSpan*>(std::align(alignof(TCodeSpan), SpanBytes, SpanMemory, Space));
  int32_t SpanCount = 0;
  const uint64_t End = CodesOnThreads(Shape, Pixels, Amount, State, Path, Threads, Pool, Codes, Walks, Slots,
                                      Still, BandList, SpanList, SpanCount);
  const TCodeSpans Spans(SpanList, SpanCount);
  // The moves: bands of rows side by side where the displacements are short against the
  // picture's height, else in raster order on this thread.
  if (const int32_t MoveBands = MoveBandCount(Image, Amount, Threads); MoveBands > 1)
    MoveOnThreads(Image, Amount, Spans, MoveBands, Path, Scratch);
  else
    MoveRows(WholePicture(Image), Amount - 1, Spans, 0, Image.Height, Path);
  Random.Skip(End);
}

}  // namespace vcfx
