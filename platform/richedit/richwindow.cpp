#include "platform/richedit/richwindow.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "platform/forms/core/control.h"
#include "platform/gdi/colors.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/unicode.h"
#include "platform/user/user.h"

namespace {

struct TEntry {
  std::unique_ptr<TRichWindow> State;
  int Depth = 0;  // messages of this window being handled now
};

std::unordered_map<HWND, TEntry>& Windows() {
  static std::unordered_map<HWND, TEntry> Table;
  return Table;
}

LRESULT RichEditWindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  auto& Table = Windows();
  if (Message == WM_NCCREATE) {
    const auto* Create = reinterpret_cast<const CREATESTRUCTA*>(LParam);
    char Name[32] = {};
    GetClassNameA(Window, Name, sizeof(Name));
    const bool Version1 = std::string_view(Name) == RICHEDIT_CLASS10A;
    Table[Window].State = std::make_unique<TRichWindow>(Window, Version1, Create ? DWORD(Create->style) : 0);
  }
  auto Found = Table.find(Window);
  if (Found == Table.end() || !Found->second.State) return DefWindowProcA(Window, Message, WParam, LParam);
  TRichWindow* State = Found->second.State.get();
  ++Found->second.Depth;
  // The state of a window destroyed meanwhile goes once nothing of it runs any more, also when a
  // handler called from here raised. The entry is looked up again: handling may have added others.
  TScopeExit Leave([&Table, Window] {
    auto Again = Table.find(Window);
    if (Again != Table.end() && --Again->second.Depth == 0 && Again->second.State->Destroyed())
      Table.erase(Again);
  });
  const LRESULT Result = State->Handle(Message, WParam, LParam);
  if (Message == WM_NCDESTROY) State->MarkDestroyed();
  return Result;
}

int32_t ClampPosition(LONG Value, int32_t Length) {
  return Value < 0 ? Length : std::min<int32_t>(Value, Length);
}

}  // namespace

void InitRichEditClasses() {
  static std::once_flag Registered;
  std::call_once(Registered, [] {
    for (const char* Name : {RICHEDIT_CLASSA, RICHEDIT_CLASS10A}) {
      WNDCLASSA Class{};
      Class.style = CS_DBLCLKS;
      Class.lpfnWndProc = RichEditWindowProc;
      Class.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
      Class.lpszClassName = Name;
      RegisterClassA(&Class);
    }
  });
}

TRichWindow* TRichWindow::Of(HWND Window) {
  auto Found = Windows().find(Window);
  return Found == Windows().end() ? nullptr : Found->second.State.get();
}

TRichWindow::TRichWindow(HWND Window, bool Version1, DWORD Style)
    : FWindow(Window), FVersion1(Version1), FEditor(this) {
  FMultiLine = (Style & ES_MULTILINE) != 0;
  FBars = Style & (WS_VSCROLL | WS_HSCROLL);
  FEditor.ReadOnly = (Style & ES_READONLY) != 0;
  if (Style & ES_NOHIDESEL) FOptions |= ECO_NOHIDESEL;
  if (Style & ES_READONLY) FOptions |= ECO_READONLY;
  if (Style & ES_WANTRETURN) FOptions |= ECO_WANTRETURN;
  if (Style & ES_AUTOVSCROLL) FOptions |= ECO_AUTOVSCROLL;
  if (Style & ES_AUTOHSCROLL) FOptions |= ECO_AUTOHSCROLL;
  // A single-line window never wraps.
  if (!FMultiLine) FLineWidth = 1;
  FOle = CreateRichEditOle();
}

TRichWindow::~TRichWindow() {
  if (FDragTimer) KillTimer(FWindow, FDragTimer);
  if (FOle) FOle->Release();
  if (FOleCallback) FOleCallback->Release();
}

// ---- notifications -------------------------------------------------------------------------------

LRESULT TRichWindow::Notify(UINT Code, NMHDR& Header) {
  Header.hwndFrom = FWindow;
  Header.idFrom = UINT_PTR(GetWindowLongA(FWindow, GWL_ID));
  Header.code = Code;
  HWND Parent = GetParent(FWindow);
  if (!Parent) return 0;
  return SendMessageA(Parent, WM_NOTIFY, Header.idFrom, reinterpret_cast<LPARAM>(&Header));
}

void TRichWindow::Command(WORD Code) {
  HWND Parent = GetParent(FWindow);
  if (!Parent) return;
  const WORD Id = WORD(GetWindowLongA(FWindow, GWL_ID));
  SendMessageA(Parent, WM_COMMAND, MAKEWPARAM(Id, Code), reinterpret_cast<LPARAM>(FWindow));
}

bool TRichWindow::AllowProtectedChange(int32_t Start, int32_t End) {
  if (!(FEventMask & ENM_PROTECTED)) return true;
  ENPROTECTED Protected{};
  Protected.chrg = CHARRANGE{Start, End};
  Protected.msg = WM_CHAR;
  // A parent that answers non-zero keeps the text as it is.
  return Notify(EN_PROTECTED, Protected.nmhdr) == 0 && !FDestroyed;
}

void TRichWindow::ContentChanged(const TRichDirty& Dirty) {
  // Pages laid out for another device are out of date.
  FFormatRange.reset();
  if (FRedraw) {
    // Only the paragraphs the edit touched are drawn again, unless the ones below moved. The
    // touched paragraphs are laid out only down to the window's bottom: what lies below is
    // drawn by nobody, so a whole document loaded lays out its first page alone.
    TRichLayout& Layout = FEditor.Layout();
    const RECT Client = FormatRect();
    RECT Whole{};
    GetClientRect(FWindow, &Whole);
    const LONG Bottom = std::max(Whole.bottom, Client.bottom);
    RECT Band{0, ToClient(POINT{0, Layout.ParagraphTop(Dirty.First)}).y, 32767, Bottom};
    bool ToBottom = Dirty.Shifted;
    int32_t NewHeight = 0;
    for (int Index = Dirty.First;
         !ToBottom && Index <= Dirty.Last && Index < FEditor.Document().ParagraphCount(); ++Index) {
      NewHeight += Layout.Paragraph(Index).Height;
      if (Band.top + NewHeight >= Bottom) ToBottom = true;
    }
    if (!ToBottom && NewHeight == Dirty.OldHeight) Band.bottom = Band.top + NewHeight;
    InvalidateRect(FWindow, &Band, FALSE);
    UpdateScrollBars();
    // A change of format moves the text under a caret that stays where it is in the text (a
    // paragraph centred, spaced, indented): the caret is drawn at its character again.
    UpdateCaret();
  }
  if (FEventMask & ENM_REQUESTRESIZE) {
    const int32_t Height = FEditor.Layout().Height();
    if (Height != FLastHeight) {
      FLastHeight = Height;
      REQRESIZE Resize{};
      Resize.rc = FormatRect();
      Resize.rc.bottom = Resize.rc.top + Height;
      Notify(EN_REQUESTRESIZE, Resize.nmhdr);
      if (FDestroyed) return;
    }
  }
  if (FEventMask & ENM_CHANGE) Command(EN_CHANGE);
}

void TRichWindow::SelectionChanged() {
  UpdateCaret();
  InvalidateSelectionChange();
  if (FEventMask & ENM_SELCHANGE) {
    SELCHANGE Change{};
    Change.chrg = CHARRANGE{FEditor.SelStart(), FEditor.SelEnd()};
    Change.seltyp = FEditor.SelStart() == FEditor.SelEnd()
                        ? SEL_EMPTY
                        : WORD(SEL_TEXT | (FEditor.SelEnd() - FEditor.SelStart() > 1 ? SEL_MULTICHAR : 0));
    Notify(EN_SELCHANGE, Change.nmhdr);
  }
}

void TRichWindow::LimitReached() {
  Command(EN_MAXTEXT);
}

// ---- messages ------------------------------------------------------------------------------------

LRESULT TRichWindow::Handle(UINT Message, WPARAM WParam, LPARAM LParam) {
  TRichEditor& Editor = FEditor;
  const int32_t Length = Editor.TextLength();
  switch (Message) {
    case WM_NCCREATE:
      return DefWindowProcA(FWindow, Message, WParam, LParam);
    case WM_CREATE:
      UpdateTarget();
      return 0;
    case WM_NCDESTROY:
      return DefWindowProcA(FWindow, Message, WParam, LParam);
    case WM_SIZE:
      UpdateTarget();
      UpdateScrollBars();
      InvalidateAll();
      return 0;
    case WM_PAINT: {
      if (WParam) {
        RECT Client{};
        GetClientRect(FWindow, &Client);
        Paint(reinterpret_cast<HDC>(WParam), Client);
        return 0;
      }
      PAINTSTRUCT Paint{};
      HDC DC = BeginPaint(FWindow, &Paint);
      if (DC) {
        this->Paint(DC, Paint.rcPaint);
        EndPaint(FWindow, &Paint);
      }
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the paint fills the background itself
    case WM_SETREDRAW:
      FRedraw = WParam != 0;
      if (FRedraw) {
        UpdateScrollBars();
        InvalidateAll();
      }
      return 0;
    case WM_SETFOCUS:
      FFocused = true;
      CreateCaret(FWindow, nullptr, 1, 1);
      UpdateCaret();
      InvalidateRange(Editor.SelStart(), Editor.SelEnd());
      Command(EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      FFocused = false;
      FSelecting = false;
      UpdateCaret();
      DestroyCaret();
      InvalidateRange(Editor.SelStart(), Editor.SelEnd());
      Command(EN_KILLFOCUS);
      return 0;
    case WM_GETDLGCODE: {
      LRESULT Code = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
      if (FMultiLine) Code |= DLGC_WANTALLKEYS;
      return Code;
    }
    case WM_KEYDOWN:
      KeyDown(WParam);
      return 0;
    case WM_CHAR:
      Char(char32_t(WParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (LinkMessage(Message, WParam, LParam)) return 0;
      MouseDown(LParam, WParam, Message == WM_LBUTTONDBLCLK);
      return 0;
    case WM_MOUSEMOVE:
      if (!FSelecting && LinkMessage(Message, WParam, LParam)) return 0;
      MouseMove(LParam, WParam);
      return 0;
    case WM_LBUTTONUP:
      if (LinkMessage(Message, WParam, LParam)) return 0;
      MouseUp(LParam, WParam);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      if (LinkMessage(Message, WParam, LParam)) return 0;
      if (Message == WM_RBUTTONDOWN && GetFocus() != FWindow) SetFocus(FWindow);
      return DefWindowProcA(FWindow, Message, WParam, LParam);
    case WM_TIMER:
      if (WParam == FDragTimer && FSelecting) ExtendDrag(FLastDrag);
      return 0;
    case WM_CAPTURECHANGED:
      FSelecting = false;
      if (FDragTimer) KillTimer(FWindow, FDragTimer);
      FDragTimer = 0;
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(LParam) == HTCLIENT && SetCursorForPoint()) return TRUE;
      return DefWindowProcA(FWindow, Message, WParam, LParam);
    case WM_VSCROLL:
      Scroll(SB_VERT, LOWORD(WParam), int(short(HIWORD(WParam))));
      return 0;
    case WM_HSCROLL:
      Scroll(SB_HORZ, LOWORD(WParam), int(short(HIWORD(WParam))));
      return 0;
    case WM_MOUSEWHEEL: {
      const int Steps = -GET_WHEEL_DELTA_WPARAM(WParam) / WHEEL_DELTA;
      ScrollTo(
          FScrollX,
          FScrollY + Steps * 3 * Editor.Layout().LineHeight(Editor.Layout().LineFromChar(Editor.Caret())));
      return 0;
    }
    case WM_SETFONT:
      SetFont(reinterpret_cast<HFONT>(WParam), LOWORD(LParam) != 0);
      return 0;
    case WM_SETTEXT:
      // The whole text the control hands over, a NUL byte in it included.
      return SetText(SetTextMessageValue(TMessage{WM_SETTEXT, WParam, LParam}));
    case WM_GETTEXT:
      return GetText(WParam, reinterpret_cast<char*>(LParam));
    case WM_GETTEXTLENGTH:
      return TextLengthInBytes();
    case EM_GETTEXTLENGTHEX: {
      const auto* Ask = reinterpret_cast<const GETTEXTLENGTHEX*>(WParam);
      const DWORD Flags = Ask ? Ask->flags : GTL_DEFAULT;
      if (Flags & GTL_NUMBYTES) return TextLengthInBytes();
      return Length + ((Flags & GTL_USECRLF) ? Editor.Document().ParagraphCount() - 1 : 0);
    }
    case WM_COPY:
      Copy();
      return 0;
    // The edits a command makes (a menu, a toolbar button, a paste key the owner handles) show
    // where the caret went, as the same edits by key do: a long paste would leave it off screen.
    case WM_CUT:
      if (UserMayEdit()) Cut();
      if (!FDestroyed) EnsureCaretVisible();
      return 0;
    case WM_PASTE:
      if (UserMayEdit()) Paste();
      if (!FDestroyed) EnsureCaretVisible();
      return 0;
    case WM_CLEAR:
      if (UserMayEdit()) Editor.ReplaceSelection(U"");
      if (!FDestroyed) EnsureCaretVisible();
      return 0;
    case WM_UNDO:
    case EM_UNDO: {
      const bool Undone = Editor.Undo();
      if (!FDestroyed) EnsureCaretVisible();
      return Undone;
    }
    case EM_REDO: {
      const bool Redone = Editor.Redo();
      if (!FDestroyed) EnsureCaretVisible();
      return Redone;
    }
    case EM_CANUNDO:
      return Editor.CanUndo();
    case EM_CANREDO:
      return Editor.CanRedo();
    case EM_EMPTYUNDOBUFFER:
      Editor.EmptyUndo();
      return 0;
    case EM_SETUNDOLIMIT:
      Editor.SetUndoLimit(int(WParam));
      return Editor.UndoLimit();
    case EM_STOPGROUPTYPING:
      Editor.StopGroupTyping();
      return 0;
    case EM_CANPASTE:
      return CanPaste() ? TRUE : FALSE;
    case EM_PASTESPECIAL:
      if (UserMayEdit()) Paste();
      return 0;

    // ---- selection
    case EM_GETSEL: {
      const DWORD Start = DWORD(Editor.SelStart()), End = DWORD(Editor.SelEnd());
      if (WParam) *reinterpret_cast<DWORD*>(WParam) = Start;
      if (LParam) *reinterpret_cast<DWORD*>(LParam) = End;
      return MAKELRESULT(WORD(std::min<DWORD>(Start, 0xFFFF)), WORD(std::min<DWORD>(End, 0xFFFF)));
    }
    case EM_SETSEL: {
      const long Start = long(intptr_t(WParam)), End = long(LParam);
      if (Start < 0)
        Editor.SetSelection(Editor.Caret(), Editor.Caret());
      else if (Start == 0 && End < 0)
        Editor.SetSelection(0, Length);
      else
        Editor.SetSelection(int32_t(Start), End < 0 ? Length : int32_t(End));
      EnsureCaretVisible();
      return 0;
    }
    case EM_EXGETSEL:
      if (auto* Range = reinterpret_cast<CHARRANGE*>(LParam))
        *Range = CHARRANGE{Editor.SelStart(), Editor.SelEnd()};
      return 0;
    case EM_EXSETSEL: {
      const auto* Range = reinterpret_cast<const CHARRANGE*>(LParam);
      if (!Range) return Editor.SelEnd();
      if (Range->cpMin < 0)
        Editor.SetSelection(Editor.Caret(), Editor.Caret());
      else if (Range->cpMin == 0 && Range->cpMax < 0)
        Editor.SetSelection(0, Length);
      else
        Editor.SetSelection(Range->cpMin, ClampPosition(Range->cpMax, Length));
      EnsureCaretVisible();
      return Editor.SelEnd();
    }
    case EM_GETSELTEXT: {
      const std::string Text = Utf32ToUtf8(Editor.SelectedText());
      if (auto* Buffer = reinterpret_cast<char*>(LParam)) {
        std::copy(Text.begin(), Text.end(), Buffer);
        Buffer[Text.size()] = 0;
      }
      return LRESULT(Editor.SelectedText().size());
    }
    case EM_SELECTIONTYPE: {
      const int32_t Count = Editor.SelEnd() - Editor.SelStart();
      return Count == 0 ? SEL_EMPTY : (SEL_TEXT | (Count > 1 ? SEL_MULTICHAR : 0));
    }
    case EM_HIDESELECTION:
      FSelectionHidden = WParam != 0;
      InvalidateAll();
      return 0;
    case EM_REPLACESEL:
      // The whole text the caller hands over, a NUL byte in it included.
      ReplaceSelectionFromUtf8(MessageTextValue(reinterpret_cast<const char*>(LParam)), WParam != 0);
      EnsureCaretVisible();
      return 0;
    case EM_SCROLLCARET:
      EnsureCaretVisible();
      return 0;

    // ---- lines and positions
    case EM_GETLINECOUNT:
      return std::max(1, Editor.Layout().LineCount());
    case EM_LINEINDEX: {
      const int Line = int(intptr_t(WParam)) < 0 ? Editor.Layout().LineFromChar(Editor.Caret()) : int(WParam);
      return Editor.Layout().LineIndex(Line);
    }
    case EM_LINELENGTH: {
      const int32_t Position = int32_t(intptr_t(WParam));
      if (Position < 0) {
        // The characters of the selection's lines that are not selected.
        TRichLayout& Layout = Editor.Layout();
        const int First = Layout.LineFromChar(Editor.SelStart()), Last = Layout.LineFromChar(Editor.SelEnd());
        return (Editor.SelStart() - Layout.LineIndex(First)) +
               (Layout.LineIndex(Last) + Layout.LineLength(Last) - Editor.SelEnd());
      }
      return Editor.Layout().LineLength(Editor.Layout().LineFromChar(std::min(Position, Length)));
    }
    case EM_GETLINE:
      return GetLine(int(WParam), reinterpret_cast<char*>(LParam));
    case EM_LINEFROMCHAR:
    case EM_EXLINEFROMCHAR: {
      const intptr_t Position = Message == EM_LINEFROMCHAR ? intptr_t(WParam) : LParam;
      return Editor.Layout().LineFromChar(Position < 0 ? Editor.SelStart()
                                                       : int32_t(std::min<intptr_t>(Position, Length)));
    }
    case EM_POSFROMCHAR: {
      // The rich-text form: wParam points at the point, lParam is the character.
      auto* Point = reinterpret_cast<POINT*>(WParam);
      if (!Point) return 0;
      *Point = ToClient(Editor.Layout().PointFromChar(int32_t(std::clamp<LPARAM>(LParam, 0, Length))));
      return 0;
    }
    case EM_CHARFROMPOS: {
      const auto* Point = reinterpret_cast<const POINT*>(LParam);
      if (!Point) return 0;
      const POINT At = ToLayout(*Point);
      return Editor.Layout().CharFromPoint(At.x, At.y);
    }
    case EM_GETTEXTRANGE:
      return GetTextRange(reinterpret_cast<TEXTRANGEA*>(LParam));
    case EM_FINDTEXT:
    case EM_FINDTEXTEX: {
      auto* Find = reinterpret_cast<FINDTEXTA*>(LParam);
      CHARRANGE Found{-1, -1};
      const LRESULT Result = FindText(WParam, Find, &Found);
      if (Message == EM_FINDTEXTEX && Find) reinterpret_cast<FINDTEXTEXA*>(LParam)->chrgText = Found;
      return Result;
    }
    case EM_FINDWORDBREAK:
      // WB_LEFT and WB_MOVEWORDLEFT give the word's start, WB_RIGHT and WB_MOVEWORDRIGHT its end.
      if (WParam == 0 || WParam == 4) return Editor.WordStart(int32_t(LParam));
      if (WParam == 1 || WParam == 5) return Editor.WordEnd(int32_t(LParam));
      return 0;

    // ---- formats
    case EM_SETCHARFORMAT: {
      const void* Record = reinterpret_cast<const void*>(LParam);
      if (!Record || !IsCharFormatSize(*static_cast<const UINT*>(Record))) return 0;
      CHARFORMAT2A Wide = WidenCharFormat(Record);
      // The first version of the window knows no back colour.
      if (FVersion1) Wide.dwMask &= ~CFM_BACKCOLOR;
      const bool Done = Editor.SetCharFormat(WParam, Wide);
      if (WParam == SCF_DEFAULT) InvalidateAll();
      return Done;
    }
    case EM_GETCHARFORMAT: {
      void* Record = reinterpret_cast<void*>(LParam);
      if (!Record || !IsCharFormatSize(*static_cast<const UINT*>(Record))) return 0;
      CHARFORMAT2A Wide = WidenCharFormat(Record);
      Editor.GetCharFormat(WParam == SCF_DEFAULT ? SCF_DEFAULT : SCF_SELECTION, Wide);
      NarrowCharFormat(Wide, Record);
      return LRESULT(Wide.dwMask);
    }
    case EM_SETPARAFORMAT: {
      const void* Record = reinterpret_cast<const void*>(LParam);
      if (!Record || !IsParaFormatSize(*static_cast<const UINT*>(Record))) return 0;
      return Editor.SetParaFormat(WidenParaFormat(Record));
    }
    case EM_GETPARAFORMAT: {
      void* Record = reinterpret_cast<void*>(LParam);
      if (!Record || !IsParaFormatSize(*static_cast<const UINT*>(Record))) return 0;
      PARAFORMAT2 Wide = WidenParaFormat(Record);
      Editor.GetParaFormat(Wide);
      NarrowParaFormat(Wide, Record);
      return LRESULT(Wide.dwMask);
    }
    case EM_SETBKGNDCOLOR: {
      const COLORREF Old = BackgroundColor();
      if (WParam)
        FBackground.reset();
      else
        FBackground = COLORREF(LParam) & 0x00FFFFFF;
      InvalidateAll();
      return LRESULT(Old);
    }
    case EM_SETTEXTMODE:
      // Only an empty window changes its mode.
      if (Length != 0) return 1;
      if (WParam & TM_PLAINTEXT) Editor.PlainText = true;
      if (WParam & TM_RICHTEXT) Editor.PlainText = false;
      return 0;
    case EM_GETTEXTMODE:
      return Editor.PlainText ? TM_PLAINTEXT : TM_RICHTEXT;

    // ---- streams
    case EM_STREAMIN:
      return StreamIn(WParam, reinterpret_cast<EDITSTREAM*>(LParam));
    case EM_STREAMOUT:
      return StreamOut(WParam, reinterpret_cast<EDITSTREAM*>(LParam));

    // ---- settings
    case EM_SETEVENTMASK: {
      const DWORD Old = FEventMask;
      FEventMask = DWORD(LParam);
      return LRESULT(Old);
    }
    case EM_GETEVENTMASK:
      return LRESULT(FEventMask);
    case EM_SETREADONLY:
      Editor.ReadOnly = WParam != 0;
      FOptions = Editor.ReadOnly ? (FOptions | ECO_READONLY) : (FOptions & ~ECO_READONLY);
      SetWindowLongA(FWindow, GWL_STYLE,
                     Editor.ReadOnly ? (GetWindowLongA(FWindow, GWL_STYLE) | LONG(ES_READONLY))
                                     : (GetWindowLongA(FWindow, GWL_STYLE) & ~LONG(ES_READONLY)));
      return TRUE;
    case EM_SETOPTIONS: {
      switch (WParam) {
        case ECOOP_SET:
          FOptions = DWORD(LParam);
          break;
        case ECOOP_OR:
          FOptions |= DWORD(LParam);
          break;
        case ECOOP_AND:
          FOptions &= DWORD(LParam);
          break;
        case ECOOP_XOR:
          FOptions ^= DWORD(LParam);
          break;
        default:
          break;
      }
      Editor.ReadOnly = (FOptions & ECO_READONLY) != 0;
      InvalidateAll();
      return LRESULT(FOptions);
    }
    case EM_GETOPTIONS:
      return LRESULT(FOptions);
    case EM_GETMODIFY:
      return Editor.Modified;
    case EM_SETMODIFY:
      Editor.Modified = WParam != 0;
      return 0;
    case EM_LIMITTEXT:
    case EM_EXLIMITTEXT:
      Editor.SetLimit(
          int32_t(std::clamp<intptr_t>(Message == EM_LIMITTEXT ? intptr_t(WParam) : LParam, 0, INT32_MAX)));
      return 0;
    case EM_GETLIMITTEXT:
      return Editor.Limit();
    case EM_AUTOURLDETECT:
      Editor.AutoUrlDetect = WParam != 0;
      InvalidateAll();
      return 0;
    case EM_GETAUTOURLDETECT:
      return Editor.AutoUrlDetect;
    case EM_SETTYPOGRAPHYOPTIONS:
      FTypography = (FTypography & ~LParam) | (WParam & LParam);
      return TRUE;
    case EM_GETTYPOGRAPHYOPTIONS:
      return LRESULT(FTypography);
    case EM_SETTARGETDEVICE:
      FLineWidth = int32_t(LParam);
      UpdateTarget();
      UpdateScrollBars();
      InvalidateAll();
      return TRUE;
    case EM_GETOLEINTERFACE:
      if (auto** Interface = reinterpret_cast<IRichEditOle**>(LParam); Interface && FOle) {
        FOle->AddRef();
        *Interface = FOle;
        return TRUE;
      }
      return FALSE;
    case EM_SETOLECALLBACK: {
      auto* Callback = reinterpret_cast<IRichEditOleCallback*>(LParam);
      if (Callback) Callback->AddRef();
      if (FOleCallback) FOleCallback->Release();
      FOleCallback = Callback;
      return TRUE;
    }

    // ---- the formatting rectangle and scrolling
    case EM_GETRECT:
      if (auto* Rect = reinterpret_cast<RECT*>(LParam)) *Rect = FormatRect();
      return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
      if (const auto* Rect = reinterpret_cast<const RECT*>(LParam)) {
        FFormatRect = *Rect;
        FHasFormatRect = true;
      } else {
        FHasFormatRect = false;
      }
      UpdateTarget();
      UpdateScrollBars();
      if (Message == EM_SETRECT) InvalidateAll();
      return 0;
    case EM_GETFIRSTVISIBLELINE: {
      TRichLayout& Layout = Editor.Layout();
      return Layout.LineFromChar(Layout.CharFromPoint(0, FScrollY));
    }
    case EM_LINESCROLL: {
      TRichLayout& Layout = Editor.Layout();
      const int First = Layout.LineFromChar(Layout.CharFromPoint(0, FScrollY));
      // Counts far beyond the text (a caller's "to the very end") stop at its ends rather than
      // overflow on the way there.
      const int Target =
          int(std::clamp<int64_t>(int64_t(First) + int(LParam), 0, std::max(Layout.LineCount() - 1, 0)));
      const int64_t X = int64_t(FScrollX) + int64_t(int(intptr_t(WParam))) *
                                                Layout.Fonts().Font(Editor.DefaultFormat()).AverageWidth;
      ScrollTo(int(std::clamp<int64_t>(X, INT32_MIN, INT32_MAX)), Layout.LineTop(Target));
      return TRUE;
    }
    case EM_SCROLL:
      Scroll(SB_VERT, WORD(WParam), 0);
      return MAKELRESULT(1, 1);
    case EM_GETSCROLLPOS:
      if (auto* Point = reinterpret_cast<POINT*>(LParam)) *Point = POINT{FScrollX, FScrollY};
      return 1;
    case EM_SETSCROLLPOS:
      if (const auto* Point = reinterpret_cast<const POINT*>(LParam)) ScrollTo(Point->x, Point->y);
      return 1;
    case EM_REQUESTRESIZE: {
      REQRESIZE Resize{};
      Resize.rc = FormatRect();
      FLastHeight = Editor.Layout().Height();
      Resize.rc.bottom = Resize.rc.top + FLastHeight;
      Notify(EN_REQUESTRESIZE, Resize.nmhdr);
      return 0;
    }
    case EM_FORMATRANGE:
      return FormatRange(WParam != 0, reinterpret_cast<FORMATRANGE*>(LParam));
    case EM_DISPLAYBAND:
      return TRUE;
    default:
      return DefWindowProcA(FWindow, Message, WParam, LParam);
  }
}
