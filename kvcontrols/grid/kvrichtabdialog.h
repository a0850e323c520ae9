#pragma once
// TkvRichTabDialog: the modal "Tabs" form of the library's rich edit: the tab stops of the
// selection's paragraphs, listed in the control's measurement units.
//
//   Tab Stop Position
//   [          ] [ Set ]        [  OK  ]
//   +----------+ [Clear]        [Cancel]
//   | 1''      |                [Clear All]
//   | 1.5''    |
//   +----------+
//
// Set adds the typed position (0 to 22 inches) in order, once (texts that come to the same twip
// are one position); Clear removes the selected entries, Clear All every entry. While the
// position field has the focus, Enter sets the typed position instead of closing the dialog; on
// an empty field it closes with OK. A paragraph holds at most 32 tab stops, so a full list takes
// no more (the field keeps the text and a beep says so).
//
// Over several paragraphs the list shows the first one's stops. Where the paragraphs' stops
// differ, OK with the list as shown leaves each paragraph its own; a changed list applies to all.

#include <string>

#include "platform/forms/core/form.h"

class TkvCustomRichEdit;
class TButton;
class TEdit;
class TGroupBox;
class TListBox;

class TkvRichTabDialog : public TForm {
  KORCAM_CLASS(TkvRichTabDialog, TForm)

 public:
  explicit TkvRichTabDialog(TComponent* AOwner);

  // ---- the components (owned by the form) --------------------------------------------------
  TButton* OKButton = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TEdit* Edit1 = nullptr;
  TListBox* ListBox1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
  TButton* Button4 = nullptr;

  // ---- handlers ----------------------------------------------------------------------------
  void OKButtonClick(TObject* Sender);
  void SetButtonClick(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button4Click(TObject* Sender);
  void Edit1Enter(TObject* Sender);
  void Edit1Exit(TObject* Sender);
  void Edit1KeyPress(TObject* Sender, char32_t& Key);

  // ---- what RunTabDialog does around the modal run -----------------------------------------
  void SetRichEdit(TkvCustomRichEdit* Value) { FRichEdit = Value; }
  TkvCustomRichEdit* RichEdit() const { return FRichEdit; }
  void SetCaptions();
  // The list from the tab stops of the selection's paragraph.
  void ReadTabs();
  // The listed positions become the tab stops of the selection's paragraphs.
  void ApplyTabs();

 private:
  TkvCustomRichEdit* FRichEdit = nullptr;
  // What ReadTabs listed, and whether every selected paragraph has those stops.
  std::string FShownTabs;
  bool FTabsShared = true;
};

// Shows the dialog for RichEdit's selection; True when it ended with OK and the tabs were applied.
bool RunTabDialog(TkvCustomRichEdit* RichEdit);
