// Keys and the mouse in the rich-text window.
//
// Keys: arrows (Ctrl: by words or paragraphs; Left and Right go the way the text runs in a
// right-to-left paragraph), Home and End (Ctrl: the whole text), Page Up and Page Down, Shift with
// any of them to select; Backspace and Delete (Ctrl: a word); Enter ends a paragraph and
// Shift+Enter a line; Tab types a tab; Insert switches overtyping; Ctrl+A selects all; Ctrl+C,
// Ctrl+Insert copy, Ctrl+X, Shift+Delete cut, Ctrl+V, Shift+Insert paste; Ctrl+Z undoes and
// Ctrl+Y redoes; Ctrl+B, Ctrl+I, Ctrl+U switch bold, italic and underline; Ctrl+L, Ctrl+E,
// Ctrl+R and Ctrl+J align the paragraphs left, centred, right and justified. A read-only window
// refuses every change with a beep.
//
// Mouse: a click places the caret, Shift+click extends the selection, dragging selects (the
// view scrolls while the pointer is outside it), a double click selects a word and dragging on
// selects word by word. Over a link the pointer is a hand, and the parent hears EN_LINK for the
// mouse messages there (ENM_LINK); a parent that answers non-zero takes the message.

#include <algorithm>

#include "platform/richedit/richwindow.h"
#include "platform/user/user.h"

namespace {

constexpr UINT_PTR DragTimerId = 1;
constexpr UINT DragTimerInterval = 50;

bool Down(int Key) {
  return GetKeyState(Key) < 0;
}

}  // namespace

bool TRichWindow::UserMayEdit() {
  if (!FEditor.ReadOnly) return true;
  MessageBeep(0);
  return false;
}

void TRichWindow::MoveCaret(int32_t Position, bool Extend, bool KeepColumn) {
  if (!KeepColumn) FPreferredX = -1;
  FEditor.SetSelection(Extend ? FEditor.Anchor() : Position, Position);
  if (!FDestroyed) EnsureCaretVisible();
}

int32_t TRichWindow::VerticalMove(int Lines, int32_t From) {
  TRichLayout& Layout = FEditor.Layout();
  int32_t Height = 0;
  const POINT At = Layout.PointFromChar(From, &Height);
  if (FPreferredX < 0) FPreferredX = At.x;
  // The line above starts just above this one; the one below just below it.
  int32_t Y = At.y;
  for (int Step = 0; Step < std::abs(Lines); ++Step) {
    if (Lines < 0) {
      if (Y <= 0) break;
      Y = Layout.PointFromChar(Layout.CharFromPoint(FPreferredX, Y - 1)).y;
    } else {
      int32_t LineHeight = 0;
      const POINT Line = Layout.PointFromChar(Layout.CharFromPoint(FPreferredX, Y), &LineHeight);
      if (Line.y + LineHeight >= Layout.Height()) break;
      Y = Line.y + LineHeight;
    }
  }
  if (Y == At.y && Lines != 0) return From;
  return Layout.CharFromPoint(FPreferredX, Y);
}

void TRichWindow::KeyDown(WPARAM Key) {
  TRichEditor& Editor = FEditor;
  TRichLayout& Layout = Editor.Layout();
  const bool Shift = Down(VK_SHIFT), Control = Down(VK_CONTROL);
  const int32_t Caret = Editor.Caret();
  const int32_t Length = Editor.TextLength();
  auto NextWord = [&](int32_t From) {
    int32_t Position = Editor.WordEnd(From);
    if (Position == From && Position < Length) ++Position;
    while (Position < Length && Editor.Document().CharAt(Position) == U' ') ++Position;
    return Position;
  };
  auto PreviousWord = [&](int32_t From) {
    int32_t Position = From;
    while (Position > 0 && Editor.Document().CharAt(Position - 1) == U' ') --Position;
    const int32_t Start = Editor.WordStart(Position);
    return Start == Position && Position > 0 ? Position - 1 : Start;
  };
  auto ToggleEffect = [&](DWORD Effect) {
    if (!UserMayEdit()) return;
    CHARFORMAT2A Record{};
    Record.cbSize = sizeof(Record);
    Editor.GetCharFormat(SCF_SELECTION, Record);
    const bool On = (Record.dwMask & Effect) && (Record.dwEffects & Effect);
    Record.dwMask = Effect;
    Record.dwEffects = On ? 0 : Effect;
    Editor.SetCharFormat(SCF_SELECTION, Record);
  };
  auto Align = [&](WORD Alignment) {
    if (!UserMayEdit()) return;
    PARAFORMAT2 Record{};
    Record.cbSize = sizeof(Record);
    Record.dwMask = PFM_ALIGNMENT;
    Record.wAlignment = Alignment;
    Editor.SetParaFormat(Record);
  };
  switch (Key) {
    case VK_LEFT:
    case VK_RIGHT: {
      int Direction = Key == VK_RIGHT ? 1 : -1;
      if (Layout.Paragraph(Editor.Document().ParagraphAt(Caret)).Level & 1) Direction = -Direction;
      if (!Shift && Editor.SelStart() != Editor.SelEnd() && !Control) {
        MoveCaret(Direction > 0 ? Editor.SelEnd() : Editor.SelStart(), false);
        return;
      }
      const int32_t Target =
          Control ? (Direction > 0 ? NextWord(Caret) : PreviousWord(Caret)) : Caret + Direction;
      MoveCaret(std::clamp(Target, 0, Length), Shift);
      return;
    }
    case VK_UP:
    case VK_DOWN: {
      if (Control) {
        const TRichDocument& Document = Editor.Document();
        const int Paragraph = Document.ParagraphAt(Caret);
        int32_t Target;
        if (Key == VK_UP)
          Target = Caret > Document.ParagraphStart(Paragraph)
                       ? Document.ParagraphStart(Paragraph)
                       : Document.ParagraphStart(std::max(Paragraph - 1, 0));
        else
          Target =
              Paragraph + 1 < Document.ParagraphCount() ? Document.ParagraphStart(Paragraph + 1) : Length;
        MoveCaret(Target, Shift);
        return;
      }
      MoveCaret(VerticalMove(Key == VK_UP ? -1 : 1, Caret), Shift, true);
      return;
    }
    case VK_PRIOR:
    case VK_NEXT: {
      const RECT Format = FormatRect();
      const int Page = std::max<int>(1, Format.bottom - Format.top);
      int32_t Height = 0;
      const POINT At = Layout.PointFromChar(Caret, &Height);
      if (FPreferredX < 0) FPreferredX = At.x;
      const int32_t Y = std::max(0, At.y + (Key == VK_PRIOR ? -Page : Page));
      ScrollTo(FScrollX, FScrollY + (Key == VK_PRIOR ? -Page : Page));
      MoveCaret(Layout.CharFromPoint(FPreferredX, Y), Shift, true);
      return;
    }
    case VK_HOME:
    case VK_END: {
      if (Control) {
        MoveCaret(Key == VK_HOME ? 0 : Length, Shift);
        return;
      }
      const int Line = Layout.LineFromChar(Caret);
      const int32_t Start = Layout.LineIndex(Line);
      if (Key == VK_HOME) {
        MoveCaret(Start, Shift);
        return;
      }
      // The end of a wrapped line is before the first character of the next one.
      int32_t End = Start + Layout.LineLength(Line);
      const char32_t Last = End > Start ? Editor.Document().CharAt(End - 1) : 0;
      if (Last == RichLineBreak ||
          (End < Length && Editor.Document().CharAt(End) != RichParagraphMark && End > Start))
        --End;
      MoveCaret(End, Shift);
      return;
    }
    case VK_DELETE:
      if (Shift) {
        if (UserMayEdit()) Cut();
      } else if (UserMayEdit()) {
        Editor.DeleteForward(Control);
      }
      break;
    case VK_INSERT:
      if (Control) {
        Copy();
        return;
      }
      if (Shift) {
        // A paste, like Ctrl+V, ends with the caret in view.
        if (UserMayEdit()) Paste();
        break;
      }
      FOvertype = !FOvertype;
      UpdateCaret();
      return;
    default:
      if (!Control || Down(VK_MENU)) return;
      switch (Key) {
        case 'A':
          Editor.SetSelection(0, Length);
          break;
        case 'C':
          Copy();
          return;
        case 'X':
          if (UserMayEdit()) Cut();
          break;
        case 'V':
          if (UserMayEdit()) Paste();
          break;
        case 'Z':
          if (UserMayEdit()) Editor.Undo();
          break;
        case 'Y':
          if (UserMayEdit()) Editor.Redo();
          break;
        case 'B':
          ToggleEffect(CFE_BOLD);
          break;
        case 'I':
          ToggleEffect(CFE_ITALIC);
          break;
        case 'U':
          ToggleEffect(CFE_UNDERLINE);
          break;
        case 'L':
          Align(PFA_LEFT);
          break;
        case 'E':
          Align(PFA_CENTER);
          break;
        case 'R':
          Align(PFA_RIGHT);
          break;
        case 'J':
          Align(PFA_JUSTIFY);
          break;
        default:
          return;
      }
      break;
  }
  if (!FDestroyed) EnsureCaretVisible();
}

void TRichWindow::Char(char32_t Code) {
  TRichEditor& Editor = FEditor;
  if (Code == 8 || Code == 0x7F) {
    // Backspace; Ctrl+Backspace arrives as DEL and takes a word.
    if (UserMayEdit()) Editor.DeleteBackward(Code == 0x7F);
  } else if (Code == U'\r' || Code == U'\n') {
    if (!FMultiLine || !UserMayEdit()) return;
    Editor.ReplaceSelection(
        Down(VK_SHIFT) ? std::u32string(1, RichLineBreak) : std::u32string(1, RichParagraphMark), true,
        TRichEditKind::Typing);
  } else if (Code == U'\t' || Code >= 0x20) {
    if (!UserMayEdit()) return;
    if (FOvertype && Editor.SelStart() == Editor.SelEnd() && Editor.Caret() < Editor.TextLength() &&
        Editor.Document().CharAt(Editor.Caret()) != RichParagraphMark)
      Editor.SetSelection(Editor.Caret(), Editor.Caret() + 1);
    Editor.ReplaceSelection(std::u32string(1, Code), true, TRichEditKind::Typing);
  } else {
    return;  // control characters of key combinations
  }
  FPreferredX = -1;
  if (!FDestroyed) EnsureCaretVisible();
}

// ---- mouse ---------------------------------------------------------------------------------------

void TRichWindow::MouseDown(LPARAM Point, WPARAM Keys, bool Double) {
  if (GetFocus() != FWindow) {
    SetFocus(FWindow);
    if (FDestroyed) return;
  }
  const POINT Client{short(LOWORD(Point)), short(HIWORD(Point))};
  const POINT At = ToLayout(Client);
  const int32_t Position = FEditor.Layout().CharFromPoint(At.x, At.y);
  FPreferredX = -1;
  if (Double) {
    int32_t End = FEditor.WordEnd(Position);
    while (End < FEditor.TextLength() && FEditor.Document().CharAt(End) == U' ') ++End;
    int32_t Start = FEditor.WordStart(Position);
    if (Start == End && End < FEditor.TextLength()) ++End;
    FWordSelecting = true;
    FWordAnchorStart = Start;
    FWordAnchorEnd = End;
    FEditor.SetSelection(Start, End);
  } else {
    FWordSelecting = false;
    FEditor.SetSelection((Keys & MK_SHIFT) ? FEditor.Anchor() : Position, Position);
  }
  if (FDestroyed) return;
  FSelecting = true;
  SetCapture(FWindow);
  EnsureCaretVisible();
}

void TRichWindow::ExtendDrag(POINT Client) {
  FLastDrag = Client;
  const POINT At = ToLayout(Client);
  const int32_t Position = FEditor.Layout().CharFromPoint(At.x, At.y);
  if (FWordSelecting) {
    if (Position < FWordAnchorStart)
      FEditor.SetSelection(FWordAnchorEnd, FEditor.WordStart(Position));
    else
      FEditor.SetSelection(FWordAnchorStart, std::max(FEditor.WordEnd(Position), FWordAnchorEnd));
  } else {
    FEditor.SetSelection(FEditor.Anchor(), Position);
  }
  if (FDestroyed) return;
  EnsureCaretVisible();
  // Outside the view the selection goes on growing (and the view scrolling) on a timer.
  const RECT Format = FormatRect();
  const bool Outside = Client.y < Format.top || Client.y >= Format.bottom || Client.x < Format.left ||
                       Client.x >= Format.right;
  if (Outside && !FDragTimer) {
    FDragTimer = SetTimer(FWindow, DragTimerId, DragTimerInterval, nullptr);
  } else if (!Outside && FDragTimer) {
    KillTimer(FWindow, FDragTimer);
    FDragTimer = 0;
  }
  if (Outside) {
    const int32_t Step = Client.y < Format.top ? -8 : Client.y >= Format.bottom ? 8 : 0;
    if (Step) ScrollTo(FScrollX, FScrollY + Step);
  }
}

void TRichWindow::MouseMove(LPARAM Point, WPARAM Keys) {
  if (!FSelecting || !(Keys & MK_LBUTTON)) return;
  ExtendDrag(POINT{short(LOWORD(Point)), short(HIWORD(Point))});
}

void TRichWindow::MouseUp(LPARAM Point, WPARAM Keys) {
  if (!FSelecting) return;
  FSelecting = false;
  if (FDragTimer) KillTimer(FWindow, FDragTimer);
  FDragTimer = 0;
  if (GetCapture() == FWindow) ReleaseCapture();
}

namespace {

// The character under a client point (not merely the nearest caret position), or -1.
int32_t CharUnder(TRichLayout& Layout, POINT At) {
  const int32_t Position = Layout.CharFromPoint(At.x, At.y);
  int32_t Height = 0;
  const POINT Here = Layout.PointFromChar(Position, &Height);
  if (At.y < Here.y || At.y >= Here.y + Height) return -1;
  const int32_t Length = Layout.Document().TextLength();
  // The character to the right of the caret position the point is nearest to, or to its left.
  const int32_t Right = Position < Length ? Layout.PointFromChar(Position + 1).x : Here.x;
  if (Position < Length && At.x >= std::min(Here.x, Right) && At.x < std::max(Here.x, Right)) return Position;
  if (Position > 0) {
    const int32_t Left = Layout.PointFromChar(Position - 1).x;
    if (At.x >= std::min(Left, Here.x) && At.x < std::max(Left, Here.x)) return Position - 1;
  }
  return -1;
}

}  // namespace

bool TRichWindow::LinkMessage(UINT Message, WPARAM WParam, LPARAM LParam) {
  if (!(FEventMask & ENM_LINK)) return false;
  const POINT At = ToLayout(POINT{short(LOWORD(LParam)), short(HIWORD(LParam))});
  const int32_t Position = CharUnder(FEditor.Layout(), At);
  int32_t Start = 0, End = 0;
  if (Position < 0 || !FEditor.LinkAt(Position, Start, End)) return false;
  ENLINK Link{};
  Link.msg = Message;
  Link.wParam = WParam;
  Link.lParam = LParam;
  Link.chrg = CHARRANGE{Start, End};
  return Notify(EN_LINK, Link.nmhdr) != 0 || FDestroyed;
}

bool TRichWindow::SetCursorForPoint() {
  POINT Cursor{};
  GetCursorPos(&Cursor);
  ScreenToClient(FWindow, &Cursor);
  const RECT Format = FormatRect();
  if (Cursor.x < Format.left || Cursor.x >= Format.right || Cursor.y < Format.top ||
      Cursor.y >= Format.bottom)
    return false;
  int32_t Start = 0, End = 0;
  const int32_t Position = CharUnder(FEditor.Layout(), ToLayout(Cursor));
  const bool Link = Position >= 0 && FEditor.LinkAt(Position, Start, End);
  SetCursor(LoadCursorA(nullptr, Link ? IDC_HAND : IDC_IBEAM));
  return true;
}
