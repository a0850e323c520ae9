#pragma once
// TkvCustomRichEdit: the library's rich-text edit control, over the class library's rich edit.
// It runs on the second version of the rich-text window when that library loads (the first
// version otherwise), and adds: Lines that work straight on the window, a stream that grows in
// large steps, rich text streamed in with a plain-text retry and a partial ("preview") load, the
// streamed form properties "RichEditVersion" and "Data", the content kept when the window is
// made again, links that open when clicked, an edit frame and transparency, behaviour inside
// grid cells and inspector rows, and the commands (kvricheditcommands.cpp: find and replace,
// formats, the font, paragraph and tab dialogs, the popup menu, the clipboard), with the
// measurements those dialogs show (kvricheditmeasure.cpp).
//
// Embedded objects cannot exist on this platform: the window's object interface holds none, so
// the object items and verbs never appear, InsertObjectDialog and ObjectPropertiesDialog answer
// False, and a double click activates nothing. Printing through a word processor's automation
// finds no word processor and says so.

#include <array>
#include <memory>
#include <string>
#include <variant>

#include "kvcontrols/editors/common/kvframe.h"
#include "kvcontrols/editors/common/kvprobes.h"
#include "kvcontrols/grid/kvricheditoptions.h"
#include "kvcontrols/grid/kvricheditstrings.h"
#include "kvcontrols/grid/kvrichmemorystream.h"
#include "platform/forms/core/form.h"
#include "platform/forms/dialogs/finddialog.h"
#include "platform/forms/dialogs/fontdialog.h"
#include "platform/forms/widgets/buttons.h"
#include "platform/forms/widgets/menus.h"
#include "platform/richedit/customrichedit.h"
#include "platform/richedit/richole.h"

class TkvCustomRichEdit;
class TRichEditOleCallback;

// (Sender, URLLink, var UseDefault)
using TkvURLOpenEvent = TEvent<TkvCustomRichEdit*, std::string, bool&>;
// (Form)
using TkvOnRichEditDlgEvent = TEvent<TForm*>;
// (Form, RichEdit, var DoDefault)
using TkvRTFNotifyEvent = TEvent<TForm*, TkvCustomRichEdit*, bool&>;

// The colour sentinel that means "no colour": the selection keeps the colours it has.
constexpr TColor kvRichNoColor = 0x1FFFFFFF;

class TkvCustomRichEdit : public TCustomRichEdit {
  KORCAM_CLASS(TkvCustomRichEdit, TCustomRichEdit)

 public:
  explicit TkvCustomRichEdit(TComponent* AOwner);
  ~TkvCustomRichEdit() override;
  void BeforeDestruction() override;

  // ---- published (by TkvDBRichEdit) --------------------------------------------------------
  PROPERTY(bool, AutoURLDetect, false)
  PUBLISH_PROPERTY(TCustomEdit, bool, AutoSelect, false)
  PROPERTY(int32_t, GutterWidth, 0)
  OWNED_PROPERTY(TkvEditFrame, Frame)
  PLAIN_PROPERTY(TColor, HighlightColor, clYellow)
  PROPERTY(TkvRichEditOleOptions, OleOptions)
  PLAIN_PROPERTY(TkvRichEditPopupOptions, PopupOptions, rpoPopupEdit, rpoPopupCut, rpoPopupCopy,
                 rpoPopupPaste, rpoPopupFont, rpoPopupBullet, rpoPopupParagraph, rpoPopupTabs, rpoPopupFind,
                 rpoPopupReplace, rpoPopupInsertObject, rpoPopupMSWordSpellCheck)
  PLAIN_PROPERTY(TkvRichEditOptions, EditorOptions, reoShowSaveExit, reoShowPrint, reoShowPageSetup,
                 reoShowFormatBar, reoShowToolBar, reoShowStatusBar, reoShowHints, reoShowRuler,
                 reoShowInsertObject, reoCloseOnEscape, reoFlatButtons, reoShowSpellCheck,
                 reoShowMainMenuIcons)
  PLAIN_PROPERTY(std::string, EditorCaption, "Edit Rich Text")
  OWNED_PROPERTY(TkvFormPosition, EditorPosition)
  PLAIN_PROPERTY(TkvMeasurementUnits, MeasurementUnits, muInches)
  OWNED_PROPERTY(TkvPrintMargins, PrintMargins)
  PROPERTY(int32_t, PrintPageSize, 1)
  PLAIN_PROPERTY(TkvRichEditWidth, EditWidth, rewWindowSize)
  PLAIN_PROPERTY(std::string, PrintJobName, "")
  PROPERTY(std::string, Title, "")
  PROPERTY(TSpeedButton*, UserSpeedButton1, nullptr)
  PROPERTY(TSpeedButton*, UserSpeedButton2, nullptr)
  EVENT(TkvURLOpenEvent, OnURLOpen)
  EVENT(TkvOnRichEditDlgEvent, OnInitDialog)
  EVENT(TkvOnRichEditDlgEvent, OnCloseDialog)
  EVENT(TkvOnRichEditDlgEvent, OnCreateDialog)
  EVENT(TkvRTFNotifyEvent, OnMenuLoadClick)
  EVENT(TkvRTFNotifyEvent, OnMenuPrintClick)
  EVENT(TkvRTFNotifyEvent, OnMenuSaveAsClick)
  EVENT(TkvRTFNotifyEvent, OnMenuSaveAndExitClick)

 public:
  // The content is streamed as "Data", so Lines is never written to a form.
  TStrings* Lines() const;
  void SetLines(TStrings* Value);
  KORCAM_PROPERTY_ROW(Lines, [] {
    auto Info = korcam_detail::MakeProperty("Lines", "TStrings*", &ThisClass::Lines, &ThisClass::SetLines);
    Info.Stored = [](const TObject&) { return false; };
    return Info;
  }())
  // While a form is read the window stays plain (an older stream's Lines hold the rich-text
  // source); the form's own PlainText is kept aside and applied when the reading ends.
  bool FormPlainText() const { return FReadingForm ? FFormPlainText : PlainText(); }
  void SetFormPlainText(bool Value);
  KORCAM_PROPERTY_ROW(PlainText, [] {
    auto Info = korcam_detail::MakeProperty("PlainText", "bool", &ThisClass::FormPlainText,
                                            &ThisClass::SetFormPlainText);
    korcam_detail::SetDefault<bool>(Info, false);
    return Info;
  }())
  // The text is in "Data" too.
  KORCAM_PROPERTY_ROW(Text, [] {
    auto Info = korcam_detail::MakeProperty("Text", "std::string", &TControl::Text, &TControl::SetText);
    Info.Stored = [](const TObject&) { return false; };
    return Info;
  }())
  // The menu a right click shows: the default popup menu (made by the control, never written to
  // a form) unless the program sets another.
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);
  KORCAM_PROPERTY_ROW(PopupMenu, [] {
    auto Info = korcam_detail::MakeProperty("PopupMenu", "TPopupMenu*", &ThisClass::PopupMenu,
                                            &ThisClass::SetPopupMenu);
    Info.Stored = [](const TObject& Object) {
      const auto& Edit = static_cast<const TkvCustomRichEdit&>(Object);
      return Edit.PopupMenu() && Edit.PopupMenu() != Edit.DefaultPopupMenu();
    };
    return Info;
  }())

 public:
  // ---- the base class's own lines (they stream the whole content) ------------------------
  TStrings* BaseLines() const { return TCustomRichEdit::Lines(); }

  // ---- state the commands, the data binding and the grid read ----------------------------
  // 2 after construction; 1 while a form resource is read until "RichEditVersion" arrives.
  int32_t RichEditVersion() const { return FRichEditVersion; }
  void SetRichEditVersion(int32_t Value);
  HMODULE LibHandle() const { return FLibHandle; }
  IRichEditOle* RichEditOle() const { return FRichEditOle; }
  int ScreenPixelsPerInch() const { return FScreenPixelsPerInch; }
  bool SkipChange = false;
  bool InParentChanging = false;
  // Seven extension values: 0 (search forward), 1 (first-version window class), 2 (no
  // re-alignment on showing), 4 (character sets from the control's font), 6 (no object
  // activation); 3 and 5 are read by nobody.
  std::array<std::variant<bool, int32_t>, 7> ExtensionValues{false, false,      false, false,
                                                             false, int32_t(0), false};
  bool ExtensionValue(int Index) const;
  TColor LastColor = kvRichNoColor;
  bool HasFocus = false;
  bool InPaint = false;
  bool PaintSuppressed = false;
  LONG ClickTime = 0;
  bool BeforePopup = false;
  // 1 copies content between controls through a temporary file, 0 through a memory stream.
  uint8_t CopyMethod = 0;

  // ---- operations --------------------------------------------------------------------------
  // The selection as rich text out of and into a memory stream.
  void StreamOutSelection(TStream& Stream);
  void StreamInSelection(TStream& Stream);
  // Text streams for the bounded chunks of a preview; see TkvRichStreamReader.
  TkvRichEditSelectionType SelectionType();
  bool HasSelection();
  // The text's length in characters (a paragraph end counts one).
  int32_t CharLength();
  bool CanPaste();
  // Whether an object can be embedded: allowed by OleOptions and given a site by the window.
  bool CanInsertObjects();
  bool CanUndo();
  bool CanRedo();
  // Sets the formatting rectangle for the frame, the grid, the inspector or print layout.
  void LayoutEditRect();

  // ---- virtual operations, in slot order -------------------------------------------------
  virtual void RemoveHighlight();
  virtual bool GetReadOnly();
  virtual void BeginFieldEdit() {}
  virtual void UpdateField() {}
  virtual bool IsContentLoaded() { return true; }
  virtual TField* GetField() { return nullptr; }
  virtual void DoURLOpen(const std::string& URL, bool& UseDefault);
  virtual void StreamIn(TStream& Stream, bool SelectionOnly, int ParagraphLimit);
  virtual bool IsTransparent();
  virtual void LoadMemo() {}
  virtual void CreatePopupMenu();
  virtual void CreateDialogs();
  virtual int FindTextForward(const std::string& Text, int StartPos, int Length, TSearchTypes Options);
  virtual bool InsertObjectDialog();
  virtual bool ObjectPropertiesDialog();
  // Opens the editor window on a copy of the content; True when it closed with OK.
  virtual bool ExecuteEditor();
  // The editor window while ExecuteEditor runs, else nullptr.
  TForm* EditorForm() const { return FEditorForm; }
  virtual void ShowFindDialog();
  virtual void ShowReplaceDialog();
  virtual void ShowFontDialog();
  virtual void ShowParagraphDialog();
  virtual void ShowTabDialog();
  virtual void FindNext();
  virtual void Replace();
  virtual bool ReplaceOnce(const std::string& SearchText, const std::string& ReplaceText,
                           TSearchTypes Options);
  virtual void DoInitDialog(TForm* Form);
  virtual void DoCloseDialog(TForm* Form);
  virtual void DoCreateDialog(TForm* Form);
  virtual bool SpellCheck();
  virtual bool PrintWithWord(const std::string& DocumentFile);
  // Whether the editor window opens as a viewer: read-only, or taking no typing for now.
  virtual bool EditorReadOnly() { return GetReadOnly(); }

  // ---- formatting commands -----------------------------------------------------------------
  // Style bits: bold 1, italic 2, underline 4, strike-out 8; Color kvRichNoColor keeps colours.
  void SetSelectionFont(const std::string& Name, int Size, TColor Color, int Style);
  uint8_t CharsetOfFont(const std::string& Name);
  // -1: remove the highlight and use the control's colour.
  void SetSelectionBackColor(TColor Color);
  TColor GetSelectionBackColor();
  // Kind 0 bold, 1 italic, 2 underline, 3 strike-out.
  void SetSelectionEffect(int Kind, bool On);
  void SetBullet(bool On);
  // Mask bits: 1 alignment, 2 numbering, 4 offset, 8 right indent, 16 start indent, 32 tabs,
  // 64 space before, 128 space after, 256 line spacing; 512 moves each paragraph's start indent
  // by StartIndent instead of setting it (16 is then not needed).
  void SetParagraphFormat(int Mask, const std::string& AlignmentCaption, int SpacingKind, int SpacingValue,
                          int SpaceAfter, int SpaceBefore, const int32_t* Tabs, int TabCount, int StartIndent,
                          int RightIndent, int Offset, bool Bullet);
  bool GetParagraphFormat(PARAFORMAT2& Format);
  void GetParagraphIndents(int& Offset, int& RightIndent, int& StartIndent);

  // ---- measurements -------------------------------------------------------------------------
  // Lengths are typed and shown in MeasurementUnits and exchanged in twips (1/1440 inch); a
  // centimetre counts 1440 / 2.537 twips. A measurement text may end in blanks, apostrophes (the
  // inch marks) and the letters of "cm", which are cut off before the number is read.
  static std::string CutMeasure(const std::string& Text);
  // The value as float text followed by " cm" or two apostrophes.
  std::string FormatMeasure(double Value) const;
  // The value snapped to a step (Divisions 0: eighths of an inch or twentieths of a centimetre;
  // otherwise 1 / Divisions), rounding away from zero from a third of a step on.
  std::string FormatMeasureRounded(int Divisions, double Value) const;
  // Raises the class library's conversion error when the cut text is no number.
  int32_t MeasureToTwips(const std::string& Text) const;
  // In units, rounded to hundredths.
  double TwipsToMeasure(int32_t Twips) const;
  // Whether Text (cut) is a number whose twips lie in [MinTwips, MaxTwips]; an empty text is no
  // measurement.
  bool IsMeasure(const std::string& Text, int32_t MinTwips, int32_t MaxTwips) const;

  // ---- page layout and printing (kvricheditprint.cpp) -------------------------------------
  // Whether the text is laid out at the printed width: EditWidth asks for it and there is a
  // printer to ask for the page.
  bool IsPrintLayout() const;
  int TwipsToScreenPixels(int32_t Twips) const;
  int32_t PrinterPixelsToTwipsX(int Pixels) const;
  int32_t PrinterPixelsToTwipsY(int Pixels) const;
  // The text's width in screen pixels under print layout: the printer's page less the side
  // margins.
  int PrintTextWidth() const;
  // Puts PrintPageSize into the printer's device mode (nothing without one).
  void ApplyPaperSize();
  // The page's text area in twips from the printable area's corner: the margins less the
  // printing offset, kept on the paper, right never left of left and bottom never above top.
  RECT GetMarginRect() const;
  // Prints the content as a document of that title, page after page inside the margins (or
  // inside PageRect when the program set one); the printer's default document stays open only
  // as long as the printing lasts.
  void Print(const std::string& Caption) override;

  // ---- the dialogs and the popup menu the control owns (run time only) --------------------
  TFindDialog* FindDialog1() const { return FFindDialog.get(); }
  TReplaceDialog* ReplaceDialog1() const { return FReplaceDialog.get(); }
  TFontDialog* FontDialog1() const { return FFontDialog.get(); }
  TPopupMenu* DefaultPopupMenu() const { return FDefaultPopupMenu; }
  std::string LastSearchText;
  int StartingFindPos = 0;
  bool InResetToStart = false;
  bool OrigHideSelection = true;
  // The menu a right click shows now, with the object items brought up to date.
  virtual TPopupMenu* GetPopupMenu();
  void PreparePopup(TObject* Sender);

  void Dispatch(TMessage& Message) override;
  void DefineProperties(TFiler* Filer) override;
  // Called by the form reader before the control's properties: the reading starts here (a
  // stream without "RichEditVersion" comes from the first version's window).
  void SetParentComponent(TComponent* Value) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void SelectionChange() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DblClick() override;

  // The search engine behind FindNext and Replace.
  void SearchText(TFindDialog* Dialog, const std::string* ReplaceText);
  void FindDialogFind(TObject* Sender);
  void ReplaceDialogReplace(TObject* Sender);
  void DialogClose(TObject* Sender);
  void SetPopupCaptions();
  bool InGrid() const;

  int32_t FRichEditVersion = 2;
  HMODULE FLibHandle = nullptr;
  IRichEditOle* FRichEditOle = nullptr;
  std::unique_ptr<TRichEditOleCallback> FOleCallback;
  int FScreenPixelsPerInch = 96;
  std::unique_ptr<TkvRichMemoryStream> FReloadStream;
  bool FUseReloadStream = false;
  bool FReloadModified = false;  // the kept content had changes not yet taken
  bool FInMouseUp = false;
  bool FURLDetectButtonPressed = false;
  int32_t FOldCharPos = -1;
  int FOldLineCount = -1;
  bool FReadingForm = false;
  bool FFormPlainText = false;
  bool FDataArrived = false;
  TForm* FEditorForm = nullptr;

 private:
  // A margin in MeasurementUnits as twips, read as its text would be.
  int32_t MarginToTwips(double Margin) const;
  void HandleLink(const ENLINK& Link);
  void CNKeyDown(TMessage& Message);
  void ApplyNonFocusColor();

  std::unique_ptr<TkvRichEditStrings> FKvLines;
  std::unique_ptr<TFindDialog> FFindDialog;
  std::unique_ptr<TReplaceDialog> FReplaceDialog;
  std::unique_ptr<TFontDialog> FFontDialog;
  TPopupMenu* FDefaultPopupMenu = nullptr;  // owned by the control as a component
  TPopupMenu* FPopupMenu = nullptr;
  std::array<TMenuItem*, 20> FPopupItems{};
};

// Copies the rich content of Source into Target (see the control's notes on CopyMethod).
void CopyRichText(TkvCustomRichEdit* Source, TkvCustomRichEdit* Target);
// A new temporary file's name (prefix "_KV") in the system's temporary folder; False when none.
bool MakeTempFileName(std::string& FileName);
