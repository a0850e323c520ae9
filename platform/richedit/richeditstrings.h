#pragma once
// TRichEditStrings: the Lines of a rich edit, kept in its window. An entry is a display line
// (a paragraph that wraps makes several), without its paragraph end. Changing an entry replaces
// that line's text; inserting puts a new paragraph before a line (or after the last one). Saving
// and loading stream the whole content as rich text, or as plain text while the control's
// PlainText is set; rich text that does not load is tried again as plain text, and when that
// fails too, EOutOfResources "Failed to Load Stream" is raised.

#include <string>

#include "platform/rtl/stringlist.h"
#include "platform/rtl/wintypes.h"

class TCustomRichEdit;

class TRichEditStrings : public TStrings {
 public:
  explicit TRichEditStrings(TCustomRichEdit* AOwner) : FRichEdit(AOwner) {}

  std::string Get(int Index) const override;
  int GetCount() const override;
  void Put(int Index, const std::string& S) override;
  void Insert(int Index, const std::string& S) override;
  void Delete(int Index) override;
  void Clear() override;
  void AddStrings(const TStrings& Strings) override;
  void LoadFromStream(TStream& Stream) override;
  void SaveToStream(TStream& Stream) const override;

  TCustomRichEdit* RichEdit() const { return FRichEdit; }

 protected:
  std::string GetTextStr() const override;
  void SetTextStr(const std::string& Value) override;
  void SetUpdateState(bool Updating) override;

 private:
  TCustomRichEdit* FRichEdit;
};

// Line edits through a rich edit's window, for every Lines object of a rich edit: Put replaces
// display line Index; Insert puts a new paragraph before it, or after the last line when Index is
// the count (nothing after an empty last line). An Index past those changes nothing.
void RichEditPutLine(TCustomRichEdit* RichEdit, int Index, const std::string& S);
void RichEditInsertLine(TCustomRichEdit* RichEdit, int Index, const std::string& S);

// Streams into and out of a rich edit's window through its converter: the format is SF_RTF or
// SF_TEXT (with SFF_SELECTION for the selection only). Loading answers the window's error (0
// when it loaded); saving raises nothing and writes what the window gave.
DWORD RichEditStreamIn(TCustomRichEdit* RichEdit, TStream& Stream, WPARAM Format);
void RichEditStreamOut(TCustomRichEdit* RichEdit, TStream& Stream, WPARAM Format);
