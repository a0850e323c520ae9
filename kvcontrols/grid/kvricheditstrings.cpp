/*
 * Implements the rich edit's Lines on its window. Reads go through line messages: count, line
 * index, line length, then get line or text range. Single-line writes go through helpers given the
 * control, and bulk operations go to the base lines. SetTextStr, AddStrings and SetUpdateState
 * wrap the base operations, muting change notification, the selection-change handler or redrawing
 * while they run.
 */
#include "kvcontrols/grid/kvricheditstrings.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "kvcontrols/grid/kvrichedit.h"
#include "platform/richedit/richeditstrings.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/unicode.h"
#include "platform/user/user.h"

namespace {

LRESULT Send(TkvCustomRichEdit* Edit, UINT Message, WPARAM WParam = 0, LPARAM LParam = 0) {
  return SendMessageA(Edit->Handle(), Message, WParam, LParam);
}

}  // namespace

int TkvRichEditStrings::GetCount() const {
  if (!FRichEdit->CanHaveHandle()) return 0;
  const LRESULT Count = Send(FRichEdit, EM_GETLINECOUNT);
  // The window counts a last empty line after a final line end, and it is dropped: empty text
  // gives a count of 1 with length 0, so 0 entries.
  const LRESULT Last = Send(FRichEdit, EM_LINEINDEX, WPARAM(Count - 1));
  return int(Send(FRichEdit, EM_LINELENGTH, WPARAM(Last)) == 0 ? Count - 1 : Count);
}

std::string TkvRichEditStrings::Get(int Index) const {
  if (!FRichEdit->CanHaveHandle()) return std::string();
  const LRESULT Start = Send(FRichEdit, EM_LINEINDEX, WPARAM(Index));
  // An index past the last line gives a start of -1, read as an empty entry.
  if (Start < 0) return std::string();
  // EM_LINELENGTH takes a character position, hence Start rather than Index.
  const LRESULT Length = Send(FRichEdit, EM_LINELENGTH, WPARAM(Start));
  std::string Text;
  // Room for the line's bytes (up to four per character) and its end, whatever its length: a
  // line is never cut. A buffer's size word holds up to 65535 bytes; longer lines are read as a
  // range.
  const size_t Room = size_t(Length) * 4 + 2;
  if (Room <= 0xFFFF) {
    std::vector<char> Buffer(std::max<size_t>(Room, sizeof(WORD)));
    const WORD Size = WORD(Room);
    // EM_GETLINE reads the buffer's size from its first word and adds no terminating zero, so the
    // returned count sets the length.
    std::memcpy(Buffer.data(), &Size, sizeof(Size));
    const LRESULT Copied = Send(FRichEdit, EM_GETLINE, WPARAM(Index), LPARAM(Buffer.data()));
    Text.assign(Buffer.data(), size_t(std::max<LRESULT>(Copied, 0)));
  } else {
    std::vector<char> Buffer(Room + 1);
    TEXTRANGEA Range{{LONG(Start), LONG(Start + Length)}, Buffer.data()};
    // The answer counts characters; their bytes end after as many encoded characters, not at the
    // first zero byte (a NUL in the line is one of them).
    const LRESULT Characters = Send(FRichEdit, EM_GETTEXTRANGE, 0, LPARAM(&Range));
    const std::string_view Copied(Buffer.data(), Room);
    Text.assign(Buffer.data(), Utf8OffsetOf(Copied, size_t(std::max<LRESULT>(Characters, 0))));
  }
  // A trailing CR LF or lone CR is cut so no entry holds a line end.
  if (Text.size() >= 2 && Text.compare(Text.size() - 2, 2, "\r\n") == 0)
    Text.resize(Text.size() - 2);
  else if (!Text.empty() && Text.back() == '\r')
    Text.pop_back();
  return Text;
}

void TkvRichEditStrings::Put(int Index, const std::string& S) {
  RichEditPutLine(FRichEdit, Index, S);
}

void TkvRichEditStrings::Insert(int Index, const std::string& S) {
  RichEditInsertLine(FRichEdit, Index, S);
}

void TkvRichEditStrings::Delete(int Index) {
  // Deleting goes to the base lines, like clearing, loading and saving.
  FRichEdit->BaseLines()->Delete(Index);
}
void TkvRichEditStrings::Clear() {
  FRichEdit->Clear();
}
void TkvRichEditStrings::LoadFromStream(TStream& Stream) {
  FRichEdit->BaseLines()->LoadFromStream(Stream);
}
void TkvRichEditStrings::SaveToStream(TStream& Stream) const {
  FRichEdit->BaseLines()->SaveToStream(Stream);
}
void TkvRichEditStrings::LoadFromFile(const std::string& FileName) {
  FRichEdit->BaseLines()->LoadFromFile(FileName);
}
void TkvRichEditStrings::SaveToFile(const std::string& FileName) const {
  FRichEdit->BaseLines()->SaveToFile(FileName);
}

void TkvRichEditStrings::SetTextStr(const std::string& Value) {
  // The program's assignment is no change a listener hears about.
  const LRESULT Mask = Send(FRichEdit, EM_GETEVENTMASK);
  Send(FRichEdit, EM_SETEVENTMASK, 0, Mask & ~LPARAM(ENM_CHANGE));
  const TScopeExit Restore([Edit = FRichEdit, Mask] {
    // The mask goes back only while a handle still exists to take the message.
    if (Edit->HandleAllocated())
      SendMessageA(Edit->HandleIfAllocated(), EM_SETEVENTMASK, 0, Mask | ENM_CHANGE);
  });
  FRichEdit->SetText(Value);
}

void TkvRichEditStrings::AddStrings(const TStrings& Strings) {
  TNotifyEvent Saved = FRichEdit->OnSelectionChange;
  // Adding line by line moves the selection for each line. The handler is cleared so it does not
  // fire per line, and is restored on any exit, a throw included.
  FRichEdit->OnSelectionChange.Clear();
  const TScopeExit Restore([Edit = FRichEdit, &Saved] { Edit->OnSelectionChange = Saved; });
  TStrings::AddStrings(Strings);
}

void TkvRichEditStrings::SetUpdateState(bool Updating) {
  // Redraw is switched only while the control shows. When updating ends, Refresh repaints once and
  // CM_TEXTCHANGED reports a single text change for the whole batch.
  if (FRichEdit->Showing()) SendMessageA(FRichEdit->Handle(), WM_SETREDRAW, Updating ? 0 : 1, 0);
  if (!Updating) {
    FRichEdit->Refresh();
    FRichEdit->Perform(CM_TEXTCHANGED, 0, 0);
  }
}
