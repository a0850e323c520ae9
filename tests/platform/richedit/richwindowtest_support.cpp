/*
 * Supports the rich-text window tests. TRichHost sits between the form and the window: it logs
 * every child WM_COMMAND and every WM_NOTIFY into Notes, and answers EN_PROTECTED and EN_LINK with
 * the values a test has set. TRichWindowTest builds the form and host, and recreates the window
 * when asked. It drives the window through messages, injected input and stream callbacks. Each
 * input helper pumps messages afterwards, so the window's notices have reached the host before the
 * test reads Notes.
 */
#include <cstring>

#include "platform/user/user.h"
#include "tests/platform/richedit/richwindowtest.h"

namespace RichTest {

KORCAM_REGISTER_CLASS(TRichHost)

std::vector<std::string> TRichHost::Codes() const {
  std::vector<std::string> Result;
  for (const TNote& Note : Notes) {
    switch (Note.Code) {
      case EN_CHANGE:
        Result.push_back("CHANGE");
        break;
      case EN_MAXTEXT:
        Result.push_back("MAXTEXT");
        break;
      case EN_SETFOCUS:
        Result.push_back("SETFOCUS");
        break;
      case EN_KILLFOCUS:
        Result.push_back("KILLFOCUS");
        break;
      case EN_SELCHANGE:
        Result.push_back("SELCHANGE");
        break;
      case EN_PROTECTED:
        Result.push_back("PROTECTED");
        break;
      case EN_LINK:
        Result.push_back("LINK");
        break;
      case EN_REQUESTRESIZE:
        Result.push_back("REQUESTRESIZE");
        break;
      default:
        Result.push_back("?" + std::to_string(Note.Code));
        break;
    }
  }
  return Result;
}

void TRichHost::WndProc(TMessage& Message) {
  // A WM_COMMAND counts as a child's notice only when LParam holds a control handle, and its code
  // is the high word of WParam. A command with LParam zero goes on to the base handler.
  if (Message.Msg == WM_COMMAND && Message.LParam) {
    Notes.push_back(TNote{HIWORD(Message.WParam)});
    Message.Result = 0;
    // This lets a test destroy the window from inside its own EN_CHANGE. The note has already been
    // recorded, and the host stops touching the message once the window is gone.
    if (DestroyOnChange && HIWORD(Message.WParam) == EN_CHANGE)
      DestroyWindow(reinterpret_cast<HWND>(Message.LParam));
    return;
  }
  if (Message.Msg != WM_NOTIFY) {
    TWinControl::WndProc(Message);
    return;
  }
  // Every WM_NOTIFY is logged, whoever sent it. Only the four codes below are read through their
  // own structure; any other keeps the default range {-1, -1}.
  const auto* Header = reinterpret_cast<const NMHDR*>(Message.LParam);
  TNote Note{Header->code};
  Message.Result = 0;
  switch (Header->code) {
    case EN_SELCHANGE:
      Note.Range = reinterpret_cast<const SELCHANGE*>(Header)->chrg;
      break;
    case EN_PROTECTED:
      Note.Range = reinterpret_cast<const ENPROTECTED*>(Header)->chrg;
      Message.Result = ProtectedAnswer;
      break;
    case EN_LINK: {
      const auto* Link = reinterpret_cast<const ENLINK*>(Header);
      Note.Range = Link->chrg;
      Note.Message = Link->msg;
      Message.Result = LinkAnswer;
      break;
    }
    case EN_REQUESTRESIZE: {
      const auto* Resize = reinterpret_cast<const REQRESIZE*>(Header);
      // The requested rectangle's top and bottom go into the range fields. The asked height is
      // then Range.cpMax - Range.cpMin, for example 10 and 46 give 36.
      Note.Range = CHARRANGE{Resize->rc.top, Resize->rc.bottom};
      break;
    }
    default:
      break;
  }
  Notes.push_back(Note);
}

// The rich-edit classes are registered before Make creates a window of one of them. The form is
// shown before that window exists.
void TRichWindowTest::SetUp() {
  TFormsTest::SetUp();
  InitRichEditClasses();
  Form = NewForm<TForm>(nullptr);
  Form->SetBounds(50, 50, 400, 300);
  Host = new TRichHost(Form);
  Host->SetParent(Form);
  Host->SetBounds(0, 0, 380, 260);
  Form->Show();
  Make();
}

void TRichWindowTest::TearDown() {
  // The window may already be gone, destroyed by a test or through DestroyOnChange, so IsWindow is
  // checked before it is destroyed ahead of the form.
  if (Rich && IsWindow(Rich)) DestroyWindow(Rich);
  Form->Free();
  TFormsTest::TearDown();
}

HWND TRichWindowTest::Make(DWORD Style, const char* ClassName) {
  if (Rich && IsWindow(Rich)) DestroyWindow(Rich);
  Rich = CreateWindowExA(0, ClassName, "", WS_CHILD | WS_VISIBLE | Style, 10, 10, 300, 200, Host->Handle(),
                         nullptr, nullptr, nullptr);
  // Notices sent while the window was being created are dropped, so each log starts empty.
  Host->Notes.clear();
  return Rich;
}

std::string TRichWindowTest::Text() {
  return GetWindowTextString(Rich);
}

CHARRANGE TRichWindowTest::Selection() {
  CHARRANGE Range{};
  Send(EM_EXGETSEL, 0, LPARAM(&Range));
  return Range;
}

void TRichWindowTest::Select(LONG Min, LONG Max) {
  CHARRANGE Range{Min, Max};
  Send(EM_EXSETSEL, 0, LPARAM(&Range));
}

// The modifiers go down in the given order and come up in that same order, not reversed, around
// one stroke of the key.
void TRichWindowTest::Press(int Key, std::initializer_list<int> Modifiers) {
  for (int Modifier : Modifiers) InjectKey(Modifier, true);
  InjectKeyStroke(Key);
  for (int Modifier : Modifiers) InjectKey(Modifier, false);
  Pump();
}

void TRichWindowTest::Type(const std::u32string& Text) {
  InjectText(Text);
  Pump();
}

void TRichWindowTest::Click(int X, int Y, bool Double) {
  POINT P{X, Y};
  // The helpers take client points and convert them here, since the injected mouse events are
  // given screen positions.
  ClientToScreen(Rich, &P);
  InjectMouseMove(P.x, P.y);
  InjectMouseClick(VK_LBUTTON, P.x, P.y);
  if (Double) InjectMouseClick(VK_LBUTTON, P.x, P.y);
  Pump();
}

void TRichWindowTest::Drag(int FromX, int FromY, int ToX, int ToY) {
  POINT From{FromX, FromY}, To{ToX, ToY};
  ClientToScreen(Rich, &From);
  ClientToScreen(Rich, &To);
  InjectMouseMove(From.x, From.y);
  // Press, move and release are separate injections, so the window sees the button held down
  // across the move.
  InjectMouseButton(VK_LBUTTON, true, From.x, From.y);
  InjectMouseMove(To.x, To.y);
  InjectMouseButton(VK_LBUTTON, false, To.x, To.y);
  Pump();
}

POINT TRichWindowTest::PointOf(LONG Position) {
  POINT Point{};
  // The rich-edit form of EM_POSFROMCHAR takes a pointer to a POINT in WParam and fills it in.
  Send(EM_POSFROMCHAR, WPARAM(&Point), Position);
  return Point;
}

namespace {

struct TSource {
  std::string Bytes;
  size_t Offset = 0;
  LONG Chunk = 4096;
};

// Hands over the smallest of the window's buffer, the chunk size and the bytes left, and always
// returns 0. A Done of 0 ends the stream. For example, 10000 bytes with a chunk of 4096 give reads
// of 4096, 4096, 1808 and then 0. A ChunkSize of 0 ends the stream at once.
DWORD ReadSource(DWORD_PTR Cookie, LPBYTE Buffer, LONG Count, LONG* Done) {
  auto* Source = reinterpret_cast<TSource*>(Cookie);
  const size_t Take =
      std::min<size_t>({size_t(Count), size_t(Source->Chunk), Source->Bytes.size() - Source->Offset});
  std::memcpy(Buffer, Source->Bytes.data() + Source->Offset, Take);
  Source->Offset += Take;
  *Done = LONG(Take);
  return 0;
}

// Takes every byte it is offered and returns 0, so the sink never stops the stream.
DWORD WriteSink(DWORD_PTR Cookie, LPBYTE Buffer, LONG Count, LONG* Done) {
  reinterpret_cast<std::string*>(Cookie)->append(reinterpret_cast<const char*>(Buffer), size_t(Count));
  *Done = Count;
  return 0;
}

}  // namespace

LRESULT TRichWindowTest::StreamIn(const std::string& Bytes, WPARAM Format, DWORD* Error, LONG ChunkSize) {
  TSource Source{Bytes, 0, ChunkSize};
  // The cookie points at Source on this stack frame. That is valid because SendMessageA returns
  // only after the streaming is done. dwError starts at 0.
  EDITSTREAM Stream{DWORD_PTR(&Source), 0, ReadSource};
  const LRESULT Result = Send(EM_STREAMIN, Format, LPARAM(&Stream));
  // ReadSource always returns 0, so any non-zero dwError was set by the window.
  if (Error) *Error = Stream.dwError;
  return Result;
}

std::string TRichWindowTest::StreamOut(WPARAM Format) {
  std::string Out;
  EDITSTREAM Stream{DWORD_PTR(&Out), 0, WriteSink};
  Send(EM_STREAMOUT, Format, LPARAM(&Stream));
  return Out;
}

}  // namespace RichTest
