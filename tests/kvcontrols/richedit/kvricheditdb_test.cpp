// The data-aware rich edit over the in-memory data set: a text field shown as its edit or
// display text, a blob field of rich text loaded on demand and posted back as rich text, the
// edit state started without reloading what was typed, Escape and Enter, a failed post that
// keeps the focus, the partial preview of a long stored document, an image of rich text or of a
// plain field painted into another device context, and rich text posted into an SQLite table and
// read back.
#include "kvcontrols/grid/kvricheditdb.h"

#include <gtest/gtest.h>

#include "platform/db/blobfields.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/db/memorydataset.h"
#include "platform/db/numericfields.h"
#include "platform/db/table.h"
#include "platform/forms/core/clipboard.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/widgets/menus.h"
#include "platform/forms/widgets/panel.h"
#include "platform/richedit/rtfreader.h"
#include "platform/user/user.h"
#include "tests/kvcontrols/richedit/kvrichtest.h"
#include "tests/platform/rtl/temp_folder.h"

namespace KvRichTest {
namespace {

class KvDBRichEdit : public TKvRichTest {
 protected:
  void SetUp() override {
    TKvRichTest::SetUp();
    Data = new TMemoryDataSet(Form);
    Data->FieldDefs()->Add("Name", ftString, 20);
    Data->FieldDefs()->Add("Notes", ftBlob);
    Data->FieldDefs()->Add("Count", ftInteger);
    Data->Open();
    Data->AppendRecord({"first", std::string(R"({\rtf1 stored {\b bold} text})"), 42});
    Data->AppendRecord({"second", std::string(""), 7});
    Data->First();
    Data->FieldByName("Notes")->SetDisplayLabel("Notes");
    Source = new TDataSource(Form);
    Source->SetDataSet(Data);
    Other = new TkvDBRichEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(10, 220, 100, 40);
  }
  TMemoryDataSet* Data = nullptr;
  TDataSource* Source = nullptr;
  TkvDBRichEdit* Other = nullptr;

  // Paints a copy of the edit onto white and counts the dark pixels of its first line, inside the
  // border.
  int InkOfCopy() {
    TBitmap Picture;
    Picture.SetSize(Edit->Width(), Edit->Height());
    Picture.Canvas()->Brush()->SetColor(clWhite);
    Picture.Canvas()->FillRect(RECT{0, 0, Edit->Width(), Edit->Height()});
    Edit->PaintTo(Picture.Canvas()->Handle(), 0, 0);
    int Ink = 0;
    for (int X = 3; X < 120; ++X)
      for (int Y = 3; Y < 24; ++Y)
        if ((ColorToRGB(Picture.Canvas()->Pixels(X, Y)) & 0xFF) < 100) ++Ink;
    return Ink;
  }
};

TEST_F(KvDBRichEdit, ATextFieldShowsItsEditTextWhileFocused) {
  Edit->SetDataSource(Source);
  Edit->SetDataField("Name");
  EXPECT_EQ(Edit->Text(), "first");
  EXPECT_TRUE(Edit->MemoLoaded());
  Edit->SetFocus();
  Pump();
  Edit->SelectAll();
  InjectText(U"renamed");
  Pump();
  EXPECT_EQ(Data->State(), dsEdit);
  EXPECT_EQ(Edit->Text(), "renamed");
  EXPECT_TRUE(Edit->Modified());
  Other->SetFocus();
  Pump();
  EXPECT_EQ(Data->FieldByName("Name")->AsString(), "renamed");
}

// A text field may hold a NUL byte: the edit shows the whole value, and what the user types
// after it is posted with all that came before.
TEST_F(KvDBRichEdit, ATextFieldHoldingANulIsShownAndPostedWhole) {
  const std::string Stored("fir\0st", 6);
  Data->Edit();
  Data->FieldByName("Name")->SetAsString(Stored);
  Data->Post();
  Edit->SetDataSource(Source);
  Edit->SetDataField("Name");
  EXPECT_EQ(Edit->Text(), Stored);
  Edit->SetFocus();
  Pump();
  EXPECT_EQ(Edit->Text(), Stored);
  Keys({VK_END});
  InjectText(U"!");
  Pump();
  Other->SetFocus();
  Pump();
  EXPECT_EQ(Data->FieldByName("Name")->AsString(), Stored + "!");
}

TEST_F(KvDBRichEdit, ABlobLoadsOnDemandAndPostsRichText) {
  Edit->SetAutoDisplay(false);
  Edit->SetDataSource(Source);
  Edit->SetDataField("Notes");
  EXPECT_EQ(Edit->Text(), "(Notes)") << "not loaded without AutoDisplay";
  EXPECT_FALSE(Edit->MemoLoaded());
  Edit->SetFocus();
  Pump();
  Edit->Repaint();
  EXPECT_FALSE(Edit->MemoLoaded()) << "painting does not load it without AutoDisplay";
  EXPECT_EQ(Edit->Text(), "(Notes)");
  Keys({VK_RETURN});
  EXPECT_TRUE(Edit->MemoLoaded()) << "Enter loads it";
  EXPECT_EQ(Edit->Text(), "stored bold text");
  EXPECT_EQ(Data->State(), dsBrowse);
  // Typing starts the edit without reloading what was typed.
  Edit->SetSelStart(0);
  InjectText(U"new ");
  Pump();
  EXPECT_EQ(Data->State(), dsEdit);
  EXPECT_EQ(Edit->Text(), "new stored bold text");
  // Leaving posts the content as rich text into the record.
  Other->SetFocus();
  Pump();
  Data->Post();
  TRichDocument Stored;
  ASSERT_TRUE(ReadRtf(Data->FieldByName("Notes")->AsString(), TRichCharFormat(), Stored));
  EXPECT_EQ(Stored.Text(), U"new stored bold text");
  EXPECT_TRUE(Stored.Format(Stored.Paragraph(0).Runs[1].Format).Effects & CFE_BOLD);
  // Another record replaces the content; with AutoDisplay it loads at once.
  Edit->SetAutoDisplay(true);
  Data->Next();
  EXPECT_EQ(Edit->Text(), "");
  Data->First();
  EXPECT_EQ(Edit->Text(), "new stored bold text");
}

// The window's own format keys used to beep in a loaded field until something had been typed.
TEST_F(KvDBRichEdit, FormatKeysStartTheEditAsTypingDoes) {
  Edit->SetDataSource(Source);
  Edit->SetDataField("Notes");
  Edit->SetFocus();
  Pump();
  Select(7, 4);  // "bold"
  InjectKey(VK_CONTROL, true);
  InjectKeyStroke('I');
  InjectKey(VK_CONTROL, false);
  Pump();
  EXPECT_EQ(Data->State(), dsEdit);
  Other->SetFocus();
  Pump();
  Data->Post();
  TRichDocument Stored;
  ASSERT_TRUE(ReadRtf(Data->FieldByName("Notes")->AsString(), TRichCharFormat(), Stored));
  EXPECT_EQ(Stored.Text(), U"stored bold text");
  EXPECT_TRUE(Stored.Format(Stored.Paragraph(0).Runs[1].Format).Effects & CFE_ITALIC);
}

// The paste keys paste through the clipboard command, which used to leave the view where it was.
TEST_F(KvDBRichEdit, PasteKeysScrollToTheCaret) {
  std::string Lines;
  for (int Line = 0; Line < 300; ++Line) Lines += "line " + std::to_string(Line) + "\n";
  struct TCase {
    const char* Name;
    int Modifier;
    int Key;
  };
  const TCase Cases[] = {{"Ctrl+V", VK_CONTROL, 'V'}, {"Shift+Insert", VK_SHIFT, VK_INSERT}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Edit->SetText("");
    Clipboard()->SetAsText(Lines);
    Edit->SetFocus();
    Pump();
    InjectKey(Case.Modifier, true);
    InjectKeyStroke(Case.Key);
    InjectKey(Case.Modifier, false);
    Pump();
    const int Caret = int(Edit->Perform(EM_LINEFROMCHAR, WPARAM(Edit->SelStart()), 0));
    const int First = int(Edit->Perform(EM_GETFIRSTVISIBLELINE, 0, 0));
    EXPECT_EQ(Caret, 300);
    EXPECT_LE(First, Caret);
    EXPECT_GT(First, Caret - 20) << "a 200-pixel edit shows fewer than 20 lines";
  }
}

// Moved onto another parent, a control over a plain field came up empty and dropped every key:
// its window is made anew without the content, and only a blob field loaded again.
TEST_F(KvDBRichEdit, APlainFieldShowsAgainOnAnotherParent) {
  auto* Panel = new TPanel(Form);
  Panel->SetParent(Form);
  Panel->SetBounds(0, 0, 400, 300);
  Edit->SetDataSource(Source);
  Edit->SetDataField("Name");
  ASSERT_EQ(Edit->Text(), "first");
  Edit->SetParent(Panel);
  Pump();
  EXPECT_EQ(Edit->Text(), "first");
  EXPECT_TRUE(Edit->MemoLoaded());
  Edit->SetFocus();
  Pump();
  Edit->SetSelStart(0);
  InjectText(U"the ");
  Pump();
  EXPECT_EQ(Edit->Text(), "the first");
  Other->SetFocus();
  Pump();
  EXPECT_EQ(Data->FieldByName("Name")->AsString(), "the first");
}

// A window made again while the record was being edited came back unmodified: the typing showed
// but the post kept the stored value.
TEST_F(KvDBRichEdit, TypingSurvivesTheWindowMadeAgain) {
  struct TCase {
    const char* Name;
    void (*Remake)(TkvDBRichEdit*);
  };
  for (const TCase& Case : {
           TCase{"objects switched off", [](TkvDBRichEdit* Rich) { Rich->SetOleOptions({reoDisableOLE}); }},
           TCase{"scroll bars", [](TkvDBRichEdit* Rich) { Rich->SetScrollBars(ssBoth); }},
       }) {
    SCOPED_TRACE(Case.Name);
    Edit->SetDataSource(Source);
    Edit->SetDataField("Notes");
    Edit->SetFocus();
    Pump();
    Edit->SetSelStart(0);
    InjectText(U"new ");
    Pump();
    ASSERT_EQ(Data->State(), dsEdit);
    const HWND Before = Edit->Handle();
    Case.Remake(Edit);
    Pump();
    ASSERT_NE(Edit->Handle(), Before) << "the window was made again";
    EXPECT_EQ(Edit->Text(), "new stored bold text");
    EXPECT_TRUE(Edit->Modified());
    Other->SetFocus();
    Pump();
    Data->Post();
    TRichDocument Stored;
    ASSERT_TRUE(ReadRtf(Data->FieldByName("Notes")->AsString(), TRichCharFormat(), Stored));
    EXPECT_EQ(Stored.Text(), U"new stored bold text");

    // Unmodified content stays unmodified.
    Data->Edit();
    Data->FieldByName("Notes")->SetAsString(R"({\rtf1 stored {\b bold} text})");
    Data->Post();
    Edit->SetOleOptions({reoAdjustPopupMenu});
    Edit->SetScrollBars(ssNone);
    Pump();
    EXPECT_FALSE(Edit->Modified());
  }
}

TEST_F(KvDBRichEdit, EscapeAndEnterWithoutReturns) {
  Edit->SetDataSource(Source);
  Edit->SetDataField("Notes");
  Edit->SetWantReturns(false);
  Edit->SetFocus();
  Pump();
  Edit->SetSelStart(7);
  Keys({VK_RETURN});
  EXPECT_EQ(Edit->SelStart(), 0) << "Enter goes to the start and inserts nothing";
  EXPECT_EQ(Edit->Text(), "stored bold text");
  EXPECT_EQ(Data->State(), dsBrowse);
  InjectText(U"x");
  Pump();
  EXPECT_EQ(Edit->Text(), "xstored bold text");
  Keys({VK_ESCAPE});
  EXPECT_EQ(Edit->Text(), "stored bold text") << "Escape gives the field's value back";
}

TEST_F(KvDBRichEdit, RichTextRoundTripsThroughSQLite) {
  TTempFolder Folder;
  auto* Database = new TDatabase(Form);
  Database->SetDatabaseName("kvrich");
  Database->Params()->Add("PATH=" + Folder.Path().string());
  Database->SetDriverName("STANDARD");
  Database->Open();
  auto* Table = new TTable(Form);
  Table->SetDatabaseName("kvrich");
  Table->SetTableName("Notes");
  Table->FieldDefs()->Add("ID", ftAutoInc, 0, false);
  Table->FieldDefs()->Add("Body", ftBlob, 0, false);
  Table->IndexDefs()->Add("PrimaryKey", "ID", TIndexOptions{ixPrimary, ixUnique});
  Table->CreateTable();
  Table->Open();
  Table->Append();
  Table->FieldByName("Body")->SetAsString(R"({\rtf1 stored {\b bold} text})");
  Table->Post();
  auto* TableSource = new TDataSource(Form);
  TableSource->SetDataSet(Table);
  Edit->SetDataSource(TableSource);
  Edit->SetDataField("Body");
  EXPECT_EQ(Edit->Text(), "stored bold text");
  // Typed at the start (a letter outside ASCII too), posted on leaving, read back from the file.
  Edit->SetFocus();
  Pump();
  Edit->SetSelStart(0);
  InjectText(U"\u0416 ");
  Pump();
  Other->SetFocus();
  Pump();
  Table->Post();
  Table->Close();
  Table->Open();
  TRichDocument Stored;
  ASSERT_TRUE(ReadRtf(Table->FieldByName("Body")->AsString(), TRichCharFormat(), Stored));
  EXPECT_EQ(Stored.Text(), U"\u0416 stored bold text");
  const TRichParagraph& First = Stored.Paragraph(0);
  ASSERT_GE(First.Runs.size(), 2u);
  EXPECT_TRUE(Stored.Format(First.Runs[1].Format).Effects & CFE_BOLD);
  EXPECT_EQ(Edit->Text(), "\xD0\x96 stored bold text");
  Edit->SetDataSource(nullptr);
  Table->Close();
  Database->Close();
}

TEST_F(KvDBRichEdit, AReadOnlyFieldRefusesTyping) {
  Data->FieldByName("Notes")->SetReadOnly(true);
  Edit->SetDataSource(Source);
  Edit->SetDataField("Notes");
  EXPECT_TRUE(Edit->ReadOnly());
  Edit->SetFocus();
  Pump();
  Beeps = 0;
  InjectText(U"x");
  Pump();
  EXPECT_EQ(Edit->Text(), "stored bold text");
  EXPECT_EQ(Data->State(), dsBrowse);
}

// Without AutoEdit a browsed record takes no typing and the editor window opens as a viewer,
// yet the popup offered "Edit" and the formatting items as for a record that can be edited.
TEST_F(KvDBRichEdit, ThePopupMenuIsReadOnlyAsTheEditorWouldOpen) {
  struct TCase {
    const char* Name;
    bool AutoEdit, Editing, FieldReadOnly;
    std::vector<std::string> Shown;
  };
  const std::vector<std::string> Writable{"&Edit", "-",     "Cu&t",          "&Copy",      "&Paste",
                                          "-",     "&Font", "&Bullet Style", "P&aragraph", "&Tabs",
                                          "-",     "Fin&d", "&Replace"};
  const std::vector<std::string> Viewer{"&View", "-", "Cu&t(off)", "&Copy", "&Paste(off)", "-", "Fin&d"};
  const TCase Cases[] = {
      {"AutoEdit, record browsed", true, false, false, Writable},
      {"no AutoEdit, record browsed", false, false, false, Viewer},
      {"no AutoEdit, record in edit mode", false, true, false, Writable},
      {"a read-only field", true, false, true, Viewer},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Data->FieldByName("Notes")->SetReadOnly(Case.FieldReadOnly);
    Source->SetAutoEdit(Case.AutoEdit);
    Edit->SetDataSource(Source);
    Edit->SetDataField("Notes");
    if (Case.Editing) Data->Edit();
    Select(0, 6);
    Clipboard()->SetAsText("x");
    TPopupMenu* Menu = Edit->GetPopupMenu();
    ASSERT_NE(Menu, nullptr);
    Edit->PreparePopup(Menu);
    std::vector<std::string> Shown;
    for (int Index = 0; Index < Menu->Items()->Count(); ++Index)
      if (TMenuItem* Item = Menu->Items()->Items(Index); Item->Visible())
        Shown.push_back(Item->Caption() + (Item->Enabled() ? "" : "(off)"));
    EXPECT_EQ(Shown, Case.Shown);
    EXPECT_EQ(Edit->EditorReadOnly(), Case.Shown == Viewer) << "the editor window opens as the item says";
    Data->Cancel();
    Edit->SetDataField("");
    Edit->SetDataSource(nullptr);
  }
}

TEST_F(KvDBRichEdit, PreviewReadsOnlyTheFirstPart) {
  std::string Long = R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\pard\f0 beginning of a long story)";
  for (int Index = 0; Index < 3000; ++Index) Long += R"(\par more text {\i here})";
  Long += "}";
  Data->Edit();
  Data->FieldByName("Notes")->SetAsString(Long);
  Data->Post();
  Other->LoadFieldPreview(Data->FieldByName("Notes"), 2);
  EXPECT_FALSE(Other->MemoLoaded());
  const std::string Shown = Other->Text();
  EXPECT_EQ(Shown.rfind("beginning of a long story", 0), 0u) << Shown.substr(0, 80);
  EXPECT_LT(Shown.size(), Long.size() / 4) << "a part, not the whole";

  // A blob of plain words shows them, as the control bound to it does.
  struct TCase {
    const char* Stored;
    const char* Shown;
  };
  const TCase Cases[] = {
      {"plain words\r\nsecond line", "plain words\r\nsecond line"},
      {"{\\rtf1 {\\b rich} text}", "rich text"},
      {"", ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Stored);
    Data->Edit();
    Data->FieldByName("Notes")->SetAsString(Case.Stored);
    Data->Post();
    Other->LoadFieldPreview(Data->FieldByName("Notes"), 2);
    EXPECT_EQ(Other->Text(), Case.Shown);
    EXPECT_FALSE(Other->MemoLoaded());
  }
}

TEST_F(KvDBRichEdit, PaintsAnImageOfTheFieldIntoAnotherDeviceContext) {
  Edit->SetDataSource(Source);
  Edit->SetDataField("Notes");
  EXPECT_GT(InkOfCopy(), 20);
  EXPECT_NE(Edit->PaintControl(), nullptr) << "a hidden copy loads the field for the image";
}

// A copy of a control over a field that holds no rich text (what a grid or the inspector paints
// for a cell not being edited) came out blank: the hidden copy read the field as a blob.
TEST_F(KvDBRichEdit, ACopyOfAPlainFieldShowsItsDisplayText) {
  auto* Count = dynamic_cast<TNumericField*>(Data->FieldByName("Count"));
  ASSERT_NE(Count, nullptr);
  Count->SetDisplayFormat("000000");
  Count->SetEditFormat("0");
  Other->SetFocus();
  Pump();
  struct TCase {
    const char* Field;
    const char* Shown;
  };
  for (const TCase& Case : {TCase{"Name", "first"}, TCase{"Count", "000042"}}) {
    SCOPED_TRACE(Case.Field);
    Edit->SetDataSource(Source);
    Edit->SetDataField(Case.Field);
    ASSERT_EQ(Edit->Text(), Case.Shown);
    EXPECT_GT(InkOfCopy(), 20);
    ASSERT_NE(Edit->PaintControl(), nullptr);
    EXPECT_EQ(Edit->PaintControl()->Text(), Case.Shown) << "as the control shows it while not focused";
  }
  // The copy follows the record the host paints.
  Data->Next();
  EXPECT_GT(InkOfCopy(), 20);
  EXPECT_EQ(Edit->PaintControl()->Text(), "000007");
}

}  // namespace
}  // namespace KvRichTest
