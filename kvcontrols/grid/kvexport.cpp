#include "kvcontrols/grid/kvexport.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "kvcontrols/editors/common/kvintl.h"
#include "kvcontrols/editors/common/kvtextutils.h"
#include "kvcontrols/grid/kvdbgrid.h"
#include "platform/db/dataset.h"
#include "platform/db/dbconsts.h"
#include "platform/db/field.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/clipboard.h"
#include "platform/forms/core/form.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/unicode.h"

KORCAM_REGISTER_CLASS(TkvExportOptions)

namespace {

// Value padded with blanks to Width characters (code points), on the left when Right.
std::string Padded(const std::string& Value, int Width, bool Right) {
  const int Length = int(Utf8Length(Value));
  if (Length >= Width) return Value;
  const std::string Blanks(size_t(Width - Length), ' ');
  return Right ? Blanks + Value : Value + Blanks;
}

// A line end inside a fixed-width value would start a new line in the middle of a record.
std::string OnOneLine(std::string Value) {
  for (char& C : Value)
    if (C == '\r' || C == '\n') C = ' ';
  return Value;
}

// A value as one tab-separated cell: a tab or line end inside it would start another cell or row.
std::string TabbedCell(std::string Value) {
  for (char& C : Value)
    if (C == '\t' || C == '\r' || C == '\n') C = ' ';
  return Value;
}

std::string TenDigits(size_t Value) {
  char Text[24];
  std::snprintf(Text, sizeof Text, "%010zu", Value);
  return Text;
}

std::string TitleText(const std::string& Title) {
  std::string Text = Title;
  for (char& C : Text)
    if (C == '~') C = ' ';
  return Text;
}

}  // namespace

TkvExportOptions::TkvExportOptions(TkvDBGrid* AGrid) : FGrid(AGrid) {}

void TkvExportOptions::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TkvExportOptions*>(Source);
  if (!Other) return TPersistent::Assign(Source);
  FExportType = Other->FExportType;
  FOptions = Other->FOptions;
  FDelimiter = Other->FDelimiter;
  FFileName = Other->FFileName;
  FTitleName = Other->FTitleName;
  FHTMLBorderWidth = Other->FHTMLBorderWidth;
  FOutputWidthinTwips = Other->FOutputWidthinTwips;
}

TPersistent* TkvExportOptions::GetOwner() const {
  return FGrid;
}

std::string TkvExportOptions::ResolvedFileName() const {
  if (!FFileName.empty()) return FFileName;
  if (FGrid && FGrid->ComponentState().Contains(csDesigning)) return std::string();
  const std::string BaseName = kvProgramBaseName(ProgramPath());
  return BaseName.empty() ? std::string() : BaseName + ".txt";
}

std::string TkvExportOptions::QuoteField(const std::string& Value) const {
  const bool Fixed = FExportType == kvgetTxt && FDelimiter.empty();
  bool Quote = FOptions.Contains(esoDblQuoteFields) && (!Value.empty() || Fixed);
  // Unquoted, such a value would split its column or its record for every reader. One pass over
  // the value: this runs for every cell of the export.
  if (!Quote && !Fixed && FExportType == kvgetTxt) {
    const char First = FDelimiter[0];
    for (size_t At = 0; At < Value.size() && !Quote; ++At) {
      const char C = Value[At];
      Quote = C == '"' || C == '\r' || C == '\n' ||
              (C == First && Value.compare(At, FDelimiter.size(), FDelimiter) == 0);
    }
  }
  if (!Quote) return Value;
  std::string Quoted = "\"";
  for (char C : Value) {
    if (C == '"') Quoted += '"';
    Quoted += C;
  }
  return Quoted + '"';
}

void TkvExportOptions::ExportToFile() {
  // A record being edited is posted first, while the grid can still hand over the text typed
  // into its cell: the walk over the records runs with the controls disabled, and leaving the
  // record there cancelled the edit without a word. A post that fails raises before any file is
  // made.
  if (FGrid && FGrid->DataLink()->Active()) {
    TDataSet* DataSet = FGrid->DataLink()->DataSet();
    if (DataSet->State() == dsEdit || DataSet->State() == dsInsert) DataSet->CheckBrowseMode();
  }
  if (FOptions.Contains(esoClipboard)) {
    TMemoryStream Unused;
    WriteExport(Unused);
    return;
  }
  TFileStream Stream(ResolvedFileName(), fmCreate);
  WriteExport(Stream);
}

std::string kvHTMLClipboardText(const std::string& HTML) {
  static const std::string StartMarker = "<!--StartFragment-->";
  static const std::string EndMarker = "<!--EndFragment-->";
  const std::string Body = StartMarker + "\r\n" + HTML + EndMarker;
  auto Header = [](size_t StartHTML, size_t EndHTML, size_t Start, size_t End) {
    return "Version:0.9\r\nStartHTML:" + TenDigits(StartHTML) + "\r\nEndHTML:" + TenDigits(EndHTML) +
           "\r\nStartFragment:" + TenDigits(Start) + "\r\nEndFragment:" + TenDigits(End) +
           "\r\nStartSelection:" + TenDigits(Start) + "\r\nEndSelection:" + TenDigits(End) + "\r\n";
  };
  // Every number has ten digits, so the header's length does not depend on them.
  const size_t HeaderLength = Header(0, 0, 0, 0).size();
  // The fragment is what lies between the markers: from just after the start marker to the first
  // byte of the end marker. Readers cut at these byte offsets, so pointing at the markers
  // themselves would paste their text.
  const size_t Start = HeaderLength + StartMarker.size();
  const size_t End = HeaderLength + Body.size() - EndMarker.size();
  return Header(HeaderLength, HeaderLength + Body.size(), Start, End) + Body;
}

void TkvExportOptions::CopyToClipboard(const std::string& Text, const std::string& Tabbed) {
  TClipboard* Clip = Clipboard();
  Clip->Clear();
  try {
    const std::string Content = FExportType == kvgetHTML ? kvHTMLClipboardText(Text) : Text;
    Clip->Open();
    const TScopeExit Close([Clip] { Clip->Close(); });
    Clip->SetAsText(Content);
    if (FExportType == kvgetSYLK) Clip->SetAsFormat(CF_SYLK, Content);
    if (FExportType == kvgetHTML) Clip->SetAsFormat(RegisterClipboardFormat("HTML Format"), Content);
    Clip->SetAsFormat(RegisterClipboardFormat("text/tab-separated-values"), Tabbed);
  } catch (const std::bad_alloc&) {
    MessageDlg("Global Alloc failed!", mtError, TMsgDlgButtons{mbOK}, 0);
  }
}

void TkvExportOptions::WriteText(TStream& Stream, const std::string& Text) {
  Stream.WriteBuffer(Text.data(), int32_t(Text.size()));
}

bool TkvExportOptions::IsExported(int Index) const {
  return std::find(FColumns.begin(), FColumns.end(), Index) != FColumns.end();
}

int TkvExportOptions::GroupRun(int Index, int& Span) const {
  const std::string Group = FGrid->ColumnOfDataCol(Index)->GroupName();
  const int Mapped = FGrid->FieldCount();
  int Exported = 0;
  Span = 0;
  for (int Column = Index; Column < Mapped && FGrid->ColumnOfDataCol(Column)->GroupName() == Group;
       ++Column) {
    ++Span;
    if (IsExported(Column)) ++Exported;
  }
  return Exported;
}

void TkvExportOptions::AppendTextLine(std::string& Text, bool Header) {
  const bool Fixed = FDelimiter.empty();
  const int Mapped = FGrid->FieldCount();
  const int Extra = FOptions.Contains(esoDblQuoteFields) ? 2 : 0;
  if (FOptions.Contains(esoShowRecordNo)) {
    const std::string Number = Header ? std::string("#") : std::to_string(FCounter);
    Text +=
        Fixed ? Padded(Header ? Number : QuoteField(Number), 8, true) + ' ' : QuoteField(Number) + FDelimiter;
  }
  for (int Index : FColumns) {
    const bool Last = Index == Mapped - 1;
    if (!Fixed) {
      // Only the header looks the title up: that searches the data set's fields by name, too
      // much for every row.
      Text += QuoteField(Header ? TitleText(FGrid->ColumnOfDataCol(Index)->DisplayLabel())
                                : FGrid->GetFieldText(Index));
      if (!Last) Text += FDelimiter;
      continue;
    }
    TkvColumn* Column = FGrid->ColumnOfDataCol(Index);
    const std::string Title = TitleText(Column->DisplayLabel());
    const std::string Value = Header ? Title : FGrid->GetFieldText(Index);
    int Width = Column->DisplayWidth() + Extra;
    if (!Header) Width = std::max(Width, int(Utf8Length(Title)) + Extra);
    TField* Field = FGrid->Fields(Index);
    Text += Padded(QuoteField(OnOneLine(Value)), Width, Field && Field->Alignment() != taLeftJustify);
    if (!Last) Text += ' ';
  }
  Text += "\r\n";
}

std::string TkvExportOptions::TabbedLine(const std::string& Number, bool Header) {
  std::string Text;
  if (FOptions.Contains(esoShowRecordNo)) Text += Number;
  bool First = !FOptions.Contains(esoShowRecordNo);
  for (int Index : FColumns) {
    if (!First) Text += '\t';
    First = false;
    Text += TabbedCell(Header ? TitleText(FGrid->ColumnOfDataCol(Index)->DisplayLabel())
                              : FGrid->GetFieldText(Index));
  }
  return Text + "\n";
}

void TkvExportOptions::WriteExport(TStream& Stream) {
  if (!FGrid || !FGrid->DataLink()->Active()) return;
  if (FExportType == kvgetXML) {
    // Nothing is written; the clipboard is emptied all the same.
    if (FOptions.Contains(esoClipboard)) Clipboard()->Clear();
    return;
  }
  TDataSet* DataSet = FGrid->DataLink()->DataSet();

  FColumns.clear();
  FCounter = 0;
  FWidthSum = 0;
  for (int Index = 0; Index < FGrid->FieldCount(); ++Index) {
    bool Accept = true;
    FGrid->OnExportField(FGrid, FGrid->Fields(Index), Accept);
    if (!Accept) continue;
    FColumns.push_back(Index);
    FWidthSum += FGrid->ColWidths(Index + FGrid->IndicatorOffset()) + 5;
  }

  // SYLK ends with its row count, so its text is collected and written at the end; the
  // clipboard takes the whole text at once.
  const bool ToClipboard = FOptions.Contains(esoClipboard);
  std::string Collected;
  std::string Tabbed;
  // A file takes the rows as they are made, a block at a time: a write per line would cost the
  // system a call for every record.
  const bool Streamed = FExportType != kvgetSYLK && !ToClipboard;
  constexpr size_t BlockBytes = 64 * 1024;
  auto Flush = [&] {
    if (Streamed && Collected.size() >= BlockBytes) {
      WriteText(Stream, Collected);
      Collected.clear();
    }
  };
  auto Out = [&](const std::string& Text) {
    Collected += Text;
    Flush();
  };

  // Messages are let through after every record (below): a window closed then would free the
  // grid, and these options with it, under the walk. Its release waits until the walk is over.
  std::vector<TCustomForm*> Forms;
  for (TWinControl* Parent = FGrid->Parent(); Parent; Parent = Parent->Parent())
    if (auto* Form = dynamic_cast<TCustomForm*>(Parent)) {
      Form->HoldRelease();
      Forms.push_back(Form);
    }
  const TScopeExit Hold([&Forms] {
    for (TCustomForm* Form : Forms) Form->EndReleaseHold();
  });

  // The data set may live elsewhere (another window's) and be freed meanwhile: the walk then
  // stops as it does for a data set closed under it, and nothing of the data set is touched.
  const auto DataSetLife = DataSet->LifeToken();
  const TBookmark Saved = DataSet->GetBookmark();
  const int RowBefore = FGrid->CurrentDataRow();
  DataSet->DisableControls();
  const TScopeExit Restore([Grid = FGrid, DataSet, &DataSetLife, &Saved, RowBefore] {
    if (DataSetLife->Alive) {
      if (!Saved.empty() && DataSet->BookmarkValid(Saved)) DataSet->GotoBookmark(Saved);
      DataSet->EnableControls();
    }
    Grid->RestoreShownRow(RowBefore);
  });

  if (FExportType == kvgetHTML)
    Out(HTMLHeader());
  else if (FExportType == kvgetSYLK)
    Out(SYLKHeader());
  else if (FOptions.Contains(esoShowHeader))
    AppendTextLine(Collected, true);
  if (ToClipboard && FOptions.Contains(esoShowHeader)) Tabbed += TabbedLine("#", true);

  auto Row = [&] {
    ++FCounter;
    if (FExportType == kvgetHTML)
      Out(HTMLRow());
    else if (FExportType == kvgetSYLK)
      Out(SYLKRow());
    else
      AppendTextLine(Collected, false);
    Flush();
    if (ToClipboard) Tabbed += TabbedLine(std::to_string(FCounter), false);
    Application->ProcessMessages();
    if (!DataSetLife->Alive) DatabaseError(SDataSetClosed);
  };
  if (FOptions.Contains(esoSaveSelectedOnly)) {
    FGrid->SortSelectedBookmarks();
    const std::vector<TBookmark> Selected = FGrid->SelectedBookmarks();
    for (const TBookmark& Bookmark : Selected) {
      if (!DataSet->BookmarkValid(Bookmark)) continue;
      DataSet->GotoBookmark(Bookmark);
      Row();
    }
    if (FCounter == 0 && FExportType == kvgetHTML) Out(HTMLNoRecordsRow());
  } else {
    DataSet->First();
    while (!DataSet->Eof()) {
      Row();
      DataSet->Next();
    }
  }

  if (FExportType == kvgetHTML) Out(HTMLTrailer());
  if (FExportType == kvgetSYLK) Collected = SYLKFinish(std::move(Collected), FCounter);
  if (ToClipboard)
    CopyToClipboard(Collected, Tabbed);
  else
    WriteText(Stream, Collected);
}
