// TkvDBGrid: the column layout kept between runs in an INI section or a registry key (see
// kviniattributes.h for the stored form).

#include <memory>
#include <utility>
#include <vector>

#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/grid/kvdbgrid.h"
#include "kvcontrols/grid/kvdbgridselected.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/forms/core/control.h"
#include "platform/forms/core/form.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/inifiles.h"
#include "platform/rtl/profile.h"
#include "platform/rtl/profiledocument.h"
#include "platform/rtl/registryinifile.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/stringlist.h"

namespace {

const char* const DelimiterRequired = "Key delimiter required";

// The read-only flag and group name of a Selected line, with the TAB before them; empty when the
// line ends with its title.
std::string PartsAfterTitle(const std::string& Line) {
  size_t Tab = std::string::npos;
  for (size_t From = 0, Part = 0; Part <= size_t(kvSelectedTitle); ++Part, From = Tab + 1) {
    Tab = Line.find('\t', From);
    if (Tab == std::string::npos) return std::string();
  }
  return Line.substr(Tab);
}

void Warn(const std::string& Text) {
  MessageDlg(Text, mtWarning, TMsgDlgButtons{mbOK}, 0);
}

}  // namespace

void TkvDBGrid::Loaded() {
  FIniAttributes->SetFormName(std::string());
  RememberFormName();
  TkvCustomDBGrid::Loaded();
  AttachCellControls();
}

void TkvDBGrid::RememberFormName() {
  if (!FIniAttributes->FormName().empty()) return;
  // A grid made by code was never loaded; its owning form names the section all the same.
  TComponent* Form = GetParentForm(this);
  if (!Form) Form = kvGetOwnerFormOrFrame(Owner());
  if (Form) FIniAttributes->SetFormName(Form->Name());
}

void TkvDBGrid::CreateWnd() {
  TkvCustomDBGrid::CreateWnd();
  if (!FLayoutLoadPending) return;
  FLayoutLoadPending = false;
  if (FIniAttributes->Enabled()) LoadColumnLayout();
}

std::string TkvDBGrid::LayoutStoreProblem() const {
  const std::string FileName = FIniAttributes->ResolvedFileName();
  if (FIniAttributes->SaveToRegistry() && FileName.empty())
    return "FileName required when saving to registry";
  if (!FIniAttributes->SaveToRegistry() && !FileName.empty()) {
    const std::string Folder = ExtractFileDir(FileName);
    if (!Folder.empty() && !DirectoryExists(Folder)) return "Directory does not exist";
  }
  if (FIniAttributes->Delimiter().empty()) return DelimiterRequired;
  return std::string();
}

void TkvDBGrid::SaveColumnLayout() {
  if (ComponentState().Contains(csDesigning)) return;
  const bool Destroying = ComponentState().Contains(csDestroying);
  const std::string Problem = LayoutStoreProblem();
  if (!Problem.empty()) {
    // While the grid is destroyed only a missing delimiter is worth a box: the other two are
    // choices of the program, not of this run.
    if (!Destroying || Problem == DelimiterRequired) Warn(Problem);
    return;
  }
  RememberFormName();

  const std::string FileName = FIniAttributes->ResolvedFileName();
  const std::string Section = FIniAttributes->ResolvedSectionName();
  const std::string& Delimiter = FIniAttributes->Delimiter();
  // The column list is written as it stands: entries for fields the data set lacks this run are
  // kept (the grid never prunes them), so one run against a narrower table loses no layout.
  // Fields that went with their data set before the grid (closed by the program as its window
  // closed, or freed first) left their columns in Selected, or for a grid without a column list
  // in FClosedFieldLayout (see KeepFieldLayout), which is written instead.
  const bool FromFields = UseTFields() && DataLink()->Active();
  const TStrings* Lines = Selected();
  if (UseTFields() && !FromFields && Lines->Count() == 0) Lines = &FClosedFieldLayout;
  const int Count = FromFields ? FieldCount() : Lines->Count();

  std::vector<std::pair<std::string, std::string>> Entries;
  for (int Index = 0; Index < Count; ++Index) {
    std::string Name, Value;
    if (FromFields) {
      TField* Field = Fields(Index);
      if (!Field) continue;
      Name = Field->FieldName();
      std::string Flag = "F";
      GetSelectedEntryPart(Selected(), Name, kvSelectedReadOnly, Flag);
      const bool ReadOnly = Field->ReadOnly() || Flag == "T";
      Value = std::to_string(Field->DisplayWidth()) + Delimiter + Field->DisplayLabel() + Delimiter +
              (ReadOnly ? "T" : "F");
      // The group a column stands under lives only in Selected, which the next start replaces by
      // what is stored here: left out, the group headings were gone after one run.
      std::string Group;
      GetSelectedEntryPart(Selected(), Name, kvSelectedGroup, Group);
      if (!Group.empty()) Value += Delimiter + Group;
    } else {
      const std::string Line = (*Lines)[Index];
      Name = kvSelectedLinePart(Line, kvSelectedName);
      Value = kvColumnLayoutValue(Line, Delimiter);
    }
    // An entry the file cannot hold (a line end in a title, "=" in a name) fails the save before
    // the old layout is erased, rather than leaving half a layout behind.
    if (!FIniAttributes->SaveToRegistry() &&
        (!TProfileDocument::CanStoreSection(Section) || !TProfileDocument::CanStoreKey(Name) ||
         !TProfileDocument::CanStoreValue(Value)))
      throw EIniFileException("Unable to write to " + FileName);
    Entries.emplace_back(std::move(Name), std::move(Value));
  }

  std::unique_ptr<TCustomIniFile> Store;
  if (FIniAttributes->SaveToRegistry())
    Store = std::make_unique<TRegistryIniFile>(FileName);
  else
    Store = std::make_unique<TIniFile>(FileName);
  // One file replacement for the whole layout instead of one per column.
  std::unique_ptr<TProfileBatch> Batch;
  if (!FIniAttributes->SaveToRegistry()) Batch = std::make_unique<TProfileBatch>(FileName);

  if (Count > 0) {
    if (FIniAttributes->SaveToRegistry()) {
      Store->EraseSection(Section);
    } else if (!WritePrivateProfileStringA(Section.c_str(), nullptr, nullptr, FileName.c_str())) {
      // A section that cannot be cleared would mix old and new columns.
      return;
    }
  }
  for (const auto& [Name, Value] : Entries) Store->WriteString(Section, Name, Value);
  if (Batch && !Batch->Commit()) throw EIniFileException("Unable to write to " + FileName);
}

void TkvDBGrid::LoadColumnLayout() {
  if (ComponentState().Contains(csDesigning)) return;
  const std::string Problem = LayoutStoreProblem();
  if (!Problem.empty()) {
    Warn(Problem);
    return;
  }
  RememberFormName();

  const std::string FileName = FIniAttributes->ResolvedFileName();
  const std::string Section = FIniAttributes->ResolvedSectionName();

  std::unique_ptr<TCustomIniFile> Store;
  if (FIniAttributes->SaveToRegistry())
    Store = std::make_unique<TRegistryIniFile>(FileName, KEY_READ);
  else
    Store = std::make_unique<TIniFile>(FileName);
  TStringList Entries;
  Store->ReadSectionValues(Section, Entries);
  if (Entries.Count() == 0) return;

  TStringList Lines;
  const std::string Refusal = kvColumnLayoutLines(Entries, FIniAttributes->Delimiter(), Lines);
  if (!Refusal.empty()) {
    Warn(Refusal == "Key Delimiter Not Found"
             ? Refusal
             : "The column layout stored in " + Section + " is not used: " + Refusal);
    // Refused as a whole: the columns stay as they were.
    return;
  }
  // A layout that names none of the data set's fields (its columns renamed since) would hide
  // every field, and the empty grid would store nothing to mend it: the columns stay as they were.
  if (TDataSet* DataSet = DataLink()->DataSet(); UseTFields() && DataSet && DataSet->FieldCount() > 0) {
    if (!NamesAFieldOf(Lines, DataSet)) {
      Warn("The column layout stored in " + Section + " is not used: it names none of the fields");
      return;
    }
  }
  if (FIniAttributes->CheckNewFields()) {
    // A grid of the data set's own fields lists no columns of its own until a layout is put on
    // it: the columns it shows are its visible fields, and a field added since the layout was
    // stored would otherwise stay hidden for good.
    TStringList Shown;
    TDataSet* DataSet = DataLink()->DataSet();
    if (UseTFields() && Selected()->Count() == 0 && DataSet && DataLink()->Active())
      kvFieldsToSelected(DataSet, Shown);
    kvAppendNewColumns(Shown.Count() > 0 ? Shown : *Selected(), Lines);
  }
  Selected()->Assign(Lines);
  ApplySelectedToFields();
}

bool TkvDBGrid::NamesAFieldOf(const TStrings& Lines, TDataSet* DataSet) {
  for (int Index = 0; Index < Lines.Count(); ++Index)
    if (DataSet->FindField(kvSelectedLinePart(Lines[Index], kvSelectedName))) return true;
  return false;
}

void TkvDBGrid::LinkActive(bool Active) {
  if (!Active) {
    const bool Destroying = ComponentState().Contains(csDestroying);
    // Taken while the fields still stand and the columns still show them (once the grid has
    // stored its layout on its way out, there is nothing left to keep them for).
    if (!Destroying || !FLayoutSaved) KeepFieldLayout();
    // A data set that goes while the grid is destroyed (its form freeing it first) takes the
    // fields with it: the layout is stored now, as the grid itself will find no fields to store.
    if (Destroying) SaveLayoutOnDestruction();
  } else {
    FClosedFieldLayout.Clear();
    FShownDataSet = DataLink()->DataSet();
    FShownDataSetLife = FShownDataSet ? FShownDataSet->LifeToken() : nullptr;
  }
  TkvCustomDBGrid::LinkActive(Active);
  if (Active && !ComponentState().Contains(csDestroying)) {
    AttachDataSet();
    AttachCellControls();
  }
}

void TkvDBGrid::KeepFieldLayout() {
  TDataSet* DataSet = DataLink()->DataSet();
  // A data source freed or emptied first has let go of the data set before telling the grid; the
  // columns still show that data set's fields while it lives.
  if (!DataSet && FShownDataSetLife && FShownDataSetLife->Alive) DataSet = FShownDataSet;
  if (!UseTFields() || !DataSet || ComponentState().Contains(csDesigning)) return;
  if (Selected()->Count() == 0) {
    // Nothing to put back at the next open (the grid shows the fields as they come), but the
    // columns are stored as they show should the grid be freed before the data set opens again.
    if (!FIniAttributes->Enabled()) return;
    TStringList Lines;
    kvFieldsToSelected(DataSet, Lines);
    // Fields already freed by the close: what was kept when they stood stays.
    if (Lines.Count() == 0) return;
    for (int Index = 0; Index < Lines.Count(); ++Index) {
      const std::string Line = Lines[Index];
      TField* Field = DataSet->FindField(kvSelectedLinePart(Line, kvSelectedName));
      if (Field && Field->ReadOnly()) Lines.SetStrings(Index, Line + "\tT");
    }
    FClosedFieldLayout.Assign(Lines);
    return;
  }
  TStringList Lines;
  kvFieldsToSelected(DataSet, Lines);
  // Fields already freed by the close, or none shown: nothing better to keep than what is there.
  if (Lines.Count() == 0) return;
  for (int Index = 0; Index < Lines.Count(); ++Index) {
    int Entry = -1;
    if (!kvFindSelectedEntry(Selected(), kvSelectedLinePart(Lines[Index], kvSelectedName), Entry)) continue;
    // The column's read-only flag and group name are the grid's own, not the field's.
    Lines.SetStrings(Index, Lines[Index] + PartsAfterTitle((*Selected())[Entry]));
  }
  // A line for a field this data set lacks is kept for the data set that has it.
  for (int Index = 0; Index < Selected()->Count(); ++Index) {
    const std::string Line = (*Selected())[Index];
    if (!DataSet->FindField(kvSelectedLinePart(Line, kvSelectedName))) Lines.Add(Line);
  }
  Selected()->Assign(Lines);
}

void TkvDBGrid::AttachDataSet() {
  TDataSet* DataSet = DataLink()->DataSet();
  if (FAttachingDataSet || !DataSet) return;
  FAttachingDataSet = true;
  const TScopeExit Done([this] { FAttachingDataSet = false; });
  PruneDataSetFieldEntries();
  if (Selected()->Count() == 0) return;
  FreeOrigColWidths();
  if (Options().Contains(dgProportionalColResize)) SizeColumns();
  // A data set with calculated fields keeps the columns its program gave it, except while designing.
  bool HasCalculated = false;
  for (int Index = 0; Index < DataSet->FieldCount() && !HasCalculated; ++Index)
    HasCalculated = DataSet->Fields()->Fields(Index)->Calculated();
  if (HasCalculated && !ComponentState().Contains(csDesigning)) return;
  // A layout that names none of the fields would leave the grid without columns.
  if (UseTFields() && !NamesAFieldOf(*Selected(), DataSet)) return;
  ApplySelectedToFields();
}

void TkvDBGrid::ApplySelectedToFields() {
  FreeOrigColWidths();
  TDataSet* DataSet = DataLink()->DataSet();
  if (UseTFields()) {
    if (!DataSet || Selected()->Count() == 0) return;
    DataSet->DisableControls();
    for (int Index = 0; Index < DataSet->FieldCount(); ++Index)
      DataSet->Fields()->Fields(Index)->SetVisible(false);
    int Position = 0;
    for (int Index = 0; Index < Selected()->Count(); ++Index) {
      const std::string Line = (*Selected())[Index];
      TField* Field = DataSet->FindField(kvSelectedLinePart(Line, kvSelectedName));
      if (!Field) continue;
      int Width = 0;
      if (kvSelectedWidthOf(Line, Width)) Field->SetDisplayWidth(Width);
      Field->SetDisplayLabel(kvSelectedLinePart(Line, kvSelectedTitle));
      Field->SetIndex(Position++);
      Field->SetVisible(true);
    }
    DataSet->EnableControls();
    SizeColumns();
  } else {
    // The columns come from Selected: a column may now show a field whose control was never
    // attached, and the current cell may have lost the control it had.
    ReattachCellControls();
  }
  PrepareCellControl();
}
