/*
 * Creates and frees the library's global settings object, lets TkvIntl components placed on forms
 * push their values into it, and provides helpers that read it. A connected component copies its
 * values in CopyToGlobal, which runs when Connected is set to True and again from Loaded once the
 * form is read. Caption groups go over through their own Assign, and plain values through the
 * global's writers. kvCreateDialogButton and kvGetFilterMemoSize read kvGlobalIntl without a nil
 * test, so they rely on the unit object below having created it.
 */
#include "kvcontrols/editors/common/kvintl.h"

#include "kvcontrols/editors/common/kvtextutils.h"
#include "platform/forms/core/form.h"
#include "platform/forms/core/screen.h"
#include "platform/rtl/format.h"
#include "platform/rtl/sysutils.h"
#include "platform/user/input.h"

KORCAM_REGISTER_CLASS(TkvIntl)

TkvIntl* kvGlobalIntl = nullptr;

namespace {

// The library's start and end code: the global settings object exists before any control reads
// it and outlives every control of the program.
struct TkvIntlUnit {
  // Created with no owner, so no form frees it; only this unit object's destructor does, at
  // program exit.
  TkvIntlUnit() { kvGlobalIntl = new TkvIntl(nullptr); }
  ~TkvIntlUnit() {
    // Free ends in ~TkvIntl, which sets kvGlobalIntl back to nil because this object is the
    // global.
    if (kvGlobalIntl) kvGlobalIntl->Free();
  }
  // Copying is deleted so that exactly one object creates the global and exactly one frees it.
  TkvIntlUnit(const TkvIntlUnit&) = delete;
  TkvIntlUnit& operator=(const TkvIntlUnit&) = delete;
};

const TkvIntlUnit IntlUnit;

// The class library's masked-edit error text.
constexpr const char* MaskEditErrorText = "Invalid input value.  Use escape key to abandon changes";

}  // namespace

// Each caption group is owned here for the component's whole life; the setters below copy into
// these objects and never replace them.
TkvIntl::TkvIntl(TComponent* AOwner)
    : TComponent(AOwner),
      FADO(std::make_unique<TkvADOIntl>()),
      FNavigator(std::make_unique<TkvDBNavigatorIntl>()),
      FSearchDialog(std::make_unique<TkvSearchDialogIntl>()),
      FLocateDialog(std::make_unique<TkvLocateDialogIntl>()),
      FMonthCalendar(std::make_unique<TkvMonthCalendarIntl>()),
      FFilterDialog(std::make_unique<TkvFilterDialogIntl>()),
      FRichEdit(std::make_unique<TkvDBRichEditIntl>()),
      FUserMessages(std::make_unique<TkvUserMessagesIntl>()) {}

TkvIntl::~TkvIntl() {
  // Only the global clears the pointer, so later code sees nil instead of a freed object; a
  // form-placed component leaves it alone.
  if (kvGlobalIntl == this) kvGlobalIntl = nullptr;
}

// Value is copied through Assign and never adopted, so the caller keeps ownership of it and this
// group keeps its identity.
void TkvIntl::SetADO(TkvADOIntl* Value) {
  FADO->Assign(Value);
}
void TkvIntl::SetNavigator(TkvDBNavigatorIntl* Value) {
  FNavigator->Assign(Value);
}
void TkvIntl::SetSearchDialog(TkvSearchDialogIntl* Value) {
  FSearchDialog->Assign(Value);
}
void TkvIntl::SetLocateDialog(TkvLocateDialogIntl* Value) {
  FLocateDialog->Assign(Value);
}
void TkvIntl::SetMonthCalendar(TkvMonthCalendarIntl* Value) {
  FMonthCalendar->Assign(Value);
}
void TkvIntl::SetFilterDialog(TkvFilterDialogIntl* Value) {
  FFilterDialog->Assign(Value);
}
void TkvIntl::SetRichEdit(TkvDBRichEditIntl* Value) {
  FRichEdit->Assign(Value);
}
void TkvIntl::SetUserMessages(TkvUserMessagesIntl* Value) {
  FUserMessages->Assign(Value);
}

void TkvIntl::SetCheckBoxInGridStyle(TkvCheckBoxInGridStyle Value) {
  FCheckBoxInGridStyle = Value;
  // The test kvGlobalIntl != this keeps the global from calling its own writer forever. An
  // unconnected component only stores the value.
  if (FConnected && kvGlobalIntl && kvGlobalIntl != this) kvGlobalIntl->SetCheckBoxInGridStyle(Value);
}

void TkvIntl::SetGridPaintStyle(TkvGridPaintStyle Value) {
  FGridPaintStyle = Value;
  if (FConnected && kvGlobalIntl && kvGlobalIntl != this) kvGlobalIntl->SetGridPaintStyle(Value);
}

// False only clears the flag; values already copied into the global stay there.
void TkvIntl::SetConnected(bool Value) {
  FConnected = Value;
  if (Value) CopyToGlobal();
}

void TkvIntl::Loaded() {
  TComponent::Loaded();
  // Repeats the copy after all streamed values are read, so values read after Connected also reach
  // the global.
  if (FConnected) CopyToGlobal();
}

void TkvIntl::CopyToGlobal() {
  TkvIntl* Global = kvGlobalIntl;
  // Called on the global itself, this does nothing; otherwise no value would change anyway.
  if (!Global || Global == this) return;
  Global->FilterDialog()->Assign(FFilterDialog.get());
  Global->RichEdit()->Assign(FRichEdit.get());
  Global->SearchDialog()->Assign(FSearchDialog.get());
  Global->MonthCalendar()->Assign(FMonthCalendar.get());
  Global->LocateDialog()->Assign(FLocateDialog.get());
  // Groups are copied by Assign, so the global keeps its own group objects and a later change here
  // does not reach it without another copy.
  Global->ADO()->Assign(FADO.get());
  Global->Navigator()->Assign(FNavigator.get());
  Global->SetOKCancelBitmapped(FOKCancelBitmapped);
  Global->UserMessages()->Assign(FUserMessages.get());
  Global->SetBtnOKCaption(FBtnOKCaption);
  Global->SetBtnCancelCaption(FBtnCancelCaption);
  // The extension is appended to whatever name was given, so "app.ini" becomes "app.ini.ini".
  if (FIniFileName.empty() || FIniFileName == ".ini")
    Global->SetIniFileName("");
  else
    Global->SetIniFileName(FIniFileName + ".ini");
  // These run the global's own writers, and their forwarding test stops there because the global
  // is kvGlobalIntl.
  Global->SetCheckBoxInGridStyle(FCheckBoxInGridStyle);
  Global->SetGridPaintStyle(FGridPaintStyle);
  // The handler is assigned directly, so an empty handler here also clears one the global already
  // had.
  Global->OnValidationErrorUsingMask = OnValidationErrorUsingMask;
  Global->SetDialogFontStyle(FDialogFontStyle);
  Global->SetUseLocateMethodForSearch(FUseLocateMethodForSearch);
  Global->SetReopenOnCancelRange(FReopenOnCancelRange);
  Global->SetDefaultEpochYear(FDefaultEpochYear);
  Global->SetFilterMemoSize(FFilterMemoSize);
}

void TkvIntl::DoValidationErrorUsingMask(TObject* Sender, TField* Field) {
  std::string Message = Format(MaskEditErrorText, std::string());
  // DoDefault starts True, so with no handler the beep and the exception always follow. The
  // exception carries Message as the handler left it.
  bool DoDefault = true;
  if (OnValidationErrorUsingMask) OnValidationErrorUsingMask(Sender, Field, Message, DoDefault);
  if (!DoDefault) return;
  MessageBeep(0);
  throw EInvalidOperation(Message);
}

int32_t kvGetFilterMemoSize() {
  // Reads the global without a test, so it needs the global to exist, as it does between the
  // library's start and end code.
  return kvGlobalIntl->FilterMemoSize();
}

TButton* kvCreateDialogButton(TForm* Form, TBitBtnKind Kind) {
  const bool Glyphs = kvGlobalIntl->OKCancelBitmapped();
  TButton* Button = Glyphs ? new TBitBtn(Form) : new TButton(Form);
  Button->SetVisible(false);
  Button->SetParent(Form);
  // Integer division truncates. At 120 pixels per inch the width is 77*120/96 = 96, a plain
  // button's height is 24*120/96 = 30, and a glyph button's is 27*120/96 = 33. Without a Screen,
  // 96 is used and the sizes stay 77 by 24 or 27.
  const int32_t PixelsPerInch = Screen ? Screen->PixelsPerInch() : 96;
  Button->SetWidth(PixelsPerInch * 77 / 96);
  Button->SetHeight(PixelsPerInch * 24 / 96);
  // The glyph settings apply only when a TBitBtn was created; a plain TButton keeps the size set
  // above.
  if (auto* BitButton = dynamic_cast<TBitBtn*>(Button)) {
    BitButton->SetMargin(2);
    BitButton->SetKind(Kind);
    BitButton->SetLayout(blGlyphLeft);
    BitButton->SetNumGlyphs(2);
    BitButton->SetSpacing(-1);
    // A glyph needs a little more height than a caption alone.
    BitButton->SetWidth(PixelsPerInch * 77 / 96);
    BitButton->SetHeight(PixelsPerInch * 27 / 96);
    BitButton->Font()->SetColor(clWindowText);
    BitButton->Font()->SetHeight(-11);
    BitButton->Font()->SetName("MS Sans Serif");
    BitButton->Font()->SetStyle(kvGlobalIntl->DialogFontStyle());
  }
  // This switch runs after SetKind, so the captions and modal results set here are the ones the
  // button ends with. Cancel also lets Escape press the Cancel button.
  switch (Kind) {
    case bkOK:
      Button->SetCaption(kvGlobalIntl->BtnOKCaption());
      Button->SetModalResult(mrOk);
      break;
    case bkCancel:
      Button->SetCaption(kvGlobalIntl->BtnCancelCaption());
      Button->SetModalResult(mrCancel);
      Button->SetCancel(true);
      break;
    // Help gets a fixed caption and no modal result; any other kind keeps its defaults.
    case bkHelp:
      Button->SetCaption("Help");
      break;
    default:
      break;
  }
  return Button;
}

std::string kvDefaultIniFileName() {
  const std::string BaseName = kvProgramBaseName(ProgramPath());
  // An empty base name gives an empty result instead of a bare ".ini".
  return BaseName.empty() ? std::string() : BaseName + ".ini";
}
