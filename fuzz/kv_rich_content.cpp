// Bytes as the content of the data-aware rich edit: what a blob field holds, read the three ways
// the control reads it. The first byte chooses how (bits 0 and 1) and how much the window asks
// for at a time (the rest); the other bytes are the field's value.
//   0: the field loaded into a bound control (as rich text, plain text when that fails);
//   1: the first part a grid cell previews (read as text up to the first paragraph, then as rich
//      text);
//   2: the bytes streamed in whole by the control (rich text with the plain-text retry);
//   3: the bytes read as plain text chunk by chunk, as the stream-in hands them to the window.
// Whatever the bytes, nothing crashes and a failure is one of the class library's exceptions. A
// chunk is never longer than asked for, and plain text arrives with every line end as CR LF and
// nothing else changed. What was read keeps its text when the whole of it is highlighted and the
// highlight is taken off again, which rewrites its rich text.
#include <cstdint>
#include <string>

#include "kvcontrols/grid/kvricheditdb.h"
#include "kvcontrols/grid/kvricheditstream.h"
#include "kvcontrols/grid/kvrichmemorystream.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/memorydataset.h"
#include "platform/forms/core/form.h"
#include "platform/rtl/assertion.h"

namespace {

struct TPlace {
  TForm* Form = nullptr;
  TkvDBRichEdit* Bound = nullptr;
  TkvDBRichEdit* Loose = nullptr;
  TMemoryDataSet* Data = nullptr;
};

TPlace& ThePlace() {
  static TPlace Made = [] {
    TPlace Place;
    Place.Form = NewForm<TForm>(nullptr);
    Place.Form->SetBounds(0, 0, 400, 300);
    Place.Data = new TMemoryDataSet(Place.Form);
    Place.Data->FieldDefs()->Add("Notes", ftBlob);
    Place.Data->Open();
    auto* Source = new TDataSource(Place.Form);
    Source->SetDataSet(Place.Data);
    Place.Bound = new TkvDBRichEdit(Place.Form);
    Place.Bound->SetParent(Place.Form);
    Place.Bound->SetBounds(0, 0, 300, 120);
    Place.Bound->SetDataSource(Source);
    Place.Bound->SetDataField("Notes");
    Place.Loose = new TkvDBRichEdit(Place.Form);
    Place.Loose->SetParent(Place.Form);
    Place.Loose->SetBounds(0, 130, 300, 120);
    Place.Form->Show();
    return Place;
  }();
  return Made;
}

// LF, CR and CR LF as CR LF; every other byte as it is.
std::string WithLineEnds(const std::string& Text) {
  std::string Out;
  for (size_t Index = 0; Index < Text.size(); ++Index) {
    const char Byte = Text[Index];
    if (Byte == '\r' || Byte == '\n') {
      Out += "\r\n";
      if (Byte == '\r' && Index + 1 < Text.size() && Text[Index + 1] == '\n') ++Index;
    } else {
      Out += Byte;
    }
  }
  return Out;
}

void ReadAsPlainText(const std::string& Content, int32_t Request) {
  TkvRichMemoryStream Stream;
  Stream.WriteBuffer(Content.data(), int32_t(Content.size()));
  Stream.SetPosition(0);
  TConversion Converter;
  TkvRichStreamReader Reader(Converter, Stream, 0, true);
  std::string Buffer(size_t(Request), '\0'), Read;
  for (;;) {
    const int32_t Got = Reader.Read(Buffer.data(), Request);
    KORCAM_ASSERT(Got >= 0 && Got <= Request);
    if (Got == 0) break;
    Read.append(Buffer.data(), size_t(Got));
  }
  KORCAM_ASSERT(Read == WithLineEnds(Content));
}

// The text without the control characters that rich text does not carry (all but tabs, line
// breaks and line ends): plain text read into the window may hold them, and they do not survive
// being written as rich text.
std::string CarriedText(const std::string& Text) {
  std::string Out;
  for (char Byte : Text)
    if (static_cast<unsigned char>(Byte) >= 0x20 || Byte == '\t' || Byte == '\v' || Byte == '\r' ||
        Byte == '\n')
      Out += Byte;
  return Out;
}

// Highlighting everything and taking the highlight off rewrites the rich text of the whole
// content; the text stays.
void HighlightOnAndOff(TkvDBRichEdit* Edit) {
  const std::string Before = CarriedText(Edit->Text());
  Edit->SelectAll();
  Edit->SetSelectionBackColor(Edit->HighlightColor());
  Edit->SelectAll();
  Edit->SetSelectionBackColor(-1);
  KORCAM_ASSERT(CarriedText(Edit->Text()) == Before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1 || Size > 64 * 1024) return 0;
  const int Mode = Data[0] & 3;
  // Requests of 4 to 256 bytes, so that line ends and paragraphs fall across chunks.
  const int32_t Request = 4 + (Data[0] >> 2) * 4;
  const std::string Content(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  TPlace& Place = ThePlace();
  if (Mode == 3) {
    ReadAsPlainText(Content, Request);
    return 0;
  }
  try {
    if (Mode == 0 || Mode == 1) {
      Place.Data->Append();
      Place.Data->FieldByName("Notes")->SetAsString(Content);
      Place.Data->Post();
      if (Mode == 1) {
        Place.Loose->Clear();
        Place.Loose->LoadFieldPreview(Place.Data->FieldByName("Notes"), 2);
        HighlightOnAndOff(Place.Loose);
      } else {
        // The bound control is read-only outside an edit: its content is taken into the other.
        Place.Bound->LoadMemo();
        CopyRichText(Place.Bound, Place.Loose);
        HighlightOnAndOff(Place.Loose);
      }
      Place.Data->Delete();
    } else {
      TkvRichMemoryStream Stream;
      Stream.WriteBuffer(Content.data(), int32_t(Content.size()));
      Stream.SetPosition(0);
      Place.Loose->Clear();
      Place.Loose->StreamIn(Stream, false, 0);
      HighlightOnAndOff(Place.Loose);
    }
  } catch (const Exception&) {
    if (Place.Data->State() != dsBrowse) Place.Data->Cancel();
  }
  return 0;
}
