// The commands of the library's rich edit: find and replace with the dialogs, formats of the
// selection, the font dialog, clipboard and undo checks, and the paths for embedded objects and
// the word processor, which find nothing on this platform.
//
// The search engine walks the text once round from where the dialog was opened: forward to the
// end, then from the start up to where it began, and says so when nothing more is found. Replace
// All repeats it until then. After a replacement the next search starts right at the caret
// (after the replacement), so an occurrence that follows a replaced one at once is not skipped,
// and text a replacement put in is never searched again; with nothing selected the search starts
// at the caret itself, so an occurrence there is found (and replaced) too. Only a replace dialog
// replaces all: a find dialog whose options still name Replace All finds once per press.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/editors/common/kvintlcaptions.h"
#include "kvcontrols/grid/kvrichedit.h"
#include "kvcontrols/grid/kvrichparagraphdialog.h"
#include "kvcontrols/grid/kvrichtabdialog.h"
#include "platform/forms/core/clipboard.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/richedit/richformat.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/unicode.h"
#include "platform/user/user.h"

namespace {

int32_t CharCount(const std::string& Text) {
  return int32_t(Utf8Length(Text));
}

TSearchTypes SearchTypesOf(TFindOptions Options) {
  TSearchTypes Types;
  if (Options.Contains(frMatchCase)) Types.Include(stMatchCase);
  if (Options.Contains(frWholeWord)) Types.Include(stWholeWord);
  return Types;
}

int FirstCharset(const LOGFONTA* LogFont, const TEXTMETRICA*, DWORD, LPARAM Data) {
  *reinterpret_cast<int*>(Data) = LogFont->lfCharSet;
  return 0;  // the first family is enough
}

}  // namespace

// ---- search and replace ------------------------------------------------------------------------

void TkvCustomRichEdit::CreateDialogs() {
  FFindDialog = std::make_unique<TFindDialog>(nullptr);
  FFindDialog->SetOptions({frHideUpDown, frReplace, frReplaceAll});
  FFindDialog->OnFind = TNotifyEvent(this, &TkvCustomRichEdit::FindDialogFind);
  FFindDialog->OnClose = TNotifyEvent(this, &TkvCustomRichEdit::DialogClose);
  FReplaceDialog = std::make_unique<TReplaceDialog>(nullptr);
  FReplaceDialog->OnFind = TNotifyEvent(this, &TkvCustomRichEdit::FindDialogFind);
  FReplaceDialog->OnReplace = TNotifyEvent(this, &TkvCustomRichEdit::ReplaceDialogReplace);
  FReplaceDialog->OnClose = TNotifyEvent(this, &TkvCustomRichEdit::DialogClose);
  FFontDialog = std::make_unique<TFontDialog>(nullptr);
  FFontDialog->SetDevice(fdBoth);
  CreatePopupMenu();
  if (!FPopupMenu) SetPopupMenu(FDefaultPopupMenu);
}

void TkvCustomRichEdit::FindDialogFind(TObject* Sender) {
  auto* Dialog = dynamic_cast<TFindDialog*>(Sender);
  if (!Dialog) return;
  LastSearchText = Dialog->FindText();
  // The find dialog carries the search: with the text, its switches too (a replace dialog's
  // match-case must count for its Find Next as well).
  FFindDialog->SetFindText(LastSearchText);
  if (Dialog != FFindDialog.get()) FFindDialog->SetOptions(Dialog->Options());
  FindNext();
}

void TkvCustomRichEdit::ReplaceDialogReplace(TObject* Sender) {
  LastSearchText = FReplaceDialog->FindText();
  Replace();
}

void TkvCustomRichEdit::DialogClose(TObject*) {
  SetHideSelection(OrigHideSelection);
}

void TkvCustomRichEdit::ShowFindDialog() {
  if (!FFindDialog) return;
  const std::string Selected = SelText();
  FFindDialog->SetFindText(Selected.empty() || Selected.find('\r') != std::string::npos ? LastSearchText
                                                                                        : Selected);
  InResetToStart = false;
  StartingFindPos = SelStart();
  OrigHideSelection = HideSelection();
  SetHideSelection(false);
  FFindDialog->Execute();
}

void TkvCustomRichEdit::ShowReplaceDialog() {
  if (!FReplaceDialog) return;
  const std::string Selected = SelText();
  FReplaceDialog->SetFindText(Selected.empty() || Selected.find('\r') != std::string::npos ? LastSearchText
                                                                                           : Selected);
  InResetToStart = false;
  StartingFindPos = SelStart();
  OrigHideSelection = HideSelection();
  SetHideSelection(false);
  FReplaceDialog->Execute();
}

void TkvCustomRichEdit::FindNext() {
  if (FFindDialog) SearchText(FFindDialog.get(), nullptr);
}

void TkvCustomRichEdit::Replace() {
  if (!FReplaceDialog) return;
  const std::string ReplaceText = FReplaceDialog->ReplaceText();
  SearchText(FReplaceDialog.get(), &ReplaceText);
}

void TkvCustomRichEdit::SearchText(TFindDialog* Dialog, const std::string* ReplaceText) {
  // Replace All holds the window's drawing for the whole round and scrolls to where it ended
  // once: otherwise every replacement is laid out, drawn and scrolled to on its own, which on a
  // long text takes far longer than the replacing.
  bool Holding = ReplaceText && Dialog->Options().Contains(frReplaceAll);
  if (Holding) SendMessageA(Handle(), WM_SETREDRAW, 0, 0);
  auto Release = [&] {
    if (!Holding) return;
    Holding = false;
    SendMessageA(Handle(), WM_SETREDRAW, 1, 0);
    SendMessageA(Handle(), EM_SCROLLCARET, 0, 0);
  };
  const TScopeExit Released([&] { Release(); });
  do {
    const std::string Find = Dialog->FindText();
    if (Find.empty()) return;
    const int32_t FindLength = CharCount(Find);
    const TSearchTypes Options = SearchTypesOf(Dialog->Options());
    const int32_t Length = CharLength();
    bool Replaced = false;
    if (ReplaceText) {
      const int Hit = FindText(Find, SelStart(), Length, Options);
      if (Hit >= 0 && Hit == SelStart() && SelLength() == FindLength) {
        BeginFieldEdit();
        SetSelText(*ReplaceText);
        // The window leaves the caret after what it put in. The replacement's own length would
        // count a CR LF as two characters where the text holds one line end.
        const int32_t After = SelStart();
        if (InResetToStart) StartingFindPos += (After - Hit) - FindLength;
        SetSelStart(After);
        Replaced = true;
      }
    }
    const int32_t Total = CharLength();
    const int32_t From = Replaced || SelLength() == 0 ? SelStart() : SelStart() + 1;
    int Hit = From <= Total ? FindText(Find, From, Total - From, Options) : -1;
    if (Hit >= 0 && InResetToStart && Hit >= StartingFindPos) Hit = -1;
    if (Hit < 0 && !InResetToStart && SelStart() > 0) {
      Hit = FindText(Find, 0, Total, Options);
      InResetToStart = true;
      if (Hit >= StartingFindPos) Hit = -1;
    }
    if (Hit < 0) {
      Release();
      MessageDlg(kvGlobalIntl->UserMessages()->LocateNoMoreMatches(), mtInformation, {mbOK}, 0);
      StartingFindPos = SelStart();
      InResetToStart = false;
      return;
    }
    SetSelStart(Hit);
    SetSelLength(FindLength);
    if (!Holding) SendMessageA(Handle(), EM_SCROLLCARET, 0, 0);
  } while (ReplaceText && Dialog->Options().Contains(frReplaceAll));
}

bool TkvCustomRichEdit::ReplaceOnce(const std::string& SearchText, const std::string& ReplaceText,
                                    TSearchTypes Options) {
  const int32_t Total = CharLength();
  const int Hit = FindText(SearchText, SelStart(), Total, Options);
  if (Hit < 0) return false;
  SetSelStart(Hit);
  SetSelLength(CharCount(SearchText));
  SetSelText(ReplaceText);
  // After what the window put in (a CR LF of the replacement is one character there).
  SetSelStart(SelStart());
  return true;
}

int TkvCustomRichEdit::FindTextForward(const std::string& Text, int StartPos, int Length,
                                       TSearchTypes Options) {
  // A search "to the end" is often asked for with the largest length: the range then ends at the
  // largest position instead of wrapping round to a negative one.
  const LONG End = LONG(std::min<int64_t>(int64_t(StartPos) + Length, INT32_MAX));
  const TSetTextValue Whole(Text);
  FINDTEXTA Find{{StartPos, End}, Whole.Text()};
  WPARAM Flags = 0;
  if (Options.Contains(stWholeWord)) Flags |= FR_WHOLEWORD;
  if (Options.Contains(stMatchCase)) Flags |= FR_MATCHCASE;
  // While it is set the window procedure adds the downward flag.
  ExtensionValues[0] = true;
  const TScopeExit Reset([this] { ExtensionValues[0] = false; });
  return int(Perform(EM_FINDTEXT, Flags, LPARAM(&Find)));
}

// ---- formats -----------------------------------------------------------------------------------

uint8_t TkvCustomRichEdit::CharsetOfFont(const std::string& Name) {
  if (ExtensionValue(4)) return Font()->Charset();
  int Charset = -1;
  HDC Screen = GdiCreateScreenDC();
  EnumFontFamiliesA(Screen, Name.c_str(), FirstCharset, LPARAM(&Charset));
  DeleteDC(Screen);
  return Charset >= 0 ? uint8_t(Charset) : Font()->Charset();
}

void TkvCustomRichEdit::SetSelectionFont(const std::string& Name, int Size, TColor Color, int Style) {
  CHARFORMAT2A Format{};
  Format.cbSize = sizeof(Format);
  Format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_CHARSET | CFM_FACE | CFM_SIZE;
  if (Color != kvRichNoColor) {
    Format.dwMask |= CFM_COLOR;
    Format.crTextColor = COLORREF(ColorToRGB(Color));
  }
  if (Style & 1) Format.dwEffects |= CFE_BOLD;
  if (Style & 2) Format.dwEffects |= CFE_ITALIC;
  if (Style & 4) Format.dwEffects |= CFE_UNDERLINE;
  if (Style & 8) Format.dwEffects |= CFE_STRIKEOUT;
  Format.yHeight = RichCharHeightOfPoints(Size);
  std::strncpy(Format.szFaceName, Name.c_str(), sizeof(Format.szFaceName) - 1);
  Format.bCharSet = CharsetOfFont(Name);
  SendMessageA(Handle(), EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&Format));
}

void TkvCustomRichEdit::SetSelectionBackColor(TColor Color) {
  if (Color == -1) {
    RemoveHighlight();
    Color = this->Color();
  }
  // The first version of the window knows no back colour.
  if (FRichEditVersion < 2) return;
  CHARFORMAT2A Format{};
  Format.cbSize = sizeof(Format);
  Format.dwMask = CFM_BACKCOLOR;
  Format.crBackColor = COLORREF(ColorToRGB(Color));
  SendMessageA(Handle(), EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&Format));
  SetSelLength(0);
}

TColor TkvCustomRichEdit::GetSelectionBackColor() {
  if (FRichEditVersion < 2) return ColorToRGB(Color());
  CHARFORMAT2A Format{};
  Format.cbSize = sizeof(Format);
  SendMessageA(Handle(), EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&Format));
  return TColor(Format.crBackColor);
}

void TkvCustomRichEdit::SetSelectionEffect(int Kind, bool On) {
  static constexpr DWORD Effects[] = {CFE_BOLD, CFE_ITALIC, CFE_UNDERLINE, CFE_STRIKEOUT};
  if (Kind < 0 || Kind > 3) return;
  CHARFORMAT2A Format{};
  Format.cbSize = sizeof(Format);
  SendMessageA(Handle(), EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&Format));
  Format.dwMask = Effects[Kind];
  Format.dwEffects = On ? (Format.dwEffects | Effects[Kind]) : (Format.dwEffects & ~Effects[Kind]);
  SendMessageA(Handle(), EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&Format));
}

void TkvCustomRichEdit::SetBullet(bool On) {
  BeginFieldEdit();
  PARAFORMAT2 Format{};
  Format.cbSize = sizeof(Format);
  Format.dwMask = On ? (PFM_NUMBERING | PFM_OFFSET) : PFM_NUMBERING;
  Format.wNumbering = On ? PFN_BULLET : 0;
  Format.dxOffset = 720;
  SendMessageA(Handle(), EM_SETPARAFORMAT, 0, LPARAM(&Format));
}

void TkvCustomRichEdit::SetParagraphFormat(int Mask, const std::string& AlignmentCaption, int SpacingKind,
                                           int SpacingValue, int SpaceAfter, int SpaceBefore,
                                           const int32_t* Tabs, int TabCount, int StartIndent,
                                           int RightIndent, int Offset, bool Bullet) {
  BeginFieldEdit();
  PARAFORMAT2 Format{};
  Format.cbSize = FRichEditVersion < 2 ? sizeof(PARAFORMAT) : sizeof(PARAFORMAT2);
  static constexpr DWORD Masks[] = {PFM_ALIGNMENT,   PFM_NUMBERING,   PFM_OFFSET,      PFM_RIGHTINDENT,
                                    PFM_STARTINDENT, PFM_TABSTOPS,    PFM_SPACEBEFORE, PFM_SPACEAFTER,
                                    PFM_LINESPACING, PFM_OFFSETINDENT};
  for (int Bit = 0; Bit < 10; ++Bit)
    if (Mask & (1 << Bit)) Format.dwMask |= Masks[Bit];
  const TkvRichEditParagraphDlg* Captions = kvGlobalIntl->RichEdit()->ParagraphDialog();
  if (AlignmentCaption == Captions->AlignLeft())
    Format.wAlignment = PFA_LEFT;
  else if (AlignmentCaption == Captions->AlignRight())
    Format.wAlignment = PFA_RIGHT;
  else if (AlignmentCaption == Captions->AlignJustify())
    Format.wAlignment = PFA_JUSTIFY;
  else
    Format.wAlignment = PFA_CENTER;
  if (SpacingKind == 1) {
    Format.bLineSpacingRule = 5;
    Format.dyLineSpacing = 30;
  } else if (SpacingKind == 2) {
    Format.bLineSpacingRule = 5;
    Format.dyLineSpacing = 40;
  } else {
    Format.bLineSpacingRule = BYTE(std::clamp(SpacingKind, 0, 5));
    Format.dyLineSpacing = SpacingValue;
  }
  Format.dySpaceAfter = SpaceAfter;
  Format.dySpaceBefore = SpaceBefore;
  Format.cTabCount = SHORT(std::clamp(TabCount, 0, MAX_TAB_STOPS));
  for (int Index = 0; Index < Format.cTabCount && Tabs; ++Index) Format.rgxTabs[Index] = Tabs[Index];
  Format.dxStartIndent = StartIndent;
  Format.dxRightIndent = RightIndent;
  Format.dxOffset = Offset;
  Format.wNumbering = Bullet ? PFN_BULLET : 0;
  SendMessageA(Handle(), EM_SETPARAFORMAT, 0, LPARAM(&Format));
}

bool TkvCustomRichEdit::GetParagraphFormat(PARAFORMAT2& Format) {
  if (!HandleAllocated()) return false;
  Format = PARAFORMAT2{};
  Format.cbSize = FRichEditVersion < 2 ? sizeof(PARAFORMAT) : sizeof(PARAFORMAT2);
  SendMessageA(HandleIfAllocated(), EM_GETPARAFORMAT, 0, LPARAM(&Format));
  return true;
}

void TkvCustomRichEdit::GetParagraphIndents(int& Offset, int& RightIndent, int& StartIndent) {
  PARAFORMAT2 Format{};
  if (!GetParagraphFormat(Format)) {
    Offset = RightIndent = StartIndent = 0;
    return;
  }
  Offset = Format.dxOffset;
  RightIndent = Format.dxRightIndent;
  StartIndent = Format.dxStartIndent;
}

void TkvCustomRichEdit::ShowFontDialog() {
  if (!FFontDialog) return;
  TTextAttributes* Selection = SelAttributes();
  TFont* Font = FFontDialog->Font();
  Font->SetName(Selection->Name());
  Font->SetStyle(Selection->Style());
  const TColor Before = Selection->Color();
  Font->SetColor(Before);
  Font->SetSize(Selection->Size());
  Font->SetPitch(Selection->Pitch());
  TFontDialogOptions Options = FFontDialog->Options();
  // Fonts true to print while the text is laid out as printed.
  if (IsPrintLayout())
    Options.Include(fdWysiwyg);
  else
    Options.Exclude(fdWysiwyg);
  FFontDialog->SetOptions(Options);
  if (!FFontDialog->Execute()) return;
  BeginFieldEdit();
  // An unchanged colour keeps the colours of a selection that has several.
  const TColor Color = Font->Color() == Before ? kvRichNoColor : Font->Color();
  const TFontStyles Style = Font->Style();
  const int Bits = (Style.Contains(fsBold) ? 1 : 0) | (Style.Contains(fsItalic) ? 2 : 0) |
                   (Style.Contains(fsUnderline) ? 4 : 0) | (Style.Contains(fsStrikeOut) ? 8 : 0);
  SetSelectionFont(Font->Name(), Font->Size(), Color, Bits);
}

void TkvCustomRichEdit::ShowParagraphDialog() {
  RunParagraphDialog(this);
}

void TkvCustomRichEdit::ShowTabDialog() {
  RunTabDialog(this);
}

int32_t TkvCustomRichEdit::CharLength() {
  GETTEXTLENGTHEX Ask{GTL_NUMCHARS, 0};
  return int32_t(SendMessageA(Handle(), EM_GETTEXTLENGTHEX, WPARAM(&Ask), 0));
}

// ---- clipboard, undo, selection ----------------------------------------------------------------

TkvRichEditSelectionType TkvCustomRichEdit::SelectionType() {
  const LRESULT Bits = HandleAllocated() ? SendMessageA(HandleIfAllocated(), EM_SELECTIONTYPE, 0, 0) : 0;
  TkvRichEditSelectionType Result;
  if (Bits & SEL_TEXT) Result.Include(rsText);
  if (Bits & SEL_OBJECT) Result.Include(rsObject);
  if (Bits & SEL_MULTICHAR) Result.Include(rsMultiChar);
  if (Bits & SEL_MULTIOBJECT) Result.Include(rsMultiObject);
  return Result;
}

bool TkvCustomRichEdit::HasSelection() {
  return HandleAllocated() && SelLength() > 0;
}

bool TkvCustomRichEdit::CanPaste() {
  if (!HandleAllocated()) return false;
  HWND Window = HandleIfAllocated();
  // The window says no while it is read-only; the question is whether the content could go in.
  const bool WasReadOnly = GetWindowLongA(Window, GWL_STYLE) & LONG(ES_READONLY);
  if (WasReadOnly) SendMessageA(Window, EM_SETREADONLY, FALSE, 0);
  bool Answer = SendMessageA(Window, EM_CANPASTE, 0, 0) != 0;
  if (WasReadOnly) SendMessageA(Window, EM_SETREADONLY, TRUE, 0);
  constexpr UINT MetafilePicture = 3, EnhancedMetafile = 14;
  TClipboard* Board = Clipboard();
  for (int Index = 0; Index < Board->FormatCount(); ++Index) {
    const UINT Format = Board->Formats(Index);
    if (Format == MetafilePicture || Format == EnhancedMetafile) return true;
    if (Format == CF_BITMAP) Answer = false;
  }
  return Answer;
}

bool TkvCustomRichEdit::CanUndo() {
  return HandleAllocated() && SendMessageA(HandleIfAllocated(), EM_CANUNDO, 0, 0) != 0;
}

bool TkvCustomRichEdit::CanRedo() {
  return HandleAllocated() && SendMessageA(HandleIfAllocated(), EM_CANREDO, 0, 0) != 0;
}

// ---- objects, the word processor, spelling -----------------------------------------------------

bool TkvCustomRichEdit::InsertObjectDialog() {
  // An object needs a site in the window to live in, and the window offers none: nothing is
  // inserted.
  if (!FRichEditOle) return false;
  void* Site = nullptr;
  FRichEditOle->GetClientSite(&Site);
  return false;
}

bool TkvCustomRichEdit::ObjectPropertiesDialog() {
  // Only for exactly one selected object; no object can be selected here.
  return false;
}

bool TkvCustomRichEdit::PrintWithWord(const std::string& DocumentFile) {
  // No automation object of a word processor exists on this platform.
  MessageDlg(kvGlobalIntl->UserMessages()->RichEditMSWordNotFound(), mtInformation, {mbOK}, 0);
  return false;
}

bool TkvCustomRichEdit::SpellCheck() {
  return true;
}

void TkvCustomRichEdit::DoInitDialog(TForm* Form) {
  OnInitDialog(Form);
}
void TkvCustomRichEdit::DoCloseDialog(TForm* Form) {
  OnCloseDialog(Form);
}
void TkvCustomRichEdit::DoCreateDialog(TForm* Form) {
  OnCreateDialog(Form);
}
