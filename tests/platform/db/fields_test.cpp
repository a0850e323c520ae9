// Fields: conversions in both directions for every field kind, display and edit texts with their
// formats, the refusals with the class library's texts (the record keeps its value), and the
// flags the controls read.

#include "db_fixture.h"
#include "platform/db/fieldvalue.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/stringlist.h"

namespace {

// Fixture giving each test a fresh in-memory data set with one field of each kind. It is opened
// and already appending, so every field starts null and can be written without calling Edit or
// Append.
class TFieldKinds : public ::testing::Test {
 protected:
  void SetUp() override {
    Set.reset(new TMemoryDataSet(nullptr));
    TFieldDefs& Defs = *Set->FieldDefs();
    // The 5 is the string's size in characters. It also becomes the field's display width of 5,
    // and longer input is cut to five characters.
    Defs.Add("S", ftString, 5);
    Defs.Add("I", ftInteger);
    Defs.Add("SI", ftSmallint);
    Defs.Add("W", ftWord);
    Defs.Add("L", ftLargeint);
    Defs.Add("F", ftFloat);
    Defs.Add("C", ftCurrency);
    // For the BCD field the 2 is the number of decimals kept, so 2.375 is stored and shown as
    // 2.38.
    Defs.Add("B", ftBCD, 2);
    Defs.Add("BO", ftBoolean);
    Defs.Add("D", ftDate);
    Defs.Add("T", ftTime);
    Defs.Add("DT", ftDateTime);
    Defs.Add("M", ftMemo);
    Defs.Add("G", ftBlob);
    Set->Open();
    Set->Append();
  }
  // Shorthand each test uses to reach a field by one of the names given in SetUp.
  TField* F(const char* Name) { return Set->FieldByName(Name); }
  TOwned<TMemoryDataSet> Set;
};

// One row of the text table: which field gets which text, and what the field must show or refuse
// afterwards.
struct TTextCase {
  const char* Name;
  const char* Field;
  const char* Text;     // written with SetText
  const char* Display;  // DisplayText afterwards
  const char* Edit;     // Text afterwards
  const char* Error;    // the refusal's message; the field keeps its value
};

// Each case clears its field, writes the text and catches any refusal's message. A refused case
// must leave the field null, and must then show empty texts. An accepted case is judged by its two
// texts alone.
TEST_F(TFieldKinds, TextsBothWaysAndRefusals) {
  // Hex with a leading $ is read as an integer, so $1F gives 31. Currency shows a symbol and two
  // decimals in its display text but only the decimals in its edit text. A memo shows (MEMO) when
  // it holds content and (memo) when empty.
  const TTextCase Cases[] = {
      {"string", "S", "abc", "abc", "abc", nullptr},
      {"string cut to its size in characters", "S", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5", nullptr},
      {"empty string is null", "S", "", "", "", nullptr},
      {"integer", "I", "-42", "-42", "-42", nullptr},
      {"integer in hex", "I", "$1F", "31", "31", nullptr},
      {"integer refuses letters", "I", "abc", "", "", "'abc' is not a valid integer value for field 'I'"},
      {"integer refuses a fraction", "I", "12.5", "", "",
       "'12.5' is not a valid integer value for field 'I'"},
      {"smallint range", "SI", "40000", "", "",
       "40000 is not a valid value for field 'SI'. The allowed range is -32768 to 32767"},
      {"word range", "W", "-1", "", "",
       "-1 is not a valid value for field 'W'. The allowed range is 0 to 65535"},
      {"largeint", "L", "9000000000", "9000000000", "9000000000", nullptr},
      {"float", "F", "2.5", "2.5", "2.5", nullptr},
      {"float refuses a thousands separator", "F", "1,5", "", "",
       "'1,5' is not a valid floating point value for field 'F'"},
      // Past the double's range the value would have been kept as an infinity.
      {"float refuses a number past its range", "F", "1e400", "", "",
       "'1e400' is not a valid floating point value for field 'F'"},
      {"float refuses a negative number past its range", "F", "-1e309", "", "",
       "'-1e309' is not a valid floating point value for field 'F'"},
      {"currency", "C", "12.5", "$12.50", "12.50", nullptr},
      {"bcd keeps its decimals", "B", "2.375", "2.38", "2.38", nullptr},
      {"boolean", "BO", "true", "True", "True", nullptr},
      {"boolean by prefix", "BO", "f", "False", "False", nullptr},
      {"boolean refuses", "BO", "maybe", "", "", "'maybe' is not a valid boolean value for field 'BO'"},
      {"date", "D", "3/15/2021", "3/15/2021", "3/15/2021", nullptr},
      {"time", "T", "13:45:10", "13:45:10", "13:45:10", nullptr},
      {"date and time", "DT", "3/15/2021 13:45", "3/15/2021 13:45:00", "3/15/2021 13:45:00", nullptr},
      {"memo shows its kind", "M", "line", "(MEMO)", "(MEMO)", nullptr},
      {"empty memo", "M", "", "(memo)", "(memo)", nullptr},
  };
  for (const TTextCase& Case : Cases) {
    // The case name goes into any failure message, so a failing row can be found in the table.
    SCOPED_TRACE(Case.Name);
    TField* Field = F(Case.Field);
    // Starting every case from null is what lets the IsNull check below prove that a refusal kept
    // the field's value.
    Field->Clear();
    std::string Error;
    try {
      Field->SetText(Case.Text);
    } catch (const Exception& E) {
      Error = E.Message();
    }
    // A nullptr Error becomes an empty text, so an accepted case fails if anything was raised.
    EXPECT_EQ(Error, Case.Error ? Case.Error : "");
    if (Case.Error) {
      EXPECT_TRUE(Field->IsNull());
    }
    // DisplayText is the text for showing and Text the text for editing. They differ for currency,
    // as $12.50 against 12.50.
    EXPECT_EQ(Field->DisplayText(), Case.Display);
    EXPECT_EQ(Field->Text(), Case.Edit);
  }
}

// Each field gets a value, then a refused text. The integer refuses with EDatabaseError, while the
// date 2/30/2020 fails as a conversion error. Both fields must still hold their earlier values.
TEST_F(TFieldKinds, ARefusedTextKeepsThePreviousValue) {
  F("I")->SetAsInteger(7);
  // 2020 is a leap year, so February 29 is a real date, while February 30 below is not.
  F("D")->SetAsDateTime(EncodeDate(2020, 2, 29));
  EXPECT_THROW(F("I")->SetText("seven"), EDatabaseError);
  EXPECT_THROW(F("D")->SetText("2/30/2020"), EConvertError);
  EXPECT_EQ(F("I")->AsInteger(), 7);
  EXPECT_EQ(F("D")->AsDateTime(), EncodeDate(2020, 2, 29));
}

// Walks the typed setters and getters across field kinds. Strings parse as numbers and booleans,
// and floats round into integer fields. Reading a kind the field cannot give raises an error.
TEST_F(TFieldKinds, TypedAccessors) {
  F("S")->SetAsString("123");
  EXPECT_EQ(F("S")->AsInteger(), 123);
  EXPECT_EQ(F("S")->AsFloat(), 123.0);
  F("S")->SetAsString("abc");
  try {
    // A string field holding abc cannot be read as an integer. This message carries no field name,
    // unlike the SetText refusals.
    F("S")->AsInteger();
    FAIL();
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), "'abc' is not a valid integer value");
  }
  // A string field stores true as the single letter T, and reads the text yes back as true.
  F("S")->SetAsBoolean(true);
  EXPECT_EQ(F("S")->AsString(), "T");
  F("S")->SetAsString("yes");
  EXPECT_TRUE(F("S")->AsBoolean());
  F("S")->SetAsInteger(-5);
  EXPECT_EQ(F("S")->AsString(), "-5");

  F("I")->SetAsFloat(2.5);  // halves round to even
  EXPECT_EQ(F("I")->AsInteger(), 2);
  // 3.5 rounds up to 4 because 4 is the even neighbour, while 2.5 went down to 2.
  F("I")->SetAsFloat(3.5);
  EXPECT_EQ(F("I")->AsInteger(), 4);
  EXPECT_EQ(F("I")->AsString(), "4");
  EXPECT_EQ(F("I")->AsFloat(), 4.0);
  try {
    // An integer field gives no boolean reading and raises an error naming the field. The boolean
    // field below, by contrast, reads true as the integer 1.
    F("I")->AsBoolean();
    FAIL();
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), "Cannot access field 'I' as type Boolean");
  }
  F("F")->SetAsInteger(3);
  EXPECT_EQ(F("F")->AsString(), "3");
  F("F")->SetAsFloat(2.5);
  // A float field read as an integer rounds the same way, so 2.5 gives 2.
  EXPECT_EQ(F("F")->AsInteger(), 2);
  F("BO")->SetAsBoolean(true);
  EXPECT_EQ(F("BO")->AsString(), "True");
  EXPECT_EQ(F("BO")->AsInteger(), 1);
  // 6:00 is a quarter of a day, so the stored number is the date's serial value plus 0.25.
  F("DT")->SetAsDateTime(EncodeDate(2021, 3, 15) + EncodeTime(6, 0, 0, 0));
  EXPECT_EQ(F("DT")->AsFloat(), EncodeDate(2021, 3, 15) + 0.25);
  F("D")->SetAsDateTime(EncodeDate(2021, 3, 15) + 0.75);  // a date field keeps the day
  EXPECT_EQ(F("D")->AsDateTime(), EncodeDate(2021, 3, 15));
  F("T")->SetAsDateTime(EncodeDate(2021, 3, 15) + 0.75);  // a time field the time of day
  // The time field keeps only the fraction of the day, 0.75 (18:00), with no day part.
  EXPECT_EQ(F("T")->AsDateTime(), 0.75);
  // Values as stored, and back.
  F("L")->SetValue(TFieldValue(int64_t{1} << 40));
  EXPECT_EQ(F("L")->Value(), TFieldValue(int64_t{1} << 40));
  // A default TFieldValue is the null value, so storing it makes the field null.
  F("S")->SetValue(TFieldValue());
  EXPECT_TRUE(F("S")->IsNull());
  EXPECT_THROW(F("I")->Assign(F("L")), EDatabaseError);  // out of the integer range
  EXPECT_EQ(F("I")->AsInteger(), 4);
  F("I")->Assign(F("S"));  // a null copies as null
  EXPECT_TRUE(F("I")->IsNull());
}

// AsInteger of a number the 32-bit integer cannot hold raises the conversion error, as a text
// field holding the same number does, instead of answering with its low bits; AsLargeInt and
// AsFloat still read it.
TEST_F(TFieldKinds, AsIntegerPastItsRangeIsAnError) {
  // One stored value and what AsInteger must answer for it: either an error text or the exact
  // 32-bit number.
  struct TRangeCase {
    const char* Field;
    TFieldValue Value;
    const char* Error;  // nullptr: AsInteger reads Expected
    int32_t Expected;
  };
  // Far past both the 32-bit and the 64-bit range; the message writes it as 1E30.
  const double Huge = 1e30;
  // -2147483648 and 2147483647 are the 32-bit limits and read exactly, while one past either side
  // is refused. Floats are rounded before the range check, so 2147483647.4 rounds down to
  // INT32_MAX.
  const TRangeCase Cases[] = {
      {"L", TFieldValue(int64_t{3000000000}), "'3000000000' is not a valid integer value", 0},
      {"L", TFieldValue(int64_t{-2147483649}), "'-2147483649' is not a valid integer value", 0},
      {"L", TFieldValue(int64_t{-2147483648}), nullptr, INT32_MIN},
      {"L", TFieldValue(int64_t{2147483647}), nullptr, INT32_MAX},
      {"F", TFieldValue(3e9), "'3000000000' is not a valid integer value", 0},
      {"F", TFieldValue(2147483647.4), nullptr, INT32_MAX},
      {"F", TFieldValue(-2147483648.5), nullptr, INT32_MIN},  // the half goes to the even neighbour
      {"F", TFieldValue(Huge), "'1E30' is not a valid integer value", 0},
      {"C", TFieldValue(-5e9), "'-5000000000' is not a valid integer value", 0},
      {"B", TFieldValue(4294967296.0), "'4294967296' is not a valid integer value", 0},
  };
  for (const TRangeCase& Case : Cases) {
    // The value's text tells apart rows that share a field.
    SCOPED_TRACE(std::string(Case.Field) + " " + Case.Value.ToText());
    TField* Field = F(Case.Field);
    // Each value fits its own field, so none of these stores is refused. Only the AsInteger read
    // below checks the 32-bit range.
    Field->SetValue(Case.Value);
    std::string Error;
    int32_t Read = 0;
    try {
      Read = Field->AsInteger();
    } catch (const EConvertError& E) {
      Error = E.Message();
    }
    EXPECT_EQ(Error, Case.Error ? Case.Error : "");
    if (!Case.Error) {
      EXPECT_EQ(Read, Case.Expected);
    }
    // Whether or not AsInteger refused, AsFloat must still read the stored value.
    EXPECT_EQ(Field->AsFloat(), Case.Value.Float());
  }
  F("L")->SetValue(TFieldValue(int64_t{3000000000}));
  // 3000000000 was refused by AsInteger above, but AsLargeInt reads it whole.
  EXPECT_EQ(F("L")->AsLargeInt(), int64_t{3000000000});
  // Past even the 64-bit range the rounding itself had no defined result.
  F("F")->SetAsFloat(Huge);
  // Rounding 1e30 to 64 bits is refused as a conversion error instead of giving a number.
  EXPECT_THROW(F("F")->AsLargeInt(), EConvertError);
  // Storing -1e30 into the largeint field is refused too, and the field keeps 3000000000.
  EXPECT_THROW(F("L")->SetAsFloat(-Huge), EConvertError);
  EXPECT_EQ(F("L")->AsLargeInt(), int64_t{3000000000});
}

// After SetUp the appended record is all null. Every non-blob field shows empty texts, and the
// typed getters answer zero or false. Blobs are skipped because their display text names their
// kind, as (memo) does in the text cases.
TEST_F(TFieldKinds, NullReadsAsEmptyAndZero) {
  for (TField* Field : *Set->Fields()) {
    SCOPED_TRACE(Field->FieldName());
    EXPECT_TRUE(Field->IsNull());
    if (!Field->IsBlob()) {
      EXPECT_EQ(Field->DisplayText(), "");
      EXPECT_EQ(Field->AsString(), "");
    }
  }
  EXPECT_EQ(F("I")->AsInteger(), 0);
  EXPECT_EQ(F("F")->AsFloat(), 0.0);
  EXPECT_FALSE(F("BO")->AsBoolean());
  // A null date and time reads as the number 0.0.
  EXPECT_EQ(F("DT")->AsDateTime(), 0.0);
}

// Display and edit formats are separate. Until an edit format is set, the edit text uses the
// display format. A date edits in the short date format whatever its display format. A boolean's
// display values also decide which texts SetText accepts.
TEST_F(TFieldKinds, DisplayAndEditFormats) {
  auto* Float = static_cast<TFloatField*>(F("F"));
  Float->SetAsFloat(1234.5);
  // A # digit is optional, a 0 digit is always written, and the comma groups thousands, so 1234.5
  // shows as 1,234.50.
  Float->SetDisplayFormat("#,##0.00");
  EXPECT_EQ(Float->DisplayText(), "1,234.50");
  EXPECT_EQ(Float->Text(), "1,234.50");  // without an edit format the edit text is formatted too
  // 0.### keeps up to three decimals and drops trailing zeros, so 1234.5 edits as 1234.5 without
  // grouping.
  Float->SetEditFormat("0.###");
  EXPECT_EQ(Float->Text(), "1234.5");
  EXPECT_EQ(Float->DisplayText(), "1,234.50");
  auto* Integer = static_cast<TIntegerField*>(F("I"));
  Integer->SetAsInteger(7);
  // 000 pads to three digits, so 7 shows as 007.
  Integer->SetDisplayFormat("000");
  EXPECT_EQ(Integer->DisplayText(), "007");
  auto* Date = static_cast<TDateTimeField*>(F("D"));
  Date->SetAsDateTime(EncodeDate(2021, 3, 5));
  Date->SetDisplayFormat("yyyy-mm-dd");
  EXPECT_EQ(Date->DisplayText(), "2021-03-05");
  EXPECT_EQ(Date->Text(), "3/5/2021");  // editing uses the short date format
  auto* Flag = static_cast<TBooleanField*>(F("BO"));
  // The text before the semicolon stands for true and the text after it for false.
  Flag->SetDisplayValues("Yes;No");
  // SetText takes a prefix of a display value in either case: n selects No, and YE selects Yes.
  Flag->SetText("n");
  EXPECT_FALSE(Flag->AsBoolean());
  EXPECT_EQ(Flag->DisplayText(), "No");
  Flag->SetText("YE");
  EXPECT_EQ(Flag->Text(), "Yes");
  // An empty text makes the boolean null, not false.
  Flag->SetText("");
  EXPECT_TRUE(Flag->IsNull());
  // Locale changes reach the texts.
  TFormatSettings German = DefaultFormatSettings();
  German.DecimalSeparator = ',';
  German.ThousandSeparator = '.';
  // These settings stay in force for the rest of the test. The float's earlier #,##0.00 format is
  // now written with them.
  TScopedFormatSettings Scope(German);
  EXPECT_EQ(Float->DisplayText(), "1.234,50");
  Float->SetText("2,25");
  EXPECT_EQ(Float->AsFloat(), 2.25);
  // The accepted characters follow the current decimal separator, so the point is refused under
  // these settings.
  EXPECT_TRUE(Float->IsValidChar(U','));
  EXPECT_FALSE(Float->IsValidChar(U'.'));
}

// A field's own limits are narrower than its kind's range. Values outside 1 to 10 are refused
// through the typed setter and through SetText, and the message names the limits.
TEST_F(TFieldKinds, OwnRangesOfNumbers) {
  auto* Integer = static_cast<TIntegerField*>(F("I"));
  Integer->SetMinValue(1);
  Integer->SetMaxValue(10);
  EXPECT_THROW(Integer->SetAsInteger(11), EDatabaseError);
  try {
    Integer->SetText("0");
    FAIL();
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), "0 is not a valid value for field 'I'. The allowed range is 1 to 10");
  }
  // 10 is the upper limit itself, so it is accepted.
  Integer->SetAsInteger(10);
  auto* Float = static_cast<TFloatField*>(F("F"));
  // Only a maximum is set for the float. 1.75 is above 1.5 and refused, so the field stays null as
  // SetUp left it.
  Float->SetMaxValue(1.5);
  EXPECT_THROW(Float->SetAsFloat(1.75), EDatabaseError);
  EXPECT_TRUE(Float->IsNull());
}

// IsValidChar tells which characters a field takes as typed: digits and signs for integers, plus
// point and exponent letter for floats and BCD, any character for strings. Numbers align right,
// while strings, booleans and dates align left.
TEST_F(TFieldKinds, ValidCharactersAndAlignment) {
  struct TCharCase {
    const char* Field;
    char32_t Char;
    bool Valid;
  } Cases[] = {
      {"I", U'7', true}, {"I", U'-', true},      {"I", U'.', false}, {"I", U'e', false},
      {"F", U'.', true}, {"F", U'E', true},      {"F", U'x', false}, {"B", U'.', true},
      {"S", U'x', true}, {"S", U'\u00E9', true}, {"D", U'/', true},  {"W", U'+', true},
  };
  for (const TCharCase& Case : Cases) {
    // The character is traced as its code number, since char32_t has no direct text form.
    SCOPED_TRACE(std::string(Case.Field) + " " + std::to_string(static_cast<uint32_t>(Case.Char)));
    EXPECT_EQ(F(Case.Field)->IsValidChar(Case.Char), Case.Valid);
  }
  EXPECT_EQ(F("I")->Alignment(), taRightJustify);
  EXPECT_EQ(F("C")->Alignment(), taRightJustify);
  EXPECT_EQ(F("S")->Alignment(), taLeftJustify);
  EXPECT_EQ(F("BO")->Alignment(), taLeftJustify);
  EXPECT_EQ(F("D")->Alignment(), taLeftJustify);
}

TEST_F(TFieldKinds, LabelsWidthsAndClasses) {
  // Without a label of its own, a field shows its name.
  EXPECT_EQ(F("S")->DisplayLabel(), "S");
  F("S")->SetDisplayLabel("Short name");
  EXPECT_EQ(F("S")->DisplayLabel(), "Short name");
  // A string's display width is its size, 5. The integer's width is 11 until SetDisplayWidth
  // replaces it.
  EXPECT_EQ(F("S")->DisplayWidth(), 5);
  EXPECT_EQ(F("I")->DisplayWidth(), 11);
  F("I")->SetDisplayWidth(4);
  EXPECT_EQ(F("I")->DisplayWidth(), 4);
  // Each kind must create its own field class under the class library's name and keep the type it
  // was defined with.
  struct TClassCase {
    const char* Field;
    const char* ClassName;
    TFieldType Type;
  } Cases[] = {
      {"S", "TStringField", ftString},      {"I", "TIntegerField", ftInteger},
      {"SI", "TSmallintField", ftSmallint}, {"W", "TWordField", ftWord},
      {"L", "TLargeintField", ftLargeint},  {"F", "TFloatField", ftFloat},
      {"C", "TCurrencyField", ftCurrency},  {"B", "TBCDField", ftBCD},
      {"BO", "TBooleanField", ftBoolean},   {"D", "TDateField", ftDate},
      {"T", "TTimeField", ftTime},          {"DT", "TDateTimeField", ftDateTime},
      {"M", "TMemoField", ftMemo},          {"G", "TBlobField", ftBlob},
  };
  for (const TClassCase& Case : Cases) {
    SCOPED_TRACE(Case.Field);
    EXPECT_EQ(F(Case.Field)->ClassName(), Case.ClassName);
    EXPECT_EQ(F(Case.Field)->DataType(), Case.Type);
  }
  // Currency derives from the float field and date from the date-time field, but the BCD field is
  // not a float field.
  EXPECT_TRUE(F("C")->InheritsFrom("TFloatField"));
  EXPECT_FALSE(F("B")->InheritsFrom("TFloatField"));
  EXPECT_TRUE(F("D")->InheritsFrom("TDateTimeField"));
  EXPECT_TRUE(F("M")->IsBlob());
  // FieldNo counts from 1 in definition order and Index from 0, so I, defined second, has 2 and 1.
  EXPECT_EQ(F("I")->FieldNo(), 2);
  EXPECT_EQ(F("I")->Index(), 1);
}

// A single field can be made read-only, and a read-only data set makes every field unmodifiable.
// Writing a read-only field raises an error naming it.
TEST_F(TFieldKinds, ReadOnlyAndCanModify) {
  EXPECT_TRUE(F("S")->CanModify());
  F("S")->SetReadOnly(true);
  EXPECT_FALSE(F("S")->CanModify());
  try {
    F("S")->SetAsString("x");
    FAIL();
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), "Field 'S' cannot be modified");
  }
  // Cancel drops the appended record before the whole data set is switched to read-only.
  Set->Cancel();
  Set->SetReadOnly(true);
  EXPECT_FALSE(F("I")->CanModify());
}

// OnValidate runs before a new value is kept and can refuse it by throwing. OnChange runs only
// after a kept change. OnGetText and OnSetText take over the field's text conversions.
TEST_F(TFieldKinds, ValidateChangeAndTextEvents) {
  TField* Name = F("S");
  std::vector<std::string> Seen;
  Name->OnValidate = TFieldNotifyEvent([&](TField* Field) {
    Seen.push_back("validate " + Field->AsString());
    if (Field->AsString() == "bad") throw EDatabaseError("bad value");
  });
  Name->OnChange = TFieldNotifyEvent([&](TField* Field) { Seen.push_back("change " + Field->AsString()); });
  Name->SetAsString("good");
  EXPECT_THROW(Name->SetAsString("bad"), EDatabaseError);
  EXPECT_EQ(Name->AsString(), "good");
  // The order shows that validation comes before change, and that the refused bad never reached
  // OnChange.
  EXPECT_EQ(Seen, (std::vector<std::string>{"validate good", "change good", "validate bad"}));
  // Display is true for DisplayText and false for Text, so one handler can write the two texts
  // differently.
  Name->OnGetText = TFieldGetTextEvent([](TField* Field, std::string& Text, bool Display) {
    Text = (Display ? "<" : "[") + Field->AsString() + (Display ? ">" : "]");
  });
  Name->OnSetText =
      TFieldSetTextEvent([](TField* Field, const std::string& Text) { Field->SetAsString(Text + "!"); });
  EXPECT_EQ(Name->DisplayText(), "<good>");
  EXPECT_EQ(Name->Text(), "[good]");
  Name->SetText("ok");
  EXPECT_EQ(Name->AsString(), "ok!");
}

// Memo and blob contents are reached as streams, as lines of text and as raw bytes. A read stream
// refuses writes, and the bytes a write stream takes are in the field once it is gone.
TEST_F(TFieldKinds, BlobsStreamsAndLines) {
  auto* Memo = static_cast<TBlobField*>(F("M"));
  Memo->SetAsString("first\nsecond");
  // Opens the memo's current content for reading. Its Size gives the byte count used to size the
  // buffer.
  std::unique_ptr<TStream> Reader = Set->CreateBlobStream(Memo, bmRead);
  std::string Read(static_cast<size_t>(Reader->Size()), '\0');
  Reader->ReadBuffer(Read.data(), static_cast<int32_t>(Read.size()));
  EXPECT_EQ(Read, "first\nsecond");
  // A stream opened with bmRead raises EWriteError on any write.
  EXPECT_THROW(Reader->Write("x", 1), EWriteError);
  // 12 bytes: five for first, one for the newline and six for second.
  EXPECT_EQ(Memo->BlobSize(), 12);
  TStringList Lines;
  // The newline splits the memo into two lines.
  Memo->AssignToStrings(Lines);
  EXPECT_EQ(Lines.Count(), 2);
  Lines.Add("third");
  Memo->AssignStrings(Lines);
  // The list's Text joins its lines with its own line breaks, and the memo must hold exactly that
  // text.
  EXPECT_EQ(Memo->AsString(), Lines.Text());
  {
    // The braces end the writer before the field is read back.
    std::unique_ptr<TStream> Writer = Set->CreateBlobStream(F("G"), bmWrite);
    Writer->WriteBuffer("\x01\x02\x00\x03", 4);
  }
  // The length argument keeps the zero byte, which a plain C string would stop at.
  EXPECT_EQ(F("G")->AsString(), std::string("\x01\x02\x00\x03", 4));
  // A blob's display text names its kind, not its content.
  EXPECT_EQ(F("G")->DisplayText(), "(BLOB)");
  TMemoryStream Copy;
  static_cast<TBlobField*>(F("G"))->SaveToStream(Copy);
  EXPECT_EQ(Copy.Size(), 4);
}

// Fields made apart from the data set and attached by SetDataSet become its fields. At Open each
// is matched by name against a definition of the same type, and a mismatch keeps the set closed.
TEST(Fields, PersistentFieldsBindByNameAndType) {
  TOwned<TComponent> Form(new TComponent(nullptr));
  // The form is the owner passed to the data set and to every field, so they all go with it.
  auto* Set = new TMemoryDataSet(Form.get());
  Set->FieldDefs()->Add("Code", ftInteger);
  Set->FieldDefs()->Add("Title", ftString, 10);
  auto* Title = new TStringField(Form.get());
  Title->SetFieldName("Title");
  Title->SetDataSet(Set);
  // A form writes the field inside its data set, and reading it back joins them.
  std::vector<TComponent*> Children;
  // GetChildren hands back the fields the data set writes as its own children.
  Set->GetChildren([&](TComponent* Child) { Children.push_back(Child); }, Form.get());
  EXPECT_EQ(Children, std::vector<TComponent*>{Title});
  EXPECT_EQ(Title->GetParentComponent(), Set);
  Set->Open();
  // Two definitions exist, but only the one persistent field does, so Code gets no field.
  EXPECT_EQ(Set->FieldCount(), 1);  // persistent fields replace the default ones
  // FieldNo follows the definition order, in which Title is second.
  EXPECT_EQ(Title->FieldNo(), 2);
  EXPECT_FALSE(Set->DefaultFields());
  try {
    // Attaching a field to an open data set is refused. The throw skips FAIL, and the form still
    // owns Other.
    auto* Other = new TStringField(Form.get());
    Other->SetFieldName("Code");
    Other->SetDataSet(Set);
    FAIL();
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), "Cannot perform this operation on an open dataset");
  }
  Set->Close();
  // Attaching is allowed while closed. Code is an integer column and this is a string field, so
  // the mismatch surfaces at Open.
  auto* Wrong = new TStringField(Form.get());
  Wrong->SetFieldName("Code");
  Wrong->SetDataSet(Set);
  try {
    Set->Open();
    FAIL();
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), "Type mismatch for field 'Code', expecting: String actual: Integer");
  }
  // The failed Open leaves the data set inactive.
  EXPECT_FALSE(Set->Active());
  // Once the mismatched field is removed, the next Open succeeds.
  Wrong->Free();
  Set->Open();
  EXPECT_TRUE(Set->Active());
  Title->Free();  // freeing a field closes its data set and leaves its list
  EXPECT_FALSE(Set->Active());
  // Title was the only persistent field, so none remain.
  EXPECT_EQ(Set->FieldCount(), 0);
}

}  // namespace

// A text compared with a whole number (a filter's or a key's constant against a large-integer
// field) compares exactly: past 2^53 two whole numbers can be one double.
TEST(FieldValues, TextAgainstAWholeNumberComparesExactly) {
  // 2^53 is where doubles stop holding every whole number, so 9007199254740993 would become
  // 9007199254740992 as a double. The first two cases would then compare equal. The fraction cases
  // show that non-whole texts still compare by value.
  const int64_t Edge = int64_t{1} << 53;
  const struct {
    const char* Text;
    int64_t Number;
    int Expected;
  } Cases[] = {
      {"9007199254740993", Edge, 1},
      {"9007199254740992", Edge + 1, -1},
      {"9007199254740992", Edge, 0},
      {"-9223372036854775808", INT64_MIN, 0},
      {"1.5", 1, 1},
      {"0.5", 1, -1},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    // Each pair is compared both ways, and swapping the operands must flip the sign.
    EXPECT_EQ(CompareFieldValues(TFieldValue(std::string(Case.Text)), TFieldValue(Case.Number), false),
              Case.Expected);
    EXPECT_EQ(CompareFieldValues(TFieldValue(Case.Number), TFieldValue(std::string(Case.Text)), false),
              -Case.Expected);
  }
}
