/*
 * Test helpers for the data sets: a message-box sink that records texts and answers with the
 * default button, closed TkvTable objects on "kvtest", and builders for string lists.
 */
#include "datasets_fixture.h"

TShownMessages::TShownMessages() {
  // The previous sink is restored on destruction, so recorders must be destroyed in reverse order.
  FPrevious = SetMessageBoxSink([this](const TMessageBoxRequest& Request) {
    Texts.push_back(Request.Text);
    return Request.DefaultAnswer;
  });
}

TShownMessages::~TShownMessages() {
  SetMessageBoxSink(FPrevious);
}

TOwned<TkvTable> TDataSetTest::MakeKvTable(const std::string& TableName, const std::string& IndexName) {
  TOwned<TkvTable> Table(new TkvTable(nullptr));
  Table->SetDatabaseName("kvtest");
  Table->SetTableName(TableName);
  if (!IndexName.empty()) Table->SetIndexName(IndexName);
  return Table;
}

int TDataSetTest::CurrentId(TDataSet& DataSet) {
  return DataSet.IsEmpty() ? 0 : DataSet.FieldByName("ID")->AsInteger();
}

std::unique_ptr<TStringList> Lines(const std::vector<std::string>& Texts) {
  auto List = std::make_unique<TStringList>();
  for (const std::string& Text : Texts) List->Add(Text);
  return List;
}

void SetLines(TStrings* List, const std::vector<std::string>& Texts) {
  List->Assign(*Lines(Texts));
}
