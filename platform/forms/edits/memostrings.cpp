/*
 * Maps the string-list interface onto the memo's text without storing any entries. Each call
 * re-splits the current text into byte ranges with Ranges, then edits the text by offset through
 * Replace, which writes the whole text back with SetText. Because of this, Lines cannot drift from
 * the text, at the cost of one split and one full rewrite per call.
 */
#include "platform/forms/edits/memostrings.h"

#include "platform/forms/edits/memo.h"
#include "platform/rtl/rtlconsts.h"

std::vector<TMemoStrings::TRange> TMemoStrings::Ranges() const {
  const std::string Text = FMemo->Text();
  std::vector<TRange> Result;
  size_t At = 0;
  while (At < Text.size()) {
    const size_t Start = At;
    while (At < Text.size() && Text[At] != '\r' && Text[At] != '\n') ++At;
    const size_t End = At;
    if (At < Text.size() && Text[At] == '\r') ++At;
    // After a CR only an LF completes the pair, and LF CR counts as two breaks. Example:
    // "a\r\nb\n" gives {0,1,3} and {3,4,5}. No empty entry follows the final break, because the
    // loop stops at the end of the text.
    if (At < Text.size() && Text[At] == '\n' && (At == End || Text[At - 1] == '\r')) ++At;
    Result.push_back({Start, End, At});
  }
  return Result;
}

void TMemoStrings::Replace(size_t From, size_t To, const std::string& With) {
  std::string Text = FMemo->Text();
  // From must not exceed To. The edit is made on a copy, and SetText then stores it whole.
  Text.replace(From, To - From, With);
  FMemo->SetText(Text);
}

std::string TMemoStrings::Get(int Index) const {
  const std::vector<TRange> All = Ranges();
  // The index is checked against the entries of the text as it is now.
  if (Index < 0 || size_t(Index) >= All.size()) Error(SListIndexError, Index);
  return FMemo->Text().substr(All[size_t(Index)].Start, All[size_t(Index)].End - All[size_t(Index)].Start);
}

int TMemoStrings::GetCount() const {
  return int(Ranges().size());
}

void TMemoStrings::Put(int Index, const std::string& S) {
  const std::vector<TRange> All = Ranges();
  if (Index < 0 || size_t(Index) >= All.size()) Error(SListIndexError, Index);
  // Only the text up to End is replaced, so the entry keeps its own line break.
  Replace(All[size_t(Index)].Start, All[size_t(Index)].End, S);
}

void TMemoStrings::Insert(int Index, const std::string& S) {
  const std::vector<TRange> All = Ranges();
  if (Index < 0 || size_t(Index) > All.size()) Error(SListIndexError, Index);
  if (size_t(Index) < All.size()) {
    // Inserting before an existing entry puts the new text plus a CR LF at that entry's start.
    Replace(All[size_t(Index)].Start, All[size_t(Index)].Start, S + "\r\n");
    return;
  }
  // After the last entry: a last line without its break gets one first.
  const std::string Text = FMemo->Text();
  // Example: "a" with Insert(1, "b") becomes "a\r\nb\r\n", while "" with Insert(0, "b") becomes
  // "b\r\n".
  const bool Ended = Text.empty() || Text.back() == '\n' || Text.back() == '\r';
  Replace(Text.size(), Text.size(), Ended ? S + "\r\n" : "\r\n" + S + "\r\n");
}

void TMemoStrings::Delete(int Index) {
  const std::vector<TRange> All = Ranges();
  if (Index < 0 || size_t(Index) >= All.size()) Error(SListIndexError, Index);
  // Removing up to Next takes the entry's break too, so the following line moves up.
  Replace(All[size_t(Index)].Start, All[size_t(Index)].Next, "");
}

void TMemoStrings::Clear() {
  FMemo->SetText("");
}

std::string TMemoStrings::GetTextStr() const {
  return FMemo->Text();
}

void TMemoStrings::SetTextStr(const std::string& Value) {
  FMemo->SetText(Value);
}
