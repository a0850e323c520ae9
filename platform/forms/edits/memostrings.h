#pragma once
// TMemoStrings: the Lines of a memo, kept in the memo's text. An entry is a line as the user
// ended it (a CR LF, a lone LF or a lone CR), not a line that word wrap made: wrapping depends on
// the box's width and never changes the text. A final line break adds no empty entry. Text reads
// the memo's text as it is, so a value read in and written back unchanged keeps its bytes; writing
// Text replaces the memo's text as given. Entries written one by one end with CR LF, the line
// break the memo types.

#include <string>
#include <vector>

#include "platform/rtl/stringlist.h"

class TCustomMemo;

class TMemoStrings : public TStrings {
 public:
  explicit TMemoStrings(TCustomMemo* AMemo) : FMemo(AMemo) {}

  std::string Get(int Index) const override;
  int GetCount() const override;
  void Put(int Index, const std::string& S) override;
  void Insert(int Index, const std::string& S) override;
  void Delete(int Index) override;
  void Clear() override;

  TCustomMemo* Memo() const { return FMemo; }

 protected:
  std::string GetTextStr() const override;
  void SetTextStr(const std::string& Value) override;

 private:
  // Byte ranges of the entries: where each starts, where its text ends, where its break ends.
  struct TRange {
    size_t Start;
    size_t End;
    size_t Next;
  };
  std::vector<TRange> Ranges() const;
  void Replace(size_t From, size_t To, const std::string& With);

  TCustomMemo* FMemo;
};
