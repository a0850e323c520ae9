#pragma once
// The engine's configuration: the database aliases, kept in a configuration file of one section
// per alias (profile-file syntax):
//
//   [Work]
//   TYPE=STANDARD                  a folder of tables (the SQLite file "database.sqlite" in it)
//   PATH=/home/me/work
//
//   [Sales]
//   TYPE=POSTGRESQL                a PostgreSQL database
//   CONNECTION=host=db.example dbname=sales
//   USER NAME=clerk
//
// Section names are the alias names (ASCII case ignored); an alias's entries are its parameters,
// "TYPE" naming its driver ("STANDARD", "SQLITE" or "POSTGRESQL"; STANDARD when missing).
// Sections without a name and entries without a name are ignored; an alias whose type is unknown
// is kept (it fails when opened) and reported.
//
// The configuration list "\Databases\<alias>\db info" gives an alias's entries as name/value
// pairs, the way the library reads alias paths.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

using TEngineParams = std::vector<std::pair<std::string, std::string>>;

// The value of a parameter (ASCII case ignored); empty when absent.
std::string EngineParam(const TEngineParams& Params, const std::string& Name);
void SetEngineParam(TEngineParams& Params, const std::string& Name, const std::string& Value);

struct TEngineAlias {
  std::string Name;
  std::string Type = "STANDARD";
  TEngineParams Params;

  // The value of a parameter (ASCII case ignored); empty when absent.
  std::string Param(const std::string& Name) const;
  void SetParam(const std::string& Name, const std::string& Value);
};

class TEngineConfig {
 public:
  // Reads configuration text; Problems (when given) receives one line per alias or entry left out
  // or kept with an unknown type.
  void Parse(std::string_view Text, std::vector<std::string>* Problems = nullptr);
  std::string Text() const;

  const std::vector<TEngineAlias>& Aliases() const { return FAliases; }
  const TEngineAlias* Find(const std::string& Name) const;
  // Adds or replaces.
  void Add(TEngineAlias Alias);
  bool Remove(const std::string& Name);

  // engOK and the entries of a configuration-list path, or engNoSuchEntry.
  int OpenList(const std::string& Path, TEngineParams& Entries) const;

  static bool KnownType(const std::string& Type);

 private:
  std::vector<TEngineAlias> FAliases;
};
