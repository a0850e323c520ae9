#pragma once
// Index definitions of a table: name, ";"-separated key fields (or an expression) and options.
// A table reads them from the engine (Update) and creates its indexes from them.

#include <string>

#include "platform/classes/collection.h"
#include "platform/classes/typinfo.h"

KORCAM_ENUM(TIndexOption, ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression, ixNonMaintained)
using TIndexOptions = TSet<TIndexOption>;

class TIndexDef : public TCollectionItem {
  KORCAM_CLASS(TIndexDef, TCollectionItem)

 public:
  explicit TIndexDef(TCollection* Collection);

  PLAIN_PROPERTY(std::string, Name, "")
  PLAIN_PROPERTY(std::string, Fields, "")
  PLAIN_PROPERTY(std::string, Expression, "")
  PLAIN_PROPERTY(TIndexOptions, Options)

  std::string DisplayName() const override { return FName; }
  void Assign(TPersistent* Source) override;
};

class TIndexDefs : public TOwnedCollection {
  KORCAM_CLASS(TIndexDefs, TOwnedCollection)

 public:
  explicit TIndexDefs(TPersistent* AOwner);

  TIndexDef* Add(const std::string& Name, const std::string& Fields, TIndexOptions Options);
  TIndexDef* AddIndexDef() { return static_cast<TIndexDef*>(TCollection::Add()); }
  TIndexDef* Items(int Index) const { return static_cast<TIndexDef*>(TCollection::Items(Index)); }
  // By name, ASCII case ignored; -1 / nullptr when absent. Find raises "Index 'x' not found".
  int IndexOf(const std::string& Name) const;
  TIndexDef* FindIndexDef(const std::string& Name) const;
  TIndexDef* Find(const std::string& Name) const;
  // The first definition whose fields begin with Fields (whole names, ASCII case ignored) and
  // whose case option matches; nullptr when none.
  TIndexDef* GetIndexForFields(const std::string& Fields, bool CaseInsensitive) const;
  // The same with either case option; raises "No index for fields 'x'" when none.
  TIndexDef* FindIndexForFields(const std::string& Fields) const;

  // Reads the definitions from the table's engine (the owner's UpdateIndexDefs).
  using TCollection::Update;
  void Update();
  bool Updated() const { return FUpdated; }
  void SetUpdated(bool Value) { FUpdated = Value; }

 private:
  bool FUpdated = false;
};
