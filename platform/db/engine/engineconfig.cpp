/*
 * Keeps the database aliases and converts them to and from profile-file text. Parse clears the
 * list and turns each usable section into an alias: TYPE, trimmed and upper-cased, becomes the
 * type, and every other entry becomes a parameter. Each alias is stored through Add, so a later
 * section with the same name (case ignored) replaces an earlier one. Text writes every storable
 * alias back, and OpenList answers an alias's entries for a configuration-list path.
 */
#include "platform/db/engine/engineconfig.h"

#include "platform/db/engine/engineerror.h"
#include "platform/rtl/profiledocument.h"
#include "platform/rtl/sysutils.h"

std::string EngineParam(const TEngineParams& Params, const std::string& Key) {
  for (const auto& [Name, Value] : Params)
    if (SameText(Name, Key)) return Value;
  // An absent parameter and one set to an empty value give the same result.
  return {};
}

void SetEngineParam(TEngineParams& Params, const std::string& Key, const std::string& Value) {
  for (auto& [Name, Existing] : Params)
    if (SameText(Name, Key)) {
      // The first match keeps its place and its name's spelling; only the value changes.
      Existing = Value;
      return;
    }
  Params.emplace_back(Key, Value);
}

std::string TEngineAlias::Param(const std::string& Key) const {
  return EngineParam(Params, Key);
}

void TEngineAlias::SetParam(const std::string& Key, const std::string& Value) {
  SetEngineParam(Params, Key, Value);
}

bool TEngineConfig::KnownType(const std::string& Type) {
  return SameText(Type, "STANDARD") || SameText(Type, "SQLITE") || SameText(Type, "POSTGRESQL");
}

void TEngineConfig::Parse(std::string_view Text, std::vector<std::string>* Problems) {
  FAliases.clear();
  const TProfileDocument Document(Text);
  for (const std::string& Section : Document.SectionNames()) {
    const std::string Name = Trim(Section);
    // A backslash would blur the alias name inside the "\Databases\<alias>\db info" path that
    // OpenList splits.
    if (Name.empty() || Name.find('\\') != std::string::npos) {
      if (Problems) Problems->push_back("alias without a usable name left out");
      continue;
    }
    TEngineAlias Alias;
    Alias.Name = Name;
    for (const std::string& Key : Document.KeyNames(Section)) {
      // Blank keys are dropped without a report. Keys are trimmed, but parameter values are kept
      // as read.
      if (Trim(Key).empty()) continue;
      std::string Value;
      Document.ReadValue(Section, Key, Value);
      if (SameText(Trim(Key), "TYPE"))
        Alias.Type = UpperCase(Trim(Value));
      else
        Alias.SetParam(Trim(Key), Value);
    }
    // An alias with an unknown type is still added; it is only reported.
    if (!KnownType(Alias.Type) && Problems)
      Problems->push_back("alias " + Name + ": unknown type " + Alias.Type);
    Add(std::move(Alias));
  }
}

namespace {

// A value that the reader would change (surrounding blanks, a pair of quotes around it) is
// written inside quotes, which the reader takes off again.
std::string StoredValue(const std::string& Value) {
  const bool Blanks = TProfileDocument::TrimBlanks(Value) != Value;
  const bool Quoted =
      Value.size() >= 2 && Value.front() == Value.back() && (Value[0] == '"' || Value[0] == '\'');
  // "  x" is written as "\"  x\"" and "'a'" as "\"'a'\"", so each reads back unchanged.
  return Blanks || Quoted ? "\"" + Value + "\"" : Value;
}

}  // namespace

std::string TEngineConfig::Text() const {
  TProfileDocument Document;
  for (const TEngineAlias& Alias : FAliases) {
    // Names, keys and values the document cannot store are skipped silently.
    if (!TProfileDocument::CanStoreSection(Alias.Name)) continue;
    // The type goes through the same quoting as the parameters: a type read from a pair of
    // quotes inside quotes would otherwise lose a pair at every save.
    Document.WriteValue(Alias.Name, "TYPE", StoredValue(Alias.Type));
    for (const auto& [Name, Value] : Alias.Params)
      if (TProfileDocument::CanStoreKey(Name) && TProfileDocument::CanStoreValue(Value))
        Document.WriteValue(Alias.Name, Name, StoredValue(Value));
  }
  return Document.Text();
}

const TEngineAlias* TEngineConfig::Find(const std::string& Name) const {
  for (const TEngineAlias& Alias : FAliases)
    if (SameText(Alias.Name, Name)) return &Alias;
  return nullptr;
}

void TEngineConfig::Add(TEngineAlias Alias) {
  for (TEngineAlias& Existing : FAliases)
    if (SameText(Existing.Name, Alias.Name)) {
      Existing = std::move(Alias);
      return;
    }
  FAliases.push_back(std::move(Alias));
}

bool TEngineConfig::Remove(const std::string& Name) {
  for (auto Where = FAliases.begin(); Where != FAliases.end(); ++Where)
    if (SameText(Where->Name, Name)) {
      FAliases.erase(Where);
      return true;
    }
  return false;
}

int TEngineConfig::OpenList(const std::string& Path, TEngineParams& Entries) const {
  Entries.clear();
  // "\Databases\<alias>\db info", separators and case as written by callers.
  const std::string Prefix = "\\DATABASES\\";
  const std::string Suffix = "\\DB INFO";
  const std::string Upper = UpperCase(Path);
  // The strict length test keeps the alias name non-empty. "\databases\Work\db info" passes, and
  // Name, cut from the original Path, is "Work".
  if (Upper.size() <= Prefix.size() + Suffix.size() || Upper.compare(0, Prefix.size(), Prefix) != 0 ||
      Upper.compare(Upper.size() - Suffix.size(), Suffix.size(), Suffix) != 0)
    return engNoSuchEntry;
  const std::string Name = Path.substr(Prefix.size(), Path.size() - Prefix.size() - Suffix.size());
  const TEngineAlias* Alias = Find(Name);
  if (!Alias) return engNoSuchEntry;
  // TYPE comes first, then the parameters in their stored order.
  Entries.emplace_back("TYPE", Alias->Type);
  for (const auto& Entry : Alias->Params) Entries.push_back(Entry);
  return engOK;
}
