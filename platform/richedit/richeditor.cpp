/*
 * Keeps a rich document, its layout, a selection given as anchor and caret, an optional
 * typing-format override, undo and redo deques of steps, and flags for notifications not yet sent.
 * Text edits and selection-wide character formatting ask AllowChange first. Each change records a
 * TStep through Remember, changes the document, and reports the change to Edited, which updates
 * the layout and merges a dirty paragraph range. Notify then turns the pending flags into event
 * calls. Undo and Redo share Apply, which restores a step and pushes its reverse onto the other
 * deque. Find reads the text in pieces, and LinksOf works one paragraph at a time.
 */
#include "platform/richedit/richeditor.h"

#include <algorithm>

#include "platform/rtl/unicode.h"

namespace {

// Shared do-nothing handler, so that FEvents is never null and every call on it can skip the
// check.
TRichEditorEvents& NoEvents() {
  static TRichEditorEvents None;
  return None;
}

// Single-character lower-casing, used by Find and by the scheme match in LinksOf to compare
// without case.
char32_t Fold(char32_t Code) {
  return UnicodeToLower(Code);
}

}  // namespace

TRichEditor::TRichEditor(TRichEditorEvents* Events)
    : FEvents(Events ? Events : &NoEvents()),
      FDocument(FDefault),
      FLayout(std::make_unique<TRichLayout>(FDocument)) {}

TRichEditor::~TRichEditor() = default;

void TRichEditor::SetDefaultFormat(const TRichCharFormat& Format) {
  FDefault = Format;
  if (PlainText || FDocument.TextLength() == 0) {
    // An empty control (and a plain-text one, which has one format) shows what comes in the new
    // default.
    CHARFORMAT2A Record{};
    Record.cbSize = sizeof(Record);
    Format.Fill(Record);
    // The range runs one past the text so that it also covers the final paragraph mark. For an
    // empty document, this is 0 .. 1: the mark alone.
    const TRichChange Change = FDocument.ApplyCharFormat(0, FDocument.TextLength() + 1, Record);
    // Edited sets Modified, but a new default is not a change to the content, so the earlier value
    // is put back afterwards.
    const bool Modify = Modified;
    Edited(Change);
    Modified = Modify;
    // Drops any typing override, so that the next character reads the new format from the text.
    FTypingFormat.reset();
    Notify();
  }
}

// ---- selection -----------------------------------------------------------------------------------

void TRichEditor::SetSelection(int32_t Anchor, int32_t Caret) {
  const int32_t Length = FDocument.TextLength();
  // For example, with 10 characters, SetSelection(-3, 20) becomes 0 .. 10. An unchanged result
  // returns before anything is notified.
  Anchor = std::clamp(Anchor, 0, Length);
  Caret = std::clamp(Caret, 0, Length);
  if (Anchor == FAnchor && Caret == FCaret) return;
  FAnchor = Anchor;
  FCaret = Caret;
  // Moving the selection ends the typing group, so the next character typed opens a new undo step.
  FTypingFormat.reset();
  FGrouping = false;
  Moved();
  Notify();
}

std::u32string TRichEditor::SelectedText() const {
  return FDocument.Text(SelStart(), SelEnd());
}

int32_t TRichEditor::TypingFormat() const {
  // The override set by SetCharFormat on an empty selection wins until the selection moves or an
  // edit is made.
  if (FTypingFormat) return *FTypingFormat;
  const int32_t Start = SelStart();
  // Typing continues the text before the caret; at a paragraph's start it takes what follows.
  if (Start > 0 && FDocument.CharAt(Start - 1) != RichParagraphMark)
    return FDocument.FormatIndexAt(Start - 1);
  return FDocument.FormatIndexAt(Start);
}

// ---- editing -------------------------------------------------------------------------------------

bool TRichEditor::AllowChange(int32_t Start, int32_t End) {
  bool Protected = false;
  // An insertion (Start == End) looks at one character on each side. For example, inserting at 5
  // reads 4 .. 6, clamped to the text.
  const int32_t From = Start < End ? Start : std::max(Start - 1, 0);
  const int32_t To = Start < End ? End : std::min(Start + 1, FDocument.TextLength());
  if (From < To) {
    uint32_t Same = 0;
    const TRichCharFormat First = FDocument.CharFormatOf(From, To, Same);
    if (Start < End) {
      // A range counts as protected when its first character is protected, or when protection
      // varies across it, so that a protected character later in a mixed range is caught.
      Protected = (First.Effects & CFE_PROTECTED) || !(Same & CFM_PROTECTED);
    } else {
      // Inserting counts as changing protected text only between two protected characters.
      Protected = Start > 0 && Start < FDocument.TextLength() && (First.Effects & CFE_PROTECTED) &&
                  (Same & CFM_PROTECTED);
    }
  }
  // The handler is asked only about protected text, and its answer decides.
  return !Protected || FEvents->AllowProtectedChange(Start, End);
}

void TRichEditor::Edited(const TRichChange& Change) {
  const int32_t OldHeight = FLayout->Changed(Change);
  Modified = true;
  // Inserted is treated as a count of paragraphs, with at least one. For example, First 3 with
  // Inserted 0 gives Last 3, and Inserted 2 gives Last 4.
  const int Last = Change.First + std::max(Change.Inserted, 1) - 1;
  if (!FContentChanged) {
    FDirty = TRichDirty{Change.First, Last, OldHeight, Change.Inserted != Change.Removed};
  } else {
    // A second change before Notify widens the range and forces Shifted. OldHeight stays that of
    // the first change.
    FDirty.Shifted = true;
    FDirty.First = std::min(FDirty.First, Change.First);
    FDirty.Last = std::max(FDirty.Last, Last);
  }
  FContentChanged = true;
}

void TRichEditor::Notify() {
  // Reset before telling, so a handler that edits again is heard too.
  if (FLimitReached) {
    FLimitReached = false;
    FEvents->LimitReached();
  }
  if (FContentChanged) {
    FContentChanged = false;
    // A copy is taken because a handler that edits again overwrites FDirty while it still holds
    // the reference it was given.
    const TRichDirty Dirty = FDirty;
    FEvents->ContentChanged(Dirty);
  }
  if (FSelectionMoved) {
    FSelectionMoved = false;
    FEvents->SelectionChanged();
  }
}

void TRichEditor::Remember(TStep&& Step) {
  // A limit of 0 records nothing. A new step forgets the redo steps, and the oldest steps are
  // dropped past the limit, so a 101st step with limit 100 pops the first.
  if (FUndoLimit <= 0) return;
  FRedo.clear();
  FUndo.push_back(std::move(Step));
  while (int(FUndo.size()) > FUndoLimit) FUndo.pop_front();
}

bool TRichEditor::Replace(int32_t Start, int32_t End, const TRichDocument* Piece, std::u32string_view Text,
                          bool CanUndo, TRichEditKind Kind) {
  const int32_t Length = FDocument.TextLength();
  Start = std::clamp(Start, 0, Length);
  // End is never below Start, so a reversed range becomes an insertion. For example, 8 .. 3 in 10
  // characters becomes 8 .. 8.
  End = std::clamp(End, Start, Length);
  if (!AllowChange(Start, End)) return false;
  int32_t NewLength = Piece ? Piece->TextLength() : int32_t(Text.size());
  std::optional<TRichDocument> Cut;
  // Example: with limit 10, length 8, removing 2 .. 3 and inserting 5 characters gives 7 + 5 = 12.
  // Room is then 3, and only 3 characters go in.
  if (FLimit > 0 && Length - (End - Start) + NewLength > FLimit) {
    const int32_t Room = FLimit - (Length - (End - Start));
    FLimitReached = true;
    if (Room <= 0 || Kind == TRichEditKind::Typing) {
      // LimitReached is sent even when the edit is refused.
      Notify();
      return false;
    }
    if (Piece) {
      // Cut owns the shortened piece, so that Piece still points to valid data when
      // ReplaceWithPiece runs.
      Cut = Piece->Extract(0, Room);
      Piece = &*Cut;
    } else {
      Text = Text.substr(0, size_t(Room));
    }
    NewLength = Room;
  }
  // The typed text extends the previous step when it lands right after that step's inserted text.
  // For example, a step at Start 5 with NewLength 3, followed by typing at 8, becomes NewLength 4.
  const bool Group = CanUndo && Kind == TRichEditKind::Typing && FGrouping && Start == End &&
                     !FUndo.empty() && !FUndo.back().Paragraphs &&
                     FUndo.back().Start + FUndo.back().NewLength == Start;
  if (CanUndo && !Group && FUndoLimit > 0) {
    TStep Step;
    Step.Start = Start;
    Step.Old = FDocument.Extract(Start, End);
    Step.NewLength = NewLength;
    Step.Anchor = FAnchor;
    Step.Caret = FCaret;
    Remember(std::move(Step));
  } else if (Group) {
    // Growing the grouped step is a new change, so redo is forgotten as Remember would do.
    FUndo.back().NewLength += NewLength;
    FRedo.clear();
  } else if (!CanUndo) {
    // A change that cannot be undone makes the steps before it meaningless.
    EmptyUndo();
  }
  // Read from the current selection before the document changes. Only plain Text uses it, since a
  // piece brings its own formats.
  const int32_t Format = TypingFormat();
  const TRichChange Change =
      Piece ? FDocument.ReplaceWithPiece(Start, End, *Piece) : FDocument.Replace(Start, End, Text, Format);
  Edited(Change);
  // The selection collapses after what was put in, including the cut length when the limit
  // applied.
  const int32_t Caret = Start + NewLength;
  if (FAnchor != Caret || FCaret != Caret) Moved();
  FAnchor = FCaret = Caret;
  FTypingFormat.reset();
  // Only typing leaves grouping open for the next call.
  FGrouping = Kind == TRichEditKind::Typing;
  Notify();
  return true;
}

bool TRichEditor::ReplaceSelection(std::u32string_view Text, bool CanUndo, TRichEditKind Kind) {
  return Replace(SelStart(), SelEnd(), nullptr, Text, CanUndo, Kind);
}

bool TRichEditor::ReplaceSelectionWithPiece(const TRichDocument& Piece, bool CanUndo) {
  return Replace(SelStart(), SelEnd(), &Piece, U"", CanUndo, TRichEditKind::Other);
}

bool TRichEditor::DeleteBackward(bool Word) {
  if (SelStart() != SelEnd()) return ReplaceSelection(U"");
  if (FCaret == 0) return false;
  // Word deletion goes back to the start of the word before the caret. For example, in "foo bar"
  // with the caret at 7, this is 4, which deletes "bar". With the caret at 4, WordStart(3) is 0,
  // which deletes "foo ".
  const int32_t From = Word ? WordStart(std::max(FCaret - 1, 0)) : FCaret - 1;
  return Replace(std::min(From, FCaret - 1), FCaret, nullptr, U"", true, TRichEditKind::Other);
}

bool TRichEditor::DeleteForward(bool Word) {
  if (SelStart() != SelEnd()) return ReplaceSelection(U"");
  if (FCaret >= FDocument.TextLength()) return false;
  int32_t To = FCaret + 1;
  if (Word) {
    // The max keeps at least one character when the caret is on a non-word character. The spaces
    // after the word go with it: in "foo bar", from 0 this deletes "foo ".
    To = std::max(To, WordEnd(FCaret));
    while (To < FDocument.TextLength() && FDocument.CharAt(To) == U' ') ++To;
  }
  return Replace(FCaret, To, nullptr, U"", true, TRichEditKind::Other);
}

void TRichEditor::Load(TRichDocument&& Document) {
  FDocument = std::move(Document);
  if (FLimit > 0 && FDocument.TextLength() > FLimit) {
    // Cut to the limit without an undo step, since the undo steps are cleared below anyway.
    FDocument.Replace(FLimit, FDocument.TextLength(), U"", 0);
    FLimitReached = true;
  }
  FLayout->Reset();
  FUndo.clear();
  FRedo.clear();
  FGrouping = false;
  FTypingFormat.reset();
  if (FAnchor != 0 || FCaret != 0) Moved();
  FAnchor = FCaret = 0;
  FContentChanged = true;
  // Every paragraph is dirty, with nothing known about old heights, and Shifted is set because the
  // whole layout is new.
  FDirty = TRichDirty{0, FDocument.ParagraphCount() - 1, 0, true};
  Modified = false;
  Notify();
}

void TRichEditor::LoadText(std::u32string_view Text) {
  // The plain text is converted by RichTextFromPlain into a document that starts in the default
  // format, and is then loaded like any other.
  TRichDocument Document(FDefault);
  Document.Replace(0, 0, RichTextFromPlain(Text), 0);
  Load(std::move(Document));
}

// ---- formats -------------------------------------------------------------------------------------

bool TRichEditor::SetCharFormat(WPARAM Scope, const CHARFORMAT2A& Record) {
  // Only exactly SCF_DEFAULT takes this path, and it changes no text directly, since
  // SetDefaultFormat reformats only empty or plain-text content.
  if (Scope == SCF_DEFAULT) {
    TRichCharFormat Format = FDefault;
    Format.Apply(Record);
    SetDefaultFormat(Format);
    return true;
  }
  int32_t Start = SelStart(), End = SelEnd();
  // A plain-text control has one format, so any scope reformats all of it.
  if ((Scope & SCF_ALL) || PlainText) {
    Start = 0;
    End = FDocument.TextLength();
  } else if (Start == End && (Scope & SCF_WORD)) {
    // Example: in "foo bar" with the caret at 5, this becomes 4 .. 7. On a non-word character, the
    // range stays empty.
    Start = WordStart(FCaret);
    End = WordEnd(FCaret);
  }
  if (Start == End && !(Scope & SCF_ALL) && !PlainText) {
    // Nothing selected: the format is what the next typing takes.
    TRichCharFormat Format = FDocument.Format(TypingFormat());
    Format.Apply(Record);
    // Interned so that the override is a format index like those in the text.
    FTypingFormat = FDocument.Intern(Format);
    return true;
  }
  if (!AllowChange(Start, End)) return false;
  // The whole text's format also reaches the final mark, which an empty last line shows in.
  const int32_t Through = End == FDocument.TextLength() && ((Scope & SCF_ALL) || PlainText) ? End + 1 : End;
  TStep Step;
  Step.Start = Start;
  Step.Old = FDocument.Extract(Start, End);
  // Formatting keeps the length, so undo swaps a piece of the same size back.
  Step.NewLength = End - Start;
  // Saves the final mark's format, which lies outside the extracted piece, so that Apply can
  // restore it.
  if (Through > End) Step.Mark = FDocument.Format(FDocument.FormatIndexAt(End));
  Step.Anchor = FAnchor;
  Step.Caret = FCaret;
  Remember(std::move(Step));
  Edited(FDocument.ApplyCharFormat(Start, Through, Record));
  FGrouping = false;
  Notify();
  return true;
}

void TRichEditor::GetCharFormat(WPARAM Scope, CHARFORMAT2A& Record) const {
  if (Scope == SCF_DEFAULT) {
    FDefault.Fill(Record);
    return;
  }
  if (SelStart() == SelEnd()) {
    FDocument.Format(TypingFormat()).Fill(Record);
    return;
  }
  uint32_t Same = 0;
  const TRichCharFormat Format = FDocument.CharFormatOf(SelStart(), SelEnd(), Same);
  Format.Fill(Record);
  // Clears the mask bits of attributes that differ across the selection.
  Record.dwMask &= Same;
}

bool TRichEditor::SetParaFormat(const PARAFORMAT2& Record) {
  const int First = FDocument.ParagraphAt(SelStart());
  // A selection that ends just after a paragraph mark does not reach into the next paragraph,
  // because its last character is taken instead of its end.
  const int Last = FDocument.ParagraphAt(SelEnd() > SelStart() ? SelEnd() - 1 : SelEnd());
  TStep Step;
  Step.Paragraphs = true;
  Step.First = First;
  // Saves the old formats of paragraphs First .. Last in order, which Apply restores by offset
  // from First.
  for (int Index = First; Index <= Last; ++Index) Step.Formats.push_back(FDocument.Paragraph(Index).Format);
  Step.Anchor = FAnchor;
  Step.Caret = FCaret;
  Remember(std::move(Step));
  Edited(FDocument.ApplyParaFormat(First, Last, Record));
  FGrouping = false;
  Notify();
  return true;
}

void TRichEditor::GetParaFormat(PARAFORMAT2& Record) const {
  const int First = FDocument.ParagraphAt(SelStart());
  const int Last = FDocument.ParagraphAt(SelEnd() > SelStart() ? SelEnd() - 1 : SelEnd());
  uint32_t Same = 0;
  const TRichParaFormat Format = FDocument.ParaFormatOf(First, Last, Same);
  Format.Fill(Record);
  Record.dwMask &= Same;
}

// ---- undo ----------------------------------------------------------------------------------------

bool TRichEditor::Apply(std::deque<TStep>& From, std::deque<TStep>& To) {
  if (From.empty()) return false;
  TStep Step = std::move(From.back());
  From.pop_back();
  // Reverse describes how to undo what this call is about to do, with the selection as it is now.
  TStep Reverse;
  Reverse.Paragraphs = Step.Paragraphs;
  Reverse.Anchor = FAnchor;
  Reverse.Caret = FCaret;
  TRichChange Change;
  if (Step.Paragraphs) {
    Reverse.First = Step.First;
    for (int Index = 0; Index < int(Step.Formats.size()); ++Index) {
      Reverse.Formats.push_back(FDocument.Paragraph(Step.First + Index).Format);
      FDocument.SetParaFormat(Step.First + Index, Step.Formats[size_t(Index)]);
    }
    Change = TRichChange{Step.First, int(Step.Formats.size()), int(Step.Formats.size())};
  } else {
    Reverse.Start = Step.Start;
    // Example: typing "abc" at 5 leaves Start 5, NewLength 3, and an empty Old. Undo extracts
    // "abc" into Reverse.Old with NewLength 0 and removes 5 .. 8. Redo then puts it back.
    Reverse.Old = FDocument.Extract(Step.Start, Step.Start + Step.NewLength);
    Reverse.NewLength = Step.Old.TextLength();
    // Taken before the replacement: the mark's current format, for the opposite step.
    if (Step.Mark) Reverse.Mark = FDocument.Format(FDocument.FormatIndexAt(FDocument.TextLength()));
    Change = FDocument.ReplaceWithPiece(Step.Start, Step.Start + Step.NewLength, Step.Old);
  }
  // Pushed directly rather than through Remember, which would clear the deque that this step came
  // from.
  To.push_back(std::move(Reverse));
  Edited(Change);
  if (Step.Mark) {
    // The piece ends before the final mark, so the mark's own format is put back apart (told
    // after the piece, whose paragraphs the layout must know first).
    const int32_t End = FDocument.TextLength();
    CHARFORMAT2A Record{};
    Record.cbSize = sizeof(Record);
    Step.Mark->Fill(Record);
    Edited(FDocument.ApplyCharFormat(End, End + 1, Record));
  }
  FGrouping = false;
  const int32_t Length = FDocument.TextLength();
  // The selection comes back with the step.
  FCaret = std::clamp(Step.Caret, 0, Length);
  FAnchor = std::clamp(Step.Anchor, 0, Length);
  FTypingFormat.reset();
  Moved();
  Notify();
  return true;
}

bool TRichEditor::Undo() {
  // The reverse of the undone step becomes the redo step, and Redo swaps the deques back.
  return Apply(FUndo, FRedo);
}
bool TRichEditor::Redo() {
  return Apply(FRedo, FUndo);
}

void TRichEditor::EmptyUndo() {
  FUndo.clear();
  FRedo.clear();
  FGrouping = false;
}

void TRichEditor::SetUndoLimit(int Value) {
  // A negative value becomes 0, which switches undo off. Both deques lose their oldest steps down
  // to the new limit.
  FUndoLimit = std::max(Value, 0);
  while (int(FUndo.size()) > FUndoLimit) FUndo.pop_front();
  while (int(FRedo.size()) > FUndoLimit) FRedo.pop_front();
}

// ---- search and words ----------------------------------------------------------------------------

bool TRichEditor::IsWordChar(char32_t Code) {
  // ASCII letters, digits and underscore. Beyond ASCII, any character except the ranges and single
  // code points listed.
  if (Code < 0x80)
    return (Code >= U'0' && Code <= U'9') || (Code >= U'A' && Code <= U'Z') ||
           (Code >= U'a' && Code <= U'z') || Code == U'_';
  return !(Code >= 0x2000 && Code <= 0x206F) && Code != 0x00A0 && Code != 0x3000 &&
         !(Code >= 0x3001 && Code <= 0x3003);
}

int32_t TRichEditor::WordStart(int32_t Position) const {
  Position = std::clamp(Position, 0, FDocument.TextLength());
  while (Position > 0 && IsWordChar(FDocument.CharAt(Position - 1))) --Position;
  return Position;
}

int32_t TRichEditor::WordEnd(int32_t Position) const {
  const int32_t Length = FDocument.TextLength();
  Position = std::clamp(Position, 0, Length);
  while (Position < Length && IsWordChar(FDocument.CharAt(Position))) ++Position;
  return Position;
}

int32_t TRichEditor::Find(std::u32string_view What, int32_t Min, int32_t Max, WPARAM Flags) const {
  const int32_t Length = FDocument.TextLength();
  const int32_t Size = int32_t(What.size());
  // An empty pattern never matches.
  if (Size == 0) return -1;
  Min = std::clamp(Min, 0, Length);
  int32_t Low, High;  // the match must lie inside Low .. High
  if (Flags & FR_DOWN) {
    Low = Min;
    High = Max < 0 || Max > Length ? Length : Max;
  } else {
    // Example backward: Min 50 with Max 10 searches 10 .. 50. Max -1, or a Max after Min, searches
    // 0 .. 50.
    Low = Max >= 0 && Max <= Min ? Max : 0;
    High = Min;
  }
  // The range cannot hold even one match.
  if (High - Low < Size) return -1;
  const bool MatchCase = Flags & FR_MATCHCASE;
  // Candidate starts First .. Last, read with one character on either side for whole words. The
  // text is read a piece at a time and the scan stops at the first match, so a replace-all that
  // finds its next match close by does not copy the rest of the document for every match.
  auto Scan = [&](int32_t First, int32_t Last) -> int32_t {
    // The text is read from one character before First, for the whole-word check on the left.
    const int32_t Base = std::max(First - 1, 0);
    const std::u32string Text = FDocument.Text(Base, std::min(Last + Size + 1, Length));
    auto MatchesAt = [&](int32_t Position) {
      for (int32_t Index = 0; Index < Size; ++Index) {
        const char32_t A = Text[size_t(Position - Base + Index)], B = What[size_t(Index)];
        if (MatchCase ? A != B : Fold(A) != Fold(B)) return false;
      }
      if (Flags & FR_WHOLEWORD) {
        // A boundary rejects the match only when both the neighbouring character and the pattern's
        // own end are word characters, so a pattern that starts with punctuation may follow a
        // word.
        if (Position > 0 && IsWordChar(Text[size_t(Position - 1 - Base)]) && IsWordChar(What.front()))
          return false;
        const int32_t After = Position + Size - Base;
        // The character after the match is checked only when it lies inside what was read and
        // inside the document.
        if (After < int32_t(Text.size()) && Position + Size < Length && IsWordChar(Text[size_t(After)]) &&
            IsWordChar(What.back()))
          return false;
      }
      return true;
    };
    if (Flags & FR_DOWN) {
      for (int32_t Position = First; Position <= Last; ++Position)
        if (MatchesAt(Position)) return Position;
    } else {
      for (int32_t Position = Last; Position >= First; --Position)
        if (MatchesAt(Position)) return Position;
    }
    return -1;
  };
  // Pieces no shorter than the text searched for, so the overlap read twice stays the smaller part.
  const int32_t Piece = std::max<int32_t>(4096, Size);
  if (Flags & FR_DOWN) {
    // Example: Low 0, High 10000, Size 5 scans starts 0..4095, then 4096..8191, then 8192..9995.
    for (int32_t First = Low; First <= High - Size; First += Piece)
      if (const int32_t Hit = Scan(First, std::min(First + Piece - 1, High - Size)); Hit >= 0) return Hit;
  } else {
    // Backward, the same case scans starts 5900..9995, then 1804..5899, then 0..1803.
    for (int32_t Last = High - Size; Last >= Low; Last -= Piece)
      if (const int32_t Hit = Scan(std::max(Last - Piece + 1, Low), Last); Hit >= 0) return Hit;
  }
  return -1;
}

// ---- links ---------------------------------------------------------------------------------------

std::vector<std::pair<int32_t, int32_t>> TRichEditor::LinksOf(int Paragraph) const {
  std::vector<std::pair<int32_t, int32_t>> Links;
  const TRichParagraph& Source = FDocument.Paragraph(Paragraph);
  const std::u32string& Text = Source.Text;
  // Text formatted as a link.
  for (int32_t Position = 0; const TRichRun& Run : Source.Runs) {
    // The min stops a run from reaching past the paragraph's text.
    const int32_t End = std::min<int32_t>(Position + Run.Length, int32_t(Text.size()));
    if ((FDocument.Format(Run.Format).Effects & CFE_LINK) && Position < End) {
      // Adjacent link runs merge, so runs 0..4 and 4..9 give one link 0..9.
      if (!Links.empty() && Links.back().second == Position)
        Links.back().second = End;
      else
        Links.emplace_back(Position, End);
    }
    Position += Run.Length;
  }
  if (!AutoUrlDetect) return Links;
  static constexpr std::u32string_view Schemes[] = {U"http://", U"https://", U"ftp://", U"file://",
                                                    U"mailto:", U"news:",    U"www."};
  const int32_t Count = int32_t(Text.size());
  for (int32_t Position = 0; Position < Count; ++Position) {
    // An address must start after a non-word character.
    if (Position > 0 && IsWordChar(Text[size_t(Position - 1)])) continue;
    for (std::u32string_view Scheme : Schemes) {
      const int32_t Size = int32_t(Scheme.size());
      if (Position + Size >= Count) continue;
      bool Same = true;
      for (int32_t Index = 0; Index < Size && Same; ++Index)
        Same = Fold(Text[size_t(Position + Index)]) == Scheme[size_t(Index)];
      if (!Same) continue;
      int32_t End = Position + Size;
      while (End < Count && Text[size_t(End)] > U' ' && Text[size_t(End)] != U'<' &&
             Text[size_t(End)] != U'>' && Text[size_t(End)] != U'"' && Text[size_t(End)] != 0x00A0 &&
             Text[size_t(End)] != RichLineBreak)
        ++End;
      // Punctuation that ends a sentence is no part of the address.
      while (End > Position + Size &&
             std::u32string_view(U".,;:!?)'").find(Text[size_t(End - 1)]) != std::u32string_view::npos)
        --End;
      if (End > Position + Size) {
        Links.emplace_back(Position, End);
        // Continues after the address, so that no address is found inside it.
        Position = End;
      }
      // The first scheme that matches ends the search at this position, even when it gave no link.
      break;
    }
  }
  // Detected addresses come after the formatted links, so sorting puts them in order of position.
  std::sort(Links.begin(), Links.end());
  return Links;
}

bool TRichEditor::LinkAt(int32_t Position, int32_t& Start, int32_t& End) const {
  if (Position < 0 || Position >= FDocument.TextLength()) return false;
  const int Paragraph = FDocument.ParagraphAt(Position);
  const int32_t Base = FDocument.ParagraphStart(Paragraph);
  for (const auto& [From, To] : LinksOf(Paragraph)) {
    // The link offsets are relative to the paragraph. For example, with the paragraph at 100 and a
    // link at 3..10, position 105 gives Start 103 and End 110.
    if (Position - Base >= From && Position - Base < To) {
      Start = Base + From;
      End = Base + To;
      return true;
    }
  }
  return false;
}
