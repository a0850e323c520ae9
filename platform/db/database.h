#pragma once
// TDatabase: one connection to a database, shared by the data sets that name it. Its
// DatabaseName is what data sets name; the connection comes from its AliasName (or, when that is
// empty, the alias its DatabaseName names, or a driver and Params of its own, or a folder path).
//
// A database server that asks for a password gets the PASSWORD parameter, then the session's
// passwords; when all fail the session's OnPassword may supply another (and the connection is
// tried again) or the open fails with the engine's password error.

#include <memory>
#include <string>
#include <vector>

#include "platform/classes/component.h"
#include "platform/classes/events.h"
#include "platform/db/engine/engineconfig.h"
#include "platform/db/engine/engineconnection.h"

class TDBDataSet;
class TSession;
class TStrings;
class TStringList;

class TDatabase : public TComponent {
  KORCAM_CLASS(TDatabase, TComponent)

 public:
  explicit TDatabase(TComponent* AOwner);
  ~TDatabase() override;

  PROPERTY(std::string, DatabaseName, "")
  PROPERTY(std::string, AliasName, "")
  PROPERTY(std::string, DriverName, "")
  ACCESSOR_PROPERTY(bool, Connected, false)
  // Close the connection when the last data set closes (a database the program placed keeps it
  // while this is True).
  PLAIN_PROPERTY(bool, KeepConnection, true)
  PLAIN_PROPERTY(bool, ReadOnly, false)

  // Connection parameters, "NAME=VALUE": PATH, CONNECTION, USER NAME, PASSWORD, READ ONLY,
  // BUSY TIMEOUT (milliseconds a statement waits for a lock another connection holds: 100 for a
  // SQLite file, 5000 on a server by default); an alias's parameters are taken first and these
  // override them.
  TStrings* Params() const;
  void SetParams(const TStrings* Value);

  void Open() { SetConnected(true); }
  void Close() { SetConnected(false); }
  void CloseDataSets();
  bool Temporary() const { return FTemporary; }
  TSession* Session() const { return FSession; }
  // The engine connection; nullptr while closed.
  TEngineConnection* Connection() const { return FConnection.get(); }
  TEngineConnection* Handle() const { return FConnection.get(); }
  bool IsSQLBased() const;
  // The alias's (or the database's own) driver type: "STANDARD", "SQLITE", "POSTGRESQL".
  std::string ResolvedType() const { return FType; }
  // The folder a STANDARD database keeps its tables in; empty for others.
  std::string Directory() const { return FDirectory; }

  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const;
  // Runs a statement without a result; returns the rows it changed.
  int64_t Execute(const std::string& Sql);

  int DataSetCount() const { return static_cast<int>(FDataSets.size()); }
  TDBDataSet* DataSets(int Index) const { return FDataSets.at(static_cast<size_t>(Index)); }

  void Loaded() override;

 private:
  friend class TSession;
  friend class TDBDataSet;
  void Connect();
  void Disconnect();
  void AddDataSet(TDBDataSet* DataSet);
  void RemoveDataSet(TDBDataSet* DataSet);

  std::unique_ptr<TStringList> FParams;
  std::unique_ptr<TEngineConnection> FConnection;
  std::vector<TDBDataSet*> FDataSets;
  TSession* FSession = nullptr;
  bool FTemporary = false;
  bool FStreamedConnected = false;
  std::string FType;
  std::string FDirectory;
};

// The SQLite file of a STANDARD database's folder.
inline constexpr const char* EngineDatabaseFileName = "database.sqlite";

// Opens a provider connection of a driver type with parameters (see TDatabase.Params); raises
// EDBEngineError (engPasswordRequired when a server wants a password it did not get).
std::unique_ptr<TEngineConnection> OpenEngineConnection(const std::string& Type, const TEngineParams& Params,
                                                        std::string* Directory);
// The server drivers' part of it (POSTGRESQL); engNotSupported for an unknown type.
std::unique_ptr<TEngineConnection> OpenServerConnection(const std::string& Type, const TEngineParams& Params);
