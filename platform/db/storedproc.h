#pragma once
// TStoredProc: runs a stored procedure of the database with its parameters: ExecProc for one
// without a result set (its output parameters then hold what it gave back), Open for one whose
// rows form the data set. Prepare reads the parameters' names and directions from the engine
// (keeping values already set).

#include <memory>
#include <string>

#include "platform/db/dbdataset.h"
#include "platform/db/params.h"

class TStoredProc : public TDBDataSet {
  KORCAM_CLASS(TStoredProc, TDBDataSet)

 public:
  explicit TStoredProc(TComponent* AOwner);
  ~TStoredProc() override;

  PROPERTY(std::string, StoredProcName, "")

  TParams* Params() const { return FParams.get(); }
  TParam* ParamByName(const std::string& Name) const { return FParams->ParamByName(Name); }
  int ParamCount() const { return FParams->Count(); }
  void Prepare();
  bool Prepared() const { return FPrepared; }
  void ExecProc();
  int64_t RowsAffected() const { return FRowsAffected; }
  bool CanModify() const override { return false; }

 protected:
  std::unique_ptr<TEngineCursor> CreateHandle() override;

 private:
  std::vector<TFieldValue> Values() const;
  std::unique_ptr<TParams> FParams;
  bool FPrepared = false;
  int64_t FRowsAffected = 0;
};
