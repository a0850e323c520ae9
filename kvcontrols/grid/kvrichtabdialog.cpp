#include "kvcontrols/grid/kvrichtabdialog.h"

#include <algorithm>
#include <vector>

#include "kvcontrols/editors/common/kvdatetextutils.h"
#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/editors/common/kvintlcaptions.h"
#include "kvcontrols/grid/kvrichdialogform.h"
#include "kvcontrols/grid/kvrichedit.h"
#include "platform/forms/core/application.h"
#include "platform/forms/edits/edit.h"
#include "platform/forms/widgets/buttons.h"
#include "platform/forms/widgets/listbox.h"
#include "platform/forms/widgets/panel.h"
#include "platform/rtl/numberformat.h"
#include "platform/user/input.h"

namespace {

// A tab stop lies at most 22 inches from the paragraph's start; a typed position is checked for
// its size either way before Set looks at it.
constexpr int32_t MaxTabTwips = 31680;

// The number of a listed (or typed) position in units; the list holds only texts that read.
long double PositionOf(const std::string& Text) {
  long double Value = 0;
  TryStrToFloat(TkvCustomRichEdit::CutMeasure(Text), Value);
  return Value;
}

}  // namespace

TkvRichTabDialog::TkvRichTabDialog(TComponent* AOwner) : TForm(AOwner, 0) {
  SetBorderStyle(bsDialog);
  SetBorderIcons({biSystemMenu});
  SetPosition(poScreenCenter);
  SetCaption("Tabs");

  GroupBox1 = kvPlaceControl<TGroupBox>(this, "GroupBox1", this, 8, 6, 196, 170);
  GroupBox1->SetCaption("&Tab Stop Position");
  Edit1 = kvPlaceControl<TEdit>(this, "Edit1", GroupBox1, 10, 20, 100, 21);
  ListBox1 = kvPlaceControl<TListBox>(this, "ListBox1", GroupBox1, 10, 46, 100, 114);
  ListBox1->SetMultiSelect(true);
  Button1 = kvPlaceControl<TButton>(this, "Button1", GroupBox1, 118, 18, 68, 25);
  Button1->SetCaption("&Set");
  Button2 = kvPlaceControl<TButton>(this, "Button2", GroupBox1, 118, 48, 68, 25);
  Button2->SetCaption("Cl&ear");

  OKButton = kvPlaceControl<TButton>(this, "OKButton", this, 214, 12, 80, 25);
  OKButton->SetCaption("OK");
  OKButton->SetDefault(true);
  OKButton->SetModalResult(mrOk);
  Button3 = kvPlaceControl<TButton>(this, "Button3", this, 214, 42, 80, 25);
  Button3->SetCaption("Cancel");
  Button3->SetCancel(true);
  Button3->SetModalResult(mrCancel);
  Button4 = kvPlaceControl<TButton>(this, "Button4", this, 214, 72, 80, 25);
  Button4->SetCaption("Clear A&ll");

  OKButton->OnClick = TNotifyEvent(this, &TkvRichTabDialog::OKButtonClick);
  Button1->OnClick = TNotifyEvent(this, &TkvRichTabDialog::SetButtonClick);
  Button2->OnClick = TNotifyEvent(this, &TkvRichTabDialog::Button2Click);
  Button4->OnClick = TNotifyEvent(this, &TkvRichTabDialog::Button4Click);
  Edit1->OnEnter = TNotifyEvent(this, &TkvRichTabDialog::Edit1Enter);
  Edit1->OnExit = TNotifyEvent(this, &TkvRichTabDialog::Edit1Exit);
  Edit1->OnKeyPress = TKeyPressEvent(this, &TkvRichTabDialog::Edit1KeyPress);

  SetClientWidth(kvDialogPixels(302));
  SetClientHeight(kvDialogPixels(184));
  SetActiveControl(Edit1);
}

void TkvRichTabDialog::SetCaptions() {
  const TkvRichEditTabDlg* Captions = kvGlobalIntl->RichEdit()->TabDialog();
  SetCaption(Captions->TabDlgCaption());
  SetHelpContext(Captions->HelpContext());
  GroupBox1->SetCaption(Captions->TabGroupBoxCaption());
  Button1->SetCaption(Captions->SetTabButtonCaption());
  Button2->SetCaption(Captions->ClearTabButtonCaption());
  Button4->SetCaption(Captions->ClearAllButtonCaption());
  OKButton->SetCaption(kvGlobalIntl->BtnOKCaption());
  Button3->SetCaption(kvGlobalIntl->BtnCancelCaption());
  if (FRichEdit && FRichEdit->EditorOptions().Contains(reoShowHints)) {
    kvShowHints({{Edit1, Captions->TabPositionEditHint()},
                 {ListBox1, Captions->ListBoxHint()},
                 {Button1, Captions->SetButtonHint()},
                 {Button2, Captions->ClearButtonHint()},
                 {Button4, Captions->ClearAllButtonHint()}});
  }
}

void TkvRichTabDialog::ReadTabs() {
  if (!FRichEdit) return;
  PARAFORMAT2 Format{};
  // The window leaves the tab stops out of the mask when the selected paragraphs' stops differ.
  const bool Read = FRichEdit->GetParagraphFormat(Format);
  FTabsShared = !Read || (Format.dwMask & PFM_TABSTOPS) != 0;
  TStrings* Items = ListBox1->Items();
  Items->Clear();
  const int Count = std::clamp<int>(Format.cTabCount, 0, MAX_TAB_STOPS);
  for (int Index = 0; Index < Count; ++Index)
    Items->Add(FRichEdit->FormatMeasure(FRichEdit->TwipsToMeasure(Format.rgxTabs[Index])));
  FShownTabs = Items->Text();
}

void TkvRichTabDialog::ApplyTabs() {
  if (!FRichEdit) return;
  TStrings* Items = ListBox1->Items();
  // The first paragraph's stops, left as shown, are not meant for the others.
  if (!FTabsShared && Items->Text() == FShownTabs) return;
  std::vector<int32_t> Tabs;
  for (int Index = 0; Index < Items->Count() && int(Tabs.size()) < MAX_TAB_STOPS; ++Index)
    Tabs.push_back(FRichEdit->MeasureToTwips(Items->Get(Index)));
  FRichEdit->SetParagraphFormat(32, "", 0, 0, 0, 0, Tabs.data(), int(Tabs.size()), 0, 0, 0, false);
}

void TkvRichTabDialog::SetButtonClick(TObject*) {
  if (!FRichEdit) return;
  const std::string Typed = Edit1->Text();
  if (Typed.empty() || !FRichEdit->IsMeasure(Typed, 0, MaxTabTwips)) return;
  const long double Value = PositionOf(Typed);
  const std::string Text = FRichEdit->FormatMeasure(double(Value));
  TStrings* Items = ListBox1->Items();
  // A position is held when a listed one lands on the same twip, not only when it reads the
  // same: 1.0001 beside 1 would be a second stop at the very same place, listed twice once
  // the paragraph gives its stops back.
  const int32_t Twips = FRichEdit->MeasureToTwips(Typed);
  bool Held = false;
  for (int Index = 0; Index < Items->Count() && !Held; ++Index)
    Held = FRichEdit->MeasureToTwips(Items->Get(Index)) == Twips;
  if (!Held) {
    if (Items->Count() >= MAX_TAB_STOPS) {
      // The paragraph could not hold another stop: the position stays typed.
      MessageBeep(MB_OK);
      return;
    }
    int Before = 0;
    while (Before < Items->Count() && PositionOf(Items->Get(Before)) <= Value) ++Before;
    Items->Insert(Before, Text);
  }
  Edit1->SetText("");
}

void TkvRichTabDialog::Button2Click(TObject*) {
  std::vector<int> Chosen;
  for (int Index = 0; Index < ListBox1->Count(); ++Index)
    if (ListBox1->Selected(Index)) Chosen.push_back(Index);
  // From the end, so the indexes still to go stay where they are.
  for (auto Walk = Chosen.rbegin(); Walk != Chosen.rend(); ++Walk) ListBox1->Items()->Delete(*Walk);
}

void TkvRichTabDialog::Button4Click(TObject*) {
  ListBox1->Items()->Clear();
}

void TkvRichTabDialog::Edit1Enter(TObject*) {
  OKButton->SetDefault(false);
}

void TkvRichTabDialog::Edit1Exit(TObject*) {
  OKButton->SetDefault(true);
}

void TkvRichTabDialog::Edit1KeyPress(TObject*, char32_t& Key) {
  if (Key != U'\r') return;
  Key = 0;
  if (!Edit1->Text().empty())
    SetButtonClick(Edit1);
  else
    SetModalResult(mrOk);
}

void TkvRichTabDialog::OKButtonClick(TObject*) {
  if (!FRichEdit || Edit1->Text().empty()) return;
  if (FRichEdit->IsMeasure(Edit1->Text(), -MaxTabTwips, MaxTabTwips)) {
    SetButtonClick(Edit1);
    // Still there when the list is full: closing would drop it without a word.
    if (Edit1->Text().empty()) return;
  }
  if (Edit1->CanFocus()) Edit1->SetFocus();
  SetModalResult(mrNone);
}

bool RunTabDialog(TkvCustomRichEdit* RichEdit) {
  if (!RichEdit) return false;
  auto* Form = new TkvRichTabDialog(Application);
  return kvRunDialogForm(
      Form,
      [&] {
        Form->SetRichEdit(RichEdit);
        Form->SetCaptions();
        Form->ReadTabs();
      },
      [&] { Form->ApplyTabs(); });
}

KORCAM_REGISTER_CLASS(TkvRichTabDialog)
