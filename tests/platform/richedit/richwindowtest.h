#pragma once
// The rich-text window's tests: a form with a host control that records what the window tells
// its parent (WM_COMMAND codes, WM_NOTIFY records) and answers as a test asks, and helpers that
// send messages, type and click through the real input path.

#include <string>
#include <vector>

#include "platform/forms/core/form.h"
#include "platform/richedit/richedit.h"
#include "tests/platform/forms/controltest.h"

namespace RichTest {

struct TNote {
  UINT Code = 0;
  CHARRANGE Range{-1, -1};
  UINT Message = 0;  // EN_LINK: the mouse message
};

class TRichHost : public TWinControl {
  KORCAM_CLASS(TRichHost, TWinControl)

 public:
  explicit TRichHost(TComponent* AOwner) : TWinControl(AOwner) {}
  std::vector<TNote> Notes;
  LRESULT ProtectedAnswer = 0;  // non-zero refuses a change of protected text
  LRESULT LinkAnswer = 0;
  bool DestroyOnChange = false;
  // The codes heard, in order ("CHANGE", "SELCHANGE", ...).
  std::vector<std::string> Codes() const;

 protected:
  void WndProc(TMessage& Message) override;
};

class TRichWindowTest : public FormsTest::TFormsTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new window (the old one destroyed), 300 x 200 at (10, 10) of the host.
  HWND Make(DWORD Style = WS_VSCROLL | ES_MULTILINE, const char* ClassName = RICHEDIT_CLASSA);
  LRESULT Send(UINT Message, WPARAM WParam = 0, LPARAM LParam = 0) {
    return SendMessageA(Rich, Message, WParam, LParam);
  }
  std::string Text();
  void SetText(const std::string& Text) { SendMessageA(Rich, WM_SETTEXT, 0, LPARAM(Text.c_str())); }
  CHARRANGE Selection();
  void Select(LONG Min, LONG Max);
  // Keys through the input path, with the modifiers held around the key.
  void Press(int Key, std::initializer_list<int> Modifiers = {});
  void Type(const std::u32string& Text);
  // Mouse at a client point of the window.
  void Click(int X, int Y, bool Double = false);
  void Drag(int FromX, int FromY, int ToX, int ToY);
  // The client point of a character (the caret's place before it).
  POINT PointOf(LONG Position);
  // Streams a text in with chunks of at most ChunkSize bytes; the result and dwError.
  LRESULT StreamIn(const std::string& Bytes, WPARAM Format, DWORD* Error = nullptr, LONG ChunkSize = 4096);
  std::string StreamOut(WPARAM Format);

  TForm* Form = nullptr;
  TRichHost* Host = nullptr;
  HWND Rich = nullptr;
};

}  // namespace RichTest
