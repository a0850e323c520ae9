// The two entry formats the grid reads without a window: Selected lines (parts, rewriting, the
// check that decides whether a list may lay columns out) and ControlType entries (kinds,
// parameters, picture fit and copy modes, the picture placement, the blob header, link texts and
// the check of a list).

#include <gtest/gtest.h>

#include <array>

#include "kvcontrols/grid/kvdbgridcontroltype.h"
#include "kvcontrols/grid/kvdbgridselected.h"
#include "platform/db/memorydataset.h"
#include "platform/gdi/rop.h"
#include "platform/rtl/stringlist.h"

namespace {

// Clears the list first, so a list used again holds only the given lines; an empty initializer
// list leaves it empty, which the "empty list" case below depends on.
void SetLines(TStringList& List, std::initializer_list<const char*> Lines) {
  List.Clear();
  for (const char* Line : Lines) List.Add(Line);
}

// Parts are split at tabs: part 3 is the flag and part 4 the group. An absent flag reads "F" and
// an absent group reads "". A '~' splits nothing, so "First~Second" comes back whole as part 2.
TEST(SelectedEntryTest, PartsReadAsWrittenAndAbsentPartsHaveDefaults) {
  struct TCase {
    const char* Line;
    int Part;
    const char* Expected;
  };
  constexpr TCase Cases[] = {
      {"Name\t12\tCustomer", 0, "Name"},
      {"Name\t12\tCustomer", 1, "12"},
      {"Name\t12\tCustomer", 2, "Customer"},
      {"Name\t12\tCustomer", 3, "F"},  // an absent flag reads as not read-only
      {"Name\t12\tCustomer", 4, ""},
      {"Name\t12\tCustomer\tT\tAddress", 3, "T"},
      {"Name\t12\tCustomer\tT\tAddress", 4, "Address"},
      {"Name\t12\tFirst~Second", 2, "First~Second"},
  };
  for (const auto& Case : Cases) {
    // Names the failing case by its line and part, for example the line with part 3, because the
    // table's lines repeat.
    SCOPED_TRACE(std::string(Case.Line) + " part " + std::to_string(Case.Part));
    EXPECT_EQ(kvSelectedLinePart(Case.Line, Case.Part), Case.Expected);
  }
}

// Text is in and out: only a found entry overwrites it, so it is set to "kept" before each call.
// "AMOUNT" finds the line "Amount".
TEST(SelectedEntryTest, EntriesAreFoundByNameWithoutRegardToCase) {
  TStringList Selected;
  SetLines(Selected, {"Name\t12\tCustomer", "Amount\t8\tSum"});
  std::string Text = "kept";
  GetSelectedEntryPart(&Selected, "AMOUNT", 2, Text);
  EXPECT_EQ(Text, "Sum");
  Text = "kept";
  GetSelectedEntryPart(&Selected, "Missing", 2, Text);
  EXPECT_EQ(Text, "kept") << "no entry: the text stays";
}

// A rewrite pads a three-part line with the flag "F" so that it has four parts. It writes a fifth
// part only for a group that is not empty, and an empty group drops an existing fifth part. Part
// 0, the name, is never changed.
TEST(SelectedEntryTest, RewritingALineKeepsFourPartsAndAGroupOnlyWhenSet) {
  struct TCase {
    const char* Name;
    const char* Line;
    int Part;
    const char* Text;
    const char* Expected;
  };
  const TCase Cases[] = {
      {"width into three parts", "Name\t10\tCustomer", 1, "12", "Name\t12\tCustomer\tF"},
      {"empty group into five parts", "Name\t10\tCustomer\tT\tAddress", 4, "", "Name\t10\tCustomer\tT"},
      {"group added", "Name\t10\tCustomer", 4, "Address", "Name\t10\tCustomer\tF\tAddress"},
      {"flag", "Name\t10\tCustomer", 3, "T", "Name\t10\tCustomer\tT"},
      {"part 0 is not written", "Name\t10\tCustomer", 0, "Other", "Name\t10\tCustomer"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TStringList Selected;
    Selected.Add(Case.Line);
    // The index -1 makes the call search by name, and the lowercase "name" still finds "Name".
    SetSelectedEntryPart(&Selected, "name", Case.Text, -1, Case.Part);
    EXPECT_EQ(Selected[0], Case.Expected);
  }
  // By index the name is not searched; an index past the end, or an unknown name, writes nothing.
  TStringList Selected;
  SetLines(Selected, {"A\t1\tx", "B\t2\ty"});
  // Index 1 picks the second line whatever the name says. The next two calls, with index 5 past
  // two lines and the unknown name "C", leave the list as it was. So only line two changes, to
  // "B\t9\ty\tF", with the flag padded in.
  SetSelectedEntryPart(&Selected, "", "9", 1, 1);
  SetSelectedEntryPart(&Selected, "", "9", 5, 1);
  SetSelectedEntryPart(&Selected, "C", "9", -1, 1);
  EXPECT_EQ(Selected[0], "A\t1\tx");
  EXPECT_EQ(Selected[1], "B\t9\ty\tF");
}

TEST(SelectedEntryTest, AListIsCheckedBeforeItLaysColumnsOut) {
  TMemoryDataSet Set(nullptr);
  Set.FieldDefs()->Add("Name", ftString, 10);
  Set.FieldDefs()->Add("Amount", ftFloat);
  struct TCase {
    const char* Name;
    std::initializer_list<const char*> Lines;
    bool Open;
    const char* Problem;  // a piece of the answer; "" for a usable list
  };
  const TCase Cases[] = {
      {"usable", {"Name\t10\tCustomer", "amount\t8\tSum\tT\tMoney"}, true, ""},
      {"empty list", {}, true, ""},
      {"two parts", {"Name\t10"}, true, "line 1"},
      {"empty name", {"\t10\tTitle"}, true, "line 1"},
      {"width not a number", {"Name\t10\tCustomer", "Amount\twide\tSum"}, true, "line 2"},
      {"empty width", {"Name\t\tCustomer"}, true, "no width"},
      {"negative width", {"Name\t-3\tCustomer"}, true, "no width"},
      {"width out of range", {"Name\t99999\tCustomer"}, true, "no width"},
      {"missing field, open", {"Name\t10\tCustomer", "Gone\t5\tGone"}, true, "names no field"},
      {"missing field, closed", {"Name\t10\tCustomer", "Gone\t5\tGone"}, false, ""},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The set is opened per case and closed at the end of the loop, so each case starts closed and
    // only the open ones check field names.
    if (Case.Open) Set.Open();
    TStringList Selected;
    SetLines(Selected, Case.Lines);
    const std::string Problem = kvCheckSelectedList(Selected, &Set);
    // An empty Problem in the table demands exactly "". Otherwise only a substring must appear,
    // and the whole answer is printed on failure.
    if (*Case.Problem == 0)
      EXPECT_EQ(Problem, "");
    else
      EXPECT_NE(Problem.find(Case.Problem), std::string::npos) << Problem;
    Set.Close();
  }
}

TEST(ControlTypeEntryTest, KindsFitsAndCopyModesAreExactTexts) {
  // Kind and fit names compare with case: "checkbox" is Unknown, while "" is None. A lookup combo
  // is an editor kind and a bitmap is not.
  EXPECT_EQ(kvCellKindOf("CheckBox"), TkvCellKind::CheckBox);
  EXPECT_EQ(kvCellKindOf("URL-Link"), TkvCellKind::URLLink);
  EXPECT_EQ(kvCellKindOf("checkbox"), TkvCellKind::Unknown) << "kinds compare with case";
  EXPECT_EQ(kvCellKindOf(""), TkvCellKind::None);
  EXPECT_TRUE(kvIsEditorCellKind(kvCellKindOf("LookupCombo")));
  EXPECT_FALSE(kvIsEditorCellKind(kvCellKindOf("Bitmap")));

  EXPECT_EQ(kvBitmapFitOf("Fit Height"), TkvBitmapFit::FitHeight);
  EXPECT_EQ(kvBitmapFitOf("fit height"), TkvBitmapFit::None) << "an unknown fit draws no picture";
  struct TCopy {
    const char* Text;
    DWORD Rop;
  };
  // A copy-mode text missing from the table, such as "Paint Merge" or "", falls back to SRCCOPY.
  constexpr TCopy Copies[] = {{"Source Copy", SRCCOPY},
                              {"Source Paint", SRCPAINT},
                              {"Source And", SRCAND},
                              {"Source Invert", SRCINVERT},
                              {"Source Erase", SRCERASE},
                              {"Not Source Copy", NOTSRCCOPY},
                              {"Not Source Erase", NOTSRCERASE},
                              {"Merge Paint", MERGEPAINT},
                              {"Paint Merge", SRCCOPY},
                              {"", SRCCOPY}};
  for (const auto& Copy : Copies) {
    SCOPED_TRACE(Copy.Text);
    EXPECT_EQ(kvBitmapCopyModeOf(Copy.Text), Copy.Rop);
  }
  // Parameters are tokens split at ';' and counted from 0. An index past the last token gives "",
  // and spaces around a token are kept.
  EXPECT_EQ(kvControlTypeParameter("Y;N", 0), "Y");
  EXPECT_EQ(kvControlTypeParameter("Y;N", 1), "N");
  EXPECT_EQ(kvControlTypeParameter("Y;N", 2), "");
  EXPECT_EQ(kvControlTypeParameter(" Y ;N", 0), " Y ") << "tokens are not trimmed";
}

// The cell is CW x CH and the picture PW x PH, with ColLine and RowLine the widths of the grid
// lines. In the cut original-size case, a 100 x 50 picture in a 40 x 20 cell with one-pixel lines
// keeps only its top-left 39 x 19, drawn from (101, 51) to (140, 70).
TEST(ControlTypeEntryTest, PicturesArePlacedByTheirFit) {
  struct TCase {
    const char* Name;
    TkvBitmapFit Fit;
    int CW, CH, PW, PH, ColLine, RowLine;
    bool Drawn;
    RECT Source, Dest;  // cell at (100, 50)
  };
  const TCase Cases[] = {
      // W2 = 100 * 20 / 50 = 40: the whole picture, drawn 40 x 20 at the cell's left.
      {"fit height exact",
       TkvBitmapFit::FitHeight,
       40,
       20,
       100,
       50,
       0,
       0,
       true,
       {0, 0, 100, 50},
       {100, 50, 140, 70}},
      // W2 = 80 > 40: the picture's left half is drawn over the cell's width.
      {"fit height wide",
       TkvBitmapFit::FitHeight,
       40,
       20,
       200,
       50,
       1,
       1,
       true,
       {0, 0, 100, 50},
       {101, 50, 140, 69}},
      // H2 = 40 * 50 / 100 = 20: the whole picture fills the cell; a taller one loses its bottom.
      {"fit width exact",
       TkvBitmapFit::FitWidth,
       40,
       20,
       100,
       50,
       0,
       0,
       true,
       {0, 0, 100, 50},
       {100, 50, 140, 70}},
      {"fit width tall",
       TkvBitmapFit::FitWidth,
       40,
       20,
       100,
       100,
       0,
       1,
       true,
       {0, 0, 100, 50},
       {100, 50, 140, 69}},
      {"original size",
       TkvBitmapFit::OriginalSize,
       40,
       20,
       10,
       8,
       1,
       1,
       true,
       {0, 0, 10, 8},
       {101, 51, 111, 59}},
      {"original size cut",
       TkvBitmapFit::OriginalSize,
       40,
       20,
       100,
       50,
       1,
       1,
       true,
       {0, 0, 39, 19},
       {101, 51, 140, 70}},
      {"cell too flat", TkvBitmapFit::FitHeight, 40, 2, 100, 50, 0, 0, false, {}, {}},
      {"no fit", TkvBitmapFit::None, 40, 20, 100, 50, 0, 0, false, {}, {}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Both rectangles start at -1 so that a placement which leaves them unwritten is caught; when
    // nothing is drawn they are not compared.
    RECT Source{-1, -1, -1, -1}, Dest{-1, -1, -1, -1};
    const bool Drawn = kvBitmapPlacement(Case.Fit, Case.CW, Case.CH, Case.PW, Case.PH, 100, 50, Case.ColLine,
                                         Case.RowLine, Source, Dest);
    // ASSERT ends the whole test on a mismatch, because the rectangles of a placement that was not
    // drawn mean nothing.
    ASSERT_EQ(Drawn, Case.Drawn);
    if (!Drawn) continue;
    // Each rectangle is compared as an array of four numbers, so a failure prints all four
    // coordinates at once.
    EXPECT_EQ(
        (std::array<LONG, 4>{Source.left, Source.top, Source.right, Source.bottom}),
        (std::array<LONG, 4>{Case.Source.left, Case.Source.top, Case.Source.right, Case.Source.bottom}));
    EXPECT_EQ((std::array<LONG, 4>{Dest.left, Dest.top, Dest.right, Dest.bottom}),
              (std::array<LONG, 4>{Case.Dest.left, Case.Dest.top, Case.Dest.right, Case.Dest.bottom}));
  }
}

TEST(ControlTypeEntryTest, BlobHeaderAndLinkTexts) {
  // WithHeader and WrongLength differ only in their fifth byte, and only WithHeader yields the
  // start 8. Plain data, or fewer than 8 bytes, yields 0.
  const uint8_t WithHeader[] = {1, 0, 0, 1, 2, 0, 0, 0, 'B', 'M'};
  const uint8_t WrongLength[] = {1, 0, 0, 1, 9, 0, 0, 0, 'B', 'M'};
  const uint8_t Plain[] = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(kvBitmapBlobStart(WithHeader, sizeof(WithHeader)), 8u);
  EXPECT_EQ(kvBitmapBlobStart(WrongLength, sizeof(WrongLength)), 0u);
  EXPECT_EQ(kvBitmapBlobStart(Plain, sizeof(Plain)), 0u);
  EXPECT_EQ(kvBitmapBlobStart(WithHeader, 7), 0u) << "too short for a header";

  struct TCase {
    const char* Text;
    const char* Display;
    const char* Address;
  };
  // The text is split at its first '#': the part before it is shown and the part after it, up to
  // any second '#', is the address. With nothing after the '#', or no '#' at all, the address is
  // the shown text.
  constexpr TCase Cases[] = {{"Home#http://example.org", "Home", "http://example.org"},
                             {"http://example.org", "http://example.org", "http://example.org"},
                             {"Home#", "Home", "Home"},
                             {"Home#a#b", "Home", "a"},
                             {"", "", ""}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    std::string Display, Address;
    kvSplitURLText(Case.Text, Display, Address);
    EXPECT_EQ(Display, Case.Display);
    EXPECT_EQ(Address, Case.Address);
  }
}

// Entries read "field;kind;parameters". A missing kind or an empty field name gives "not
// field;kind", and kinds compare with case. Field names compare with case here too, so "paid"
// names no field, unlike the Selected check, where "amount" finds Amount.
TEST(ControlTypeEntryTest, AListIsCheckedBeforeItIsPainted) {
  TMemoryDataSet Set(nullptr);
  Set.FieldDefs()->Add("Paid", ftString, 1);
  // The set stays open for all cases, so every field name is looked up.
  Set.Open();
  struct TCase {
    const char* Name;
    const char* Line;
    const char* Problem;
  };
  constexpr TCase Cases[] = {
      {"check box", "Paid;CheckBox;Y;N", ""},
      {"kind only", "Paid;URL-Link", ""},
      {"no kind", "Paid", "not field;kind"},
      {"empty name", ";CheckBox;Y;N", "not field;kind"},
      {"unknown kind", "Paid;Checkbox;Y;N", "no known kind"},
      {"field of another case", "paid;CheckBox;Y;N", "names no field"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TStringList List;
    List.Add(Case.Line);
    // Each case checks a list of one line, so any problem found belongs to that line.
    const std::string Problem = kvCheckControlTypeList(List, &Set);
    if (*Case.Problem == 0)
      EXPECT_EQ(Problem, "");
    else
      EXPECT_NE(Problem.find(Case.Problem), std::string::npos) << Problem;
  }
}

}  // namespace
