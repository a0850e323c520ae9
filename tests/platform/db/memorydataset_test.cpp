// The in-memory data set: the order records are kept and shown in, the sort order, the record
// filter, numbering of auto-increment fields, what survives closing, and what adding, changing
// and deleting records costs and keeps.

#include <algorithm>
#include <map>
#include <random>

#include "db_fixture.h"

namespace {

// Collects each visible record's Name from first to last, then returns to the record that was
// current. It goes back only if a bookmark was given and its record still exists. Tests can
// therefore read RecNo and fields after calling it.
std::vector<std::string> Names(TDataSet& Set) {
  std::vector<std::string> Result;
  TBookmark Saved = Set.GetBookmark();
  for (Set.First(); !Set.Eof(); Set.Next()) Result.push_back(Set.FieldByName("Name")->AsString());
  if (!Saved.empty() && Set.BookmarkValid(Saved)) Set.GotoBookmark(Saved);
  return Result;
}

// Builds an open set of four people added in the order carol, Alice, bob, Dave. The mixed case
// makes byte order and case-free order differ, and two people aged 30 give a tie. The null first
// value leaves the number to the post.
TOwned<TMemoryDataSet> MakePeople() {
  TOwned<TMemoryDataSet> Set(new TMemoryDataSet(nullptr));
  Set->FieldDefs()->Add("No", ftAutoInc);
  Set->FieldDefs()->Add("Name", ftString, 20);
  Set->FieldDefs()->Add("Age", ftInteger);
  Set->Open();
  Set->AppendRecord({TFieldValue(), "carol", 35});
  Set->AppendRecord({TFieldValue(), "Alice", 30});
  Set->AppendRecord({TFieldValue(), "bob", 25});
  Set->AppendRecord({TFieldValue(), "Dave", 30});
  // Leaves carol, the first record, current.
  Set->First();
  return Set;
}

// InsertRecord puts the new record before the current one and makes it current. AppendRecord
// always goes to the end. Auto-increment numbers follow the order of posting, not the position.
TEST(MemoryDataSet, InsertGoesBeforeTheCurrentRecordAppendToTheEnd) {
  auto Set = MakePeople();
  // Alice, the second record, becomes current, so Eve goes between carol and Alice.
  Set->Next();
  Set->InsertRecord({TFieldValue(), "Eve", 40});
  EXPECT_EQ(Set->FieldByName("Name")->AsString(), "Eve");
  EXPECT_EQ(Set->RecNo(), 2);
  Set->AppendRecord({TFieldValue(), "Zed", 1});
  EXPECT_EQ(Names(*Set), (std::vector<std::string>{"carol", "Eve", "Alice", "bob", "Dave", "Zed"}));
  // Auto-increment fields are numbered on post.
  EXPECT_EQ(Set->FieldByName("No")->AsInteger(), 6);
  Set->Locate("Name", TFieldValue("Eve"), {});
  EXPECT_EQ(Set->FieldByName("No")->AsInteger(), 5);
}

// Sort fields are split on semicolons and sorted ascending and case-sensitive unless the options
// say otherwise. Ties keep the order the records were added in.
TEST(MemoryDataSet, SortOrders) {
  auto Set = MakePeople();
  struct TSortCase {
    const char* Name;
    const char* Fields;
    TMemorySortOptions Options;
    std::vector<std::string> Expected;
  } Cases[] = {
      {"as added", "", {}, {"carol", "Alice", "bob", "Dave"}},
      {"by name, byte order", "Name", {}, {"Alice", "Dave", "bob", "carol"}},
      {"by name, ignoring case", "Name", {msoCaseInsensitive}, {"Alice", "bob", "carol", "Dave"}},
      {"descending", "Name", {msoCaseInsensitive, msoDescending}, {"Dave", "carol", "bob", "Alice"}},
      {"two keys, ties keep their order", "Age", {}, {"bob", "Alice", "Dave", "carol"}},
      {"two keys", "Age;Name", {msoDescending}, {"carol", "Dave", "Alice", "bob"}},
  };
  // By bytes, capitals come first: Alice, Dave, bob, carol. By Age: bob 25, then the tied Alice
  // and Dave in added order, then carol 35. Age;Name descending gives carol 35, Dave before Alice,
  // then bob.
  for (const TSortCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Set->SetSortOptions(Case.Options);
    Set->SetSortFields(Case.Fields);
    EXPECT_EQ(Names(*Set), Case.Expected);
  }
  // An unknown field is refused while open, and the earlier sort stays in force.
  EXPECT_THROW(Set->SetSortFields("Nope"), EDatabaseError);
  EXPECT_EQ(Set->SortFields(), "Age;Name");  // refused, and the data set still works
  EXPECT_EQ(Names(*Set).size(), 4u);
  Set->Close();
  // While closed the name is only stored. Open then checks it, fails, and leaves the set inactive.
  Set->SetSortFields("Nope");
  EXPECT_THROW(Set->Open(), EDatabaseError);
  EXPECT_FALSE(Set->Active());
}

// Re-sorting keeps the same record current. bob is third both as added and in byte order (Alice,
// Dave, bob, carol).
TEST(MemoryDataSet, ChangingTheSortKeepsTheCurrentRecord) {
  auto Set = MakePeople();
  Set->SetRecNo(3);  // bob
  Set->SetSortFields("Name");
  EXPECT_EQ(Set->FieldByName("Name")->AsString(), "bob");
  EXPECT_EQ(Set->RecNo(), 3);
  // A post that changes the key moves the record; the cursor goes with it.
  Set->Edit();
  Set->FieldByName("Name")->SetAsString("Aaron");
  Set->Post();
  // Aaron sorts before Alice, so the edited record moves to position 1 and stays current.
  EXPECT_EQ(Set->RecNo(), 1);
  EXPECT_EQ(Set->FieldByName("Name")->AsString(), "Aaron");
}

// The callback runs in dsFilter state and takes effect only once Filtered is set. Setting it moves
// to the first accepted record with one scroll pair.
TEST(MemoryDataSet, FilterCallback) {
  auto Set = MakePeople();
  int Calls = 0;
  Set->OnFilterRecord = TFilterRecordEvent([&](TDataSet* Data, bool& Accept) {
    ++Calls;
    EXPECT_EQ(Data->State(), dsFilter);
    Accept = Data->FieldByName("Age")->AsInteger() >= 30;
  });
  EXPECT_EQ(Set->RecordCount(), 4);  // not filtered until Filtered is set
  // Starting from the last record makes the move back to the first a visible scroll.
  Set->Last();
  TEventLog Log;
  LogDataSetEvents(*Set, Log);
  Set->SetFiltered(true);
  EXPECT_GT(Calls, 0);
  EXPECT_LOG(Log, {"ds.BeforeScroll", "ds.AfterScroll"});  // a new filter starts at the first record
  EXPECT_TRUE(Set->Bof());
  EXPECT_EQ(Names(*Set), (std::vector<std::string>{"carol", "Alice", "Dave"}));
  EXPECT_EQ(Set->RecordCount(), 3);
  // StoredRecordCount counts every record held, accepted by the filter or not.
  EXPECT_EQ(Set->StoredRecordCount(), 4);
  // A posted record the filter refuses leaves the view; the record that followed is current.
  Set->Next();
  Set->Edit();
  Set->FieldByName("Age")->SetAsInteger(10);
  Set->Post();
  // Dave followed Alice, so he is current after she leaves the view.
  EXPECT_EQ(Set->FieldByName("Name")->AsString(), "Dave");
  EXPECT_EQ(Names(*Set), (std::vector<std::string>{"carol", "Dave"}));
  // A new record the filter refuses is stored all the same.
  Set->AppendRecord({TFieldValue(), "young", 5});
  // young, aged 5, fails the 30 test, so two records are shown while five are held.
  EXPECT_EQ(Set->RecordCount(), 2);
  EXPECT_EQ(Set->StoredRecordCount(), 5);
  Set->SetFiltered(false);
  // Without the filter every record shows again in added order, including bob and young.
  EXPECT_EQ(Names(*Set), (std::vector<std::string>{"carol", "Alice", "bob", "Dave", "young"}));
}

// OnCalcFields fills Square before the filter reads it. Values 1 to 5 give squares 1, 4, 9, 16 and
// 25, and only 16 and 25 are above 10.
TEST(MemoryDataSet, AFilterSeesCalculatedFields) {
  TOwned<TComponent> Form(new TComponent(nullptr));
  auto* Set = new TMemoryDataSet(Form.get());
  auto* Value = new TIntegerField(Form.get());
  Value->SetFieldName("Value");
  Value->SetDataSet(Set);
  auto* Square = new TIntegerField(Form.get());
  Square->SetFieldName("Square");
  // fkCalculated gives Square no column; its value comes from OnCalcFields.
  Square->SetFieldKind(fkCalculated);
  Square->SetDataSet(Set);
  Set->OnCalcFields =
      TDataSetNotifyEvent([&](TDataSet*) { Square->SetAsInteger(Value->AsInteger() * Value->AsInteger()); });
  Set->OnFilterRecord =
      TFilterRecordEvent([&](TDataSet*, bool& Accept) { Accept = Square->AsInteger() > 10; });
  Set->Open();  // the columns come from the persistent data fields
  // Only Value makes a definition, and the calculated Square adds none.
  EXPECT_EQ(Set->FieldDefs()->Count(), 1);
  // Each record needs just one value, for the single data field Value.
  for (int Index = 1; Index <= 5; ++Index) Set->AppendRecord({Index});
  Set->SetFiltered(true);
  std::vector<int> Seen;
  for (Set->First(); !Set->Eof(); Set->Next()) Seen.push_back(Square->AsInteger());
  EXPECT_EQ(Seen, (std::vector<int>{16, 25}));
}

// Closing and reopening keeps the records. A definition added while closed reopens the set empty
// with four fields.
TEST(MemoryDataSet, RecordsSurviveClosingButNotANewStructure) {
  auto Set = MakePeople();
  Set->Close();
  Set->Open();
  EXPECT_EQ(Set->RecordCount(), 4);
  Set->Close();
  Set->FieldDefs()->Add("Extra", ftString, 5);
  Set->Open();
  EXPECT_EQ(Set->RecordCount(), 0);
  EXPECT_EQ(Set->FieldCount(), 4);
  // A record now takes four values, one per field. EmptyDataSet then drops every held record while
  // the set stays open.
  Set->AppendRecord({TFieldValue(), "x", 1, "y"});
  Set->EmptyDataSet();
  EXPECT_TRUE(Set->IsEmpty());
  EXPECT_EQ(Set->StoredRecordCount(), 0);
}

// A post asks the filter about the posted record only: the other records keep their places.
// (Each append walked and re-filtered every record held, which made a long append quadratic.)
TEST(MemoryDataSet, APostAsksTheFilterOnlyAboutThePostedRecord) {
  // Runs once unsorted and once sorted by Age;Name, with the same counts expected each time.
  for (const char* Sort : {"", "Age;Name"}) {
    SCOPED_TRACE(Sort);
    auto Set = MakePeople();
    int Calls = 0;
    Set->OnFilterRecord = TFilterRecordEvent([&](TDataSet* Data, bool& Accept) {
      ++Calls;
      // Ages divisible by 4 are hidden.
      Accept = Data->FieldByName("Age")->AsInteger() % 4 != 0;
    });
    Set->SetSortFields(Sort);
    Set->SetFiltered(true);
    // Switching the filter on asks about every record already held. Resetting here counts only
    // what the appends ask.
    Calls = 0;
    constexpr int Added = 2000;
    int Shown = Set->RecordCount();
    for (int Index = 0; Index < Added; ++Index) {
      Set->AppendRecord({TFieldValue(), "p" + std::to_string(Index), Index % 50});
      // Index % 50 gives ages 0 to 49, and ages 0, 4 and so on up to 48 are hidden.
      Shown += Index % 50 % 4 != 0;
    }
    // One call per append shows that no append asked again about the records already held.
    EXPECT_EQ(Calls, Added);
    EXPECT_EQ(Set->RecordCount(), Shown);
    Calls = 0;
    // The edit to age 1 asks the filter once and the delete asks nothing, so one call in all.
    Set->Last();
    Set->Edit();
    Set->FieldByName("Age")->SetAsInteger(1);
    Set->Post();
    Set->Delete();
    EXPECT_EQ(Calls, 1);
  }
}

// A hundred thousand appends, auto-increment numbered, finish within the test's ordinary run.
TEST(MemoryDataSet, AHundredThousandAppends) {
  auto Set = MakePeople();
  constexpr int Added = 100000;
  for (int Index = 0; Index < Added; ++Index) Set->AppendRecord({TFieldValue(), "p", Index});
  EXPECT_EQ(Set->RecordCount(), 4 + Added);
  // AppendRecord leaves the new last record current, and it holds the highest number.
  EXPECT_EQ(Set->RecNo(), 4 + Added);
  EXPECT_EQ(Set->FieldByName("No")->AsInteger(), 4 + Added);
  Set->SetRecNo(50000);
  // Record 50000 is the 49996th appended, after the four people. Its index, 49995, is its age,
  // 50000 - 5.
  EXPECT_EQ(Set->FieldByName("Age")->AsInteger(), 50000 - 5);
}

// Many appends, inserts in the middle, changes and deletes, followed in a plain list: the order
// shown, the numbers given, the sequence numbers, and every bookmark of a record still held.
TEST(MemoryDataSet, OrderAndBookmarksAfterManyChanges) {
  struct TPerson {
    int No;
    std::string Name;
    int Age;
  };
  // Sorted by Age, ties must keep the held order. The filter hides ages divisible by 3.
  struct TCase {
    const char* Name;
    const char* Sort;
    bool Filtered;
  } Cases[] = {{"as added", "", false}, {"sorted, ties as held", "Age", false}, {"filtered", "", true}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TOwned<TMemoryDataSet> Set(new TMemoryDataSet(nullptr));
    Set->FieldDefs()->Add("No", ftAutoInc);
    Set->FieldDefs()->Add("Name", ftString, 20);
    Set->FieldDefs()->Add("Age", ftInteger);
    // Sort and filter are set before Open, so they apply from the first record on.
    Set->SetSortFields(Case.Sort);
    const auto Shows = [](int Age) { return Age % 3 != 0; };
    if (Case.Filtered) {
      Set->OnFilterRecord = TFilterRecordEvent(
          [&](TDataSet* Data, bool& Accept) { Accept = Shows(Data->FieldByName("Age")->AsInteger()); });
      Set->SetFiltered(true);
    }
    Set->Open();

    std::vector<TPerson> Held;  // in the order held
    // The view the data set should show: the held records the filter accepts, stable-sorted by age
    // when a sort is set. The stable sort keeps ties in held order.
    const auto Shown = [&] {
      std::vector<TPerson> View;
      for (const TPerson& Person : Held)
        if (!Case.Filtered || Shows(Person.Age)) View.push_back(Person);
      if (*Case.Sort)
        std::stable_sort(View.begin(), View.end(), [](auto& A, auto& B) { return A.Age < B.Age; });
      return View;
    };
    // The number expected for a new record: one above the highest number among the records still
    // held.
    const auto NextNo = [&] {
      int Highest = 0;
      for (const TPerson& Person : Held) Highest = std::max(Highest, Person.No);
      return Highest + 1;
    };
    std::map<std::string, TBookmark> Marks;
    std::vector<TBookmark> Gone;
    // The fixed seed makes every run take the same 600 steps.
    std::mt19937 Random(36);
    int Made = 0;
    for (int Step = 0; Step < 600; ++Step) {
      const std::vector<TPerson> View = Shown();
      // With nothing shown only an append is possible. Otherwise 0 appends, 1 inserts, 2 deletes
      // and 3 changes an age.
      const int Action = View.empty() ? 0 : static_cast<int>(Random() % 4);
      const int At = View.empty() ? 0 : static_cast<int>(Random() % View.size());
      std::string Name = "r" + std::to_string(Made);
      const int Age = static_cast<int>(Random() % 20);
      if (Action <= 1) {
        ++Made;
        TPerson Person{NextNo(), Name, Age};
        if (Action == 0) {
          Set->AppendRecord({TFieldValue(), Name, Age});
          Held.push_back(Person);
        } else {
          // Before the current record, in the order held.
          Set->SetRecNo(At + 1);
          ASSERT_EQ(Set->FieldByName("Name")->AsString(), View[static_cast<size_t>(At)].Name);
          Set->InsertRecord({TFieldValue(), Name, Age});
          // The model inserts before the same record in held order, found by its unique name.
          const auto Before = std::find_if(Held.begin(), Held.end(), [&](auto& P) {
            return P.Name == View[static_cast<size_t>(At)].Name;
          });
          Held.insert(Before, Person);
        }
        // A new record the filter refuses is not current after its post. Only a record left
        // current gets its number checked and a bookmark kept.
        if (Set->FieldByName("Name")->AsString() == Name) {
          EXPECT_EQ(Set->FieldByName("No")->AsInteger(), Person.No);
          Marks[Name] = Set->GetBookmark();
        }
      } else {
        Set->SetRecNo(At + 1);
        const std::string Current = View[static_cast<size_t>(At)].Name;
        ASSERT_EQ(Set->FieldByName("Name")->AsString(), Current);
        auto Where = std::find_if(Held.begin(), Held.end(), [&](auto& P) { return P.Name == Current; });
        if (Action == 2) {
          Set->Delete();
          Held.erase(Where);
          // A deleted record's bookmark moves to Gone, to be checked as invalid at the end.
          if (const auto Mark = Marks.find(Current); Mark != Marks.end()) {
            Gone.push_back(Mark->second);
            Marks.erase(Mark);
          }
        } else {
          Set->Edit();
          Set->FieldByName("Age")->SetAsInteger(Age);
          Set->Post();
          // A new age may move the record under the sort or hide it under the filter. Shown
          // follows both.
          Where->Age = Age;
        }
      }
    }

    const std::vector<TPerson> View = Shown();
    // The end state must match the model in records shown and held, in order, in numbers and in
    // bookmarks.
    ASSERT_EQ(Set->RecordCount(), static_cast<int>(View.size()));
    ASSERT_EQ(Set->StoredRecordCount(), static_cast<int>(Held.size()));
    std::vector<std::string> Expected;
    for (const TPerson& Person : View) Expected.push_back(Person.Name);
    EXPECT_EQ(Names(*Set), Expected);
    Set->First();
    for (const TPerson& Person : View) {
      EXPECT_EQ(Set->FieldByName("No")->AsInteger(), Person.No) << Person.Name;
      Set->Next();
    }
    // Goes to each kept bookmark in view order. Each must land at its expected position and
    // compare below the next one.
    int Checked = 0;
    TBookmark Previous;
    for (size_t Index = 0; Index < View.size(); ++Index) {
      const auto Mark = Marks.find(View[Index].Name);
      if (Mark == Marks.end()) continue;
      ASSERT_TRUE(Set->BookmarkValid(Mark->second)) << View[Index].Name;
      Set->GotoBookmark(Mark->second);
      EXPECT_EQ(Set->FieldByName("Name")->AsString(), View[Index].Name);
      EXPECT_EQ(Set->RecNo(), static_cast<int>(Index) + 1);
      if (!Previous.empty()) EXPECT_EQ(Set->CompareBookmarks(Previous, Mark->second), -1);
      Previous = Mark->second;
      ++Checked;
    }
    // At least 20 bookmarks checked and some records deleted, so neither check passes for want of
    // cases.
    EXPECT_GT(Checked, 20);
    ASSERT_FALSE(Gone.empty());
    for (const TBookmark& Mark : Gone) EXPECT_FALSE(Set->BookmarkValid(Mark));
  }
}

// Without definitions or persistent fields Open is refused, and the set stays inactive.
TEST(MemoryDataSet, WithoutColumnsItDoesNotOpen) {
  TOwned<TMemoryDataSet> Set(new TMemoryDataSet(nullptr));
  EXPECT_THROW(Set->Open(), EDatabaseError);
  EXPECT_FALSE(Set->Active());
  EXPECT_EQ(Set->State(), dsInactive);
}

// The class is registered by name, and its properties are reached by name through run-time type
// information. Filtered reads as the ordinal 0, false.
TEST(MemoryDataSet, ClassAndPublishedProperties) {
  TOwned<TMemoryDataSet> Set(new TMemoryDataSet(nullptr));
  EXPECT_TRUE(Set->InheritsFrom("TDataSet"));
  EXPECT_NE(FindClass("TMemoryDataSet"), nullptr);
  SetStrProp(Set.get(), "SortFields", "Name");
  EXPECT_EQ(Set->SortFields(), "Name");
  EXPECT_EQ(GetOrdProp(Set.get(), "Filtered"), 0);
  EXPECT_TRUE(IsPublishedProp(Set.get(), "OnFilterRecord"));
  EXPECT_TRUE(IsPublishedProp(Set.get(), "Active"));
}

}  // namespace
