// TkvExportOptions: the HTML table (see kvexport.h).

#include <cmath>
#include <cstdio>

#include "kvcontrols/editors/combos/kvcombobox.h"
#include "kvcontrols/grid/kvcheckbox.h"
#include "kvcontrols/grid/kvdbgrid.h"
#include "kvcontrols/grid/kvexport.h"
#include "kvcontrols/grid/kvradiogroup.h"
#include "platform/db/field.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/graphics/brush.h"
#include "platform/forms/graphics/font.h"
#include "platform/gdi/colors.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/unicode.h"

namespace {

// The low byte comes first in the text: a value of 0x00336699 gives "996633". Six hex digits and
// the terminator fill the eight-byte buffer.
std::string Hex(TColor Color) {
  const int32_t RGB = ColorToRGB(Color);
  char Text[8];
  std::snprintf(Text, sizeof Text, "%2.2x%2.2x%2.2x", RGB & 0xFF, (RGB >> 8) & 0xFF, (RGB >> 16) & 0xFF);
  return Text;
}

std::string BgColor(TColor Color) {
  return "BGCOLOR=#" + Hex(Color);
}

// The font name is escaped because it sits inside a double-quoted attribute; the size is written
// in points.
std::string Style(TFont* Font) {
  return "STYLE=\"font-family: " + kvHTMLEscape(Font->Name()) +
         ";font-size: " + std::to_string(Font->Size()) + "pt;color:#" + Hex(Font->Color()) + ";\"";
}

// Each later style wraps the earlier ones. Bold, italic and underline give
// <U><B><I>text</I></B></U>.
std::string Styled(std::string Text, TFont* Font) {
  const TFontStyles Styles = Font->Style();
  if (Styles.Contains(fsItalic)) Text = "<I>" + Text + "</I>";
  if (Styles.Contains(fsBold)) Text = "<B>" + Text + "</B>";
  if (Styles.Contains(fsUnderline)) Text = "<U>" + Text + "</U>";
  if (Styles.Contains(fsStrikeOut)) Text = "<STRIKE>" + Text + "</STRIKE>";
  return Text;
}

const char* Align(TAlignment Alignment) {
  return Alignment == taRightJustify ? "right" : Alignment == taCenter ? "center" : "left";
}

// Only name, size and colour are compared, since those are all Style writes. Bold, italic and the
// rest reach the cell through Styled's tags instead, so a font that differs only in style adds no
// STYLE attribute.
bool SameLook(TFont* A, TFont* B) {
  return A->Name() == B->Name() && A->Size() == B->Size() && A->Color() == B->Color();
}

// The text escaped, its line ends as line breaks.
std::string CellHTML(const std::string& Text) {
  // Escaping comes first; it leaves CR and LF as they are, so they can still be found here.
  // "a\r\nb\nc" becomes "a<BR>b<BR>c": a CR LF pair gives one break, a lone LF gives one, and a
  // lone CR is kept.
  std::string Escaped = kvHTMLEscape(Text);
  std::string Result;
  for (size_t Index = 0; Index < Escaped.size(); ++Index) {
    if (Escaped[Index] == '\r' && Index + 1 < Escaped.size() && Escaped[Index + 1] == '\n') {
      Result += "<BR>";
      ++Index;
    } else if (Escaped[Index] == '\n') {
      Result += "<BR>";
    } else {
      Result += Escaped[Index];
    }
  }
  return Result;
}

std::string TitleHTML(const std::string& Title) {
  std::string Result;
  // A tilde in a title marks a line break; the text export turns it into a blank. kvHTMLEscape
  // passes '~' through unchanged, so it can still be checked after escaping.
  for (char C : kvHTMLEscape(Title)) {
    if (C == '~')
      Result += "<BR>";
    else
      Result += C;
  }
  return Result;
}

// Whether Value is one of the ";"-separated alternatives of a check box's value list.
bool IsOneOf(const std::string& Value, const std::string& Alternatives) {
  // For "Yes;Y" the first pass compares Value with "Yes" (End 3). The second compares it with "Y"
  // from Start 4, where End is npos and the loop ends. An empty list is still compared once,
  // against "".
  size_t Start = 0;
  for (;;) {
    const size_t End = Alternatives.find(';', Start);
    if (SameText(Value,
                 Alternatives.substr(Start, End == std::string::npos ? std::string::npos : End - Start)))
      return true;
    if (End == std::string::npos) return false;
    Start = End + 1;
  }
}

// Whether a cell's text stands for an entry of a control: the grid shows a field's own text,
// which is the entry's stored value unless the field maps it to the caption.
bool Shows(const std::string& Value, const std::string& Caption, const std::string& Stored) {
  return SameText(Value, Caption) || SameText(Value, Stored);
}

const char* const CheckedInput = "<input align=\"middle\" type=\"checkbox\" checked >";
const char* const UncheckedInput = "<INPUT ALIGN=\"middle\" TYPE=\"checkbox\" >";

std::string WithoutTrailingBlanks(std::string Text) {
  while (!Text.empty() && Text.back() == ' ') Text.pop_back();
  return Text;
}

}  // namespace

// Builds the result in one pass over the bytes of Text.
std::string kvHTMLEscape(const std::string& Text) {
  std::string Result;
  Result.reserve(Text.size());
  for (size_t At = 0; At < Text.size();) {
    const char C = Text[At];
    // The continue below skips ++At, so for these bytes the loop relies on Utf8Decode to move At
    // past the character it reads.
    if (static_cast<unsigned char>(C) >= 0x80) {
      // The page names no character set, and readers without one take its bytes for their own
      // 8-bit code page: "M\xc3\xbcller" would come out as "MÃ¼ller". A character reference reads
      // the same in every reader.
      Result += "&#" + std::to_string(uint32_t(Utf8Decode(Text, At))) + ';';
      continue;
    }
    // An ASCII byte moves At on by exactly one before it is written or replaced.
    ++At;
    switch (C) {
      case '&':
        Result += "&amp;";
        break;
      case '<':
        Result += "&lt;";
        break;
      case '>':
        Result += "&gt;";
        break;
      case '"':
        Result += "&quot;";
        break;
      default:
        Result += C;
    }
  }
  return Result;
}

// Writes everything before the first record: the page head, the table start, the THEAD with the
// optional caption and title rows, and the optional TFOOT. It ends by opening TBODY, which HTMLRow
// fills and HTMLTrailer closes.
std::string TkvExportOptions::HTMLHeader() {
  TkvDBGrid* Grid = FGrid;
  TFont* TitleFont = Grid->TitleFont();
  const int Mapped = Grid->FieldCount();
  const bool RecordNo = FOptions.Contains(esoShowRecordNo);
  std::string Text =
      "<HTML>\r\n<HEAD>\r\n<TITLE>" + kvHTMLEscape(ResolvedFileName()) + "</TITLE>\r\n</HEAD>\r\n<BODY>\r\n";
  // The table direction follows the grid's BiDiMode. With esoTransparentGrid the table gets no
  // BGCOLOR, so the page background shows through.
  Text += "<TABLE ALIGN=Center BORDER=\"" + std::to_string(FHTMLBorderWidth) +
          "\" CELLPADDING=\"1\" CELLSPACING=\"0\"" +
          (Grid->BiDiMode() != bdLeftToRight ? " dir=\"RTL\"" : " dir=\"LTR\"") +
          (FOptions.Contains(esoTransparentGrid) ? std::string(">") : " " + BgColor(Grid->Color()) + ">") +
          "\r\n<THEAD>\r\n";
  // The caption spans every mapped column, exported or not, plus the record-number column.
  if (FOptions.Contains(esoShowHeader) && FOptions.Contains(esoShowTitle))
    Text += "<TR " + Style(TitleFont) + " " + BgColor(Grid->TitleColor()) + ">\r\n<TH colspan=\"" +
            std::to_string(Mapped + (RecordNo ? 1 : 0)) + "\" scope=\"colgroup\">" +
            kvHTMLEscape(FTitleName) + "</TH>\r\n</TR>\r\n";

  if (FOptions.Contains(esoShowHeader)) {
    bool Grouped = false;
    // Pass 1 writes group headers, which span their exported columns, and the titles of ungrouped
    // columns, which span two rows. Pass 2 writes the titles of grouped columns under their
    // headers, and it runs only when pass 1 wrote a group header.
    for (int Pass = 1; Pass <= 2; ++Pass) {
      if (Pass == 2 && !Grouped) break;
      Text += "<TR " + Style(TitleFont) + " ALIGN=" + Align(Grid->TitleAlignment()) + ">\r\n";
      if (Pass == 1 && RecordNo)
        Text += "<TD ALIGN=\"CENTER\" " + Style(TitleFont) + " SCOPE=\"col\" bgcolor=#" +
                Hex(Grid->TitleColor()) + " RowSpan=\"2\">" + Styled("#", TitleFont) + "</TD>\r\n";
      for (int Index = 0; Index < Mapped;) {
        TkvColumn* Column = Grid->ColumnOfDataCol(Index);
        const std::string Group = Column->GroupName();
        // For a group of three columns with two exported, GroupRun gives Count 2 and Span 3. The
        // header then spans 2 and Index jumps by 3. A group with no exported column writes nothing
        // and is skipped whole.
        if (!Group.empty() && Pass == 1) {
          int Span = 1;
          const int Count = GroupRun(Index, Span);
          if (Count > 0) {
            TFont Font;
            Font.Assign(TitleFont);
            TBrush Brush;
            Brush.SetColor(Grid->TitleColor());
            TAlignment Alignment = Grid->TitleAlignment();
            if (FOptions.Contains(esoDynamicColors))
              Grid->DoCalcTitleAttributes(Group, &Font, Alignment, &Brush);
            const std::string Extra = SameLook(&Font, TitleFont) ? std::string() : " " + Style(&Font);
            Text += "<TD" + Extra + " SCOPE=\"col\" bgcolor=#" + Hex(Brush.Color()) +
                    " ALIGN=CENTER ColSpan=\"" + std::to_string(Count) + "\">" +
                    Styled(kvHTMLEscape(Group), &Font) + "</TD>\r\n";
            Grouped = true;
          }
          // Pass 1 handles the whole group in one step; its members' own titles wait for pass 2.
          Index += Span;
          continue;
        }
        // Unexported columns are skipped. So are ungrouped columns in pass 2, because their pass-1
        // cell already spans both rows.
        if (!IsExported(Index) || (Pass == 2 && Group.empty())) {
          ++Index;
          continue;
        }
        TFont Font;
        Font.Assign(TitleFont);
        TBrush Brush;
        Brush.SetColor(Grid->TitleColor());
        TAlignment Alignment = Grid->TitleAlignment();
        if (FOptions.Contains(esoDynamicColors))
          Grid->DoCalcTitleAttributes(Column->FieldName(), &Font, Alignment, &Brush);
        const std::string Extra = SameLook(&Font, TitleFont) ? std::string() : " " + Style(&Font);
        Text += "<TD" + Extra + " ALIGN=\"" + Align(Alignment) + "\" SCOPE=\"col\" bgcolor=#" +
                Hex(Brush.Color()) + (Pass == 1 ? " RowSpan=\"2\">" : " >") +
                Styled(TitleHTML(Column->DisplayLabel()), &Font) + "</TD>\r\n";
        ++Index;
      }
      Text += "</TR>\r\n";
    }
    // Without groups an empty second row is added, so the RowSpan="2" cells of pass 1 still have a
    // row to span.
    if (!Grouped) Text += "<TR></TR>\r\n";
  }
  Text += "</THEAD>\r\n";

  // The footer needs both the export option and a grid that shows footers. Its cells follow the
  // exported columns, and an empty footer value becomes a non-breaking space.
  if (FOptions.Contains(esoShowFooter) && Grid->Options().Contains(dgShowFooter)) {
    Text += "<TFOOT " + Style(TitleFont) + " " + BgColor(Grid->FooterColor()) + ">\r\n";
    if (RecordNo) Text += "<TD>&nbsp;</TD>\r\n";
    for (int Index : FColumns) {
      const std::string Footer = Grid->ColumnOfDataCol(Index)->FooterValue();
      TField* Field = Grid->Fields(Index);
      if (Footer.empty())
        Text += "<TD>&nbsp;</TD>\r\n";
      else
        Text += std::string("<TD ALIGN=") + Align(Field ? Field->Alignment() : taLeftJustify) + " " +
                Style(Grid->Font()) + " " + BgColor(Grid->FooterCellColor()) + ">" + kvHTMLEscape(Footer) +
                "</TD>\r\n";
    }
    Text += "</TFOOT>\r\n";
  }
  return Text + "<TBODY>\r\n";
}

// Writes one table row for the data set's current record. WriteExport has already raised FCounter
// to this record's number.
std::string TkvExportOptions::HTMLRow() {
  TkvDBGrid* Grid = FGrid;
  TFont* GridFont = Grid->Font();
  std::string Text = "<TR VALIGN=\"TOP\" " + Style(GridFont) + ">\r\n";
  if (FOptions.Contains(esoShowRecordNo))
    Text += "<TD WIDTH=\"0*\" NOWRAP ALIGN=\"right\" scope=\"row\" " + Style(Grid->TitleFont()) + " " +
            BgColor(Grid->TitleColor()) + ">" + std::to_string(FCounter) + "</TD>\r\n";
  // Factor scales the widths so the exported columns add up to OutputWidthinTwips. For example,
  // FWidthSum 960 at 96 pixels per inch is 10 inches, or 14400 twips. A target of 7200 then gives
  // Factor 0.5, so a 100-pixel column is written as WIDTH="50". A zero target or a zero sum keeps
  // 1.0.
  const int PixelsPerInch = Screen ? Screen->PixelsPerInch() : 96;
  const double Factor = FOutputWidthinTwips != 0 && FWidthSum > 0
                            ? FOutputWidthinTwips / (double(FWidthSum) / PixelsPerInch * 1440.0)
                            : 1.0;
  for (int Index : FColumns) {
    TField* Field = Grid->Fields(Index);
    TkvCacheColInfoItem* Cache = Grid->ColumnCache(Index + Grid->IndicatorOffset());
    const TkvCellKind Kind = Cache ? Cache->CellKind : TkvCellKind::None;
    // Trailing blanks are dropped before the emptiness test, so an all-blank value also becomes
    // &nbsp;.
    std::string Value = WithoutTrailingBlanks(Grid->GetFieldText(Index));
    std::string Cell = Value.empty() ? std::string("&nbsp;") : CellHTML(Value);
    // A control replaces the escaped text only when HTMLControl returns one.
    if (FOptions.Contains(esoAddControls) && Cache)
      if (std::string Control = HTMLControl(Cache, Value); !Control.empty()) Cell = Control;
    // Any other kind of address makes kvGridLinkAddress return empty, and the cell keeps its plain
    // text.
    if (Kind == TkvCellKind::URLLink && FOptions.Contains(esoEmbedURL) && Field) {
      std::string Display, Address;
      Grid->SplitURLText(Field->DisplayText(), Display, Address);
      // Only web, file-transfer and mail addresses become links: the address comes from the data.
      const std::string Link = kvGridLinkAddress(Address);
      if (!Link.empty()) Cell = "<A href=\"" + kvHTMLEscape(Link) + "\">" + CellHTML(Display) + "</A>";
    }
    Text += "<TD NOWRAP";
    // Check-box cells get no ALIGN attribute.
    if (Kind != TkvCellKind::CheckBox)
      Text += std::string(" ALIGN=\"") + Align(Field ? Field->Alignment() : taLeftJustify) + "\"";
    TFont Font;
    Font.Assign(GridFont);
    TBrush Brush;
    Brush.SetColor(Grid->Color());
    const TColor Alternating = Grid->PaintOptions()->AlternatingRowColor();
    // FCounter is 1 for the first record, so the 2nd, 4th and other even records take the
    // alternating colour. clNone turns the colour off.
    if (FOptions.Contains(esoShowAlternating) && FCounter % 2 == 0 && Alternating != clNone)
      Brush.SetColor(Alternating);
    // The grid's handler can still override the font and the alternating background.
    if (FOptions.Contains(esoDynamicColors))
      Grid->DoCalcCellColors(Field, TGridDrawState{}, false, &Font, &Brush);
    // Attributes are written only where they differ from the row's style or the table's
    // background.
    if (!SameLook(&Font, GridFont)) Text += " " + Style(&Font);
    if (Brush.Color() != Grid->Color()) Text += " " + BgColor(Brush.Color());
    const int ColWidth = Grid->ColWidths(Index + Grid->IndicatorOffset());
    // Without esoBestColFit, each width is the grid's pixel width times Factor, truncated. With
    // it, rich-edit and shown memo columns keep their unscaled width and the others get "0*".
    if (!FOptions.Contains(esoBestColFit))
      Text += " WIDTH=\"" + std::to_string(int(std::trunc(ColWidth * Factor))) + "\" SCOPE=\"row\">";
    else if (Kind == TkvCellKind::RichEdit ||
             (Field && Field->DataType() == ftMemo && Grid->MemoAttributes().Contains(mGridShow)))
      Text += " WIDTH=\"" + std::to_string(ColWidth) + "\" SCOPE=\"row\">";
    else
      Text += " WIDTH=\"0*\" SCOPE=\"row\">";
    Text += Styled(Cell, &Font) + "</TD>\r\n";
  }
  return Text + "</TR>\r\n";
}

std::string TkvExportOptions::HTMLControl(TkvCacheColInfoItem* Cache, const std::string& Value) const {
  // A CheckBox cell is checked when its value equals the first of the column's control parameters.
  if (Cache->CellKind == TkvCellKind::CheckBox)
    return Value == kvControlTypeParameter(Cache->Parameters, 0) ? CheckedInput : UncheckedInput;
  if (Cache->CellKind != TkvCellKind::CustomEdit || !Cache->Control) return std::string();
  // The record number makes every record's control name unique.
  const std::string Counter = std::to_string(FCounter);
  if (auto* Radio = dynamic_cast<TkvRadioGroup*>(Cache->Control)) {
    // One group of buttons per record: the name keeps the records' choices apart.
    std::string Text;
    TStrings* Items = Radio->Items();
    for (int Index = 0; Items && Index < Items->Count(); ++Index) {
      const std::string ItemValue = Radio->GetItemValue(Index);
      Text += "<input align=\"middle\" type=\"radio\" value=\"" + kvHTMLEscape(ItemValue) +
              "\" name=\"radio" + Counter + "\"" +
              (Shows(Value, Radio->GetCaptionOfValue(ItemValue), ItemValue) ? " checked" : "") + ">" +
              kvHTMLEscape(Items->Strings(Index)) + "<BR>\r\n";
    }
    return Text;
  }
  // A check box's value list may hold alternatives ("Yes;Y"): any of them is checked.
  if (auto* Check = dynamic_cast<TkvCheckBox*>(Cache->Control))
    return IsOneOf(Value, Check->ValueChecked()) ? CheckedInput : UncheckedInput;
  if (auto* Combo = dynamic_cast<TkvDBComboBox*>(Cache->Control)) {
    std::string Text = "<Select Name=\"kvCombo" + Counter + "\">\r\n";
    TStrings* Items = Combo->Items();
    for (int Index = 0; Items && Index < Items->Count(); ++Index) {
      // A mapped entry is "display<TAB>value".
      const std::string Item = Items->Strings(Index);
      // Only a MapList combo is split at the tab. "Open\tO" gives Display "Open" and Stored "O",
      // and a cell showing either one is selected. Without a tab, both are the whole item.
      const size_t Tab = Combo->MapList() ? Item.find('\t') : std::string::npos;
      const std::string Display = Item.substr(0, Tab);
      const std::string Stored = Tab == std::string::npos ? Item : Item.substr(Tab + 1);
      Text += "<Option Value=\"" + kvHTMLEscape(Stored) + "\"" +
              (Shows(Value, Display, Stored) ? " selected" : "") + ">" + kvHTMLEscape(Display) + "\r\n";
    }
    return Text + "</Select>\r\n";
  }
  return std::string();
}

// WriteExport adds this row only in selected-only HTML export, when no selected record was
// exported. It spans all mapped columns plus the record-number column.
std::string TkvExportOptions::HTMLNoRecordsRow() {
  const int Columns = FGrid->FieldCount() + (FOptions.Contains(esoShowRecordNo) ? 1 : 0);
  return "<TR " + BgColor(FGrid->TitleColor()) + "><TH colspan=" + std::to_string(Columns) +
         " scope=colgroup>No Records Selected</TH></TR>\r\n";
}

// Closes what HTMLHeader opened, in reverse order.
std::string TkvExportOptions::HTMLTrailer() {
  return "</TBODY>\r\n</TABLE>\r\n</BODY>\r\n</HTML>\r\n";
}
