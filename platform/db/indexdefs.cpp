/*
 * Keeps a table's index definitions: copying one, adding one under a name not yet used, finding
 * one by name, finding one whose leading key fields match a list, and asking an owning table to
 * read them again.
 */
#include "platform/db/indexdefs.h"

#include "platform/db/dbconsts.h"
#include "platform/db/engine/enginetypes.h"
#include "platform/db/table.h"
#include "platform/rtl/sysutils.h"

KORCAM_REGISTER_CLASS(TIndexDef)
KORCAM_REGISTER_CLASS(TIndexDefs)

TIndexDef::TIndexDef(TCollection* Collection) : TCollectionItem(Collection) {}

void TIndexDef::Assign(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TIndexDef*>(Source)) {
    FName = Other->FName;
    FFields = Other->FFields;
    FExpression = Other->FExpression;
    FOptions = Other->FOptions;
    return;
  }
  TCollectionItem::Assign(Source);
}

TIndexDefs::TIndexDefs(TPersistent* AOwner) : TOwnedCollection(AOwner, TIndexDef::StaticClass()) {
  SetPropName("IndexDefs");
}

// IndexOf ignores case, so "Primary" clashes with "PRIMARY"; for an expression index the Fields
// text is stored as the Expression.
TIndexDef* TIndexDefs::Add(const std::string& Name, const std::string& Fields, TIndexOptions Options) {
  if (IndexOf(Name) >= 0) DatabaseError("Duplicate index name '" + Name + "'");
  TIndexDef* Def = AddIndexDef();
  Def->SetName(Name);
  if (Options.Contains(ixExpression))
    Def->SetExpression(Fields);
  else
    Def->SetFields(Fields);
  Def->SetOptions(Options);
  return Def;
}

int TIndexDefs::IndexOf(const std::string& Name) const {
  for (int Index = 0; Index < Count(); ++Index)
    if (SameText(Items(Index)->Name(), Name)) return Index;
  return -1;
}

TIndexDef* TIndexDefs::FindIndexDef(const std::string& Name) const {
  const int Index = IndexOf(Name);
  return Index < 0 ? nullptr : Items(Index);
}

TIndexDef* TIndexDefs::Find(const std::string& Name) const {
  TIndexDef* Def = FindIndexDef(Name);
  if (!Def) DatabaseErrorFmt(SIndexNotFound, {Name});
  return Def;
}

TIndexDef* TIndexDefs::GetIndexForFields(const std::string& Fields, bool CaseInsensitive) const {
  const std::vector<std::string> Wanted = SplitFieldNames(Fields);
  // When the split yields no names, no definition matches.
  if (Wanted.empty()) return nullptr;
  for (int Index = 0; Index < Count(); ++Index) {
    TIndexDef* Def = Items(Index);
    // Expression indexes have no field list to match.
    if (Def->Options().Contains(ixExpression) ||
        Def->Options().Contains(ixCaseInsensitive) != CaseInsensitive)
      continue;
    const std::vector<std::string> Have = SplitFieldNames(Def->Fields());
    // A definition may have more fields than asked for: Wanted "Name;City" matches "NAME;City;Zip"
    // but not "City;Name" or "Name".
    if (Have.size() < Wanted.size()) continue;
    bool Match = true;
    for (size_t Field = 0; Field < Wanted.size() && Match; ++Field)
      Match = SameText(Have[Field], Wanted[Field]);
    if (Match) return Def;
  }
  return nullptr;
}

TIndexDef* TIndexDefs::FindIndexForFields(const std::string& Fields) const {
  // A match with a case-sensitive index is preferred over one with a case-insensitive index.
  TIndexDef* Def = GetIndexForFields(Fields, false);
  if (!Def) Def = GetIndexForFields(Fields, true);
  if (!Def) DatabaseError("No index for fields '" + Fields + "'");
  return Def;
}

void TIndexDefs::Update() {
  // An owner that is not a table leaves the definitions as they are.
  if (auto* Table = dynamic_cast<TTable*>(GetOwner())) Table->UpdateIndexDefs();
}
