/*
 * Rich text is held as paragraphs, each with its text (without its end mark), a paragraph format
 * and runs of character-format indexes. The run lengths cover the text and the mark, so a
 * paragraph of n characters has runs summing to n + 1. Formats are interned in one table, with
 * equal formats sharing an index. Positions count every mark but the last, and paragraph starts
 * are cached and recomputed lazily from the first one marked stale. Edits build a piece document
 * and splice it in, returning which paragraphs were replaced and how many took their place.
 */
#include "platform/richedit/richdocument.h"

#include <algorithm>
#include <unordered_map>

#include "platform/rtl/assertion.h"

TRichDocument::TRichDocument(const TRichCharFormat& Format) {
  Clear(Format);
}

void TRichDocument::Clear(const TRichCharFormat& Format) {
  FFormats.clear();
  FFormatLookup.clear();
  // One empty paragraph whose single run covers its mark, so the document always holds a
  // paragraph.
  FParagraphs.assign(1, TRichParagraph{});
  FParagraphs[0].Runs.push_back(TRichRun{1, Intern(Format)});
  InvalidateStarts(0);
}

void TRichDocument::SetParagraphs(std::vector<TRichParagraph> Paragraphs) {
  FParagraphs = std::move(Paragraphs);
  // An empty list becomes one empty paragraph in format 0.
  if (FParagraphs.empty()) {
    FParagraphs.emplace_back();
    FParagraphs[0].Runs.push_back(TRichRun{1, 0});
  }
  // Zero-length runs are dropped and neighbours in the same format are joined.
  for (TRichParagraph& Paragraph : FParagraphs) MergeRuns(Paragraph);
  InvalidateStarts(0);
}

// ---- positions -------------------------------------------------------------------------------

void TRichDocument::InvalidateStarts(int From) const {
  // This only lowers the count of valid starts; a negative From counts as 0.
  FStartsValid = std::min(FStartsValid, std::max(From, 0));
}

void TRichDocument::UpdateStarts() const {
  const int Count = int(FParagraphs.size());
  // Nothing to do when every start is current and the cache has the right size.
  if (FStartsValid >= Count && int(FStarts.size()) == Count) return;
  FStarts.resize(size_t(Count));
  int Index = std::min(FStartsValid, Count);
  if (Index == 0) {
    FStarts[0] = 0;
    Index = 1;
  }
  // Each start follows the one before by that paragraph's text plus one for its mark: paragraphs
  // "ab" and "cde" start at 0 and 3.
  for (; Index < Count; ++Index)
    FStarts[size_t(Index)] =
        FStarts[size_t(Index) - 1] + int32_t(FParagraphs[size_t(Index) - 1].Text.size()) + 1;
  FStartsValid = Count;
}

int32_t TRichDocument::TextLength() const {
  UpdateStarts();
  // The final mark is not counted: "ab" and "cde" give 3 + 3 = 6.
  return FStarts.back() + int32_t(FParagraphs.back().Text.size());
}

int32_t TRichDocument::ParagraphStart(int Index) const {
  UpdateStarts();
  return FStarts[size_t(std::clamp(Index, 0, ParagraphCount() - 1))];
}

int TRichDocument::ParagraphAt(int32_t Position) const {
  UpdateStarts();
  if (Position <= 0) return 0;
  // The first start past Position, less one, is its paragraph. With starts 0 and 3, position 3
  // finds paragraph 1, and position 2 (the first mark) finds paragraph 0.
  const auto Found = std::upper_bound(FStarts.begin(), FStarts.end(), Position);
  return int(Found - FStarts.begin()) - 1;
}

std::u32string TRichDocument::Text(int32_t Start, int32_t End) const {
  const int32_t Length = TextLength();
  Start = std::clamp(Start, 0, Length);
  End = std::clamp(End, Start, Length);
  std::u32string Result;
  Result.reserve(size_t(End - Start));
  int Index = ParagraphAt(Start);
  int32_t Position = Start;
  // Text is taken, then a mark between paragraphs: with "ab" and "cde", Text(1, 4) takes "b", a
  // mark, then "c".
  while (Position < End) {
    const TRichParagraph& Paragraph = FParagraphs[size_t(Index)];
    const int32_t Offset = Position - FStarts[size_t(Index)];
    const int32_t Take = std::min<int32_t>(int32_t(Paragraph.Text.size()) - Offset, End - Position);
    Result.append(Paragraph.Text, size_t(Offset), size_t(Take));
    Position += Take;
    if (Position < End) {
      Result.push_back(RichParagraphMark);
      ++Position;
      ++Index;
    }
  }
  return Result;
}

char32_t TRichDocument::CharAt(int32_t Position) const {
  if (Position < 0 || Position >= TextLength()) return 0;
  const int Index = ParagraphAt(Position);
  const TRichParagraph& Paragraph = FParagraphs[size_t(Index)];
  const int32_t Offset = Position - FStarts[size_t(Index)];
  // An offset equal to the text length is the paragraph's mark.
  return Offset < int32_t(Paragraph.Text.size()) ? Paragraph.Text[size_t(Offset)] : RichParagraphMark;
}

int32_t TRichDocument::FormatIndexAt(int32_t Position) const {
  // Position is clamped to the length, so the end of the text gives the last mark's format.
  Position = std::clamp(Position, 0, TextLength());
  const int Index = ParagraphAt(Position);
  const TRichParagraph& Paragraph = FParagraphs[size_t(Index)];
  int32_t Offset = Position - FStarts[size_t(Index)];
  for (const TRichRun& Run : Paragraph.Runs) {
    if (Offset < Run.Length) return Run.Format;
    Offset -= Run.Length;
  }
  // Reached only when the runs are shorter than the offset.
  return Paragraph.Runs.back().Format;
}

// ---- formats ---------------------------------------------------------------------------------

int32_t TRichDocument::Intern(const TRichCharFormat& Format) {
  // Formats sharing a hash are told apart by equality. An unseen format is appended, so indexes
  // never move until Clear.
  std::vector<int32_t>& Bucket = FFormatLookup[Format.Hash()];
  for (int32_t Index : Bucket)
    if (FFormats[size_t(Index)] == Format) return Index;
  FFormats.push_back(Format);
  Bucket.push_back(int32_t(FFormats.size()) - 1);
  return int32_t(FFormats.size()) - 1;
}

// ---- runs ------------------------------------------------------------------------------------

size_t TRichDocument::SplitRunAt(TRichParagraph& Paragraph, int32_t Offset) {
  // Returns the index of the run that starts at Offset, splitting the run that contains it: runs
  // of 5 and 3 split at 6 become 5, 1, 2 and give 2. An offset at or past the end gives the run
  // count.
  int32_t Position = 0;
  for (size_t Index = 0; Index < Paragraph.Runs.size(); ++Index) {
    TRichRun& Run = Paragraph.Runs[Index];
    if (Offset == Position) return Index;
    if (Offset < Position + Run.Length) {
      const TRichRun Rest{Position + Run.Length - Offset, Run.Format};
      Run.Length = Offset - Position;
      Paragraph.Runs.insert(Paragraph.Runs.begin() + long(Index) + 1, Rest);
      return Index + 1;
    }
    Position += Run.Length;
  }
  return Paragraph.Runs.size();
}

void TRichDocument::MergeRuns(TRichParagraph& Paragraph) {
  std::vector<TRichRun>& Runs = Paragraph.Runs;
  size_t Out = 0;
  for (size_t In = 0; In < Runs.size(); ++In) {
    // Empty runs are skipped, and a run in the same format as the last kept one is added to it.
    if (Runs[In].Length <= 0) continue;
    if (Out > 0 && Runs[Out - 1].Format == Runs[In].Format) {
      Runs[Out - 1].Length += Runs[In].Length;
    } else {
      Runs[Out++] = Runs[In];
    }
  }
  Runs.resize(Out);
  // The runs cover the end mark too, so at least one of length 1 or more is left.
  KORCAM_ASSERT(!Runs.empty());
}

std::vector<TRichRun> TRichDocument::RunsBetween(const TRichParagraph& Paragraph, int32_t Begin,
                                                 int32_t End) {
  std::vector<TRichRun> Result;
  int32_t Position = 0;
  // Each run is clipped to Begin..End; empty overlaps are left out, and the walk stops at End.
  for (const TRichRun& Run : Paragraph.Runs) {
    const int32_t From = std::max(Begin, Position);
    const int32_t To = std::min(End, Position + Run.Length);
    if (From < To) Result.push_back(TRichRun{To - From, Run.Format});
    Position += Run.Length;
    if (Position >= End) break;
  }
  return Result;
}

// ---- editing ---------------------------------------------------------------------------------

TRichChange TRichDocument::Replace(int32_t Start, int32_t End, std::u32string_view Text,
                                   int32_t FormatIndex) {
  // The piece has its own format table holding only the given format (index 0, clamped to this
  // table's range). Every new paragraph takes the paragraph format at Start.
  TRichDocument Piece(FFormats[size_t(std::clamp(FormatIndex, 0, FormatCount() - 1))]);
  const TRichParaFormat& ParaFormat =
      FParagraphs[size_t(ParagraphAt(std::clamp(Start, 0, TextLength())))].Format;
  // The piece is built from Text instead of the constructor's empty paragraph.
  Piece.FParagraphs.clear();
  size_t From = 0;
  while (true) {
    // Each mark ends a paragraph: x, mark, y gives "x" and "y". Empty text gives one empty
    // paragraph, so the call only deletes.
    const size_t Mark = Text.find(RichParagraphMark, From);
    TRichParagraph Paragraph;
    Paragraph.Text.assign(
        Text.substr(From, Mark == std::u32string_view::npos ? std::u32string_view::npos : Mark - From));
    // The run covers the text and its mark.
    Paragraph.Runs.push_back(TRichRun{int32_t(Paragraph.Text.size()) + 1, 0});
    Paragraph.Format = ParaFormat;
    Piece.FParagraphs.push_back(std::move(Paragraph));
    if (Mark == std::u32string_view::npos) break;
    From = Mark + 1;
  }
  Piece.InvalidateStarts(0);
  return ReplaceWithPiece(Start, End, Piece);
}

TRichChange TRichDocument::ReplaceWithPiece(int32_t Start, int32_t End, const TRichDocument& Piece) {
  const int32_t Length = TextLength();
  Start = std::clamp(Start, 0, Length);
  End = std::clamp(End, Start, Length);
  const int First = ParagraphAt(Start);
  const int Last = ParagraphAt(End);
  // These are the characters kept before Start in the first paragraph, and the offset of End in
  // the last.
  const int32_t HeadLength = Start - FStarts[size_t(First)];
  const int32_t TailOffset = End - FStarts[size_t(Last)];

  // Piece format indexes are translated into this document's table.
  std::vector<int32_t> Map(size_t(Piece.FormatCount()));
  for (int Index = 0; Index < Piece.FormatCount(); ++Index) Map[size_t(Index)] = Intern(Piece.Format(Index));

  const TRichParagraph& Head = FParagraphs[size_t(First)];
  const TRichParagraph& Tail = FParagraphs[size_t(Last)];
  const int Count = Piece.ParagraphCount();
  // All new paragraphs are built before FParagraphs changes, since Head and Tail refer into it.
  std::vector<TRichParagraph> Result(static_cast<size_t>(Count));
  for (int Index = 0; Index < Count; ++Index) {
    const TRichParagraph& Source = Piece.FParagraphs[size_t(Index)];
    TRichParagraph& Target = Result[size_t(Index)];
    if (Index == 0) {
      Target.Text.assign(Head.Text, 0, size_t(HeadLength));
      Target.Runs = RunsBetween(Head, 0, HeadLength);
    }
    Target.Text += Source.Text;
    // The last piece paragraph is open: its own mark is not taken, and the rest of End's paragraph
    // follows with its mark and paragraph format. Other piece paragraphs keep their own mark and
    // format.
    const bool Open = Index == Count - 1;
    for (const TRichRun& Run : RunsBetween(Source, 0, int32_t(Source.Text.size()) + (Open ? 0 : 1)))
      Target.Runs.push_back(TRichRun{Run.Length, Map[size_t(Run.Format)]});
    if (Open) {
      Target.Text.append(Tail.Text, size_t(TailOffset));
      for (const TRichRun& Run : RunsBetween(Tail, TailOffset, int32_t(Tail.Text.size()) + 1))
        Target.Runs.push_back(Run);
      Target.Format = Tail.Format;
    } else {
      Target.Format = Source.Format;
    }
    MergeRuns(Target);
  }
  const int Removed = Last - First + 1;
  // Slots are reused, then the difference is inserted or erased: one paragraph replaced by two is
  // overwritten once and one more is inserted.
  const int Common = std::min(Removed, Count);
  for (int Index = 0; Index < Common; ++Index)
    FParagraphs[size_t(First + Index)] = std::move(Result[size_t(Index)]);
  if (Count > Removed) {
    FParagraphs.insert(FParagraphs.begin() + First + Common, std::make_move_iterator(Result.begin() + Common),
                       std::make_move_iterator(Result.end()));
  } else if (Removed > Count) {
    FParagraphs.erase(FParagraphs.begin() + First + Common, FParagraphs.begin() + First + Removed);
  }
  // Starts up to First are unchanged.
  InvalidateStarts(First + 1);
  return TRichChange{First, Removed, Count};
}

TRichDocument TRichDocument::Extract(int32_t Start, int32_t End) const {
  const int32_t Length = TextLength();
  Start = std::clamp(Start, 0, Length);
  End = std::clamp(End, Start, Length);
  TRichDocument Piece;
  Piece.FFormats.clear();
  Piece.FFormatLookup.clear();
  Piece.FParagraphs.clear();
  // Each source format is interned into the piece once, with the map caching its new index.
  std::unordered_map<int32_t, int32_t> Map;
  auto MapFormat = [&](int32_t Index) {
    auto Found = Map.find(Index);
    if (Found != Map.end()) return Found->second;
    const int32_t Mapped = Piece.Intern(FFormats[size_t(Index)]);
    Map.emplace(Index, Mapped);
    return Mapped;
  };
  const int First = ParagraphAt(Start);
  const int Last = ParagraphAt(End);
  for (int Index = First; Index <= Last; ++Index) {
    const TRichParagraph& Source = FParagraphs[size_t(Index)];
    // Only the first and last paragraphs are cut; a middle one is taken whole with its mark.
    const int32_t From = Index == First ? Start - FStarts[size_t(Index)] : 0;
    const int32_t To = Index == Last ? End - FStarts[size_t(Index)] : int32_t(Source.Text.size()) + 1;
    TRichParagraph Target;
    Target.Format = Source.Format;
    // To may include the mark, which has no text.
    const int32_t TextTo = std::min<int32_t>(To, int32_t(Source.Text.size()));
    Target.Text.assign(Source.Text, size_t(From), size_t(TextTo - From));
    for (const TRichRun& Run : RunsBetween(Source, From, To))
      Target.Runs.push_back(TRichRun{Run.Length, MapFormat(Run.Format)});
    if (Index == Last) {
      // The piece's open end: a mark in the format of the last character taken (or of End's).
      const int32_t MarkFormat =
          Target.Runs.empty() ? MapFormat(FormatIndexAt(End)) : Target.Runs.back().Format;
      Target.Runs.push_back(TRichRun{1, MarkFormat});
    }
    MergeRuns(Target);
    Piece.FParagraphs.push_back(std::move(Target));
  }
  Piece.InvalidateStarts(0);
  return Piece;
}

TRichChange TRichDocument::ApplyCharFormat(int32_t Start, int32_t End, const CHARFORMAT2A& Record) {
  // The final mark may be included (End one past the text): it formats what is typed into an
  // empty last paragraph.
  const int32_t Length = TextLength();
  Start = std::clamp(Start, 0, Length + 1);
  End = std::clamp(End, Start, Length + 1);
  if (Start == End) return TRichChange{};
  const int First = ParagraphAt(Start);
  // End - 1 is used so that a range ending at a paragraph start leaves that paragraph untouched.
  const int Last = ParagraphAt(End - 1);
  std::unordered_map<int32_t, int32_t> Map;
  for (int Index = First; Index <= Last; ++Index) {
    TRichParagraph& Paragraph = FParagraphs[size_t(Index)];
    const int32_t From = Index == First ? Start - FStarts[size_t(Index)] : 0;
    const int32_t To = Index == Last ? End - FStarts[size_t(Index)] : int32_t(Paragraph.Text.size()) + 1;
    // Splitting at From first keeps Begin valid: the split at To, never before From, inserts only
    // after it.
    const size_t Begin = SplitRunAt(Paragraph, From);
    const size_t Stop = SplitRunAt(Paragraph, To);
    for (size_t Run = Begin; Run < Stop; ++Run) {
      const int32_t Old = Paragraph.Runs[Run].Format;
      auto Found = Map.find(Old);
      // Each old format is changed and interned once, so runs sharing it share the result.
      if (Found == Map.end()) {
        TRichCharFormat Changed = FFormats[size_t(Old)];
        Changed.Apply(Record);
        Found = Map.emplace(Old, Intern(Changed)).first;
      }
      Paragraph.Runs[Run].Format = Found->second;
    }
    MergeRuns(Paragraph);
  }
  // No paragraphs are added or removed.
  return TRichChange{First, Last - First + 1, Last - First + 1};
}

TRichCharFormat TRichDocument::CharFormatOf(int32_t Start, int32_t End, uint32_t& SameMask) const {
  const int32_t Length = TextLength();
  Start = std::clamp(Start, 0, Length);
  End = std::clamp(End, Start, Length);
  const TRichCharFormat& Result = FFormats[size_t(FormatIndexAt(Start))];
  // All bits start set, and each run in the range clears those where its format differs from the
  // one at Start. An empty range keeps them all.
  SameMask = CFM_ALL2;
  if (End <= Start) return Result;
  const int First = ParagraphAt(Start);
  const int Last = ParagraphAt(End - 1);
  // The walk stops once no attribute is shared.
  for (int Index = First; Index <= Last && SameMask != 0; ++Index) {
    const TRichParagraph& Paragraph = FParagraphs[size_t(Index)];
    const int32_t From = Index == First ? Start - FStarts[size_t(Index)] : 0;
    const int32_t To = Index == Last ? End - FStarts[size_t(Index)] : int32_t(Paragraph.Text.size()) + 1;
    for (const TRichRun& Run : RunsBetween(Paragraph, From, To))
      SameMask &= Result.SameMask(FFormats[size_t(Run.Format)]);
  }
  return Result;
}

TRichChange TRichDocument::ApplyParaFormat(int First, int Last, const PARAFORMAT2& Record) {
  First = std::clamp(First, 0, ParagraphCount() - 1);
  Last = std::clamp(Last, First, ParagraphCount() - 1);
  for (int Index = First; Index <= Last; ++Index) FParagraphs[size_t(Index)].Format.Apply(Record);
  return TRichChange{First, Last - First + 1, Last - First + 1};
}

void TRichDocument::SetParaFormat(int Index, const TRichParaFormat& Format) {
  if (Index >= 0 && Index < ParagraphCount()) FParagraphs[size_t(Index)].Format = Format;
}

TRichParaFormat TRichDocument::ParaFormatOf(int First, int Last, uint32_t& SameMask) const {
  First = std::clamp(First, 0, ParagraphCount() - 1);
  Last = std::clamp(Last, First, ParagraphCount() - 1);
  const TRichParaFormat& Result = FParagraphs[size_t(First)].Format;
  // The same holds for paragraphs: bits are cleared where any later paragraph differs from the
  // first.
  SameMask = PFM_ALL2;
  for (int Index = First + 1; Index <= Last; ++Index)
    SameMask &= Result.SameMask(FParagraphs[size_t(Index)].Format);
  return Result;
}

std::u32string RichTextFromPlain(std::u32string_view Text) {
  std::u32string Result;
  Result.reserve(Text.size());
  for (size_t Index = 0; Index < Text.size(); ++Index) {
    // CR LF, a lone CR and a lone LF each become one mark: a, CR, LF, b, LF, c gives a, mark, b,
    // mark, c.
    const char32_t Code = Text[Index];
    if (Code == U'\r') {
      if (Index + 1 < Text.size() && Text[Index + 1] == U'\n') ++Index;
      Result.push_back(RichParagraphMark);
    } else if (Code == U'\n') {
      Result.push_back(RichParagraphMark);
    } else {
      Result.push_back(Code);
    }
  }
  return Result;
}
