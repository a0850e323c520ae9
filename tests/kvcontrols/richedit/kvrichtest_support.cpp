/*
 * Builds a shown form holding a fixed-size rich edit before each test and frees it afterwards, and
 * moves the edit's content in and out as rich text through an in-memory stream.
 */
#include "tests/kvcontrols/richedit/kvrichtest.h"

namespace KvRichTest {

void TKvRichTest::SetUp() {
  TFormsTest::SetUp();
  Form = NewForm<TForm>(nullptr);
  Form->SetBounds(40, 40, 420, 320);
  Edit = new TkvDBRichEdit(Form);
  Edit->SetName("RichEdit1");
  Edit->SetParent(Form);
  Edit->SetBounds(10, 10, 320, 200);
  Form->Show();
  Pump();
}

void TKvRichTest::TearDown() {
  Form->Free();
  TFormsTest::TearDown();
}

std::string TKvRichTest::Rtf() {
  TMemoryStream Stream;
  Edit->Lines()->SaveToStream(Stream);
  return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
}

void TKvRichTest::LoadRtf(const std::string& Rtf) {
  TMemoryStream Stream;
  Stream.Write(Rtf.data(), int32_t(Rtf.size()));
  // Writing leaves the position at the end, so the stream is rewound for the load to read the text
  // from its start.
  Stream.SetPosition(0);
  Edit->Lines()->LoadFromStream(Stream);
}

}  // namespace KvRichTest
