#pragma once
// TkvExportOptions: a data grid's records written out for other programs, owned by every
// TkvDBGrid as its ExportOptions. It walks the grid's data set (all records, or the selected ones),
// writes the grid's columns with their titles and cell texts, and brings the data set back to the
// record the grid showed.
//
// Text is written delimited (Delimiter between the columns, CR LF after every line) or, with an
// empty Delimiter, in fixed-width columns as wide as the columns' display widths. A quoted value
// has its inner quotes doubled, and a delimited value that holds the delimiter, a quote or a line
// end is quoted even without esoDblQuoteFields, so a reader always finds the columns and lines
// that were written; fixed-width values show line ends as blanks.
//
// HTML is one table (kvexporthtml.cpp): a caption row, title rows with group headers over their
// columns, a footer row and a row per record, in the grid's fonts and colours. Every text from the
// data or the grid is written with &, <, > and " as entities, so no value can break the markup or
// add to it, and characters beyond ASCII as character references, so a reader that assumes
// another character set reads them all the same; only web, file-transfer and mail addresses
// become links.
//
// SYLK (kvexportsylk.cpp) is a spreadsheet of the grid's title lines and records with the grid's
// fonts, number formats and column widths: numbers, dates and times as numbers, other values as
// quoted texts.
//
// With esoClipboard nothing goes to a file: the export becomes the clipboard's content. Text goes
// as text; SYLK as text and as CF_SYLK; HTML as text and under the registered "HTML Format" (the
// document behind a header of byte offsets). Beside each goes the same records as tab-separated
// text ("text/tab-separated-values"), which spreadsheets paste into cells whatever was exported.
//
// With esoAddControls a CheckBox column's cells become check boxes in HTML, and a column edited by
// a radio group, a check box or a combo box (CustomEdit) becomes radio buttons, a check box or a
// drop-down list showing the cell's value; in SYLK an integer column edited by such a control
// gives the text the control shows for the value instead of the number.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classes/persistent.h"
#include "platform/classes/typinfo.h"

class TField;
class TFont;
class TkvCacheColInfoItem;
class TkvDBGrid;
class TStream;

KORCAM_ENUM(TkvGridExportType, kvgetTxt, kvgetHTML, kvgetSYLK, kvgetXML)
KORCAM_ENUM(TkvExportSaveOption, esoShowHeader, esoShowFooter, esoDynamicColors, esoShowTitle,
            esoDblQuoteFields, esoSaveSelectedOnly, esoAddControls, esoBestColFit, esoShowRecordNo,
            esoEmbedURL, esoShowAlternating, esoTransparentGrid, esoClipboard)
using TkvExportSaveOptions = TSet<TkvExportSaveOption>;

class TkvExportOptions : public TPersistent {
  KORCAM_CLASS(TkvExportOptions, TPersistent)

 public:
  explicit TkvExportOptions(TkvDBGrid* AGrid = nullptr);

  PLAIN_PROPERTY(TkvGridExportType, ExportType, kvgetTxt)
  PLAIN_PROPERTY(TkvExportSaveOptions, Options, esoShowHeader, esoShowTitle, esoDblQuoteFields,
                 esoShowAlternating)
  // Text export: empty writes fixed-width columns.
  PLAIN_PROPERTY(std::string, Delimiter, ",")
  // Empty: the program's base name with ".txt" (see ResolvedFileName).
  PLAIN_PROPERTY(std::string, FileName, "")
  PLAIN_PROPERTY(std::string, TitleName, "")
  PLAIN_PROPERTY(int32_t, HTMLBorderWidth, 1)
  PLAIN_PROPERTY(int32_t, OutputWidthinTwips, 0)

  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() const override;

  // The stored FileName; else (not while designing) the program's base name with ".txt".
  std::string ResolvedFileName() const;
  // With esoDblQuoteFields: Value in double quotes (its quotes doubled) when it is not empty, and
  // an empty Value too for fixed-width text. Without it, a delimited text value that holds the
  // delimiter, a quote or a line end is quoted all the same; others stay as they are.
  virtual std::string QuoteField(const std::string& Value) const;
  // Writes the export into the file ResolvedFileName names (replacing it). A file that cannot be
  // made raises before any record is visited; the data set is back on its record also when
  // writing fails.
  virtual void ExportToFile();
  // Writes the export into Stream; with esoClipboard onto the clipboard instead.
  void WriteExport(TStream& Stream);

 private:
  void WriteText(TStream& Stream, const std::string& Text);
  // Text export: the title line (Header) or the current record's line, added to Text.
  void AppendTextLine(std::string& Text, bool Header);
  // The same line as tab-separated text for the clipboard.
  std::string TabbedLine(const std::string& Number, bool Header);
  void CopyToClipboard(const std::string& Text, const std::string& Tabbed);
  // HTML (kvexporthtml.cpp).
  std::string HTMLHeader();
  std::string HTMLRow();
  std::string HTMLNoRecordsRow();
  // esoAddControls: the form control a cell becomes (empty when its column has none).
  std::string HTMLControl(TkvCacheColInfoItem* Cache, const std::string& Value) const;
  static std::string HTMLTrailer();
  // SYLK (kvexportsylk.cpp).
  int RegisterSYLKFont(TFont* Font);
  std::string SYLKHeader();
  std::string SYLKRow();
  std::string SYLKFinish(std::string Text, int Records);
  // Data columns of the exported fields that share Index's group, from Index on; Span: all the
  // group's columns, exported or not.
  int GroupRun(int Index, int& Span) const;
  bool IsExported(int Index) const;

  TkvDBGrid* FGrid;
  // One export run: the exported data columns, the record counter, the summed pixel width of the
  // exported columns, and the SYLK fonts and number formats (a record's text is its index).
  std::vector<int> FColumns;
  int FCounter = 0;
  int FWidthSum = 0;
  std::vector<std::string> FSYLKFonts;
  std::vector<std::string> FSYLKFormats;
  std::vector<int> FSYLKFormatOf;
};

// The "HTML Format" clipboard text of an HTML document: a header of ten-digit byte offsets of
// the document, of the fragment (what lies between the fragment's start and end markers) and of
// the selection (the same as the fragment), then the document.
std::string kvHTMLClipboardText(const std::string& HTML);

// Text with &, <, > and " written as HTML entities and every character beyond ASCII as a numeric
// character reference (a byte that is not UTF-8 as U+FFFD), so the page is ASCII throughout.
std::string kvHTMLEscape(const std::string& Text);
// The SYLK record of a font: "P;F" name ";M" size x 20, then the style letters.
std::string kvSYLKFontRecord(TFont* Font);
