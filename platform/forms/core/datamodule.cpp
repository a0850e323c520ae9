/*
 * Builds a data module in two steps: the constructor registers it with Screen and as a global
 * root, then AfterConstruction reads its form resource once and fires OnCreate. On teardown,
 * BeforeDestruction runs OnDestroy and unregisters the module before the inherited
 * BeforeDestruction, and the destructor repeats both removals.
 */
#include "platform/forms/core/datamodule.h"

#include "platform/classes/formreader.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/form.h"
#include "platform/forms/core/screen.h"

KORCAM_REGISTER_CLASS(TDataModule)

TDataModule::TDataModule(TComponent* AOwner, int) : TComponent(AOwner) {
  // Here the resource counts as already read, so a module built this way never loads one; the
  // one-argument constructor clears the flag again after delegating.
  FResourceRead = true;
  if (Screen) Screen->AddDataModule(this);
  AddGlobalRoot(this);
}

TDataModule::TDataModule(TComponent* AOwner) : TDataModule(AOwner, 0) {
  FResourceRead = false;
}

TDataModule::~TDataModule() {
  if (Screen) Screen->RemoveDataModule(this);
  RemoveGlobalRoot(this);
}

bool TDataModule::InitInheritedComponent() {
  // The flag is set before reading, so a second call, or a call after a read that threw, reads
  // nothing.
  if (FResourceRead) return false;
  FResourceRead = true;
  const std::string Resource = FindFormResource(ClassType());
  if (Resource.empty()) return false;
  ReadComponentResource(this, Resource);
  return true;
}

void TDataModule::AfterConstruction() {
  // FCreated makes a repeated AfterConstruction do nothing, so OnCreate fires at most once.
  if (FCreated) return;
  FCreated = true;
  InitInheritedComponent();
  DoCreate();
}

void TDataModule::DoCreate() {
  // As with forms, an exception out of OnCreate leaves the creation.
  if (OnCreate) OnCreate(this);
}

void TDataModule::BeforeDestruction() {
  Destroying();
  DoDestroy();
  if (Screen) Screen->RemoveDataModule(this);
  RemoveGlobalRoot(this);
  TComponent::BeforeDestruction();
}

void TDataModule::DoDestroy() {
  if (!OnDestroy) return;
  try {
    OnDestroy(this);
  } catch (...) {
    // As for forms: a failing OnDestroy is reported and the module is freed all the same.
    if (Application) Application->HandleException(this);
  }
}

void TDataModule::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  // Each field is captured by reference, so reading the resource writes straight into
  // FDesignOffset or FDesignSize.
  auto Integer = [Filer](const char* Name, int32_t& Field) {
    Filer->DefineProperty(
        Name, [&Field](TReader& Reader) { Field = int32_t(Reader.ReadInteger()); },
        [&Field](TWriter& Writer) { Writer.WriteInteger(Field); }, true);
  };
  Integer("Left", FDesignOffset.x);
  Integer("Top", FDesignOffset.y);
  Integer("Width", FDesignSize.cx);
  Integer("Height", FDesignSize.cy);
}

void TDataModule::UpdateActions() {
  // Only components that are TIdleUpdater get IdleUpdate; all others are passed over.
  for (int Index = 0; Index < ComponentCount(); ++Index)
    if (auto* Updater = dynamic_cast<TIdleUpdater*>(Components(Index))) Updater->IdleUpdate();
}
