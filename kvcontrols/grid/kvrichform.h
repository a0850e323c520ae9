#pragma once
// TkvRichEditForm: the full-window editor a rich edit opens on a copy of its content
// (TkvCustomRichEdit::ExecuteEditor). It has a main menu, a tool bar, a format bar, the ruler, a
// status bar and its own rich edit RichEdit1 of the edited control's class; the edited control's
// EditorOptions choose which of these appear. The content goes back to the control only when the
// window closes with OK and RichEdit1 was changed.
//
// The form is built in code (kvrichform.cpp: its components, kvrichformshow.cpp: what it shows
// for the options, kvrichformcommands.cpp: the commands, keys and closing). The component names
// are the form's published names, so handlers and programs find them by name.
//
// Ctrl+Z undoes once: it is the Undo item's shortcut, and the key's release only updates the
// lock-key panels, so a single keystroke never undoes two steps.

#include <string>

#include "platform/forms/core/form.h"
#include "platform/forms/dialogs/filedialogs.h"
#include "platform/forms/dialogs/printdialog.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/forms/widgets/bevel.h"
#include "platform/forms/widgets/buttons.h"
#include "platform/forms/widgets/mainmenu.h"
#include "platform/forms/widgets/menus.h"
#include "platform/forms/widgets/panel.h"
#include "platform/forms/widgets/statusbar.h"
#include "platform/user/button.h"

class TkvCustomRichEdit;
class TkvDBComboBox;
class TkvRulerPanel;

class TkvRichEditForm : public TForm {
  KORCAM_CLASS(TkvRichEditForm, TForm)

 public:
  explicit TkvRichEditForm(TComponent* AOwner);
  ~TkvRichEditForm() override;

  // ---- the bars --------------------------------------------------------------------------
  TBevel* ToolBarBevel = nullptr;
  TBevel* FormatBarBevel = nullptr;
  TBevel* RulerBevel = nullptr;
  TStatusBar* StatusBar = nullptr;
  TPanel* Toolbar = nullptr;
  TPanel* FormatBar = nullptr;
  TSpeedButton* NewButton = nullptr;
  TSpeedButton* LoadButton1 = nullptr;
  TSpeedButton* SaveAsButton = nullptr;
  TSpeedButton* PrintButton = nullptr;
  TSpeedButton* FindButton = nullptr;
  TSpeedButton* SpellButton = nullptr;
  TSpeedButton* CutButton = nullptr;
  TSpeedButton* CopyButton = nullptr;
  TSpeedButton* PasteButton = nullptr;
  TSpeedButton* UndoButton = nullptr;
  TSpeedButton* RedoButton = nullptr;
  TBevel* Bevel1 = nullptr;
  TBevel* ToolbarBevel1 = nullptr;
  TBevel* Bevel2 = nullptr;
  TBevel* UserButtonBevel = nullptr;
  TkvDBComboBox* FontNameCombo = nullptr;
  TkvDBComboBox* FontSizeCombo = nullptr;
  // The Escape being handled closes an open font list: the window does nothing more with it.
  bool FEscapeClosesList = false;
  TSpeedButton* BoldButton = nullptr;
  TSpeedButton* ItalicButton = nullptr;
  TSpeedButton* UnderlineButton = nullptr;
  TSpeedButton* ColorButton = nullptr;
  TSpeedButton* LeftButton = nullptr;
  TSpeedButton* CenterButton = nullptr;
  TSpeedButton* RightButton = nullptr;
  TSpeedButton* JustifyButton = nullptr;
  TSpeedButton* BulletButton = nullptr;
  TSpeedButton* HighlightButton = nullptr;
  TBevel* Bevel3 = nullptr;
  TBevel* Bevel4 = nullptr;

  // ---- the main menu ---------------------------------------------------------------------
  TMainMenu* MainMenu1 = nullptr;
  TMenuItem *File1 = nullptr, *Load1 = nullptr, *SaveAs1 = nullptr, *SaveExit1 = nullptr, *FileSep1 = nullptr,
            *Print1 = nullptr, *PageSetup1 = nullptr, *FileSep2 = nullptr, *Exit1 = nullptr;
  TMenuItem *Edit1 = nullptr, *Undo1 = nullptr, *Redo1 = nullptr, *EditSep1 = nullptr, *Cut1 = nullptr,
            *Copy1 = nullptr, *Paste1 = nullptr, *Clear1 = nullptr, *SelectAll1 = nullptr,
            *EditSep2 = nullptr, *Find1 = nullptr, *FindNext1 = nullptr, *Replace1 = nullptr;
  TMenuItem *View1 = nullptr, *Toolbar1 = nullptr, *FormatBar1 = nullptr, *StatusBar1 = nullptr,
            *Ruler1 = nullptr, *OptionsSep = nullptr, *Options1 = nullptr;
  TMenuItem *Insert1 = nullptr, *DateandTime1 = nullptr, *InsertObject1 = nullptr;
  TMenuItem *Format1 = nullptr, *Font1 = nullptr, *BulletStyle1 = nullptr, *Paragraph1 = nullptr,
            *Tabs1 = nullptr;
  TMenuItem* Help1 = nullptr;
  TMenuItem *Tools1 = nullptr, *Spelling1 = nullptr;

  // ---- dialogs, images and the colour menu -------------------------------------------------
  TOpenDialog* OpenDialog1 = nullptr;
  TSaveDialog* SaveDialog1 = nullptr;
  TPrintDialog* PrintDialog1 = nullptr;
  TImageList* ImageList1 = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  TMenuItem* Automatic1 = nullptr;

  // ---- unpublished -------------------------------------------------------------------------
  TkvCustomRichEdit* RichEdit1 = nullptr;
  TkvRulerPanel* Ruler = nullptr;
  TkvCustomRichEdit* EditedControl = nullptr;
  // A format button's down state before its click (the click has toggled it by then).
  bool PreClickDown = false;

  // ---- handlers (button handlers run their menu item's code) -----------------------------
  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormResize(TObject* Sender);
  void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void FormKeyPress(TObject* Sender, char32_t& Key);
  void FormKeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
  void RichEdit1SelectionChange(TObject* Sender);
  void BoldButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

  void NewButtonClick(TObject* Sender);
  void Load1Click(TObject* Sender);
  void LoadButton1Click(TObject* Sender);
  void SaveAs1Click(TObject* Sender);
  void SaveAsButtonClick(TObject* Sender);
  void SaveExit1Click(TObject* Sender);
  void Print1Click(TObject* Sender);
  void PrintButtonClick(TObject* Sender);
  void PageSetup1Click(TObject* Sender);
  void Exit1Click(TObject* Sender);
  void Undo1Click(TObject* Sender);
  void UndoButtonClick(TObject* Sender);
  void Redo1Click(TObject* Sender);
  void RedoButtonClick(TObject* Sender);
  void Cut1Click(TObject* Sender);
  void CutButtonClick(TObject* Sender);
  void Copy1Click(TObject* Sender);
  void CopyButtonClick(TObject* Sender);
  void Paste1Click(TObject* Sender);
  void PasteButtonClick(TObject* Sender);
  void Clear1Click(TObject* Sender);
  void SelectAll1Click(TObject* Sender);
  void Edit1Click(TObject* Sender);
  void Find1Click(TObject* Sender);
  void FindButtonClick(TObject* Sender);
  void FindNext1Click(TObject* Sender);
  void Replace1Click(TObject* Sender);
  void InsertObject1Click(TObject* Sender);
  void Spelling1Click(TObject* Sender);
  void SpellButtonClick(TObject* Sender);
  void Font1Click(TObject* Sender);
  void Paragraph1Click(TObject* Sender);
  void Tabs1Click(TObject* Sender);
  void BulletStyle1Click(TObject* Sender);
  void BoldButtonClick(TObject* Sender);
  void ItalicButtonClick(TObject* Sender);
  void UnderlineButtonClick(TObject* Sender);
  void BulletButtonClick(TObject* Sender);
  void LeftButtonClick(TObject* Sender);
  void CenterButtonClick(TObject* Sender);
  void RightButtonClick(TObject* Sender);
  void JustifyButtonClick(TObject* Sender);
  void HighlightButtonClick(TObject* Sender);
  void ColorButtonClick(TObject* Sender);
  void ColorItemClick(TObject* Sender);
  void FontNameComboCloseUp(TObject* Sender, bool Accept);
  void FontNameComboDropDown(TObject* Sender);
  void FontSizeComboCloseUp(TObject* Sender, bool Accept);
  void Toolbar1Click(TObject* Sender);
  void FormatBar1Click(TObject* Sender);
  void StatusBar1Click(TObject* Sender);
  void Ruler1Click(TObject* Sender);

  // Brings the buttons, the combos, the enabled items and the ruler's markers up to date with
  // RichEdit1's selection.
  void UpdateControls();
  // Panels 1 and 2 of the status bar show Caps Lock and Num Lock.
  void UpdateLockKeys();
  // The application's hint, in status panel 0.
  void ShowHint(TObject* Sender);

  // Whether the printing of the content and its page set-up can be offered.
  static bool CanPrint();
  // Prints RichEdit1 as the job Title; False when nothing was printed.
  bool PrintContent(const std::string& Title);
  // Runs the page set-up on RichEdit1; True when the user confirmed.
  bool RunPageSetup();

  void Dispatch(TMessage& Message) override;

 private:
  void BuildBars();
  void BuildMenu();
  void BuildColorMenu();
  // What FormShow does for the options (kvrichformshow.cpp).
  void ApplyOptions();
  void LayoutToolbar();
  void ApplyHintsAndCaptions();
  void PlaceUserButtons();
  void FillFontCombo();
  // Toggles a bar (with its bevel) and its view item.
  void ToggleBar(TControl* Bar, TControl* Bevel, TMenuItem* Item);
  // The form's WM_MEASUREITEM and WM_DRAWITEM for the colour menu's items.
  void MeasureColorItem(MEASUREITEMSTRUCT& Item);
  void DrawColorItem(const DRAWITEMSTRUCT& Item);
  bool ReadOnlyEditor();

  // The application's hint handler while the window shows, and the user buttons' parents.
  TNotifyEvent FSavedOnHint;
  bool FHintSaved = false;
  TWinControl* FUserParent1 = nullptr;
  TWinControl* FUserParent2 = nullptr;
  std::unique_ptr<TCanvas> FMenuCanvas;
};
