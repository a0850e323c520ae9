#include "platform/richedit/richeditstrings.h"

#include <algorithm>
#include <vector>

#include "platform/forms/core/control.h"
#include "platform/richedit/customrichedit.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/unicode.h"
#include "platform/user/user.h"

namespace {

struct TTransfer {
  TConversion* Converter;
  TStream* Stream;
};

DWORD ReadChunk(DWORD_PTR Cookie, LPBYTE Buffer, LONG Count, LONG* Done) {
  auto* Transfer = reinterpret_cast<TTransfer*>(Cookie);
  try {
    *Done = Transfer->Converter->ConvertReadStream(*Transfer->Stream, reinterpret_cast<char*>(Buffer), Count);
    return 0;
  } catch (...) {
    // Called from inside the edit window's message: nothing may unwind through it. A non-zero
    // answer stops the transfer, and the caller sees it in the stream's dwError.
    *Done = 0;
    return 1;
  }
}

DWORD WriteChunk(DWORD_PTR Cookie, LPBYTE Buffer, LONG Count, LONG* Done) {
  auto* Transfer = reinterpret_cast<TTransfer*>(Cookie);
  try {
    *Done = Transfer->Converter->ConvertWriteStream(*Transfer->Stream, reinterpret_cast<const char*>(Buffer),
                                                    Count);
    return 0;
  } catch (...) {
    // As for reading: the failure becomes the stream's dwError at the window's boundary.
    *Done = 0;
    return 1;
  }
}

LRESULT Send(TCustomRichEdit* RichEdit, UINT Message, WPARAM WParam = 0, LPARAM LParam = 0) {
  return SendMessageA(RichEdit->Handle(), Message, WParam, LParam);
}

}  // namespace

DWORD RichEditStreamIn(TCustomRichEdit* RichEdit, TStream& Stream, WPARAM Format) {
  TTransfer Transfer{RichEdit->Converter(), &Stream};
  EDITSTREAM Edit{DWORD_PTR(&Transfer), 0, ReadChunk};
  Send(RichEdit, EM_STREAMIN, Format, LPARAM(&Edit));
  return Edit.dwError;
}

void RichEditStreamOut(TCustomRichEdit* RichEdit, TStream& Stream, WPARAM Format) {
  TTransfer Transfer{RichEdit->Converter(), &Stream};
  EDITSTREAM Edit{DWORD_PTR(&Transfer), 0, WriteChunk};
  Send(RichEdit, EM_STREAMOUT, Format, LPARAM(&Edit));
}

int TRichEditStrings::GetCount() const {
  if (!FRichEdit->CanHaveHandle()) return 0;
  const int Count = int(Send(FRichEdit, EM_GETLINECOUNT));
  // An empty last line is where the next line would go, not a line.
  const LRESULT Last = Send(FRichEdit, EM_LINEINDEX, WPARAM(Count - 1));
  if (Count > 0 && Send(FRichEdit, EM_LINELENGTH, WPARAM(Last)) == 0) return Count - 1;
  return Count;
}

std::string TRichEditStrings::Get(int Index) const {
  if (Index < 0 || Index >= GetCount()) Error(SListIndexError, Index);
  const LRESULT Start = Send(FRichEdit, EM_LINEINDEX, WPARAM(Index));
  const LRESULT Length = Send(FRichEdit, EM_LINELENGTH, WPARAM(Start));
  // A range read has no size limit, so a long line comes whole.
  std::vector<char> Buffer(size_t(Length) * 4 + 1);
  TEXTRANGEA Range{{LONG(Start), LONG(Start + Length)}, Buffer.data()};
  // The answer counts characters: a NUL in the line is one of them, not its end.
  const LRESULT Characters = Send(FRichEdit, EM_GETTEXTRANGE, 0, LPARAM(&Range));
  std::string Text(Buffer.data(), Utf8OffsetOf(std::string_view(Buffer.data(), Buffer.size() - 1),
                                               size_t(std::max<LRESULT>(Characters, 0))));
  while (!Text.empty() && (Text.back() == '\r' || Text.back() == '\n')) Text.pop_back();
  return Text;
}

void RichEditPutLine(TCustomRichEdit* RichEdit, int Index, const std::string& S) {
  if (Index < 0) return;
  const LRESULT Start = Send(RichEdit, EM_LINEINDEX, WPARAM(Index));
  if (Start < 0) return;
  CHARRANGE Range{LONG(Start), LONG(Start + Send(RichEdit, EM_LINELENGTH, WPARAM(Start)))};
  Send(RichEdit, EM_EXSETSEL, 0, LPARAM(&Range));
  const TSetTextValue Whole(S);
  Send(RichEdit, EM_REPLACESEL, 0, Whole.LParam());
}

void RichEditInsertLine(TCustomRichEdit* RichEdit, int Index, const std::string& S) {
  if (Index < 0) return;
  LRESULT Start = Send(RichEdit, EM_LINEINDEX, WPARAM(Index));
  std::string Text;
  if (Start >= 0) {
    Text = S + "\r\n";
  } else {
    // After the line before, when it holds something; an empty last line takes nothing.
    if (Index == 0) return;
    const LRESULT Previous = Send(RichEdit, EM_LINEINDEX, WPARAM(Index - 1));
    if (Previous < 0) return;
    const LRESULT Length = Send(RichEdit, EM_LINELENGTH, WPARAM(Previous));
    if (Length == 0) return;
    Start = Previous + Length;
    Text = "\r\n" + S;
  }
  CHARRANGE Range{LONG(Start), LONG(Start)};
  Send(RichEdit, EM_EXSETSEL, 0, LPARAM(&Range));
  const TSetTextValue Whole(Text);
  Send(RichEdit, EM_REPLACESEL, 0, Whole.LParam());
}

void TRichEditStrings::Put(int Index, const std::string& S) {
  RichEditPutLine(FRichEdit, Index, S);
}

void TRichEditStrings::Insert(int Index, const std::string& S) {
  RichEditInsertLine(FRichEdit, Index, S);
}

void TRichEditStrings::Delete(int Index) {
  if (Index < 0 || Index >= GetCount()) return;
  const LRESULT Start = Send(FRichEdit, EM_LINEINDEX, WPARAM(Index));
  LRESULT End = Send(FRichEdit, EM_LINEINDEX, WPARAM(Index + 1));
  if (End < 0) End = Start + Send(FRichEdit, EM_LINELENGTH, WPARAM(Start));
  CHARRANGE Range{LONG(Start), LONG(End)};
  Send(FRichEdit, EM_EXSETSEL, 0, LPARAM(&Range));
  Send(FRichEdit, EM_REPLACESEL, 0, LPARAM(""));
}

void TRichEditStrings::Clear() {
  FRichEdit->Clear();
}

void TRichEditStrings::AddStrings(const TStrings& Strings) {
  BeginUpdate();
  // The window draws again however the adding ends (a source that raises midway included).
  TScopeExit Update([this] { EndUpdate(); });
  TStrings::AddStrings(Strings);
}

std::string TRichEditStrings::GetTextStr() const {
  return FRichEdit->Text();
}

void TRichEditStrings::SetTextStr(const std::string& Value) {
  FRichEdit->SetText(Value);
}

void TRichEditStrings::SetUpdateState(bool Updating) {
  if (FRichEdit->Showing()) Send(FRichEdit, WM_SETREDRAW, Updating ? 0 : 1);
  if (!Updating && FRichEdit->Showing()) {
    FRichEdit->Refresh();
    FRichEdit->Perform(CM_TEXTCHANGED, 0, 0);
  }
}

void TRichEditStrings::LoadFromStream(TStream& Stream) {
  const int64_t Position = Stream.Position();
  const bool Plain = FRichEdit->PlainText();
  DWORD Error = RichEditStreamIn(FRichEdit, Stream, Plain ? SF_TEXT : SF_RTF);
  if (Error && !Plain) {
    // Not rich text after all: the same bytes as plain text.
    Stream.SetPosition(Position);
    Error = RichEditStreamIn(FRichEdit, Stream, SF_TEXT);
  }
  if (Error) throw EOutOfResources("Failed to Load Stream");
}

void TRichEditStrings::SaveToStream(TStream& Stream) const {
  RichEditStreamOut(FRichEdit, Stream, FRichEdit->PlainText() ? SF_TEXT : SF_RTF);
}
