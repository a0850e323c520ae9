#pragma once
// TkvRichParagraphDialog: the modal "Paragraph" form of the library's rich edit: the indents
// (left, right, first line), the alignment, the spacing before and after the paragraph and the
// line spacing of the selection's paragraphs, every length in the control's measurement units.
//
//   Indentation                         [  OK  ]
//     Left:       [      ]              [Cancel]
//     Right:      [      ]
//     First line: [      ]
//   Alignment     [Left        v]
//   Spacing
//     Before: [      ]   Line spacing: [Single   v]
//     After:  [      ]   At:           [      ]
//
// The first line is shown relative to the left indent, as users think of it (negative: a
// hanging indent), although the window keeps it the other way round (the first line's indent
// and the other lines' offset from it).
//
// OK checks every length before the dialog closes: the first one that is no measurement (an
// empty field among them) takes the focus and the dialog stays open, so what is applied always
// converts. The At field may be empty (no value for the single, 1.5 and double rules).
//
// Over several paragraphs the fields show the first one's format. A field left as shown is not
// applied where the paragraphs differ in it, so each keeps its own; what the user changed
// applies to all of them.

#include <cstdint>
#include <string>

#include "platform/forms/core/form.h"

class TkvCustomRichEdit;
class TkvDBComboBox;
class TButton;
class TComboBox;
class TDialogText;
class TEdit;
class TGroupBox;
class TPanel;

class TkvRichParagraphDialog : public TForm {
  KORCAM_CLASS(TkvRichParagraphDialog, TForm)

 public:
  explicit TkvRichParagraphDialog(TComponent* AOwner);

  // ---- the components (owned by the form) --------------------------------------------------
  TButton* OKBtn = nullptr;
  TButton* CancelBtn = nullptr;
  TPanel* Panel1 = nullptr;
  TDialogText* Label4 = nullptr;
  TkvDBComboBox* AlignmentCombo = nullptr;
  TDialogText* Label1 = nullptr;
  TEdit* LeftEdit = nullptr;
  TDialogText* Label2 = nullptr;
  TEdit* RightEdit = nullptr;
  TDialogText* Label3 = nullptr;
  TEdit* FirstLineEdit = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TGroupBox* SpacingGroup = nullptr;
  TDialogText* BeforeParagraphLabel = nullptr;
  TEdit* BeforeParagraphEdit = nullptr;
  TDialogText* AfterParagraphLabel = nullptr;
  TEdit* AfterParagraphEdit = nullptr;
  TDialogText* WithinParagraphLabel = nullptr;
  TComboBox* LineSpacingComboBox = nullptr;
  TDialogText* WithinParagraphAt = nullptr;
  TEdit* WithinParagraphEdit = nullptr;

  // ---- handlers ----------------------------------------------------------------------------
  void OKClick(TObject* Sender);
  void LineSpacingComboBoxClick(TObject* Sender);
  void LineSpacingComboBoxChange(TObject* Sender);
  void WithinParagraphEditKeyPress(TObject* Sender, char32_t& Key);
  void FormCreate(TObject* Sender);

  // ---- what RunParagraphDialog does around the modal run -----------------------------------
  void SetRichEdit(TkvCustomRichEdit* Value) { FRichEdit = Value; }
  TkvCustomRichEdit* RichEdit() const { return FRichEdit; }
  // Captions, hints and the two lists' entries from the library's settings object.
  void SetCaptions();
  // The fields from the paragraph format of the selection.
  void ReadFormat();
  // The fields (checked by OKClick) into the selection's paragraphs.
  void ApplyFormat();

 private:
  // What ReadFormat showed, to tell the fields the user changed from those left alone.
  struct TShown {
    uint32_t SameMask = 0;  // the PFM_ bits of what every selected paragraph shares
    int32_t Offset = 0;     // the first paragraph's offset, in twips
    std::string Left, FirstLine, Right, Before, After, At;
    int Alignment = -1;
    int LineSpacing = 0;
  };

  TkvCustomRichEdit* FRichEdit = nullptr;
  TShown FShown;
};

// Shows the dialog for RichEdit's selection; True when it ended with OK and the format was applied.
bool RunParagraphDialog(TkvCustomRichEdit* RichEdit);
