#pragma once
// The rich-text window behind the classes "RICHEDIT20A" and "RICHEDIT": one TRichWindow per
// window handle, made at WM_NCCREATE and gone after WM_NCDESTROY, holding the editor (content,
// selection, undo), the view (formatting rectangle, scrolling, caret) and what the window's
// parent asked to hear (the event mask).
//
// Its parent hears, as the messages' documentation says: EN_CHANGE, EN_SETFOCUS, EN_KILLFOCUS
// and EN_MAXTEXT by WM_COMMAND; EN_SELCHANGE, EN_PROTECTED, EN_LINK and EN_REQUESTRESIZE by
// WM_NOTIFY, each only while the event mask asks for it (EN_MAXTEXT, the focus codes always). A
// parent that destroys the window while it is told something is safe: the window's state lives
// until the message that told it has returned.
//
// The messages are split by subject over richwindow*.cpp: creation and dispatch here, keys and
// mouse, painting and scrolling, text and streams, and painting into another device context
// (EM_FORMATRANGE).

#include <memory>
#include <optional>
#include <string>

#include "platform/richedit/richedit.h"
#include "platform/richedit/richeditor.h"
#include "platform/richedit/richole.h"

// The layout EM_FORMATRANGE keeps for the device it draws for.
struct TRichFormatRangeCache {
  int PixelsPerInch = 0;
  int Width = 0;
  std::unique_ptr<TRichLayout> Layout;
};

class TRichWindow final : public TRichEditorEvents {
 public:
  TRichWindow(HWND Window, bool Version1, DWORD Style);
  ~TRichWindow() override;

  LRESULT Handle(UINT Message, WPARAM WParam, LPARAM LParam);
  // The state of a window of these classes, or null.
  static TRichWindow* Of(HWND Window);
  bool Destroyed() const { return FDestroyed; }
  void MarkDestroyed() { FDestroyed = true; }

 private:
  // ---- events of the editor -----------------------------------------------------------------
  bool AllowProtectedChange(int32_t Start, int32_t End) override;
  void ContentChanged(const TRichDirty& Dirty) override;
  void SelectionChanged() override;
  void LimitReached() override;
  LRESULT Notify(UINT Code, NMHDR& Header);
  void Command(WORD Code);

  // ---- geometry and scrolling (richwindowpaint.cpp) -----------------------------------------
  RECT FormatRect() const;
  // The layout's width follows the formatting rectangle (or the target device's line width).
  void UpdateTarget();
  void ScrollTo(int X, int Y);
  void EnsureCaretVisible();
  void UpdateScrollBars();
  void Scroll(int Bar, WORD Code, int Position);
  void InvalidateRange(int32_t From, int32_t To);
  // Repaints what moved into or out of the selection since it was last drawn.
  void InvalidateSelectionChange();
  void InvalidateAll();
  void UpdateCaret();
  void Paint(HDC DC, const RECT& Update);
  COLORREF BackgroundColor() const;
  // Client coordinates of a layout point and back.
  POINT ToClient(POINT Layout) const;
  POINT ToLayout(POINT Client) const;

  // ---- keys and mouse (richwindowinput.cpp) -------------------------------------------------
  void KeyDown(WPARAM Key);
  void Char(char32_t Code);
  void MoveCaret(int32_t Position, bool Extend, bool KeepColumn = false);
  int32_t VerticalMove(int Lines, int32_t From);
  void MouseDown(LPARAM Point, WPARAM Keys, bool Double);
  void MouseMove(LPARAM Point, WPARAM Keys);
  void MouseUp(LPARAM Point, WPARAM Keys);
  bool LinkMessage(UINT Message, WPARAM WParam, LPARAM LParam);
  bool SetCursorForPoint();
  void ExtendDrag(POINT Client);
  bool UserMayEdit();

  // ---- clipboard and text (richwindowtext.cpp) ----------------------------------------------
  void Copy();
  void Cut();
  bool Paste();
  bool CanPaste() const;
  LRESULT StreamIn(WPARAM Format, EDITSTREAM* Stream);
  LRESULT StreamOut(WPARAM Format, EDITSTREAM* Stream);
  LRESULT GetLine(int Line, char* Buffer);
  LRESULT GetTextRange(TEXTRANGEA* Range);
  LRESULT SetText(const std::string& Bytes);
  LRESULT GetText(WPARAM Size, char* Buffer);
  LRESULT TextLengthInBytes();
  LRESULT FindText(WPARAM Flags, FINDTEXTA* Find, CHARRANGE* Found);
  std::string RtfOf(int32_t Start, int32_t End);
  // Plain text with paragraph ends as CR LF.
  std::string PlainOf(int32_t Start, int32_t End);
  bool LoadFromBytes(const std::string& Bytes, bool Rtf, bool Selection);
  // What rich text put into the selection starts from: the format at the caret, without its
  // highlight (rich text that names no highlight has none, so a highlight taken out of a
  // selection's rich text stays out).
  TRichCharFormat PieceBase();
  bool ReplaceSelectionFromUtf8(const std::string& Bytes, bool CanUndo);
  void SetFont(HFONT Font, bool Redraw);

  // ---- painting into another device context (richformatrange.cpp) --------------------------
  LRESULT FormatRange(bool Render, FORMATRANGE* Range);

  HWND FWindow;
  bool FVersion1;
  TRichEditor FEditor;
  DWORD FEventMask = 0;
  DWORD FOptions = 0;  // ECO_ bits
  // The scroll bars the window was made with (WS_VSCROLL, WS_HSCROLL): a bar hidden while the
  // text fits clears its style bit, and must come back when the text grows.
  DWORD FBars = 0;
  bool FMultiLine = true;
  bool FFocused = false;
  bool FSelectionHidden = false;  // EM_HIDESELECTION
  bool FRedraw = true;
  bool FDestroyed = false;
  bool FOvertype = false;
  bool FHasFormatRect = false;
  RECT FFormatRect{};
  int FScrollX = 0;
  int FScrollY = 0;
  int32_t FLineWidth = 0;               // EM_SETTARGETDEVICE: 0 wrap at the window, 1 no wrap, else twips
  std::optional<COLORREF> FBackground;  // EM_SETBKGNDCOLOR; none: the system's window colour
  WPARAM FTypography = TO_SIMPLELINEBREAK;
  int32_t FPreferredX = -1;  // the column up and down keep
  bool FSelecting = false;
  bool FWordSelecting = false;
  int32_t FWordAnchorStart = 0, FWordAnchorEnd = 0;
  POINT FLastDrag{};
  UINT_PTR FDragTimer = 0;
  int32_t FLastHeight = -1;  // the content's height last told to a parent asking for resizes
  IRichEditOle* FOle = nullptr;
  IRichEditOleCallback* FOleCallback = nullptr;
  std::unique_ptr<TRichFormatRangeCache> FFormatRange;
  RECT FCaretRect{};
  bool FCaretShown = false;
  // The selection as last drawn: a new one repaints the characters that changed sides.
  int32_t FDrawnSelStart = 0;
  int32_t FDrawnSelEnd = 0;
};
