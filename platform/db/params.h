#pragma once
// Parameters of queries and stored procedures: a name, a data type, a direction and a value.
// A query's parameters come from the ":Name" markers of its SQL text; a stored procedure's from
// the engine.

#include <string>
#include <vector>

#include "platform/classes/collection.h"
#include "platform/db/dbtypes.h"
#include "platform/db/fieldvalue.h"
#include "platform/rtl/datetime_type.h"

KORCAM_ENUM(TParamType, ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult)

class TParam : public TCollectionItem {
  KORCAM_CLASS(TParam, TCollectionItem)

 public:
  explicit TParam(TCollection* Collection);

  PLAIN_PROPERTY(std::string, Name, "")
  PLAIN_PROPERTY(TFieldType, DataType, ftUnknown)
  PLAIN_PROPERTY(TParamType, ParamType, ptInput)

  const TFieldValue& Value() const { return FValue; }
  // Stores the value; a parameter without a data type takes the value's kind.
  void SetValue(const TFieldValue& Value);
  bool IsNull() const { return FValue.IsNull(); }
  // Whether a value was assigned (a null counts).
  bool Bound() const { return FBound; }
  void Clear();

  std::string AsString() const { return FValue.ToText(); }
  void SetAsString(const std::string& Value);
  int32_t AsInteger() const;
  void SetAsInteger(int32_t Value);
  double AsFloat() const;
  void SetAsFloat(double Value);
  bool AsBoolean() const;
  void SetAsBoolean(bool Value);
  // A number as its day number; a text as the date and time it names, in the engine's form or the
  // locale's formats (a time alone gives that time of day). Raises EConvertError for a text that is
  // no date or time. 0 when null.
  TDateTime AsDateTime() const;
  void SetAsDateTime(TDateTime Value);
  void SetAsDate(TDateTime Value);

  std::string DisplayName() const override { return FName; }
  void Assign(TPersistent* Source) override;
  // The value as the engine receives it: dates and times as their stored texts.
  TFieldValue EngineValue() const;

 private:
  TFieldValue FValue;
  bool FBound = false;
};

class TParams : public TOwnedCollection {
  KORCAM_CLASS(TParams, TOwnedCollection)

 public:
  explicit TParams(TPersistent* AOwner);

  TParam* Items(int Index) const { return static_cast<TParam*>(TCollection::Items(Index)); }
  TParam* CreateParam(TFieldType DataType, const std::string& Name, TParamType ParamType);
  // nullptr when absent / raises "Parameter 'x' not found".
  TParam* FindParam(const std::string& Name) const;
  TParam* ParamByName(const std::string& Name) const;
  // Makes one parameter per distinct name, in order, keeping the values of names that stay.
  void SetNames(const std::vector<std::string>& Names);
  // The values in the order of Names (a name used twice gives its value twice). Raises for a
  // parameter never given a value: running it as a null would write nulls the program never meant.
  std::vector<TFieldValue> ValuesFor(const std::vector<std::string>& Names) const;
  // The data types of the same parameters, in the same order.
  std::vector<TFieldType> TypesFor(const std::vector<std::string>& Names) const;
};
