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
// On several threads the word stream is cut into bands. A first pass makes each band's bits and
// follows its chain of starts from each of the three words a band can be entered at; the bands'
// entries and first pixels then follow from one band to the next, and a second pass works out
// every band's displacements into one list. The moves stay in raster order within a row, and
// rows run side by side in groups, each row far enough behind the row above that it reads only
// pixels already moved above it and not yet moved below it (see TvcFollowingRows).

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

#include "vcontrols/imaging/followingrows.h"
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
  uint64_t value = State + (First + 1) * TvcRandom::Increment;
  for (int32_t i = 0; i < Count; ++i, value += TvcRandom::Increment) Words[i] = TvcRandom::Mix(value);
}

#if VC_HAS_WIDE_PATH
// Value x (High:Low) modulo 2^64 in each 64-bit lane, from three 32 x 32-bit products.
VC_WIDE_TARGET inline __m256i Multiply64(__m256i Value, __m256i Low, __m256i High) {
  const __m256i cross =
      _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(Value, 32), Low), _mm256_mul_epu32(Value, High));
  return _mm256_add_epi64(_mm256_mul_epu32(Value, Low), _mm256_slli_epi64(cross, 32));
}

// The generator's mixer in four lanes; the word is the high half of each lane.
VC_WIDE_TARGET inline __m256i MixLanes(__m256i Value) {
  const __m256i low1 = _mm256_set1_epi64x(0x1CE4E5B9), high1 = _mm256_set1_epi64x(0xBF58476D);
  const __m256i low2 = _mm256_set1_epi64x(0x133111EB), high2 = _mm256_set1_epi64x(0x94D049BB);
  Value = Multiply64(_mm256_xor_si256(Value, _mm256_srli_epi64(Value, 30)), low1, high1);
  Value = Multiply64(_mm256_xor_si256(Value, _mm256_srli_epi64(Value, 27)), low2, high2);
  return _mm256_xor_si256(Value, _mm256_srli_epi64(Value, 31));
}

// Eight words at a time: the even positions in one register, the odd in another, so that one
// blend puts the high halves in order. Returns the words done.
VC_WIDE_TARGET __attribute__((noinline)) int32_t FillWordsWide(uint64_t State, uint64_t First,
                                                               uint32_t* Words, int32_t Count) {
  constexpr uint64_t step = TvcRandom::Increment;
  const uint64_t base = State + (First + 1) * step;
  __m256i even = _mm256_setr_epi64x(int64_t(base), int64_t(base + 2 * step), int64_t(base + 4 * step),
                                    int64_t(base + 6 * step));
  __m256i odd = _mm256_setr_epi64x(int64_t(base + step), int64_t(base + 3 * step), int64_t(base + 5 * step),
                                   int64_t(base + 7 * step));
  const __m256i advance = _mm256_set1_epi64x(int64_t(8 * step));
  int32_t i = 0;
  for (; i + 8 <= Count; i += 8) {
    const __m256i words = _mm256_blend_epi32(_mm256_srli_epi64(MixLanes(even), 32), MixLanes(odd), 0xAA);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Words + i), words);
    even = _mm256_add_epi64(even, advance);
    odd = _mm256_add_epi64(odd, advance);
  }
  return i;
}

// The mixer in eight lanes with the 64-byte units' own 64-bit multiply (the 32-byte units need
// three 32-bit products for one).
VC_WIDEST_TARGET inline __m512i MixLanesWidest(__m512i Value) {
  const __m512i first = _mm512_set1_epi64(int64_t(0xBF58476D1CE4E5B9ull)),
                second = _mm512_set1_epi64(int64_t(0x94D049BB133111EBull));
  Value = _mm512_mullo_epi64(_mm512_xor_si512(Value, _mm512_srli_epi64(Value, 30)), first);
  Value = _mm512_mullo_epi64(_mm512_xor_si512(Value, _mm512_srli_epi64(Value, 27)), second);
  return _mm512_xor_si512(Value, _mm512_srli_epi64(Value, 31));
}

// Sixteen words at a time, even and odd positions as in the 32-byte form.
VC_WIDEST_TARGET __attribute__((noinline)) int32_t FillWordsWidest(uint64_t State, uint64_t First,
                                                                   uint32_t* Words, int32_t Count) {
  constexpr uint64_t step = TvcRandom::Increment;
  const uint64_t base = State + (First + 1) * step;
  __m512i even = _mm512_add_epi64(
      _mm512_set1_epi64(int64_t(base)),
      _mm512_setr_epi64(0, int64_t(2 * step), int64_t(4 * step), int64_t(6 * step), int64_t(8 * step),
                        int64_t(10 * step), int64_t(12 * step), int64_t(14 * step)));
  __m512i odd = _mm512_add_epi64(even, _mm512_set1_epi64(int64_t(step)));
  const __m512i advance = _mm512_set1_epi64(int64_t(16 * step));
  int32_t i = 0;
  for (; i + 16 <= Count; i += 16) {
    const __m512i words =
        _mm512_mask_blend_epi32(0xAAAA, _mm512_srli_epi64(MixLanesWidest(even), 32), MixLanesWidest(odd));
    _mm512_storeu_si512(Words + i, words);
    even = _mm512_add_epi64(even, advance);
    odd = _mm512_add_epi64(odd, advance);
  }
  return i;
}
#endif

void FillWords(uint64_t State, uint64_t First, uint32_t* Words, int32_t Count, TvcVectorPath Path) {
  int32_t done = 0;
#if VC_HAS_WIDE_PATH
  if (Path == TvcVectorPath::Widest)
    done = FillWordsWidest(State, First, Words, Count);
  else if (Path == TvcVectorPath::Wide)
    done = FillWordsWide(State, First, Words, Count);
#endif
  FillWordsPlain(State, First + uint64_t(done), Words + done, Count - done);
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
  for (int32_t i = From; i < Count; i += 8) {
    uint32_t byte = 0;
    for (int32_t k = 0; k < 8; ++k) byte |= uint32_t(Words[i + k] <= Limit) << k;
    Bits[i / 8] = uint8_t(byte);
  }
}

#if VC_HAS_WIDE_PATH
VC_WIDE_TARGET __attribute__((noinline)) void StillBitsWide(const uint32_t* Words, int32_t Count,
                                                            uint32_t Limit, uint8_t* Bits) {
  const __m256i limit = _mm256_set1_epi32(int32_t(Limit));
  for (int32_t i = 0; i < Count; i += 8) {
    const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Words + i));
    const __m256i still = _mm256_cmpeq_epi32(_mm256_min_epu32(words, limit), words);
    Bits[i / 8] = uint8_t(_mm256_movemask_ps(_mm256_castsi256_ps(still)));
  }
}

VC_WIDEST_TARGET __attribute__((noinline)) void StillBitsWidest(const uint32_t* Words, int32_t Count,
                                                                uint32_t Limit, uint8_t* Bits) {
  const __m512i limit = _mm512_set1_epi32(int32_t(Limit));
  for (int32_t i = 0; i < Count; i += 16) {
    const uint16_t still = _mm512_cmple_epu32_mask(_mm512_loadu_si512(Words + i), limit);
    std::memcpy(Bits + i / 8, &still, 2);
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
  std::array<uint8_t, 256> counts{};
  for (uint32_t i = 1; i < 256; ++i) counts[i] = uint8_t(counts[i / 2] + (i & 1));
  return counts;
}
constexpr std::array<uint8_t, 256> BitCounts = MakeBitCounts();

// The chain of starts over eight words. Entering with the first start Entry words in (0, 1 or
// 2), a byte of still bits gives a byte of start bits and the entry of the next eight words. The
// table holds, for each still byte, the three results side by side (16 bits each: the start bits
// in the high byte; in the low byte the entry of the next byte times 16 and the number of
// starts), so that a step is a shift by 16 x entry and a mask, with no lookup on the chain from
// one byte to the next.
constexpr std::array<uint64_t, 256> MakeStartTable() {
  std::array<uint64_t, 256> table{};
  for (uint32_t still = 0; still < 256; ++still)
    for (uint32_t entry = 0; entry < 3; ++entry) {
      uint32_t skip = entry, starts = 0;
      for (uint32_t bit = 0; bit < 8; ++bit) {
        if (skip > 0) {
          --skip;
          continue;
        }
        starts |= 1u << bit;
        skip = (still >> bit & 1) ? 0 : 2;
      }
      table[still] |= uint64_t(starts << 8 | skip * 16 | BitCounts[starts]) << (16 * entry);
    }
  return table;
}
constexpr std::array<uint64_t, 256> StartTable = MakeStartTable();

// The start bits of Bytes bytes of still bits, entered at Entry, and how many there are; returns
// the entry after them.
uint32_t ChainStarts(const uint8_t* Still, int32_t Bytes, uint32_t Entry, uint8_t* Starts, int32_t& Count) {
  uint64_t shift = 16 * Entry;
  int32_t count = 0;
  for (int32_t i = 0; i < Bytes; ++i) {
    const uint64_t step = StartTable[Still[i]] >> shift;
    Starts[i] = uint8_t(step >> 8);
    count += int32_t(step & 0xF);
    shift = step & 0x30;
  }
  Count = count;
  return uint32_t(shift / 16);
}

// The same without the start bits: how many pixels start there.
uint32_t ChainCount(const uint8_t* Still, int32_t Bytes, uint32_t Entry, int64_t& Pixels) {
  uint64_t shift = 16 * Entry;
  int64_t count = 0;
  for (int32_t i = 0; i < Bytes; ++i) {
    const uint64_t step = StartTable[Still[i]] >> shift;
    count += int64_t(step & 0xF);
    shift = step & 0x30;
  }
  Pixels = count;
  return uint32_t(shift / 16);
}

// The word of the Nth start (counted from 0) in the start bits.
int32_t NthStart(const uint8_t* Starts, int32_t Nth) {
  for (int32_t byte = 0;; ++byte) {
    const int32_t count = BitCounts[Starts[byte]];
    if (Nth < count) {
      uint32_t bits = Starts[byte];
      for (int32_t k = 0; k < Nth; ++k) bits &= bits - 1;
      return 8 * byte + std::countr_zero(bits);
    }
    Nth -= count;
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
  const uint64_t first = uint64_t(First) * Amount;
  if (Rejects(uint32_t(first), Amount)) return false;
  const uint32_t r = uint32_t(first >> 32);
  if (r == 0) {
    Code = 0;
    return true;
  }
  const uint32_t range = 2 * r;
  const uint64_t across = uint64_t(Across) * range, down = uint64_t(Down) * range;
  if (Rejects(uint32_t(across), range) || Rejects(uint32_t(down), range)) return false;
  Code = Displacement(int32_t(r - uint32_t(across >> 32)), int32_t(r - uint32_t(down >> 32)));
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
  TWordSource words{State, Index};
  const int32_t r = TvcRandom::BelowFrom(Amount, words);
  Dx = r - TvcRandom::BelowFrom(2 * r, words);
  Dy = r - TvcRandom::BelowFrom(2 * r, words);
  return words.Index;
}

// The codes of the pixels that start at the set bits of Starts (Count words; Words holds them
// and WordsAfter more), in order, at most Limit of them. Returns how many were made: all of
// them, or those before the first pixel one of whose draws rejects its word.
int32_t CodesPlain(const uint32_t* Words, const uint8_t* Starts, int32_t Count, uint32_t Amount,
                   int32_t Limit, uint32_t* Codes) {
  int32_t made = 0;
  for (int32_t byte = 0; byte < Count / 8 && made < Limit; ++byte)
    for (uint32_t bits = Starts[byte]; bits != 0 && made < Limit; bits &= bits - 1) {
      const int32_t i = 8 * byte + std::countr_zero(bits);
      if (!PixelCode(Words[i], Words[i + 1], Words[i + 2], Amount, Codes[made])) return made;
      ++made;
    }
  return made;
}

#if VC_HAS_WIDE_PATH
// The first of the lanes in Candidates (lanes whose low halves came below their range) whose draw
// really rejects its word, checked by the scalar rule in lane order; Lanes when none does.
inline int32_t FirstRejected(uint32_t Candidates, const uint32_t* First, const uint32_t* Across,
                             const uint32_t* Down, uint32_t Amount, int32_t Lanes) {
  for (; Candidates != 0; Candidates &= Candidates - 1) {
    const int32_t lane = std::countr_zero(Candidates);
    uint32_t code;
    if (!PixelCode(First[lane], Across[lane], Down[lane], Amount, code)) return lane;
  }
  return Lanes;
}

// The 32-byte form: the draws of eight words side by side, as if a pixel started at each, then
// the codes of the words where a pixel does start packed together by a permutation from a table
// (one per byte of start bits). Working out the words where no pixel starts costs less than
// packing each pixel's three words first (three stores where one does).
constexpr std::array<uint64_t, 256> MakeGatherTable() {
  std::array<uint64_t, 256> table{};
  for (uint32_t bits = 0; bits < 256; ++bits) {
    uint32_t lane = 0;
    for (uint32_t bit = 0; bit < 8; ++bit)
      if (bits >> bit & 1) table[bits] |= uint64_t(bit) << (8 * lane++);
  }
  return table;
}
constexpr std::array<uint64_t, 256> GatherTable = MakeGatherTable();

// High and low halves of the unsigned products of eight 32-bit lanes.
VC_WIDE_TARGET inline void MultiplyLanes(__m256i A, __m256i B, __m256i& High, __m256i& Low) {
  const __m256i even = _mm256_mul_epu32(A, B);
  const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(A, 32), _mm256_srli_epi64(B, 32));
  High = _mm256_blend_epi32(_mm256_srli_epi64(even, 32), odd, 0xAA);
  Low = _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
}

// A < B for unsigned lanes, as a bit per lane.
VC_WIDE_TARGET inline uint32_t BelowBits(__m256i A, __m256i B) {
  const __m256i bias = _mm256_set1_epi32(int32_t(0x80000000));
  return uint32_t(_mm256_movemask_ps(
      _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_xor_si256(B, bias), _mm256_xor_si256(A, bias)))));
}

VC_WIDE_TARGET __attribute__((noinline)) int32_t CodesWide(const uint32_t* Words, const uint8_t* Starts,
                                                           int32_t Count, uint32_t Amount, int32_t Limit,
                                                           uint32_t* Codes) {
  const __m256i amount = _mm256_set1_epi32(int32_t(Amount)), low16 = _mm256_set1_epi32(0xFFFF);
  int32_t pixels = 0;
  for (int32_t i = 0; i < Count && pixels < Limit; i += 8) {
    const uint32_t bits = Starts[i / 8];
    const __m256i w0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Words + i));
    const __m256i w1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Words + i + 1));
    const __m256i w2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Words + i + 2));
    __m256i r, low0, h1, low1, h2, low2;
    MultiplyLanes(w0, amount, r, low0);
    const __m256i range = _mm256_add_epi32(r, r);
    MultiplyLanes(w1, range, h1, low1);
    MultiplyLanes(w2, range, h2, low2);
    const __m256i code = _mm256_or_si256(_mm256_and_si256(_mm256_sub_epi32(r, h1), low16),
                                         _mm256_slli_epi32(_mm256_sub_epi32(r, h2), 16));
    const __m256i order = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(int64_t(GatherTable[bits])));
    const __m256i packed = _mm256_permutevar8x32_epi32(code, order);
    const int32_t count = BitCounts[bits], room = Limit - pixels;
    // No store past the last pixel: the codes of the next band may follow.
    if (room >= 8)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(Codes + pixels), packed);
    else
      _mm256_maskstore_epi32(reinterpret_cast<int*>(Codes + pixels),
                             _mm256_cmpgt_epi32(_mm256_set1_epi32(std::min(count, room)),
                                                _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)),
                             packed);
    const uint32_t candidates =
        (BelowBits(low0, amount) | BelowBits(low1, range) | BelowBits(low2, range)) & bits;
    if (candidates != 0) {
      const int32_t lane = FirstRejected(candidates, Words + i, Words + i + 1, Words + i + 2, Amount, 8);
      if (lane < 8) {
        const int32_t pixel = pixels + BitCounts[bits & ((1u << lane) - 1)];
        if (pixel < Limit) return pixel;
      }
    }
    pixels += count;
  }
  return std::min(pixels, Limit);
}

// The 64-byte form: the draws of sixteen words side by side, as if a pixel started at each,
// then the codes of the words where a pixel does start packed together by the units' own
// compress. Working out the words where no pixel starts costs less than packing each pixel's
// three words first: a store of a whole register per word kind was the slow part.

// The high halves of the unsigned products of sixteen 32-bit lanes.
VC_WIDEST_TARGET inline __m512i HighProducts(__m512i A, __m512i B) {
  const __m512i even = _mm512_mul_epu32(A, B);
  const __m512i odd = _mm512_mul_epu32(_mm512_srli_epi64(A, 32), _mm512_srli_epi64(B, 32));
  return _mm512_mask_blend_epi32(0xAAAA, _mm512_srli_epi64(even, 32), odd);
}

VC_WIDEST_TARGET __attribute__((noinline)) int32_t CodesWidest(const uint32_t* Words, const uint8_t* Starts,
                                                               int32_t Count, uint32_t Amount, int32_t Limit,
                                                               uint32_t* Codes) {
  const __m512i amount = _mm512_set1_epi32(int32_t(Amount)), low16 = _mm512_set1_epi32(0xFFFF);
  int32_t pixels = 0;
  for (int32_t i = 0; i < Count && pixels < Limit; i += 16) {
    uint16_t bits;
    std::memcpy(&bits, Starts + i / 8, 2);
    const __m512i w0 = _mm512_loadu_si512(Words + i);
    const __m512i w1 = _mm512_loadu_si512(Words + i + 1);
    const __m512i w2 = _mm512_loadu_si512(Words + i + 2);
    const __m512i r = HighProducts(w0, amount);
    const __m512i range = _mm512_add_epi32(r, r);
    const __m512i code =
        _mm512_or_si512(_mm512_and_si512(_mm512_sub_epi32(r, HighProducts(w1, range)), low16),
                        _mm512_slli_epi32(_mm512_sub_epi32(r, HighProducts(w2, range)), 16));
    const int32_t count = BitCounts[bits & 0xFF] + BitCounts[bits >> 8];
    const int32_t room = Limit - pixels;
    const __m512i packed = _mm512_maskz_compress_epi32(bits, code);
    // No store past the last pixel: the codes of the next band may follow.
    if (room >= 16)
      _mm512_storeu_si512(Codes + pixels, packed);
    else
      _mm512_mask_storeu_epi32(Codes + pixels, __mmask16((1u << std::min(count, room)) - 1), packed);
    // A draw rejects its word only where the low half of its product lies below its range.
    const uint32_t candidates = uint32_t(_mm512_cmplt_epu32_mask(_mm512_mullo_epi32(w0, amount), amount) |
                                         _mm512_cmplt_epu32_mask(_mm512_mullo_epi32(w1, range), range) |
                                         _mm512_cmplt_epu32_mask(_mm512_mullo_epi32(w2, range), range)) &
                                bits;
    if (candidates != 0) {
      const int32_t lane = FirstRejected(candidates, Words + i, Words + i + 1, Words + i + 2, Amount, 16);
      if (lane < 16) {
        const uint32_t before = bits & ((1u << lane) - 1);
        const int32_t pixel = pixels + BitCounts[before & 0xFF] + BitCounts[before >> 8];
        if (pixel < Limit) return pixel;
      }
    }
    pixels += count;
  }
  return std::min(pixels, Limit);
}
#endif

// The memory one walk of the word stream uses (one per thread), in 32-bit words.
constexpr size_t WalkMemoryWords = (ChunkWords + WordsAfter) + 2 * (ChunkBytes / 4 + 4);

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
        FStill(reinterpret_cast<uint8_t*>(Memory + ChunkWords + WordsAfter)),
        FStarts(FStill + ChunkBytes + 16) {}

  uint64_t Base = 0;
  uint32_t Entry = 0;

  // The codes of the next pixels into Codes (at most Limit, and at most a chunk's worth), and
  // the walk moved past their draws. Still, when given, holds the chunk's still bits already.
  int32_t Next(int32_t Limit, uint32_t* Codes, const uint8_t* Still = nullptr) {
    FillWords(FState, Base, FWords, ChunkWords + WordsAfter, FPath);
    if (!Still) {
      StillBits(FWords, ChunkWords, FLimit, FStill, FPath);
      Still = FStill;
    }
    int32_t starts;
    const uint32_t exit = ChainStarts(Still, ChunkBytes, Entry, FStarts, starts);
    int32_t made;
#if VC_HAS_WIDE_PATH
    if (FPath == TvcVectorPath::Widest)
      made = CodesWidest(FWords, FStarts, ChunkWords, FAmount, Limit, Codes);
    else if (FPath == TvcVectorPath::Wide)
      made = CodesWide(FWords, FStarts, ChunkWords, FAmount, Limit, Codes);
    else
#endif
      made = CodesPlain(FWords, FStarts, ChunkWords, FAmount, Limit, Codes);
    if (made == Limit) {
      if (made == 0) return 0;
      // Cut short: the walk goes on after the last pixel's draws (one word if it stood still).
      const int32_t last = NthStart(FStarts, made - 1);
      Restart(Base + uint64_t(last) + (FWords[last] <= FLimit ? 1 : 3));
      return made;
    }
    // Did the chunk end, or a pixel's draws reject a word? Every pixel that starts in the chunk
    // makes a code unless a draw rejects.
    if (made == starts) {
      Base += ChunkWords;
      Entry = exit;
      return made;
    }
    // That pixel by the rule, and the walk from the word after its draws.
    int32_t dx, dy;
    const uint64_t start = Base + uint64_t(NthStart(FStarts, made));
    Restart(DrawByRule(int32_t(FAmount), FState, start, dx, dy));
    Codes[made] = Displacement(dx, dy);
    FRejected = true;
    return made + 1;
  }

  // Whether a pixel drawn by the rule ended the last chunk early.
  bool Rejected() const {
    return FRejected;
  }
  void ClearRejected() {
    FRejected = false;
  }

  // The still bits of the chunk at Base (for a survey, which keeps them).
  void Still(uint8_t* Bits) {
    FillWords(FState, Base, FWords, ChunkWords + WordsAfter, FPath);
    StillBits(FWords, ChunkWords, FLimit, Bits, FPath);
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
  bool FRejected = false;
};

// --- the moves ------------------------------------------------------------------------------------

inline void MovePixel(uint8_t* Target, const uint8_t* Source) {
  uint16_t blueGreen;
  std::memcpy(&blueGreen, Source, 2);
  const uint8_t red = Source[2];
  std::memcpy(Target, &blueGreen, 2);
  Target[2] = red;
}

// Moves pixels X0 ... X1 - 1 of row Y; Codes holds their codes from X0 on. Pixels at least Reach
// from every edge (one more from the right edge) need no clamp, and their sources are never the
// last pixel of a row: a source is read as four bytes, one load where three bytes take two. The
// fourth byte, unused, is the next pixel's first, inside the picture and as far from the pixels
// other threads are moving as the source itself. Far displacements fetch their sources ahead
// (they lie rows away, out of the nearer caches).
void MoveRow(const TvcRaster& Image, int32_t Reach, const uint32_t* Codes, int32_t X0, int32_t X1,
             int32_t Y) {
  const int32_t w = Image.Width, h = Image.Height;
  const ptrdiff_t rowSize = Image.RowSize;
  uint8_t* const row = Image.Row(Y);
  const uint32_t* const codes = Codes - X0;  // indexed by column below, read from X0 on
  const bool innerRow = Y >= Reach && Y < h - Reach;
  const int32_t innerLeft = innerRow ? std::min(Reach, w) : w;
  const int32_t innerRight = innerRow ? std::max(innerLeft, w - Reach - 1) : w;
  const auto clamped = [&](int32_t From, int32_t To) {
    for (int32_t x = From; x < To; ++x) {
      const uint32_t code = codes[x];
      const int32_t xs = ClampInt(x + int16_t(code), 0, w - 1),
                    ys = ClampInt(Y + (int32_t(code) >> 16), 0, h - 1);
      MovePixel(row + 3 * x, Image.At(xs, ys));
    }
  };
  const auto inner = [&](int32_t From, int32_t To) {
    for (int32_t x = From; x < To; ++x) {
      const uint32_t code = codes[x];
      uint8_t* target = row + 3 * x;
      uint32_t source;
      std::memcpy(&source, target + (int32_t(code) >> 16) * rowSize + 3 * int16_t(code), 4);
      const uint16_t blueGreen = uint16_t(source);
      std::memcpy(target, &blueGreen, 2);
      target[2] = uint8_t(source >> 16);
    }
  };
  clamped(X0, std::min(X1, innerLeft));
  const int32_t from = std::max(X0, innerLeft), to = std::min(X1, innerRight);
  constexpr int32_t ahead = 24;
  if (Reach > 16 && to - from > ahead) {
    for (int32_t x = from; x < to - ahead; ++x) {
      const uint32_t later = codes[x + ahead];
      __builtin_prefetch(row + 3 * (x + ahead) + (int32_t(later) >> 16) * rowSize + 3 * int16_t(later));
      inner(x, x + 1);
    }
    inner(to - ahead, to);
  } else {
    inner(from, to);
  }
  clamped(std::max(X0, innerRight), X1);
}

// Moves Count pixels in raster order from pixel First on, whose codes are Codes[0 ...].
void MoveCodes(const TvcRaster& Image, int32_t Reach, const uint32_t* Codes, int64_t First, int64_t Count) {
  const int32_t w = Image.Width;
  int64_t done = 0;
  while (done < Count) {
    const int64_t pixel = First + done;
    const int32_t y = int32_t(pixel / w), x = int32_t(pixel % w);
    const int32_t run = int32_t(std::min<int64_t>(Count - done, w - x));
    MoveRow(Image, Reach, Codes + done, x, x + run, y);
    done += run;
  }
}

// --- one thread -----------------------------------------------------------------------------------

// The chunks one after the other, each chunk's pixels moved as soon as its codes are made.
// Returns the word after the last pixel's draws.
uint64_t SpongeAlone(const TvcRaster& Image, int32_t Amount, uint64_t State, TvcVectorPath Path,
                     TvcEffectScratch& Scratch) {
  uint32_t* const memory = Scratch.Records(WalkMemoryWords + ChunkWords + 16);
  uint32_t* const codes = memory + WalkMemoryWords;
  TSpongeWalk walk(State, Amount, Path, memory);
  const int64_t pixels = int64_t(Image.Width) * Image.Height;
  for (int64_t pixel = 0; pixel < pixels;) {
    const int32_t made = walk.Next(int32_t(std::min<int64_t>(pixels - pixel, ChunkWords)), codes);
    MoveCodes(Image, Amount - 1, codes, pixel, made);
    pixel += made;
  }
  return walk.Base + walk.Entry;
}

// --- several threads --------------------------------------------------------------------------------

// A band of words: its still bits (from the survey) and, per entry, where its chain leaves it
// and how many pixels start on it; then, once the bands before it are placed, its entry and
// first pixel.
struct TWordBand {
  uint64_t Base = 0;
  uint8_t* Still = nullptr;
  uint32_t Exit[3] = {};
  int64_t Pixels[3] = {};
  uint32_t Entry = 0;
  int64_t FirstPixel = 0;
  int64_t Count = 0;  // pixels placed in the band (the picture may end in it)
  // Set by the second pass: a pixel's draws rejected a word, and the band's codes end with it
  // (Made codes), the walk going on at Resume.
  bool Rejected = false;
  int64_t Made = 0;
  uint64_t Resume = 0;
};

// Words a band is cut to (a multiple of the chunk), and bands at most, per run.
constexpr int32_t BandChunks = 16;
constexpr int64_t BandWords = int64_t(BandChunks) * ChunkWords;
constexpr int32_t MaxBands = 1024;
// Amounts up to this go on threads: a rejection (about 3 x Amount in 2^32 a pixel) ends a run of
// bands early, and the bands after it are surveyed again.
constexpr int32_t ThreadedAmounts = 1024;

// Pixels per word: one word where the first draw is 0 (one pixel in Amount), three otherwise.
double PixelsPerWord(int32_t Amount) {
  return 1.0 / (3.0 - 2.0 / Amount);
}

// The words that Pixels pixels are expected to draw, with room for chance; a run that falls short
// goes on in another.
int64_t ExpectedWords(int64_t Pixels, int32_t Amount) {
  const double still = 1.0 / Amount;
  return int64_t(double(Pixels) / PixelsPerWord(Amount) + 16.0 * std::sqrt(double(Pixels) * still) + 64);
}

// The codes of every pixel of the picture into Codes, the bands on Threads threads. Returns the
// word after the last pixel's draws.
uint64_t CodesOnThreads(int64_t Pixels, int32_t Amount, uint64_t State, TvcVectorPath Path, int32_t Threads,
                        TvcBandPool& Pool, uint32_t* Codes, uint32_t* WalkMemory, uint8_t* StillMemory,
                        TWordBand* Bands) {
  uint64_t word = 0;
  uint32_t entry = 0;
  int64_t pixel = 0;
  while (pixel < Pixels) {
    const int32_t count = int32_t(
        std::min<int64_t>(MaxBands, (ExpectedWords(Pixels - pixel, Amount) + BandWords - 1) / BandWords));
    for (int32_t i = 0; i < count; ++i) {
      Bands[i] = TWordBand{};
      Bands[i].Base = word + uint64_t(i) * BandWords;
      Bands[i].Still = StillMemory + size_t(i) * (BandWords / 8);
    }
    // Survey: each band's still bits, and its chain from each entry.
    std::atomic<int32_t> next{0};
    Pool.Run(Threads, [&](int32_t Task) {
      TSpongeWalk walk(State, Amount, Path, WalkMemory + size_t(Task) * WalkMemoryWords);
      for (int32_t b = next.fetch_add(1, std::memory_order_relaxed); b < count;
           b = next.fetch_add(1, std::memory_order_relaxed)) {
        TWordBand& band = Bands[b];
        for (int32_t chunk = 0; chunk < BandChunks; ++chunk) {
          walk.Base = band.Base + uint64_t(chunk) * ChunkWords;
          walk.Still(band.Still + chunk * ChunkBytes);
        }
        for (uint32_t e = 0; e < 3; ++e)
          band.Exit[e] = ChainCount(band.Still, int32_t(BandWords / 8), e, band.Pixels[e]);
      }
    });
    // Place the bands one after the other.
    int32_t used = 0;
    int64_t placed = pixel;
    uint32_t at = entry;
    for (; used < count && placed < Pixels; ++used) {
      TWordBand& band = Bands[used];
      band.Entry = at;
      band.FirstPixel = placed;
      band.Count = std::min(band.Pixels[at], Pixels - placed);
      placed += band.Pixels[at];
      at = band.Exit[at];
    }
    // Codes: each band walks its chunks from its entry.
    next.store(0, std::memory_order_relaxed);
    Pool.Run(Threads, [&](int32_t Task) {
      TSpongeWalk walk(State, Amount, Path, WalkMemory + size_t(Task) * WalkMemoryWords);
      for (int32_t b = next.fetch_add(1, std::memory_order_relaxed); b < used;
           b = next.fetch_add(1, std::memory_order_relaxed)) {
        TWordBand& band = Bands[b];
        walk.Base = band.Base;
        walk.Entry = band.Entry;
        walk.ClearRejected();
        int64_t made = 0;
        for (int32_t chunk = 0; chunk < BandChunks && made < band.Count; ++chunk) {
          made += walk.Next(int32_t(std::min<int64_t>(band.Count - made, ChunkWords)),
                            Codes + band.FirstPixel + made, band.Still + chunk * ChunkBytes);
          if (walk.Rejected()) break;
        }
        band.Made = made;
        band.Rejected = walk.Rejected();
        band.Resume = walk.Base + walk.Entry;
      }
    });
    // The codes hold up to the first band that ended early (a rejection), or the picture's end.
    for (int32_t b = 0; b < used; ++b) {
      const TWordBand& band = Bands[b];
      if (band.Rejected || b == used - 1) {
        pixel = band.FirstPixel + band.Made;
        word = band.Resume;
        entry = 0;
        break;
      }
    }
    if (used > 0 && !Bands[used - 1].Rejected && placed < Pixels) {
      // The run's bands fell short of the picture (or none was needed): go on after them.
      const bool rejectedBefore =
          std::any_of(Bands, Bands + used, [](const TWordBand& B) { return B.Rejected; });
      if (!rejectedBefore) {
        pixel = placed;
        word = Bands[used - 1].Base + BandWords;
        entry = at;
      }
    }
  }
  return word + entry;
}

// Row groups for the moves on threads, and the columns each row runs behind the row above.
constexpr int32_t MoveGroupRows = 16;

void MoveOnThreads(const TvcRaster& Image, int32_t Amount, const uint32_t* Codes, int32_t Threads,
                   TvcEffectScratch& Scratch) {
  const int32_t w = Image.Width, h = Image.Height;
  const int32_t groups = (h + MoveGroupRows - 1) / MoveGroupRows;
  const TvcFollowingRows following(Scratch.Table(2, TvcFollowingRows::Words(groups)), groups, w);
  Scratch.Bands().Run(Threads, [&](int32_t) {
    following.Run(0, h, MoveGroupRows, Amount, Amount,
                  [&](int32_t First, int32_t Rows, int32_t Front, int32_t Next) {
                    for (int32_t r = 0; r < Rows; ++r) {
                      const int32_t x0 = std::max(0, Front - r * Amount), x1 = std::min(w, Next - r * Amount);
                      if (x0 >= x1) continue;
                      const int32_t y = First + r;
                      MoveRow(Image, Amount - 1, Codes + int64_t(y) * w + x0, x0, x1, y);
                    }
                  });
  });
}

}  // namespace

void ApplySponge(const TvcRaster& Image, int32_t Amount, TvcRandom& Random, TvcEffectScratch& Scratch) {
  // An amount of 0 or less draws nothing, 1 draws one word a pixel and moves nothing.
  if (Image.Empty() || Amount <= 0) return;
  if (Amount == 1) return Random.Skip(uint64_t(Image.Width) * uint64_t(Image.Height));
  if (Amount > CodedAmounts) {
    // Displacements beyond 16 bits: the rule itself, pixel by pixel (as far as any other).
    for (int32_t y = 0; y < Image.Height; ++y)
      for (int32_t x = 0; x < Image.Width; ++x) {
        const int32_t r = Random.Below(Amount);
        const int32_t xs = ClampInt(r - Random.Below(2 * r) + x, 0, Image.Width - 1);
        const int32_t ys = ClampInt(r - Random.Below(2 * r) + y, 0, Image.Height - 1);
        MovePixel(Image.At(x, y), Image.At(xs, ys));
      }
    return;
  }
  const TvcVectorPath path = vcVectorPath();
  const uint64_t state = Random.State();
  const int64_t pixels = int64_t(Image.Width) * Image.Height;
  TvcBandPool& pool = Scratch.Bands();
  // The bands cut the word stream, not rows: a picture of a few long rows is cut as well.
  const int32_t threads = Amount <= ThreadedAmounts && pixels < INT32_MAX
                              ? pool.ThreadCount(ExpectedWords(pixels, Amount) / BandWords, BandWords * 4)
                              : 1;
  if (threads <= 1) return Random.Skip(SpongeAlone(Image, Amount, state, path, Scratch));
  const int64_t words = ExpectedWords(pixels, Amount);
  const int32_t bands = int32_t(std::min<int64_t>(MaxBands, (words + BandWords - 1) / BandWords));
  // Codes for every pixel (and slack for the vector stores past the last), the walks' memory, the
  // bands' still bits and the bands.
  const size_t codeWords = size_t(pixels) + ChunkWords + 16;
  const size_t walkWords = size_t(threads) * WalkMemoryWords;
  const size_t stillWords = size_t(bands) * (BandWords / 32);
  const size_t bandWords = (size_t(bands) * sizeof(TWordBand) + 3) / 4;
  uint32_t* const memory = Scratch.Records(codeWords + walkWords + stillWords + bandWords + 16);
  uint32_t* const codes = memory;
  uint32_t* const walks = codes + codeWords;
  uint8_t* const still = reinterpret_cast<uint8_t*>(walks + walkWords);
  void* bandMemory = walks + walkWords + stillWords;
  size_t space = (bandWords + 16) * 4;
  TWordBand* const bandList = static_cast<TWordBand*>(
      std::align(alignof(TWordBand), sizeof(TWordBand) * size_t(bands), bandMemory, space));
  const uint64_t end =
      CodesOnThreads(pixels, Amount, state, path, threads, pool, codes, walks, still, bandList);
  // The moves: rows side by side where the displacements are short against the rows, else in
  // raster order on this thread.
  const int32_t lag = Amount;
  if (Image.Width >= 4 * lag * MoveGroupRows && Image.Height > MoveGroupRows)
    MoveOnThreads(Image, Amount, codes, threads, Scratch);
  else
    MoveCodes(Image, Amount - 1, codes, 0, pixels);
  Random.Skip(end);
}

}  // namespace vcfx
