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
// FIXME: waits for the HTML table and SYLK writers, and the clipboard.

#include <cstdint>
#include <string>

#include "platform/classes/persistent.h"
#include "platform/classes/typinfo.h"

class TkvDBGrid;
class TStream;

KORCAM_ENUM(TkvGridExportType, kvgetTxt, kvgetHTML, kvgetSYLK, kvgetXML)
KORCAM_ENUM(TkvExportSaveOption, esoShowHeader, esoShowFooter, esoDynamicColors, esoShowTitle, esoDblQuoteFields,
            esoSaveSelectedOnly, esoAddControls, esoBestColFit, esoShowRecordNo, esoEmbedURL, esoShowAlternating,
            esoTransparentGrid, esoClipboard)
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
  // Writes the export into Stream.
  void WriteExport(TStream& Stream);

 private:
  TkvDBGrid* FGrid;
};
