/*
 * Holds an edit's text as code points and carries out every edit on it. Insert, ClearSelection and
 * the two delete methods call SaveUndo just before FChars changes, then collapse anchor and caret
 * to one position. Converted applies the case rule to set and inserted text alike. StepLeft and
 * StepRight treat CR LF as one step, so a deletion never splits a pair. Undo swaps the current and
 * saved states, so a second Undo redoes.
 */
#include "platform/forms/edits/editbuffer.h"

#include <algorithm>

#include "platform/rtl/unicode.h"

namespace {

// Decides word boundaries for WordLeft, WordRight and SelectWordAt: in ASCII only digits, letters
// and underscore join a word, so punctuation and control characters, CR and LF included, separate
// words.
bool IsWordChar(char32_t C) {
  if (C < 128) return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_';
  // Beyond ASCII every character but the spaces is part of a word.
  return C != 0x00A0 && C != 0x2007 && C != 0x202F && !(C >= 0x2000 && C <= 0x200B) && C != 0x3000;
}

}  // namespace

std::string TEditBuffer::Text() const {
  return Utf32ToUtf8(FChars);
}

void TEditBuffer::SetText(const std::string& Value) {
  // The case rule still applies here, so the stored text can differ from Value; the saved undo
  // state stays in memory but can no longer be reached.
  FChars = Converted(Utf8ToUtf32(Value));
  FAnchor = FCaret = 0;
  FHasUndo = false;
}

size_t TEditBuffer::StepLeft(size_t Position) const {
  // Positions past the end are clamped first: with text "ab", StepLeft(9) returns 1.
  Position = std::min(Position, FChars.size());
  if (Position == 0) return 0;
  // For "a\r\n", Position 3 skips the pair and returns 1; Position 2, between CR and LF, steps
  // back one to 1.
  if (Position >= 2 && FChars[Position - 1] == U'\n' && FChars[Position - 2] == U'\r') return Position - 2;
  return Position - 1;
}

size_t TEditBuffer::StepRight(size_t Position) const {
  if (Position >= FChars.size()) return FChars.size();
  if (FChars[Position] == U'\r' && Position + 1 < FChars.size() && FChars[Position + 1] == U'\n')
    return Position + 2;
  return Position + 1;
}

std::string TEditBuffer::SelText() const {
  return Utf32ToUtf8(FChars.substr(SelStart(), SelLength()));
}

void TEditBuffer::SetSelection(size_t Start, size_t End) {
  // Each end is clamped on its own: SetSelection(5, 2) on ten characters gives SelStart 2 and
  // SelEnd 5, with the caret at 2.
  FAnchor = std::min(Start, FChars.size());
  FCaret = std::min(End, FChars.size());
}

void TEditBuffer::MoveCaret(size_t Position, bool Extend) {
  FCaret = std::min(Position, FChars.size());
  if (!Extend) FAnchor = FCaret;
}

size_t TEditBuffer::WordLeft(size_t Position) const {
  // Separators before Position are skipped, then the word before them: in "ab  cd", 6 gives 4 and
  // 4 gives 0.
  Position = std::min(Position, FChars.size());
  while (Position > 0 && !IsWordChar(FChars[Position - 1])) --Position;
  while (Position > 0 && IsWordChar(FChars[Position - 1])) --Position;
  return Position;
}

size_t TEditBuffer::WordRight(size_t Position) const {
  // The rest of the current word is skipped, then the separators after it, landing on the next
  // word's start: in "ab  cd", 0 gives 4.
  Position = std::min(Position, FChars.size());
  while (Position < FChars.size() && IsWordChar(FChars[Position])) ++Position;
  while (Position < FChars.size() && !IsWordChar(FChars[Position])) ++Position;
  return Position;
}

void TEditBuffer::SelectWordAt(size_t Position) {
  Position = std::min(Position, FChars.size());
  // Grows over word characters on both sides: in "ab cd", Position 2 selects "ab"; between two
  // separators the selection stays empty at Position.
  size_t Start = Position, End = Position;
  while (Start > 0 && IsWordChar(FChars[Start - 1])) --Start;
  while (End < FChars.size() && IsWordChar(FChars[End])) ++End;
  SetSelection(Start, End);
}

std::u32string TEditBuffer::Converted(std::u32string Text) const {
  if (FCase == TEditCase::Upper)
    for (char32_t& C : Text) C = UnicodeToUpper(C);
  else if (FCase == TEditCase::Lower)
    for (char32_t& C : Text) C = UnicodeToLower(C);
  return Text;
}

// Only one level is kept, and each change overwrites it.
void TEditBuffer::SaveUndo() {
  FUndoChars = FChars;
  FUndoAnchor = FAnchor;
  FUndoCaret = FCaret;
  FHasUndo = true;
}

TEditBuffer::TResult TEditBuffer::Insert(const std::u32string& Text) {
  TResult Result;
  // Case conversion comes first, so the break and limit handling count converted characters.
  std::u32string Piece = Converted(Text);
  if (FMultiLine) {
    // Every break written by the user is the window system's CR LF.
    std::u32string Lines;
    for (size_t Index = 0; Index < Piece.size(); ++Index) {
      const char32_t C = Piece[Index];
      if (C == U'\r' || C == U'\n') {
        Lines += U"\r\n";
        // "a\nb" and "a\r\nb" both insert the four characters a, CR, LF, b.
        if (C == U'\r' && Index + 1 < Piece.size() && Piece[Index + 1] == U'\n') ++Index;
      } else {
        Lines += C;
      }
    }
    Piece = std::move(Lines);
  } else {
    // A single-line edit takes text up to the first line break.
    size_t Break = Piece.find_first_of(U"\r\n");
    if (Break != std::u32string::npos) Piece.resize(Break);
  }
  // With a limit of 10, 8 characters and 3 selected, Kept is 5 and Room is 5.
  const size_t Kept = FChars.size() - SelLength();
  if (FMaxLength > 0) {
    // When the text is already longer than the limit, which SetText or a lowered limit allow, Room
    // is 0 rather than wrapping below zero.
    const size_t Room = Kept >= FMaxLength ? 0 : FMaxLength - Kept;
    if (Piece.size() > Room) {
      Piece.resize(Room);
      // Half a line break would leave a lone CR.
      if (!Piece.empty() && Piece.back() == U'\r') Piece.pop_back();
      Result.Refused = true;
    }
  }
  // No text and no selection: no change and no undo step.
  if (Piece.empty() && SelLength() == 0) return Result;
  if (Piece.empty() && Result.Refused) return Result;  // nothing fits: the selection stays
  // An empty Piece with a selection that was not refused deletes the selection.
  SaveUndo();
  const size_t Start = SelStart();
  FChars.replace(Start, SelLength(), Piece);
  FAnchor = FCaret = Start + Piece.size();
  Result.Changed = true;
  return Result;
}

TEditBuffer::TResult TEditBuffer::Insert(const std::string& Utf8Text) {
  return Insert(Utf8ToUtf32(Utf8Text));
}

TEditBuffer::TResult TEditBuffer::ClearSelection() {
  TResult Result;
  // No undo step is taken when nothing is selected.
  if (SelLength() == 0) return Result;
  SaveUndo();
  const size_t Start = SelStart();
  FChars.erase(Start, SelLength());
  FAnchor = FCaret = Start;
  Result.Changed = true;
  return Result;
}

TEditBuffer::TResult TEditBuffer::DeleteBackward() {
  if (SelLength() > 0) return ClearSelection();
  TResult Result;
  if (FCaret == 0) return Result;
  SaveUndo();
  // StepLeft makes Backspace remove both characters of a CR LF.
  const size_t From = StepLeft(FCaret);
  FChars.erase(From, FCaret - From);
  FAnchor = FCaret = From;
  Result.Changed = true;
  return Result;
}

TEditBuffer::TResult TEditBuffer::DeleteForward() {
  if (SelLength() > 0) return ClearSelection();
  TResult Result;
  if (FCaret >= FChars.size()) return Result;
  SaveUndo();
  FChars.erase(FCaret, StepRight(FCaret) - FCaret);
  // The caret stays where it is, and the selection collapses onto it.
  FAnchor = FCaret;
  Result.Changed = true;
  return Result;
}

TEditBuffer::TResult TEditBuffer::Undo() {
  TResult Result;
  if (!FHasUndo) return Result;
  // FHasUndo stays true, so undoing again brings the change back.
  std::swap(FChars, FUndoChars);
  std::swap(FAnchor, FUndoAnchor);
  std::swap(FCaret, FUndoCaret);
  // Only the texts are compared, so a swap that restores just the selection reports no change.
  Result.Changed = FChars != FUndoChars;
  return Result;
}

TEditBuffer::TResult TEditBuffer::SetCharCase(TEditCase Value) {
  TResult Result;
  if (FCase == Value) return Result;
  FCase = Value;
  std::u32string Now = Converted(FChars);
  if (Now != FChars) {
    FChars = std::move(Now);
    // The conversion takes no undo step, and the earlier one is forgotten.
    FHasUndo = false;
    Result.Changed = true;
  }
  return Result;
}
