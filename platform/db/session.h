#pragma once
// TSession: the class library's session: the database aliases (kept in the engine's configuration
// file), the databases open in the program, the private folder, and the passwords that database
// servers ask for.
//
// Session() is the program's default session. A data set names its database by DatabaseName: an
// open TDatabase of that name, else an alias, else a folder path; the session opens a temporary
// database for such a name and frees it when its last data set closes.

#include <string>
#include <vector>

#include "platform/classes/component.h"
#include "platform/classes/events.h"
#include "platform/db/engine/engineconfig.h"

class TDatabase;
class TStrings;
class TSession;

// Continue starts False; a handler that added a password (AddPassword) sets it True to try again.
using TPasswordEvent = TEvent<TObject*, bool&>;

class TSession : public TComponent {
  KORCAM_CLASS(TSession, TComponent)

 public:
  explicit TSession(TComponent* AOwner);
  ~TSession() override;

  // The configuration file; empty: "$XDG_CONFIG_HOME/korcam/databases.ini" (or ~/.config/...).
  // It is read when the aliases are first needed; changing it reads the new file then.
  PROPERTY(std::string, ConfigFile, "")
  // Folder for the session's temporary tables and answer tables without a folder.
  PLAIN_PROPERTY(std::string, PrivateDir, "")
  EVENT(TPasswordEvent, OnPassword)

  std::string ConfigFileName() const;
  TEngineConfig& Config();
  // Writes the aliases into the configuration file (atomically).
  void SaveConfigFile();

  // Aliases. List entries are "NAME=VALUE" parameters.
  void AddAlias(const std::string& Name, const std::string& Driver, const TStrings* List);
  void AddStandardAlias(const std::string& Name, const std::string& Path, const std::string& DefaultDriver);
  void DeleteAlias(const std::string& Name);
  bool IsAlias(const std::string& Name);
  void GetAliasNames(TStrings& List);
  void GetAliasParams(const std::string& Name, TStrings& List);
  std::string GetAliasDriverName(const std::string& Name);
  // The engine's configuration list: engOK with the entries, or engNoSuchEntry.
  int OpenConfigList(const std::string& Path, TEngineParams& Entries);

  // Passwords tried when a database asks for one.
  void AddPassword(const std::string& Password);
  void RemovePassword(const std::string& Password);
  void RemoveAllPasswords();
  const std::vector<std::string>& Passwords() const { return FPasswords; }
  // Asks OnPassword for a password; whether the caller should try again.
  bool GetPassword();

  // Databases.
  int DatabaseCount() const { return static_cast<int>(FDatabases.size()); }
  TDatabase* Databases(int Index) const { return FDatabases.at(static_cast<size_t>(Index)); }
  TDatabase* FindDatabase(const std::string& DatabaseName) const;
  // The database of that name, opened; a temporary one when none exists.
  TDatabase* OpenDatabase(const std::string& DatabaseName);
  // Closes a temporary database that no data set uses any more (and frees it).
  void CloseDatabase(TDatabase* Database);
  // The table names of a database (opened for the call when needed).
  void GetTableNames(const std::string& DatabaseName, TStrings& List);

 private:
  friend class TDatabase;
  void AddDatabase(TDatabase* Database);
  void RemoveDatabase(TDatabase* Database);

  TEngineConfig FConfig;
  bool FConfigLoaded = false;
  std::vector<TDatabase*> FDatabases;
  std::vector<std::string> FPasswords;
};

// The program's default session.
TSession* Session();
