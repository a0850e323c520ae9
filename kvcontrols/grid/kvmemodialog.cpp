/*
 * Keeps the memo dialog's settings and hands them to ExecuteMemoDialog. The field link, font and
 * lines are owned here and created in the constructor, so the accessors always have an object to
 * work on. Execute opens the window over the active form and lets it edit unless mViewOnly is set.
 */
#include "kvcontrols/grid/kvmemodialog.h"

#include "kvcontrols/grid/kvmemodlg.h"
#include "platform/db/datalink.h"
#include "platform/db/datasource.h"
#include "platform/forms/core/screen.h"

KORCAM_REGISTER_CLASS(TkvMemoDialog)

TkvMemoDialog::TkvMemoDialog(TComponent* AOwner) : TComponent(AOwner) {
  FDataLink = std::make_unique<TFieldDataLink>();
  FFont = std::make_unique<TFont>();
  FLines = std::make_unique<TStringList>();
}

TkvMemoDialog::~TkvMemoDialog() = default;

TDataSource* TkvMemoDialog::DataSource() const {
  return FDataLink->DataSource();
}

void TkvMemoDialog::SetDataSource(TDataSource* Value) {
  FDataLink->SetDataSource(Value);
  // FreeNotification makes the data source report its destruction to Notification below, which
  // then drops the link.
  if (Value) Value->FreeNotification(this);
}

const std::string& TkvMemoDialog::DataField() const {
  return FDataLink->FieldName();
}

void TkvMemoDialog::SetDataField(const std::string& Value) {
  FDataLink->SetFieldName(Value);
}

void TkvMemoDialog::SetFont(TFont* Value) {
  FFont->Assign(Value);
}

TStrings* TkvMemoDialog::Lines() const {
  return FLines.get();
}

void TkvMemoDialog::SetLines(TStrings* Value) {
  // Assigning Lines to itself or to null leaves the text unchanged.
  if (Value && Value != FLines.get()) FLines->Assign(*Value);
}

void TkvMemoDialog::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Clears the link when its data source is being destroyed, so DataSource never answers a freed
  // object.
  if (Operation == opRemove && FDataLink && AComponent == DataSource()) SetDataSource(nullptr);
}

void TkvMemoDialog::DoInitDialog(TkvMemoDlg* Dialog) {
  if (OnInitDialog) OnInitDialog(Dialog);
}

void TkvMemoDialog::DoCloseDialog(TkvMemoDlg* Dialog) {
  if (OnCloseDialog) OnCloseDialog(Dialog);
}

bool TkvMemoDialog::Execute() {
  // Without a Screen there is no calling form, so the window gets no stay-on-top from it.
  return ExecuteMemoDialog(Screen ? Screen->ActiveForm() : nullptr, this,
                           !FMemoAttributes.Contains(mViewOnly));
}
