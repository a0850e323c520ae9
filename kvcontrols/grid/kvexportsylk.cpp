// TkvExportOptions: the SYLK spreadsheet (see kvexport.h).

#include <algorithm>
#include <cmath>

#include "kvcontrols/editors/combos/kvcombobox.h"
#include "kvcontrols/grid/kvcheckbox.h"
#include "kvcontrols/grid/kvdbgrid.h"
#include "kvcontrols/grid/kvexport.h"
#include "kvcontrols/grid/kvradiogroup.h"
#include "platform/db/field.h"
#include "platform/forms/graphics/brush.h"
#include "platform/forms/graphics/font.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numberformat.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/unicode.h"

namespace {

// Any alignment other than right or centre falls back to "L", so every alignment yields a valid
// letter.
const char* SYLKAlign(TAlignment Alignment) {
  return Alignment == taRightJustify ? "R" : Alignment == taCenter ? "C" : "L";
}

// A text inside a record: its semicolons doubled.
// The display of a mapped combo box's entry ("display<TAB>value") whose value is Value; Value
// itself when no entry has it.
std::string MappedEntry(TkvDBComboBox* Combo, const std::string& Value) {
  // Each item is "display<TAB>value"; items without a TAB are skipped, and a missing list returns
  // Value unchanged.
  TStrings* Items = Combo->Items();
  for (int Index = 0; Items && Index < Items->Count(); ++Index) {
    const std::string Item = Items->Strings(Index);
    const size_t Tab = Item.find('\t');
    // The value comparison ignores case and the first matching item wins, e.g. an item
    // "Open<TAB>1" turns the value "1" into "Open".
    if (Tab != std::string::npos && SameText(Item.substr(Tab + 1), Value)) return Item.substr(0, Tab);
  }
  return Value;
}

// Doubling keeps a semicolon inside a cell value from being read as a field separator, e.g. "a;b"
// becomes "a;;b".
std::string SYLKText(const std::string& Text) {
  std::string Result;
  for (char C : Text) {
    Result += C;
    if (C == ';') Result += ';';
  }
  return Result;
}

// Part Part (1-based) of a "~"-separated title; empty when it has fewer parts.
std::string TitlePart(const std::string& Title, int Part) {
  size_t Start = 0;
  // Skips Part - 1 tildes; a Part of 1 or less skips none and returns the first part. Example:
  // "Sales~Q1" gives "Sales" for 1, "Q1" for 2 and "" for 3.
  for (int Number = 1; Number < Part; ++Number) {
    const size_t Tilde = Title.find('~', Start);
    if (Tilde == std::string::npos) return std::string();
    Start = Tilde + 1;
  }
  const size_t End = Title.find('~', Start);
  return Title.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
}

// The returned format is only a default: SYLKHeader passes it to the grid's OnExportSYLKFormat
// hook, which may replace it before it is deduplicated.
std::string FormatOf(TFieldType Type) {
  switch (Type) {
    case ftCurrency:
      return "\"$\"#,##0.00_);;[Red]\\(\"$\"#,##0.00\\)";
    case ftDate:
      return "m/d/yyyy";
    case ftTime:
      return "h:mm\\ AM/PM";
    case ftDateTime:
      return "m/d/yyyy\\ h:mm\\ AM/PM";
    default:
      return "General";
  }
}

// A number as a spreadsheet reads it, whatever the locale's decimal separator.
std::string NumberText(long double Value) {
  // A copy of the settings is changed, so the application's own decimal separator stays as it is;
  // 1.5 comes out "1.5" even where the locale writes "1,5".
  TFormatSettings Settings = FormatSettings();
  Settings.DecimalSeparator = '.';
  return FloatToStr(Value, Settings);
}

// Only name, size and style are compared, the same three properties kvSYLKFontRecord writes, so
// two fonts that match here produce the same font record.
bool SameFont(TFont* A, TFont* B) {
  return A->Name() == B->Name() && A->Size() == B->Size() && A->Style() == B->Style();
}

}  // namespace

std::string kvSYLKFontRecord(TFont* Font) {
  std::string Letters;
  const TFontStyles Styles = Font->Style();
  if (Styles.Contains(fsBold)) Letters += 'B';
  if (Styles.Contains(fsItalic)) Letters += 'I';
  if (Styles.Contains(fsUnderline)) Letters += 'U';
  if (Styles.Contains(fsStrikeOut)) Letters += 'S';
  // Size is written times 20, e.g. a bold italic 10-point font gives ";M200;SBI"; with no style
  // the ";S" part is left out.
  return "P;F" + Font->Name() + ";M" + std::to_string(Font->Size() * 20) +
         (Letters.empty() ? "" : ";S" + Letters);
}

// Fonts are deduplicated by their record text; the returned index is the font's position in
// FSYLKFonts, which SYLKFinish writes out in the same order so the "M" references in cells line
// up.
int TkvExportOptions::RegisterSYLKFont(TFont* Font) {
  const std::string Record = kvSYLKFontRecord(Font);
  const auto Found = std::find(FSYLKFonts.begin(), FSYLKFonts.end(), Record);
  if (Found != FSYLKFonts.end()) return int(Found - FSYLKFonts.begin());
  FSYLKFonts.push_back(Record);
  return int(FSYLKFonts.size()) - 1;
}

std::string TkvExportOptions::SYLKHeader() {
  TkvDBGrid* Grid = FGrid;
  const int Mapped = Grid->FieldCount();
  const bool RecordNo = FOptions.Contains(esoShowRecordNo);
  // Registration order makes the title font index 0 and the grid font index 1, unless both give
  // the same record and share 0; SYLKRow's record-number cell relies on this.
  FSYLKFonts.clear();
  RegisterSYLKFont(Grid->TitleFont());
  RegisterSYLKFont(Grid->Font());

  std::string Text = "ID;PQRK 3000;N;E\r\n";
  // Format 0 is always "General"; each mapped data column then gets the index of its format in
  // FSYLKFormatOf, and equal formats share one entry, e.g. two date columns both point at
  // "m/d/yyyy".
  FSYLKFormats.assign(1, "General");
  FSYLKFormatOf.assign(size_t(Mapped), 0);
  for (int Index = 0; Index < Mapped; ++Index) {
    TField* Field = Grid->Fields(Index);
    std::string Format = FormatOf(Field ? Field->DataType() : ftUnknown);
    Grid->OnExportSYLKFormat(Grid, Field, Format);
    auto Found = std::find(FSYLKFormats.begin(), FSYLKFormats.end(), Format);
    if (Found == FSYLKFormats.end()) Found = FSYLKFormats.insert(FSYLKFormats.end(), Format);
    FSYLKFormatOf[size_t(Index)] = int(Found - FSYLKFormats.begin());
  }
  for (const std::string& Format : FSYLKFormats) Text += "P;P" + Format + "\r\n";
  // The Y count is left empty here; SYLKFinish fills in the row count once the number of records
  // is known. X counts exported columns plus the record-number column.
  Text += "B;Y;X" + std::to_string(int(FColumns.size()) + (RecordNo ? 1 : 0)) + "\r\n";
  Text += "F;G;M255\r\n";
  int Position = 1;
  // The record-number column takes position 1 with width 10, so data columns then start at 2.
  if (RecordNo) Text += "F;W1 1 10\r\n", ++Position;
  for (int Index : FColumns) {
    TField* Field = Grid->Fields(Index);
    // With esoBestColFit the field's own display width is used when the column has a field;
    // otherwise the grid column's width is.
    const int Width = FOptions.Contains(esoBestColFit) && Field
                          ? Field->DisplayWidth()
                          : Grid->ColumnOfDataCol(Index)->DisplayWidth();
    Text += "F;W" + std::to_string(Position) + " " + std::to_string(Position) + " " + std::to_string(Width) +
            "\r\n";
    ++Position;
  }

  if (FOptions.Contains(esoShowHeader)) {
    // At least one title line is written. GroupLines is half of them rounded down, e.g. 4 lines
    // give 2 group lines above 2 label lines, and 3 lines give 1 above 2.
    const int Lines = std::max(1, Grid->TitleLines());
    const int GroupLines = Lines / 2;
    for (int Line = 1; Line <= Lines; ++Line) {
      const std::string Y = std::to_string(Line);
      int X = RecordNo ? 1 : 0;
      if (RecordNo)
        Text += Line == 1 ? std::string("F;SLRTM0;FG0C;Y1;X1\r\nC;K\"#\"\r\n")
                          : "F;SLRBM0;FG0C;Y" + Y + ";X1\r\n";
      for (int Index = 0; Index < Mapped;) {
        TkvColumn* Column = Grid->ColumnOfDataCol(Index);
        const std::string Group = Column->GroupName();
        if (!Group.empty() && Line <= std::max(1, GroupLines)) {
          // The group's name over its columns: the first cell holds it, the others are empty.
          int Span = 1;
          // Count cells are written for the group, and Index then moves past Span data columns at
          // once.
          const int Count = GroupRun(Index, Span);
          // The lower edge is drawn on the group cells from the last group line on.
          const std::string Bottom = Line >= GroupLines ? "B" : "";
          for (int Cell = 0; Cell < Count; ++Cell) {
            const std::string Pos = std::to_string(++X);
            if (Cell == 0)
              Text += (Line == 1 ? "F;SLTM0;FG0C;Y1;X" : "F;SL" + Bottom + "M0;FG0C;Y" + Y + ";X") + Pos +
                      "\r\nC;K\"" + SYLKText(TitlePart(Group, Line)) + "\"\r\n";
            else
              Text += (Line == 1 ? std::string("F;STM0;FG0C;X") : "F;S" + Bottom + "M0;FG0C;X") + Pos +
                      "\r\nC;K\"\"\r\n";
          }
          Index += Span;
          continue;
        }
        // A column that is not exported advances Index but takes no X position.
        if (!IsExported(Index)) {
          ++Index;
          continue;
        }
        // Title attributes start from the grid's title settings; with esoDynamicColors the grid's
        // handler may change font, alignment and color per field, and a changed font becomes a new
        // font record.
        TFont Font;
        Font.Assign(Grid->TitleFont());
        TBrush Brush;
        Brush.SetColor(Grid->TitleColor());
        TAlignment Alignment = Grid->TitleAlignment();
        if (FOptions.Contains(esoDynamicColors))
          Grid->DoCalcTitleAttributes(Column->FieldName(), &Font, Alignment, &Brush);
        const int FontIndex = RegisterSYLKFont(&Font);
        const bool UnderGroup = !Group.empty();
        const int Part = UnderGroup ? Line - GroupLines : Line;
        const bool Top = UnderGroup ? Line - 2 < GroupLines : Line == 1;
        Text += std::string("F;SLR") + (Top ? "T" : "") + (Line == Lines ? "B" : "") + "M" +
                std::to_string(FontIndex) + ";FG0" + SYLKAlign(Alignment) + ";Y" + Y + ";X" +
                std::to_string(++X) + "\r\n";
        const std::string Title = TitlePart(Column->DisplayLabel(), Part);
        // An empty title part writes only the format record, leaving the cell without a value.
        if (!Title.empty()) Text += "C;K\"" + SYLKText(Title) + "\"\r\n";
        ++Index;
      }
    }
  }
  return Text + "\r\n";
}

std::string TkvExportOptions::SYLKRow() {
  TkvDBGrid* Grid = FGrid;
  const bool RecordNo = FOptions.Contains(esoShowRecordNo);
  // Data rows follow the title lines, e.g. FCounter 3 with 2 title lines lands on row 5;
  // SYLKFinish counts the title lines the same way.
  const int Row = FCounter + (FOptions.Contains(esoShowHeader) ? std::max(1, Grid->TitleLines()) : 0);
  const std::string Y = std::to_string(Row);
  std::string Text;
  // The record-number cell uses font 1 only when the grid font differs from the title font,
  // matching the indexes SYLKHeader registered first.
  if (RecordNo)
    Text += std::string("F;SLRTBM") + (SameFont(Grid->TitleFont(), Grid->Font()) ? "0" : "1") + ";FG0L;Y" +
            Y + ";X1\r\nC;K" + std::to_string(FCounter) + "\r\n";
  int X = RecordNo ? 1 : 0;
  for (int Index : FColumns) {
    TField* Field = Grid->Fields(Index);
    TFont Font;
    Font.Assign(Grid->Font());
    TBrush Brush;
    Brush.SetColor(Grid->Color());
    if (FOptions.Contains(esoDynamicColors))
      Grid->DoCalcCellColors(Field, TGridDrawState{}, false, &Font, &Brush);
    // A dynamic cell font may add a new record to FSYLKFonts while rows are written, which is why
    // the font records are only written out by SYLKFinish.
    const std::string FontIndex = std::to_string(RegisterSYLKFont(&Font));
    const TFieldType Type = Field ? Field->DataType() : ftUnknown;
    const std::string Where = std::string(";FG0") + SYLKAlign(Field ? Field->Alignment() : taLeftJustify) +
                              ";Y" + Y + ";X" + std::to_string(++X) + "\r\n";
    const bool Numeric =
        Type == ftFloat || Type == ftCurrency || Type == ftDate || Type == ftTime || Type == ftDateTime;
    // Only float, currency and date/time types reference a format, by the index SYLKHeader stored
    // for this data column, so SYLKHeader has to run before the first row.
    if (Numeric)
      Text += "F;P" + std::to_string(FSYLKFormatOf[size_t(Index)]) + ";SLTRBM" + FontIndex + Where;
    else
      Text += "F;SLTRBM" + FontIndex + Where;

    // A null value, or a column without a field, gets an empty quoted cell, which still keeps the
    // format record written above.
    if (!Field || Field->IsNull()) {
      Text += "C;K\"\"\r\n";
      continue;
    }
    // A value that is no number (NaN or an infinity left by a computation) has no number record:
    // its bare text made the sheet unreadable. It goes as the text the grid shows.
    if (Numeric && !std::isfinite(Field->AsFloat())) {
      Text += "C;K\"" + SYLKText(Grid->GetFieldText(Index)) + "\"\r\n";
      continue;
    }
    switch (Type) {
      case ftSmallint:
      case ftInteger:
      case ftWord:
      case ftLargeint: {
        // The number itself: a display format with separators would make it text. With
        // esoAddControls a number a control shows as a text (a mapped combo box's entry, a check
        // box's caption, a radio button's item) goes as that text.
        std::string Shown;
        bool AsText = false;
        // The cache is indexed by grid column, so the indicator offset is added to the data column
        // index.
        TkvCacheColInfoItem* Cache = Grid->ColumnCache(Index + Grid->IndicatorOffset());
        TWinControl* Control = Cache && Cache->CellKind == TkvCellKind::CustomEdit ? Cache->Control : nullptr;
        if (FOptions.Contains(esoAddControls) && Control) {
          if (auto* Combo = dynamic_cast<TkvDBComboBox*>(Control)) {
            // A combo box without a map list leaves AsText false, and the number is written as it
            // is.
            AsText = Combo->MapList();
            Shown = MappedEntry(Combo, Grid->GetFieldText(Index));
          } else if (auto* Check = dynamic_cast<TkvCheckBox*>(Control)) {
            AsText = true;
            // Only the value 1 counts as checked; 0 or any other number gives the unchecked text.
            Shown = Field->AsLargeInt() == 1 ? Check->DisplayValueChecked() : Check->DisplayValueUnchecked();
          } else if (auto* Radio = dynamic_cast<TkvRadioGroup*>(Control)) {
            AsText = true;
            Shown = Grid->GetFieldText(Index);
            // When the radio group has no caption for the value, the grid text itself is kept.
            if (std::string Caption = Radio->GetCaptionOfValue(Shown); !Caption.empty()) Shown = Caption;
          }
        }
        // Texts are always quoted, as every other text of the sheet.
        if (AsText)
          Text += "C;K\"" + SYLKText(Shown) + "\"\r\n";
        else
          Text += "C;K" + std::to_string(Field->AsLargeInt()) + "\r\n";
        break;
      }
      case ftBoolean:
        Text += "C;K" + QuoteField(Field->AsBoolean() ? "TRUE" : "FALSE") + "\r\n";
        break;
      case ftFloat:
      case ftCurrency:
      case ftDateTime:
        // Date-times keep the whole serial number, day part and time fraction together.
        Text += "C;K" + NumberText(Field->AsFloat()) + "\r\n";
        break;
      case ftTime: {
        const double Value = Field->AsDateTime();
        // Only the fraction is kept, e.g. 45000.75 becomes 0.75.
        Text += "C;K" + NumberText(Value - std::trunc(Value)) + "\r\n";
        break;
      }
      case ftDate:
        // Only the day part is kept, e.g. 45000.75 becomes 45000, written as an integer.
        Text += "C;K" + std::to_string(int64_t(std::trunc(Field->AsDateTime()))) + "\r\n";
        break;
      default: {
        std::string Value = Grid->GetFieldText(Index);
        // CRLF pairs are replaced first so each becomes one space: "a\r\nb" gives "a b", not "a
        // b".
        for (size_t At = Value.find("\r\n"); At != std::string::npos; At = Value.find("\r\n", At))
          Value.replace(At, 2, " ");
        // A lone line feed or return (text typed here ends its lines so) would end the record
        // inside its quotes as well.
        for (char& Ch : Value)
          if (Ch == '\n' || Ch == '\r') Ch = ' ';
        // A text longer than 255 characters, as Utf8Length counts them, is cut at the byte offset
        // Utf8OffsetOf returns for 255.
        if (Utf8Length(Value) > 255) Value.resize(Utf8OffsetOf(Value, 255));
        // Always in quotes: an unquoted text is read as a number or an error.
        Text += Value.empty() ? std::string("C;K\"\"\r\n") : "C;K\"" + SYLKText(Value) + "\"\r\n";
      }
    }
  }
  return Text;
}

// Runs after the last row; Records is the number of data rows, which with the title lines gives
// the sheet's height.
std::string TkvExportOptions::SYLKFinish(std::string Text, int Records) {
  Text += "E";
  // Same title-line count as SYLKRow, e.g. 50 records and 2 title lines give 52 rows.
  const int Rows = Records + (FOptions.Contains(esoShowHeader) ? std::max(1, FGrid->TitleLines()) : 0);
  const size_t Bounds = Text.find("B;Y;");
  // Without the bounds record, Text is returned with only the end record appended.
  if (Bounds == std::string::npos) return Text;
  // Bounds still points at the bounds record after the replace, so the fonts inserted there come
  // right before it, in registration order, after every header and row font has been registered.
  Text.replace(Bounds, 4, "B;Y" + std::to_string(Rows) + ";");
  std::string Fonts;
  for (const std::string& Record : FSYLKFonts) Fonts += Record + "\r\n";
  Text.insert(Bounds, Fonts);
  return Text;
}
