/*
 * Keeps the program's database aliases, its open databases and the passwords tried for servers.
 * The alias configuration is read lazily from a file on the first Config call and written back
 * whole by SaveConfigFile; every alias operation goes through Config. Databases register
 * themselves through AddDatabase and RemoveDatabase; OpenDatabase makes a temporary database for a
 * name not yet registered, and CloseDatabase frees it once no data set uses it. Session() gives
 * one default session, freed at program exit.
 */
#include "platform/db/session.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/db/database.h"
#include "platform/db/dbconsts.h"
#include "platform/rtl/atomicfile.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"

KORCAM_REGISTER_CLASS(TSession)

TSession::TSession(TComponent* AOwner) : TComponent(AOwner) {}

TSession::~TSession() {
  // Databases the session made for data sets are its components and go with it; the others
  // forget it.
  for (TDatabase* Database : FDatabases) Database->FSession = nullptr;
  FDatabases.clear();
}

void TSession::SetConfigFile(const std::string& Value) {
  FConfigFile = Value;
  // The next Config call reads the new file.
  FConfigLoaded = false;
}

std::string TSession::ConfigFileName() const {
  if (!FConfigFile.empty()) return FConfigFile;
  // An unset or empty XDG_CONFIG_HOME falls back to $HOME/.config; with HOME unset too, the name
  // becomes "/.config/korcam/databases.ini".
  const char* Config = std::getenv("XDG_CONFIG_HOME");
  std::string Folder = Config && *Config ? Config : "";
  if (Folder.empty()) {
    const char* Home = std::getenv("HOME");
    Folder = std::string(Home ? Home : "") + "/.config";
  }
  return Folder + "/korcam/databases.ini";
}

TEngineConfig& TSession::Config() {
  if (!FConfigLoaded) {
    // Marked loaded before reading, so a missing file is tried once and leaves the configuration
    // as it is, rather than being tried on every call.
    FConfigLoaded = true;
    // Read in binary so the parser gets the bytes unchanged.
    std::ifstream File(ConfigFileName(), std::ios::binary);
    if (File) {
      std::ostringstream Text;
      Text << File.rdbuf();
      FConfig.Parse(Text.str());
    }
  }
  return FConfig;
}

void TSession::SaveConfigFile() {
  const std::string Name = ConfigFileName();
  const std::string Folder = ExtractFileDir(Name);
  // The folder is made first, so saving works where the configuration folder does not exist yet.
  if (!Folder.empty()) ForceDirectories(Folder);
  // Config() loads the existing file first if it was never read, so saving keeps the aliases it
  // already held.
  if (!WriteFileAtomically(Name, Config().Text()))
    DatabaseError("Cannot write the configuration file " + Name, this);
}

void TSession::AddAlias(const std::string& Name, const std::string& Driver, const TStrings* List) {
  if (Name.empty()) DatabaseError("Alias name missing", this);
  TEngineAlias Alias;
  Alias.Name = Name;
  // No driver means STANDARD; a given driver name is upper-cased before the KnownType check.
  Alias.Type = Driver.empty() ? "STANDARD" : UpperCase(Driver);
  if (!TEngineConfig::KnownType(Alias.Type)) DatabaseError("Unknown driver '" + Driver + "'", this);
  for (int Index = 0; List && Index < List->Count(); ++Index) {
    const std::string& Entry = List->Strings(Index);
    const size_t Equals = Entry.find('=');
    // Entries without '=' are skipped. The key is trimmed and the value kept as written: " PATH =
    // /data" gives key "PATH" and value " /data".
    if (Equals == std::string::npos) continue;
    Alias.SetParam(Trim(Entry.substr(0, Equals)), Entry.substr(Equals + 1));
  }
  // The alias is added to the loaded configuration only; SaveConfigFile writes it to disk.
  Config().Add(std::move(Alias));
}

void TSession::AddStandardAlias(const std::string& Name, const std::string& Path,
                                const std::string& DefaultDriver) {
  TStringList List;
  // A standard alias gets only PATH and, when given, DEFAULT DRIVER.
  List.Add("PATH=" + Path);
  if (!DefaultDriver.empty()) List.Add("DEFAULT DRIVER=" + DefaultDriver);
  AddAlias(Name, "STANDARD", &List);
}

void TSession::DeleteAlias(const std::string& Name) {
  Config().Remove(Name);
}

bool TSession::IsAlias(const std::string& Name) {
  return Config().Find(Name) != nullptr;
}

void TSession::GetAliasNames(TStrings& List) {
  List.Clear();
  for (const TEngineAlias& Alias : Config().Aliases()) List.Add(Alias.Name);
}

void TSession::GetAliasParams(const std::string& Name, TStrings& List) {
  List.Clear();
  const TEngineAlias* Alias = Config().Find(Name);
  if (!Alias) DatabaseErrorFmt(SInvalidAliasName, {Name}, this);
  for (const auto& [Key, Value] : Alias->Params) List.Add(Key + "=" + Value);
}

std::string TSession::GetAliasDriverName(const std::string& Name) {
  const TEngineAlias* Alias = Config().Find(Name);
  if (!Alias) DatabaseErrorFmt(SInvalidAliasName, {Name}, this);
  return Alias->Type;
}

int TSession::OpenConfigList(const std::string& Path, TEngineParams& Entries) {
  return Config().OpenList(Path, Entries);
}

void TSession::AddPassword(const std::string& Password) {
  // Duplicates are ignored, so each password is kept once, in the order it was first added.
  for (const std::string& Existing : FPasswords)
    if (Existing == Password) return;
  FPasswords.push_back(Password);
}

void TSession::RemovePassword(const std::string& Password) {
  // AddPassword keeps the entries unique, so removing the first match removes the password.
  for (auto Where = FPasswords.begin(); Where != FPasswords.end(); ++Where)
    if (*Where == Password) {
      FPasswords.erase(Where);
      return;
    }
}

void TSession::RemoveAllPasswords() {
  FPasswords.clear();
}

bool TSession::GetPassword() {
  // Continue stays false without a handler, so callers stop asking.
  bool Continue = false;
  if (OnPassword) OnPassword(this, Continue);
  return Continue;
}

void TSession::AddDatabase(TDatabase* Database) {
  FDatabases.push_back(Database);
}

void TSession::RemoveDatabase(TDatabase* Database) {
  for (auto Where = FDatabases.begin(); Where != FDatabases.end(); ++Where)
    if (*Where == Database) {
      FDatabases.erase(Where);
      return;
    }
}

TDatabase* TSession::FindDatabase(const std::string& DatabaseName) const {
  for (TDatabase* Database : FDatabases)
    if (SameText(Database->DatabaseName(), DatabaseName)) return Database;
  return nullptr;
}

TDatabase* TSession::OpenDatabase(const std::string& DatabaseName) {
  TDatabase* Database = FindDatabase(DatabaseName);
  if (!Database) {
    // An empty name is refused only when no registered database has an empty name.
    if (DatabaseName.empty()) DatabaseError(SDatabaseNameMissing, this);
    // Until released, the new database is freed by this deleter, so a failed Open leaves no
    // half-made database behind.
    auto Made = std::unique_ptr<TDatabase, void (*)(TDatabase*)>(new TDatabase(this),
                                                                 [](TDatabase* Object) { Object->Free(); });
    Made->SetDatabaseName(DatabaseName);
    // Marked temporary so CloseDatabase frees it once no data set uses it.
    Made->FTemporary = true;
    Made->Open();
    Database = Made.release();
  }
  // A registered database that is closed is opened again.
  if (!Database->Connected()) Database->Open();
  return Database;
}

void TSession::CloseDatabase(TDatabase* Database) {
  // A null pointer, a non-temporary database and one still used by data sets are all left alone.
  if (!Database || !Database->Temporary() || Database->DataSetCount() > 0) return;
  Database->Free();
}

void TSession::GetTableNames(const std::string& DatabaseName, TStrings& List) {
  List.Clear();
  TDatabase* Database = OpenDatabase(DatabaseName);
  // A temporary database made for this call is released even when reading the names raises.
  const TScopeExit AtExit([&] { CloseDatabase(Database); });
  for (const std::string& Name : Database->Connection()->TableNames()) List.Add(Name);
}

TSession* Session() {
  struct TFree {
    void operator()(TSession* Object) const { Object->Free(); }
  };
  // Made on the first call and freed at program exit through Free.
  static std::unique_ptr<TSession, TFree> Default(new TSession(nullptr));
  return Default.get();
}
