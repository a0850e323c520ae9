/*
 * Builds the Paragraph dialog in code and moves one paragraph format between the rich edit and the
 * form's fields. RunParagraphDialog makes the calls in a fixed order: SetRichEdit, SetCaptions,
 * ReadFormat, the modal run, then ApplyFormat after OK. ReadFormat fills the fields and records
 * what it showed in FShown. OKClick keeps the dialog open until every length parses. ApplyFormat
 * compares the fields with FShown to build the mask it passes to SetParagraphFormat, so fields
 * left alone over paragraphs that differ are not applied.
 */
#include "kvcontrols/grid/kvrichparagraphdialog.h"

#include <algorithm>
#include <cmath>

#include "kvcontrols/editors/combos/kvcombobox.h"
#include "kvcontrols/editors/common/kvdatetextutils.h"
#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/editors/common/kvintlcaptions.h"
#include "kvcontrols/grid/kvrichdialogform.h"
#include "kvcontrols/grid/kvrichedit.h"
#include "platform/forms/core/application.h"
#include "platform/forms/dialogs/dialogtext.h"
#include "platform/forms/edits/edit.h"
#include "platform/forms/widgets/buttons.h"
#include "platform/forms/widgets/combobox.h"
#include "platform/forms/widgets/panel.h"
#include "platform/gdi/textlayout.h"
#include "platform/rtl/numberformat.h"

namespace {

// A length may lie up to 22 inches either way of its reference.
constexpr int32_t MaxMeasureTwips = 31680;

// The line-spacing rules, in the order of the line-spacing list.
enum : int {
  // Each value is both the list's item index and the PARAFORMAT2 bLineSpacingRule code, so
  // ReadFormat can select the stored rule directly.
  SpacingSingle,
  SpacingOneAndHalf,
  SpacingDouble,
  SpacingAtLeast,
  SpacingExactly,
  SpacingMultiple
};

// The label is owned by the form and has the same 21-unit height as the edit beside it; every
// coordinate is in dialog units scaled by kvDialogPixels.
TDialogText* PlaceLabel(TkvRichParagraphDialog* Form, const char* Name, TWinControl* Parent, int Left,
                        int Top, int Width) {
  auto* Label = new TDialogText(Form, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  Label->SetName(Name);
  Label->SetParent(Parent);
  Label->SetBounds(kvDialogPixels(Left), kvDialogPixels(Top), kvDialogPixels(Width), kvDialogPixels(21));
  return Label;
}

// The result refers to one of the arguments, so it must be used within the full expression that
// made any temporary passed in, as each Spacings->Add call does.
const std::string& Either(const std::string& Caption, const std::string& BuiltIn) {
  return Caption.empty() ? BuiltIn : Caption;
}

}  // namespace

// Lays out the controls and fills both lists with English entries that SetCaptions later clears
// and replaces.
TkvRichParagraphDialog::TkvRichParagraphDialog(TComponent* AOwner) : TForm(AOwner, 0) {
  SetBorderStyle(bsDialog);
  SetBorderIcons({biSystemMenu});
  SetPosition(poScreenCenter);
  SetCaption("Paragraph");

  GroupBox1 = kvPlaceControl<TGroupBox>(this, "GroupBox1", this, 8, 6, 248, 104);
  GroupBox1->SetCaption("Indentation");
  Label1 = PlaceLabel(this, "Label1", GroupBox1, 12, 20, 90);
  Label1->SetCaption("&Left:");
  LeftEdit = kvPlaceControl<TEdit>(this, "LeftEdit", GroupBox1, 104, 20, 132, 21);
  Label2 = PlaceLabel(this, "Label2", GroupBox1, 12, 46, 90);
  Label2->SetCaption("&Right:");
  RightEdit = kvPlaceControl<TEdit>(this, "RightEdit", GroupBox1, 104, 46, 132, 21);
  Label3 = PlaceLabel(this, "Label3", GroupBox1, 12, 72, 90);
  Label3->SetCaption("First line:");
  FirstLineEdit = kvPlaceControl<TEdit>(this, "FirstLineEdit", GroupBox1, 104, 72, 132, 21);

  Panel1 = kvPlaceControl<TPanel>(this, "Panel1", this, 8, 114, 248, 30);
  Panel1->SetBevelOuter(bvNone);
  Label4 = PlaceLabel(this, "Label4", Panel1, 12, 4, 90);
  Label4->SetCaption("Ali&gnment");
  AlignmentCombo = kvPlaceControl<TkvDBComboBox>(this, "AlignmentCombo", Panel1, 104, 4, 132, 21);
  // A drop-down list accepts no typed text, so its ItemIndex is either a list entry or -1 when
  // ReadFormat's lookup finds no match.
  AlignmentCombo->SetStyle(csDropDownList);

  SpacingGroup = kvPlaceControl<TGroupBox>(this, "SpacingGroup", this, 8, 148, 340, 78);
  SpacingGroup->SetCaption("Spacing");
  BeforeParagraphLabel = PlaceLabel(this, "BeforeParagraphLabel", SpacingGroup, 12, 20, 52);
  BeforeParagraphLabel->SetCaption("&Before:");
  BeforeParagraphEdit = kvPlaceControl<TEdit>(this, "BeforeParagraphEdit", SpacingGroup, 66, 20, 80, 21);
  AfterParagraphLabel = PlaceLabel(this, "AfterParagraphLabel", SpacingGroup, 12, 46, 52);
  AfterParagraphLabel->SetCaption("Aft&er:");
  AfterParagraphEdit = kvPlaceControl<TEdit>(this, "AfterParagraphEdit", SpacingGroup, 66, 46, 80, 21);
  WithinParagraphLabel = PlaceLabel(this, "WithinParagraphLabel", SpacingGroup, 158, 20, 80);
  WithinParagraphLabel->SetCaption("Li&ne spacing:");
  LineSpacingComboBox = kvPlaceControl<TComboBox>(this, "LineSpacingComboBox", SpacingGroup, 240, 20, 90, 21);
  LineSpacingComboBox->SetStyle(csDropDownList);
  WithinParagraphAt = PlaceLabel(this, "WithinParagraphAt", SpacingGroup, 158, 46, 80);
  WithinParagraphAt->SetCaption("&At");
  WithinParagraphEdit = kvPlaceControl<TEdit>(this, "WithinParagraphEdit", SpacingGroup, 240, 46, 90, 21);

  OKBtn = kvPlaceControl<TButton>(this, "OKBtn", this, 268, 12, 80, 25);
  OKBtn->SetCaption("OK");
  OKBtn->SetDefault(true);
  OKBtn->SetModalResult(mrOk);
  CancelBtn = kvPlaceControl<TButton>(this, "CancelBtn", this, 268, 42, 80, 25);
  CancelBtn->SetCaption("Cancel");
  CancelBtn->SetCancel(true);
  CancelBtn->SetModalResult(mrCancel);

  for (const char* Entry : {"Left", "Center", "Right"}) AlignmentCombo->Items()->Add(Entry);
  for (const char* Entry : {"Single", "1.5 Lines", "Double", "At least", "Exactly", "Multiple"})
    LineSpacingComboBox->Items()->Add(Entry);

  OKBtn->OnClick = TNotifyEvent(this, &TkvRichParagraphDialog::OKClick);
  // Click empties the At field, and Change fills in a default that suits the newly chosen rule.
  LineSpacingComboBox->OnClick = TNotifyEvent(this, &TkvRichParagraphDialog::LineSpacingComboBoxClick);
  LineSpacingComboBox->OnChange = TNotifyEvent(this, &TkvRichParagraphDialog::LineSpacingComboBoxChange);
  WithinParagraphEdit->OnKeyPress =
      TKeyPressEvent(this, &TkvRichParagraphDialog::WithinParagraphEditKeyPress);
  OnCreate = TNotifyEvent(this, &TkvRichParagraphDialog::FormCreate);

  SetClientWidth(kvDialogPixels(356));
  SetClientHeight(kvDialogPixels(234));
  SetActiveControl(LeftEdit);
}

void TkvRichParagraphDialog::FormCreate(TObject*) {}

// Must follow SetRichEdit, because the edit's options decide the hints and the justify entry. Must
// precede ReadFormat, because clearing the lists drops their selection and ReadFormat looks up the
// alignment by its caption.
void TkvRichParagraphDialog::SetCaptions() {
  const TkvRichEditParagraphDlg* Captions = kvGlobalIntl->RichEdit()->ParagraphDialog();
  SetCaption(Captions->ParagraphDlgCaption());
  SetHelpContext(Captions->HelpContext());
  OKBtn->SetCaption(kvGlobalIntl->BtnOKCaption());
  CancelBtn->SetCaption(kvGlobalIntl->BtnCancelCaption());
  GroupBox1->SetCaption(Captions->IndentationGroupBoxCaption());
  Label1->SetCaption(Captions->LeftEditCaption());
  Label2->SetCaption(Captions->RightEditCaption());
  Label3->SetCaption(Captions->FirstLineEditCaption());
  Label4->SetCaption(Captions->AlignmentCaption());
  SpacingGroup->SetCaption(Captions->SpacingGroupCaption());
  BeforeParagraphLabel->SetCaption(Captions->BeforeParagraphCaption());
  AfterParagraphLabel->SetCaption(Captions->AfterParagraphCaption());
  WithinParagraphLabel->SetCaption(Captions->WithinParagraphCaption());
  WithinParagraphAt->SetCaption(Captions->WithinParagraphAtCaption());
  const TkvRichEditOptions Options = FRichEdit ? FRichEdit->EditorOptions() : TkvRichEditOptions();
  if (Options.Contains(reoShowHints)) {
    kvShowHints({{LeftEdit, Captions->LeftEditHint()},
                 {RightEdit, Captions->RightEditHint()},
                 {FirstLineEdit, Captions->FirstLineEditHint()},
                 {AlignmentCombo, Captions->AlignmentHint()}});
  }
  TStrings* Alignments = AlignmentCombo->Items();
  Alignments->Clear();
  Alignments->Add(Captions->AlignLeft());
  Alignments->Add(Captions->AlignCenter());
  Alignments->Add(Captions->AlignRight());
  // Justify becomes a fourth entry only when the edit shows its justify button.
  if (Options.Contains(reoShowJustifyButton)) Alignments->Add(Captions->AlignJustify());
  TStrings* Spacings = LineSpacingComboBox->Items();
  Spacings->Clear();
  Spacings->Add(Either(Captions->SpacingSingle(), "Single"));
  Spacings->Add(Either(Captions->Spacing1_5(), "1.5 Lines"));
  Spacings->Add(Either(Captions->SpacingDouble(), "Double"));
  Spacings->Add(Either(Captions->SpacingAtLeast(), "At least"));
  Spacings->Add(Either(Captions->SpacingExactly(), "Exactly"));
  Spacings->Add(Either(Captions->SpacingMultiple(), "Multiple"));
}

void TkvRichParagraphDialog::ReadFormat() {
  if (!FRichEdit) return;
  TkvCustomRichEdit& Edit = *FRichEdit;
  int Offset = 0, Right = 0, Start = 0;
  Edit.GetParagraphIndents(Offset, Right, Start);
  // Example: start indent 1440 and offset -720 show Left as 720 twips and First line as +720,
  // meaning the first line sits 720 twips further in than the left indent.
  LeftEdit->SetText(Edit.FormatMeasureRounded(0, Edit.TwipsToMeasure(Start + Offset)));
  FirstLineEdit->SetText(Edit.FormatMeasureRounded(0, Edit.TwipsToMeasure(-Offset)));
  RightEdit->SetText(Edit.FormatMeasureRounded(0, Edit.TwipsToMeasure(Right)));
  PARAFORMAT2 Format{};
  // The window leaves out of the mask what the selected paragraphs do not share.
  const bool Read = Edit.GetParagraphFormat(Format);
  if (Edit.RichEditVersion() >= 2) {
    BeforeParagraphEdit->SetText(Edit.FormatMeasureRounded(100, Edit.TwipsToMeasure(Format.dySpaceBefore)));
    AfterParagraphEdit->SetText(Edit.FormatMeasureRounded(100, Edit.TwipsToMeasure(Format.dySpaceAfter)));
    // An out-of-range rule shows as the nearest end of the list.
    const int Rule = std::clamp<int>(Format.bLineSpacingRule, SpacingSingle, SpacingMultiple);
    LineSpacingComboBox->SetItemIndex(Rule);
    // Multiple keeps twentieths of a line in dyLineSpacing, so a stored 30 shows as 1.5.
    if (Rule == SpacingMultiple)
      WithinParagraphEdit->SetText(FloatToStr(Format.dyLineSpacing / 20.0L));
    else if (Rule <= SpacingDouble)
      WithinParagraphEdit->SetText("");
    else
      WithinParagraphEdit->SetText(Edit.FormatMeasureRounded(100, Edit.TwipsToMeasure(Format.dyLineSpacing)));
  } else {
    // The first version of the window keeps no spacing.
    BeforeParagraphEdit->SetText("0");
    // Before and After show "0" so that OKClick accepts them, and ApplyFormat leaves their bits
    // clear on this version.
    BeforeParagraphEdit->SetEnabled(false);
    AfterParagraphEdit->SetText("0");
    AfterParagraphEdit->SetEnabled(false);
    WithinParagraphEdit->SetText("");
    WithinParagraphEdit->SetEnabled(false);
    LineSpacingComboBox->SetItemIndex(SpacingSingle);
    LineSpacingComboBox->SetEnabled(false);
  }
  const TkvRichEditParagraphDlg* Captions = kvGlobalIntl->RichEdit()->ParagraphDialog();
  // Any alignment other than justify, left or right shows as centre.
  std::string Alignment = Captions->AlignCenter();
  if (Format.wAlignment == PFA_JUSTIFY)
    Alignment = Captions->AlignJustify();
  else if (Format.wAlignment == PFA_LEFT)
    Alignment = Captions->AlignLeft();
  else if (Format.wAlignment == PFA_RIGHT)
    Alignment = Captions->AlignRight();
  // A justified paragraph without the justify entry gives -1, so no entry is chosen.
  AlignmentCombo->SetItemIndex(AlignmentCombo->Items()->IndexOf(Alignment));
  // If the format cannot be read, every field counts as shared, and so every field applies.
  FShown.SameMask = Read ? Format.dwMask : PFM_ALL2;
  // The exact offset is kept in twips because the First line text is rounded, and ApplyFormat's
  // first-line branch works from the exact value.
  FShown.Offset = Offset;
  FShown.Left = LeftEdit->Text();
  FShown.FirstLine = FirstLineEdit->Text();
  FShown.Right = RightEdit->Text();
  FShown.Before = BeforeParagraphEdit->Text();
  FShown.After = AfterParagraphEdit->Text();
  FShown.At = WithinParagraphEdit->Text();
  FShown.Alignment = AlignmentCombo->ItemIndex();
  FShown.LineSpacing = LineSpacingComboBox->ItemIndex();
}

// Resetting the modal result to mrNone keeps the dialog open; when every field passes, OK's own
// mrOk stands.
void TkvRichParagraphDialog::OKClick(TObject*) {
  if (!FRichEdit) return;
  // The first field that fails, in this order, takes the focus.
  TEdit* const Checked[] = {LeftEdit, FirstLineEdit, RightEdit, BeforeParagraphEdit, AfterParagraphEdit};
  TEdit* Invalid = nullptr;
  for (TEdit* Field : Checked)
    if (!FRichEdit->IsMeasure(Field->Text(), -MaxMeasureTwips, MaxMeasureTwips)) {
      Invalid = Field;
      break;
    }
  // A non-empty At text is checked as a measurement for every rule, Multiple included.
  if (!Invalid && !WithinParagraphEdit->Text().empty() &&
      !FRichEdit->IsMeasure(WithinParagraphEdit->Text(), -MaxMeasureTwips, MaxMeasureTwips))
    Invalid = WithinParagraphEdit;
  if (!Invalid) return;
  if (Invalid->CanFocus()) Invalid->SetFocus();
  SetModalResult(mrNone);
}

// Runs only after OK has closed the dialog, so every length converts. It makes a single
// SetParagraphFormat call whose mask holds only the fields that apply.
void TkvRichParagraphDialog::ApplyFormat() {
  if (!FRichEdit) return;
  TkvCustomRichEdit& Edit = *FRichEdit;
  const int32_t Left = Edit.MeasureToTwips(LeftEdit->Text());
  const int32_t FirstLine = Edit.MeasureToTwips(FirstLineEdit->Text());
  const int32_t Right = Edit.MeasureToTwips(RightEdit->Text());
  // The window keeps the first line's indent and the other lines' offset from it; both follow
  // from what was typed, so the left indent comes back as typed even when the first line lies
  // further out than the left indent.
  const int32_t Offset = -FirstLine;
  const int32_t Start = Left + FirstLine;
  // No chosen rule (-1) counts as single.
  const int Kind = std::max(0, LineSpacingComboBox->ItemIndex());
  const std::string At = TkvCustomRichEdit::CutMeasure(WithinParagraphEdit->Text());
  int32_t Spacing = 0;
  if (Kind == SpacingMultiple) {
    long double Lines = 0;
    // The number of lines times 20, truncated: 1.5 gives 30, and empty or non-numeric text gives
    // 20, one line.
    Spacing =
        !At.empty() && kvIsFloatText(At) && TryStrToFloat(At, Lines) ? int32_t(std::trunc(Lines * 20)) : 20;
  } else if (!At.empty()) {
    Spacing = Edit.MeasureToTwips(At);
  }
  // A field applies when the selected paragraphs share it or the user changed it; one left as
  // shown over paragraphs that differ in it would give them all the first one's value.
  auto Applies = [this](uint32_t Shared, bool Changed) {
    // Every bit of Shared must be in SameMask; for start indent plus offset, one of the two bits
    // alone is not enough.
    return (FShown.SameMask & Shared) == Shared || Changed;
  };
  int Mask = 0;
  // An alignment the list does not offer (justified, without its button) leaves no entry chosen;
  // the paragraph keeps its own then.
  if (AlignmentCombo->ItemIndex() >= 0 &&
      Applies(PFM_ALIGNMENT, AlignmentCombo->ItemIndex() != FShown.Alignment))
    Mask |= 1;
  // Changed is a text comparison: retyping the shown text is no change, but the same value written
  // another way counts as one.
  if (Applies(PFM_RIGHTINDENT, RightEdit->Text() != FShown.Right)) Mask |= 8;
  // Left and First line both come from the window's start indent and offset.
  const bool LeftChanged = LeftEdit->Text() != FShown.Left;
  const bool FirstLineChanged = FirstLineEdit->Text() != FShown.FirstLine;
  const bool OffsetShared = (FShown.SameMask & PFM_OFFSET) != 0;
  int32_t StartValue = Start;
  // Both fields apply as typed when start indent and offset are shared or Left changed, and the
  // offset is shared or First line changed.
  if (Applies(PFM_STARTINDENT | PFM_OFFSET, LeftChanged) && Applies(PFM_OFFSET, FirstLineChanged)) {
    Mask |= 4 | 16;
  } else if (FirstLineChanged && !LeftChanged && OffsetShared) {
    // A new first line over paragraphs with different left indents: moving each start indent
    // by the change of the shared offset keeps every paragraph's left indent.
    Mask |= 4 | 512;
    // Example: shown offset -720 and First line typed as 360 give Offset -360 and StartValue -360;
    // each start indent moves by -360 while the offset grows by 360, so their sum, the left
    // indent, stays the same.
    StartValue = FShown.Offset - Offset;
  } else if (LeftChanged || FirstLineChanged) {
    // The paragraphs differ in their first lines and one field was changed: one format
    // for all of them cannot keep the other field of each, so both apply as shown.
    Mask |= 4 | 16;
  }
  int32_t Before = 0, After = 0;
  // Before the second version, the spacing bits stay clear even though the disabled fields hold
  // "0".
  if (Edit.RichEditVersion() >= 2) {
    Before = Edit.MeasureToTwips(BeforeParagraphEdit->Text());
    After = Edit.MeasureToTwips(AfterParagraphEdit->Text());
    if (Applies(PFM_SPACEBEFORE, BeforeParagraphEdit->Text() != FShown.Before)) Mask |= 64;
    if (Applies(PFM_SPACEAFTER, AfterParagraphEdit->Text() != FShown.After)) Mask |= 128;
    // Line spacing counts as changed when either the rule or the At text differs from what was
    // shown.
    if (Applies(PFM_LINESPACING, Kind != FShown.LineSpacing || WithinParagraphEdit->Text() != FShown.At))
      Mask |= 256;
  }
  // The alignment goes in as the chosen caption text, not as its index.
  Edit.SetParagraphFormat(Mask, AlignmentCombo->Text(), Kind, Spacing, After, Before, nullptr, 0, StartValue,
                          Right, Offset, false);
}

void TkvRichParagraphDialog::LineSpacingComboBoxClick(TObject*) {
  // At is emptied on every click, so a value typed for one rule does not carry over to the next.
  WithinParagraphEdit->SetText("");
}

void TkvRichParagraphDialog::LineSpacingComboBoxChange(TObject*) {
  const int Kind = LineSpacingComboBox->ItemIndex();
  if (Kind >= SpacingSingle && Kind <= SpacingDouble) {
    WithinParagraphEdit->SetText("");
  } else if (Kind == SpacingAtLeast || Kind == SpacingExactly) {
    // Twelve points (a sixth of an inch), cut to hundredths of the units.
    double Value = 1.0 / 6;
    const bool Centimetres = FRichEdit && FRichEdit->MeasurementUnits() == muCentimeters;
    if (Centimetres) Value *= 2.537;
    Value = std::trunc(Value * 100) / 100;
    WithinParagraphEdit->SetText(FRichEdit ? FRichEdit->FormatMeasure(Value) : FloatToStr(Value));
  } else if (Kind == SpacingMultiple) {
    // Multiple starts at one line.
    WithinParagraphEdit->SetText("1");
  }
}

void TkvRichParagraphDialog::WithinParagraphEditKeyPress(TObject*, char32_t& Key) {
  // A value typed for a rule that takes none means a multiple of lines.
  if (Key < U' ' && Key != 8) return;
  const int Kind = LineSpacingComboBox->ItemIndex();
  if (Kind >= SpacingSingle && Kind <= SpacingDouble) LineSpacingComboBox->SetItemIndex(SpacingMultiple);
}

bool RunParagraphDialog(TkvCustomRichEdit* RichEdit) {
  // A null edit returns false before any form is created.
  if (!RichEdit) return false;
  auto* Form = new TkvRichParagraphDialog(Application);
  return kvRunDialogForm(
      Form,
      [&] {
        // This order is required: SetCaptions needs the edit's options, and ReadFormat needs both
        // the edit and SetCaptions' list entries.
        Form->SetRichEdit(RichEdit);
        Form->SetCaptions();
        Form->ReadFormat();
      },
      [&] { Form->ApplyFormat(); });
}

KORCAM_REGISTER_CLASS(TkvRichParagraphDialog)
