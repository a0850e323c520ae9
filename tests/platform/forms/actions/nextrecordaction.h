#pragma once
// A data-set action for the tests of controls with a data link (it needs the data-set layer):
// it works on a data source whose data set is open, moves that data set to its next record, and
// is enabled while the data set is not at its end. It can be told to take one control itself,
// to show that a control is asked before its link.

#include <vector>

#include "platform/db/db.h"
#include "platform/forms/actions/actions.h"

namespace FormsTest {

class TNextRecordAction : public TAction {
 public:
  explicit TNextRecordAction(TComponent* AOwner) : TAction(AOwner) {}

  bool HandlesTarget(TObject* Target) override {
    if (Target && Target == ControlTarget) return true;
    auto* Source = dynamic_cast<TDataSource*>(Target);
    return Source && Source->DataSet() && Source->DataSet()->Active();
  }
  void ExecuteTarget(TObject* Target) override {
    Executed.push_back(Target);
    if (auto* Source = dynamic_cast<TDataSource*>(Target)) Source->DataSet()->Next();
  }
  void UpdateTarget(TObject* Target) override {
    auto* Source = dynamic_cast<TDataSource*>(Target);
    SetEnabled(!Source || !Source->DataSet()->Eof());
  }

  TObject* ControlTarget = nullptr;
  std::vector<TObject*> Executed;  // the targets it ran on, in order
};

}  // namespace FormsTest
