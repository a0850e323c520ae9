#pragma once
// TkvRichEditStrings: the Lines of the library's rich edit, working on the window itself. An
// entry is a display line without its line end. Changing one selects the line and replaces it;
// inserting puts "text CR LF" before an existing line, or "CR LF text" after a last line that
// holds something (after an empty last line nothing is inserted). Clearing, deleting, loading
// and saving go to the class library's own lines, which stream rich (or plain) text.
//
// A line is read whole however long it is: the buffer is made for the line's length.

#include <string>

#include "platform/rtl/stringlist.h"

class TkvCustomRichEdit;

class TkvRichEditStrings : public TStrings {
 public:
  explicit TkvRichEditStrings(TkvCustomRichEdit* AOwner) : FRichEdit(AOwner) {}

  std::string Get(int Index) const override;
  int GetCount() const override;
  void Put(int Index, const std::string& S) override;
  void Insert(int Index, const std::string& S) override;
  void Delete(int Index) override;
  void Clear() override;
  void AddStrings(const TStrings& Strings) override;
  void LoadFromStream(TStream& Stream) override;
  void SaveToStream(TStream& Stream) const override;
  void LoadFromFile(const std::string& FileName) override;
  void SaveToFile(const std::string& FileName) const override;

 protected:
  void SetTextStr(const std::string& Value) override;
  void SetUpdateState(bool Updating) override;

 private:
  TkvCustomRichEdit* FRichEdit;
};
