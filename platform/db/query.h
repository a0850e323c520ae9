#pragma once
// TQuery: a data set over the result of an SQL statement. Its ":Name" markers are its Params;
// with a DataSource, parameters named like fields of that data set take their values from its
// current record, and the query runs again when that record changes. RequestLive asks for a
// result that can be edited: a single-table SELECT gives one (changes go to its table); any other
// statement gives a read-only result. ExecSQL runs a statement without a result set.

#include <memory>
#include <string>

#include "platform/db/datalink.h"
#include "platform/db/dbdataset.h"
#include "platform/db/params.h"

class TDataSource;
class TStrings;
class TStringList;

class TQuery : public TDBDataSet {
  KORCAM_CLASS(TQuery, TDBDataSet)

 public:
  explicit TQuery(TComponent* AOwner);
  ~TQuery() override;

  PROPERTY(bool, RequestLive, false)
  PROPERTY(TDataSource*, DataSource, nullptr)

  // Setting the text closes the query; the parameters follow its markers (keeping the values of
  // names that stay).
  TStrings* SQL() const;
  void SetSQL(const TStrings* Value);
  TParams* Params() const { return FParams.get(); }
  TParam* ParamByName(const std::string& Name) const { return FParams->ParamByName(Name); }
  int ParamCount() const { return FParams->Count(); }

  // Checks that the text prepares (raises the engine's error otherwise).
  void Prepare();
  void UnPrepare();
  bool Prepared() const { return FPrepared; }
  // Runs a statement without a result set.
  void ExecSQL();
  int64_t RowsAffected() const { return FRowsAffected; }
  // The text as the engine receives it.
  std::string Text() const;
  // Whether the open result can be edited.
  bool Live() const;

  TDataSource* GetDataSource() const override { return FDataSource; }
  bool CanModify() const override;

 protected:
  std::unique_ptr<TEngineCursor> CreateHandle() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  class TParamLink;
  void SQLChanged();
  void FillParamsFromMaster();
  void MasterChanged();

  std::unique_ptr<TStringList> FSQL;
  std::unique_ptr<TParams> FParams;
  std::unique_ptr<TParamLink> FParamLink;
  std::vector<std::string> FParamNames;
  std::string FEngineText;
  bool FPrepared = false;
  int64_t FRowsAffected = 0;
};
