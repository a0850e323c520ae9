// The class library's rich edit: its lines, loading and saving, the content kept when the window
// is made again, its events, find, and the text and paragraph attributes.
#include "platform/richedit/customrichedit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "platform/forms/core/form.h"
#include "platform/forms/printing/printers.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/stringlist.h"
#include "platform/user/user.h"
#include "tests/platform/forms/controltest.h"
#include "tests/platform/forms/pdftest.h"

namespace {

// A spy put in front of the rich edit's window: it notes the printer measuring (EM_FORMATRANGE)
// and the redraw switch (WM_SETREDRAW) with their WParam, and can fail a page's measuring.
WNDPROC SpiedProc = nullptr;
std::vector<std::pair<UINT, WPARAM>> Spied;
int PagesBeforeFailure = -1;  // pages measured before the next one raises; below 0 none raises

LRESULT SpyProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (Message == EM_FORMATRANGE || Message == WM_SETREDRAW) Spied.emplace_back(Message, WParam);
  if (Message == EM_FORMATRANGE && WParam && PagesBeforeFailure >= 0 && PagesBeforeFailure-- == 0)
    throw EPrinter("the page could not be measured");
  return CallWindowProcA(SpiedProc, Window, Message, WParam, LParam);
}

// A source of lines that raises when its second line is read.
class TFailingStrings : public TStringList {
 public:
  std::string Get(int Index) const override {
    if (Index == 1) throw EStringListError("the second line cannot be read");
    return TStringList::Get(Index);
  }
};

class CustomRichEdit : public FormsTest::TFormsTest {
 protected:
  void SetUp() override {
    TFormsTest::SetUp();
    Form = NewForm<TForm>(nullptr);
    Form->SetBounds(40, 40, 400, 300);
    Edit = new TRichEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(10, 10, 300, 200);
    Form->Show();
  }
  void TearDown() override {
    Form->Free();
    TFormsTest::TearDown();
  }
  std::string Saved(bool Plain = false) {
    Edit->SetPlainText(Plain);
    TMemoryStream Stream;
    Edit->Lines()->SaveToStream(Stream);
    return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
  }
  void Load(const std::string& Bytes) {
    TMemoryStream Stream;
    Stream.Write(Bytes.data(), int32_t(Bytes.size()));
    Stream.SetPosition(0);
    Edit->Lines()->LoadFromStream(Stream);
  }

  // Puts the spy in front of the edit's window until the returned guard ends.
  auto Spy(int FailAfterPages = -1) {
    Spied.clear();
    PagesBeforeFailure = FailAfterPages;
    HWND Window = Edit->Handle();
    SpiedProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(Window, GWLP_WNDPROC, LONG_PTR(&SpyProc)));
    return TScopeExit([Window] { SetWindowLongPtrA(Window, GWLP_WNDPROC, LONG_PTR(SpiedProc)); });
  }

  TForm* Form = nullptr;
  TRichEdit* Edit = nullptr;
};

TEST_F(CustomRichEdit, LinesAreDisplayLines) {
  TStrings& Lines = *Edit->Lines();
  struct TCase {
    const char* Name;
    const char* Text;
    int Count;
  };
  for (const TCase& Case : {TCase{"empty", "", 0}, TCase{"one line and its end", "abc\r\n", 1},
                            TCase{"two lines", "abc\r\ndef", 2}}) {
    SCOPED_TRACE(Case.Name);
    Edit->SetText(Case.Text);
    EXPECT_EQ(Lines.Count(), Case.Count);
  }
  Edit->SetText("one\r\ntwo");
  EXPECT_EQ(Lines[1], "two");
  Lines.Insert(2, "three");  // after a non-empty last line
  EXPECT_EQ(Edit->Text(), "one\r\ntwo\r\nthree");
  Lines.Insert(0, "zero");
  Lines.Put(2, "TWO");
  Lines.Delete(1);
  EXPECT_EQ(Edit->Text(), "zero\r\nTWO\r\nthree");
  Edit->SetText("last\r\n");
  Lines.Insert(2, "ignored");  // after an empty last line: nothing
  EXPECT_EQ(Edit->Text(), "last\r\n");
  // A long line comes whole (no wrapping here).
  Edit->SetWordWrap(false);
  Edit->SetText(std::string(5000, 'y'));
  EXPECT_EQ(Lines[0].size(), 5000u);
}

TEST_F(CustomRichEdit, LoadsAndSavesRichAndPlainText) {
  Load(R"({\rtf1{\fonttbl{\f0 Arial;}}\f0 plain {\b bold}\par next})");
  EXPECT_EQ(Edit->Text(), "plain bold\r\nnext");
  const std::string Rtf = Saved();
  EXPECT_EQ(Rtf.rfind("{\\rtf", 0), 0u);
  EXPECT_NE(Rtf.find("\\b "), std::string::npos);
  EXPECT_EQ(Saved(true), "plain bold\r\nnext");
  // Bytes that are not rich text load as plain text.
  Edit->SetPlainText(false);
  Load("no markup\nhere");
  EXPECT_EQ(Edit->Text(), "no markup\r\nhere");
}

TEST_F(CustomRichEdit, KeepsItsContentWhenTheWindowIsMadeAgain) {
  Load(R"({\rtf1 {\i slanted} text})");
  Edit->SetSelStart(1);
  HWND Before = Edit->Handle();
  Edit->SetHideScrollBars(false);  // makes the window again
  EXPECT_NE(Edit->Handle(), Before);
  EXPECT_EQ(Edit->Text(), "slanted text");
  Edit->SetSelStart(2);
  Edit->SetSelLength(3);
  EXPECT_TRUE(Edit->SelAttributes()->Style().Contains(fsItalic));
}

TEST_F(CustomRichEdit, EventsComeFromTheWindow) {
  int Changes = 0, Selections = 0;
  Edit->OnChange = TNotifyEvent([&](TObject*) { ++Changes; });
  Edit->OnSelectionChange = TNotifyEvent([&](TObject*) { ++Selections; });
  Edit->SetFocus();
  Keys({'A', 'B'});
  EXPECT_EQ(Edit->Text(), "ab");
  EXPECT_EQ(Changes, 2);
  EXPECT_GE(Selections, 2);
  // A key handler can drop a key before the window sees it.
  Edit->OnKeyPress = TKeyPressEvent([](TObject*, char32_t& Key) {
    if (Key == U'x') Key = 0;
  });
  Keys({'X', 'C'});
  EXPECT_EQ(Edit->Text(), "abc");

  // Protected text does not change unless the handler allows it.
  Edit->SetSelStart(0);
  Edit->SetSelLength(2);
  Edit->SelAttributes()->SetProtected(true);
  Edit->SetSelText("Q");
  EXPECT_EQ(Edit->Text(), "abc");
  int Asked = 0;
  Edit->OnProtectChange = TRichEditProtectChange([&](TObject*, int Start, int End, bool& Allow) {
    ++Asked;
    EXPECT_EQ(Start, 0);
    EXPECT_EQ(End, 2);
    Allow = true;
  });
  Edit->SetSelText("Q");
  EXPECT_EQ(Edit->Text(), "Qc");
  EXPECT_EQ(Asked, 1);
}

// A text may hold a NUL byte (a memo field's value, a pasted or loaded text): what the program
// writes and reads through the selection and the lines, and what it searches for, passes whole.
TEST_F(CustomRichEdit, TextsHoldingANulPassWhole) {
  const std::string Nul("a\0b", 3);
  Edit->SetText("one two");
  Edit->SetSelStart(4);
  Edit->SetSelLength(3);
  Edit->SetSelText(Nul + "c");
  EXPECT_EQ(Edit->Text(), "one " + Nul + "c");
  Edit->SetSelStart(4);
  Edit->SetSelLength(3);
  EXPECT_EQ(Edit->SelText(), Nul);
  Edit->SetSelLength(0);
  EXPECT_EQ(Edit->SelText(), "");

  TStrings& Lines = *Edit->Lines();
  Lines.Put(0, Nul);
  Lines.Insert(1, "x" + Nul);
  Lines.Insert(0, Nul + "y");
  EXPECT_EQ(Edit->Text(), Nul + "y\r\n" + Nul + "\r\nx" + Nul);
  EXPECT_EQ(Lines.Count(), 3);
  EXPECT_EQ(Lines[0], Nul + "y");
  EXPECT_EQ(Lines[2], "x" + Nul);

  EXPECT_EQ(Edit->FindText(Nul, 1, 100, {}), 5);
  EXPECT_EQ(Edit->FindText("x" + Nul, 0, 100, {}), 9);
  EXPECT_EQ(Edit->FindText(Nul + "c", 0, 100, {}), -1);
}

TEST_F(CustomRichEdit, FindsForwardAndFormats) {
  Edit->SetText("One two one TWO");
  EXPECT_EQ(Edit->FindText("two", 0, 15, {}), 4);
  EXPECT_EQ(Edit->FindText("two", 5, 10, {}), 12);
  EXPECT_EQ(Edit->FindText("two", 5, 10, {stMatchCase}), -1);
  EXPECT_EQ(Edit->FindText("on", 0, 15, {stWholeWord}), -1);

  Edit->Font()->SetName("DejaVu Serif");
  Edit->Font()->SetSize(14);
  EXPECT_EQ(Edit->DefAttributes()->Name(), "DejaVu Serif");
  EXPECT_EQ(Edit->DefAttributes()->Size(), 14);
  Edit->SetSelStart(4);
  Edit->SetSelLength(3);
  Edit->SelAttributes()->SetStyle({fsBold, fsUnderline});
  Edit->SelAttributes()->SetColor(clRed);
  EXPECT_EQ(Edit->SelAttributes()->Style(), (TFontStyles{fsBold, fsUnderline}));
  EXPECT_EQ(Edit->SelAttributes()->Color(), clRed);
  Edit->SetSelStart(0);
  Edit->SetSelLength(7);
  EXPECT_FALSE(Edit->SelAttributes()->ConsistentAttributes().Contains(caBold));
  Edit->Paragraph()->SetAlignment(taCenter);
  Edit->Paragraph()->SetNumbering(nsBullet);
  Edit->Paragraph()->SetFirstIndent(36);
  EXPECT_EQ(Edit->Paragraph()->Alignment(), taCenter);
  EXPECT_EQ(Edit->Paragraph()->Numbering(), nsBullet);
  EXPECT_EQ(Edit->Paragraph()->FirstIndent(), 36);
}

// Any size a program or a user's typing gives is held to what the window can show (the extreme
// ones overflowed on the way to twips).
TEST_F(CustomRichEdit, AnyFontSizeIsHeldToWhatTheWindowShows) {
  Edit->SetText("text");
  Edit->SelectAll();
  struct TCase {
    int32_t Size;
    int32_t Shown;
  };
  const TCase Cases[] = {{INT32_MAX, 1638}, {INT32_MIN, 1}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Size);
    Edit->SelAttributes()->SetSize(12);
    Edit->SelAttributes()->SetSize(Case.Size);
    EXPECT_EQ(Edit->SelAttributes()->Size(), Case.Shown);
    // A height in pixels as large comes to the same.
    Edit->SelAttributes()->SetSize(12);
    Edit->SelAttributes()->SetHeight(Case.Size);
    EXPECT_EQ(Edit->SelAttributes()->Size(), Case.Shown);
  }
}

// The class library's own printing fills the printable area page after page, or the page
// rectangle the program gives in the printer's dots.
TEST_F(CustomRichEdit, PrintsPagesOnThePrintableArea) {
  FormsTest::TPdfFolder Folder;
  FormsTest::TPdfPrinterScope Printer(Folder.File("base.pdf"));
  Printer->SetPrintingOffset(POINT{300, 300});
  std::string Text;
  for (int Index = 1; Index <= 80; ++Index) Text += "Row " + std::to_string(1000 + Index) + "\r";
  Edit->SetText(Text);
  Edit->SelectAll();
  Edit->SelAttributes()->SetName("DejaVu Sans");
  Edit->SelAttributes()->SetSize(14);
  Edit->SetSelLength(0);
  Edit->Print("Rows");
  const auto Info = FormsTest::ReadPdfInfo(Folder.File("base.pdf"));
  EXPECT_EQ(Info.Title, "Rows");
  EXPECT_GE(Info.Pages, 2);
  const auto Words = FormsTest::PdfWords(Folder.File("base.pdf"));
  ASSERT_FALSE(Words.empty());
  EXPECT_NEAR(Words.front().XMin, 36, 2) << "the printable area starts half an inch in";
  int Rows = 0, Last = 0;
  for (const auto& Word : Words)
    if (Word.Text != "Row") {
      EXPECT_GT(std::stoi(Word.Text), Last);
      Last = std::stoi(Word.Text);
      ++Rows;
    }
  EXPECT_EQ(Rows, 80);
  EXPECT_FALSE(Printer->Printing());
}

// A page that fails midway cancels the document (no file stays behind, the printer is free for
// the next one) and the window lets go of what it measured, as it does after a whole document.
TEST_F(CustomRichEdit, APrintThatFailsMidwayIsCancelled) {
  FormsTest::TPdfFolder Folder;
  FormsTest::TPdfPrinterScope Printer(Folder.File("failed.pdf"));
  std::string Text;
  for (int Index = 1; Index <= 300; ++Index) Text += "Row " + std::to_string(Index) + "\r";
  Edit->SetText(Text);
  {
    auto Spying = Spy(1);
    EXPECT_THROW(Edit->Print("Rows"), EPrinter);
  }
  EXPECT_FALSE(Printer->Printing());
  EXPECT_FALSE(std::filesystem::exists(Folder.File("failed.pdf")));
  ASSERT_FALSE(Spied.empty());
  EXPECT_EQ(Spied.back(), (std::pair<UINT, WPARAM>{EM_FORMATRANGE, 0}));
  Edit->Print("Rows");
  EXPECT_GE(FormsTest::ReadPdfInfo(Folder.File("failed.pdf")).Pages, 2);
}

// Adding lines turns the window's drawing off for the while; a source that raises midway leaves
// it on again and the lines as they were.
TEST_F(CustomRichEdit, AddingLinesFromASourceThatFailsDrawsAgain) {
  Edit->SetText("kept");
  TFailingStrings Source;
  Source.Add("one");
  Source.Add("two");
  auto Spying = Spy();
  EXPECT_THROW(Edit->Lines()->AddStrings(Source), EStringListError);
  ASSERT_FALSE(Spied.empty());
  EXPECT_EQ(Spied.front(), (std::pair<UINT, WPARAM>{WM_SETREDRAW, 0}));
  EXPECT_EQ(Spied.back(), (std::pair<UINT, WPARAM>{WM_SETREDRAW, 1}));
  EXPECT_EQ(Edit->Text(), "kept");
}

}  // namespace
