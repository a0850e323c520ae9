/*
 * Gives every picture its shared behaviour on top of the abstract stream and size methods of its
 * descendants. Files go through LoadFromStream and SaveToStream, and equality and form streaming
 * go through WriteData and ReadData. Every change ends in Changed, which sets Modified and fires
 * OnChange.
 */
#include "platform/forms/graphics/graphic.h"

#include <vector>

#include "platform/classes/formreader.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/canvas.h"

KORCAM_REGISTER_CLASS(TGraphic)

void TGraphic::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  Changed(this);
}

void TGraphic::SetModified(bool Value) {
  // Setting true counts as a change and fires OnChange. Setting false only clears the flag.
  if (Value)
    Changed(this);
  else
    FModified = false;
}

// Sender is ignored: OnChange always reports this graphic.
void TGraphic::Changed(TObject* Sender) {
  FModified = true;
  if (OnChange) OnChange(this);
}

void TGraphic::LoadFromFile(const std::string& FileName) {
  TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(Stream);
}

void TGraphic::SaveToFile(const std::string& FileName) {
  // The whole image is made in memory first, so a failing encoder leaves no half-written file.
  TMemoryStream Image;
  SaveToStream(Image);
  Image.SaveToFile(FileName);
}

bool TGraphic::Equals(TGraphic* Graphic) {
  // The classes must match exactly; a descendant does not count. Two empty graphics are equal, but
  // an empty one never equals a filled one.
  if (!Graphic || &Graphic->ClassType() != &ClassType()) return false;
  if (Empty() || Graphic->Empty()) return Empty() && Graphic->Empty();
  TMemoryStream Mine, Theirs;
  WriteData(Mine);
  Graphic->WriteData(Theirs);
  // The size check guarantees that Theirs holds the bytes the compare reads.
  return Mine.Size() == Theirs.Size() && std::equal(static_cast<const uint8_t*>(Mine.Memory()),
                                                    static_cast<const uint8_t*>(Mine.Memory()) + Mine.Size(),
                                                    static_cast<const uint8_t*>(Theirs.Memory()));
}

void TGraphic::DefineProperties(TFiler* Filer) {
  // The last argument stores "Data" only when the graphic is not empty.
  Filer->DefineBinaryProperty(
      "Data", [this](TStream& Stream) { ReadData(Stream); }, [this](TStream& Stream) { WriteData(Stream); },
      !Empty());
}

void TGraphic::ReadData(TStream& Stream) {
  LoadFromStream(Stream);
}

void TGraphic::WriteData(TStream& Stream) {
  SaveToStream(Stream);
}

TGraphic* TGraphic::Create(TGraphicClass Class) {
  // Returns nullptr for a null class, a class not derived from TGraphic, or one with no factory.
  // An instance that turns out not to be a TGraphic is deleted.
  if (!Class || !Class->InheritsFrom(StaticClass()) || !Class->CreateInstance) return nullptr;
  TObject* Instance = Class->CreateInstance();
  auto* Result = dynamic_cast<TGraphic*>(Instance);
  if (!Result) delete Instance;
  return Result;
}

HDC TGraphic::CanvasHandle(TCanvas* Canvas) {
  // Only the DC is required, and FHandle is read directly, because Handle would also select the
  // font, pen and brush.
  Canvas->RequiredState({csHandleValid});
  return Canvas->FHandle;
}

void TGraphic::AssignTo(TPersistent* Dest) {
  auto* Bitmap = dynamic_cast<TBitmap*>(Dest);
  if (!Bitmap) {
    inherited::AssignTo(Dest);
    return;
  }
  if (Empty()) {
    Bitmap->Assign(nullptr);
    return;
  }
  // Any graphic becomes a 24-bit picture of its own size, drawn over white (a transparent
  // graphic shows white where it has no pixels).
  Bitmap->SetSize(0, 0);
  Bitmap->SetPixelFormat(pf24bit);
  Bitmap->SetSize(Width(), Height());
  Bitmap->Canvas()->Draw(0, 0, this);
}
