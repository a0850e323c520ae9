#pragma once
// The library's rich edit tests: a form with a TkvDBRichEdit on the control-test fixture, and
// small helpers to put rich text in and read it back.

#include <string>

#include "kvcontrols/grid/kvricheditdb.h"
#include "platform/forms/core/form.h"
#include "tests/platform/forms/controltest.h"

namespace KvRichTest {

class TKvRichTest : public FormsTest::TFormsTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The content as rich text and as plain text.
  std::string Rtf();
  void LoadRtf(const std::string& Rtf);
  void Select(int Start, int Length) {
    Edit->SetSelStart(Start);
    Edit->SetSelLength(Length);
  }

  TForm* Form = nullptr;
  TkvDBRichEdit* Edit = nullptr;
};

}  // namespace KvRichTest
