#pragma once
// TkvIniAttributes: where a data grid keeps the user's column layout between runs (which columns,
// their widths, titles, read-only flags and group names): one section of an INI file or one
// registry key below HKEY_CURRENT_USER. The grid saves the layout when it is destroyed and reads
// it back when its window is first made.
//
// One entry per column, in column order, named after the field; the value is the column's
// Selected line without its name, its parts joined by Delimiter instead of TAB:
//   [Form1DBGrid1]
//   Name=12;;Customer;;F
//   Amount=10;;Amount;;T;;Figures
// The group part is written only when it is not empty. A title that holds the delimiter text
// comes back as more parts than were written.

#include <string>

#include "platform/classes/component.h"
#include "platform/classes/persistent.h"

class TStrings;

class TkvIniAttributes : public TPersistent {
  KORCAM_CLASS(TkvIniAttributes, TPersistent)

 public:
  // The grid that owns the attributes passes itself.
  explicit TkvIniAttributes(TComponent* AOwner = nullptr);

  // Save on destruction, load on the first window.
  PLAIN_PROPERTY(bool, Enabled, false)
  PLAIN_PROPERTY(bool, SaveToRegistry, false)
  // The INI file, or the registry key path; see ResolvedFileName.
  PLAIN_PROPERTY(std::string, FileName, "")
  // The INI section or registry sub-key; see ResolvedSectionName.
  PLAIN_PROPERTY(std::string, SectionName, "")
  PLAIN_PROPERTY(std::string, Delimiter, ";;")
  // After loading, the columns the stored layout does not list stay, after the stored ones.
  PLAIN_PROPERTY(bool, CheckNewFields, false)

  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() const override { return FOwner; }

  // The name of the form that holds the grid (set when the grid has been read from its form).
  const std::string& FormName() const { return FFormName; }
  void SetFormName(const std::string& Value) { FFormName = Value; }

  // The stored FileName; else the library settings' IniFileName; else, for an INI file and an
  // owner that is not being designed, the program's base name with ".ini". The registry never
  // gets a made-up key.
  std::string ResolvedFileName() const;
  // The stored SectionName; else (not while designing) the form's name followed directly by the
  // grid's name.
  std::string ResolvedSectionName() const;

 private:
  bool Designing() const;
  TComponent* FOwner;
  std::string FFormName;
};

// Text with every occurrence of Find replaced by Replace, scanning left to right: a match is
// replaced and skipped, so matches never overlap. An empty Find leaves the text as it is.
std::string kvReplaceAllText(const std::string& Text, const std::string& Find, const std::string& Replace);
// The stored value of a Selected line: width, title and read-only flag ("F" when the line has no
// flag), then the group only when the line has exactly five parts and the group is not empty,
// joined by Delimiter.
std::string kvColumnLayoutValue(const std::string& SelectedLine, const std::string& Delimiter);
// The Selected lines of a stored layout (Entries holds "name=value" lines): name TAB value, every
// Delimiter of the value turned into TAB. Returns why the layout cannot be used (empty when it can):
// an entry whose value lacks the delimiter, or lines that would not lay columns out (see
// kvCheckSelectedList); Lines is then left empty.
std::string kvColumnLayoutLines(const TStrings& Entries, const std::string& Delimiter, TStrings& Lines);
// Appends to Lines every line of Kept whose field name no line of Lines has (a-z folded), in
// Kept's order.
void kvAppendNewColumns(const TStrings& Kept, TStrings& Lines);
