#pragma once
// TkvDBCustomLookupCombo and its published form TkvDBLookupCombo: an edit with a drop-down button
// whose drop-down is a grid over a second data set, the lookup table. The user types or picks a
// record of the lookup table; the combo shows the record's display field and stores the record's
// key value (the first LookupField name) in its own data field, or, when that field is a lookup
// or calculated field, in the link fields that feed it.
//
// The combo stands on the library's combo base (button host, button faces, frame, own painting)
// and replaces the edit base's field-link handlers with its own: the field holds a key while the
// edit shows a display text.
//
// The class is one object split by concern:
// - kvdblookupcombo.cpp: construction, properties, opening and placing the drop-down, keys,
//   mouse, focus and the mouse hook that closes the drop-down on a click elsewhere;
// - kvdblookupsearch.cpp: searching the typed text in the lookup table (by index, by a record
//   search, by the locate engine or by OnPerformCustomSearch), completion, keeping the text, the
//   key values and the field in step, the commit when the drop-down closes, and the not-in-list
//   offer.
//
// Extension points (virtual, in this order): DrawButtonGlyph, RefreshLookup,
// AlwaysAssignExtraFields, LocateLookupValue, SearchLookupTable, IsButtonGlyphStored,
// DoPerformCustomSearch; the frame, mouse enter and leave are the edit base's; then DropDown and
// CloseUp.

#include <memory>
#include <string>

#include "kvcontrols/editors/combos/kvcombo.h"
#include "kvcontrols/grid/kvdblookuplist.h"
#include "platform/classes/alignment.h"
#include "platform/forms/core/timer.h"
#include "platform/forms/graphics/imagelist.h"

class TDataSet;
class TField;
class TkvQuery;
class TStrings;

KORCAM_ENUM(TkvSeqSearchOption, ssoEnabled, ssoCaseSensitive)
using TkvSeqSearchOptions = TSet<TkvSeqSearchOption>;

// (Sender, LookupTable, FillTable, Modified): the drop-down closed.
using TNotifyCloseUpEvent = TEvent<TObject*, TDataSet*, TDataSet*, bool>;
// (Sender, LookupTable, NewValue, Accept): a text that matches no record; Accept keeps it.
using TNotInListEvent = TEvent<TObject*, TDataSet*, const std::string&, bool&>;
// (Sender, LookupTable, SearchField, SearchValue, PerformLookup, Found): replaces the library's
// search of the lookup table.
using TkvPerformSearchEvent =
    TEvent<TObject*, TDataSet*, const std::string&, const std::string&, bool, bool&>;

// The look of the drop-down grid.
class TkvDropDownGridOptions : public TPersistent {
  KORCAM_CLASS(TkvDropDownGridOptions, TPersistent)

 public:
  TkvDropDownGridOptions() = default;
  PLAIN_PROPERTY(int32_t, TitleLines, 1)
  PLAIN_PROPERTY(TColor, Color, clWindow)
  PLAIN_PROPERTY(TAlignment, TitleAlignment, taLeftJustify)

 public:
  void Assign(TPersistent* Source) override;
};

class TkvDBCustomLookupCombo : public TkvDBCustomCombo {
  KORCAM_CLASS(TkvDBCustomLookupCombo, TkvDBCustomCombo)

 public:
  explicit TkvDBCustomLookupCombo(TComponent* AOwner);
  ~TkvDBCustomLookupCombo() override;
  void BeforeDestruction() override;

  // The edit base's field binding, with the checks and the lookup fields the combo adds.
  ACCESSOR_PROPERTY(TDataSource*, DataSource, nullptr)
  ACCESSOR_PROPERTY(std::string, DataField, "")
  ACCESSOR_PROPERTY(bool, ReadOnly, false)
  ACCESSOR_PROPERTY(TDataSet*, LookupTable, nullptr)
  ACCESSOR_PROPERTY(std::string, LookupField, "")
  ACCESSOR_PROPERTY(TStrings*, Selected, nullptr)
  ACCESSOR_PROPERTY(TkvDBLookupListOptions, Options)
  ACCESSOR_PROPERTY(TStrings*, ControlType, nullptr)
  OWNED_PROPERTY(TkvDropDownGridOptions, DropDownGridOptions)
  PLAIN_PROPERTY(int32_t, DropDownCount, 8)
  PLAIN_PROPERTY(int32_t, DropDownWidth, 0)
  PLAIN_PROPERTY(TAlignment, DropDownAlignment, taLeftJustify)
  PLAIN_PROPERTY(bool, AutoDropDown, false)
  PROPERTY(int32_t, SearchDelay, 0)
  PLAIN_PROPERTY(TkvSeqSearchOptions, SeqSearchOptions, ssoEnabled)
  PLAIN_PROPERTY(bool, OrderByDisplay, true)
  PLAIN_PROPERTY(bool, ShowMatchText, false)
  PLAIN_PROPERTY(bool, AllowClearKey, false)
  PROPERTY(bool, UseTFields, true)
  PLAIN_PROPERTY(bool, ControlInfoInDataset, true)
  PLAIN_PROPERTY(TImageList*, ImageList, nullptr)
  EVENT(TNotifyEvent, OnBeforeDropDown)
  EVENT(TNotifyEvent, OnDropDown)
  EVENT(TNotifyCloseUpEvent, OnCloseUp)
  EVENT(TNotInListEvent, OnNotInList)
  EVENT(TkvPerformSearchEvent, OnPerformCustomSearch)

 public:
  TkvPopupGrid* Grid() const { return FGrid; }
  TTimer* SearchTimer() const { return FSearchTimer; }

  // ---- state shared with the drop-down grid and the search ---------------------------------------
  // The lookup-table field that index searches use (set when the order changes).
  std::string IndexSearchField;
  // The text searched last; SkipCompletion marks that the next search must not complete the text.
  std::string LastSearchText;
  static constexpr const char* SkipCompletion = "~~~~";
  bool ValueInList = true;
  std::string EnteredText;
  // The key value and text at focus entry or at the last commit: Escape goes back to them.
  std::string SavedValue, SavedDisplayText;
  int DropDownRows = 0;
  bool AutoDropping = false;
  bool IgnoreDataChange = false;
  bool WritingLinkFields = false;
  bool InNotInList = false;
  bool ClosingUp = false;
  bool InCustomSearchEvent = false;
  bool MarkModifiedOnChange = false;
  bool HasFocus = false;

  // ---- tests used throughout ---------------------------------------------------------------------
  // The user may type: the drop-down is open, or csDropDown, or AutoDropDown.
  bool CanType() const;
  // The data field is a calculated or lookup field of its data set.
  bool IsLinkBound() const;
  bool CanEdit() const;
  // Puts the bound record into edit without hearing the data change it causes.
  void BeginEdit();
  void SelectAllIfTyping();
  // The lookup table is a table with a master source.
  bool IsDetailLookupTable() const;
  // The display field is the key field (or there is no separate one).
  bool DisplayIsKey() const;
  bool IsBound() const;

  // ---- the drop-down (kvdblookupcombo.cpp) --------------------------------------------------------
  void DropDown() override;
  void CloseUp(bool Accept) override;
  bool IsDroppedDown() const override;
  bool IsEditStyle() const override;
  bool HasEditableText() const override;
  void PositionDropDown();
  // The width the columns want, less the last Skip columns.
  int ColumnsWidth(int Skip);
  // A drop-down grid without chosen columns shows the display field of Table: the linked grid's,
  // or else the first of the lookup fields.
  void AddDisplayColumn(TDataSet* Table);

  // ---- search and value sync (kvdblookupsearch.cpp) ----------------------------------------------
  bool UsesRecordSearch() const;
  int SearchFieldIndexPos() const;
  void ApplyLookupOrder(bool ByDisplay);
  void TakeHighlightedRecord();
  void AcceptGridValue(TObject* Sender);
  void DataChange(TObject* Sender);
  void EditingChange(TObject* Sender);
  void UpdateDataHandler(TObject* Sender);
  void ActiveChange(TObject* Sender);
  void SetDisplayValue(const std::string& Text);
  void SetLookupValue(const std::string& Value);
  // With no open lookup table to name it, the value is the text and the key.
  void ShowValueAsText(const std::string& Value);
  void WriteLinkFields(bool& Changed);
  void DeriveLookupField();
  // Shown again over a grid cell: looks up the name of a key that changed while hidden.
  void ShowPendingName();
  std::string GetLinkValue2();
  std::string GetLinkValue3();
  // The names of the link fields a link-bound combo writes the key values into.
  std::string LinkFieldNames() const;
  // Starts (or restarts) the search timer.
  void StartSearchTimer();
  // Runs at once a search that the typed letters left waiting on the search timer.
  void RunPendingSearch();
  // Forgets a search that the typed letters left waiting on the search timer.
  void DropPendingSearch();

  // ---- extension points ------------------------------------------------------------------------
  virtual void DrawButtonGlyph(TCanvas* Canvas, const RECT& Rect, bool& UseDefault, bool Pressed,
                               bool Enabled);
  virtual void RefreshLookup();
  virtual bool AlwaysAssignExtraFields() { return false; }
  virtual bool LocateLookupValue(const std::string& Value, const std::string& FieldName, bool Partial);
  virtual bool SearchLookupTable(const std::string& Value, const std::string& FieldName, bool Partial,
                                 bool CaseSensitive, bool PerformLookup);
  virtual bool IsButtonGlyphStored() const { return FButtonStyle == cbsCustom; }
  virtual void DoPerformCustomSearch(const std::string& SearchField, const std::string& SearchValue,
                                     bool& Found, bool PerformLookup);

  void DrawButton(TCanvas* Canvas, const RECT& Rect, bool& DefaultPaint, bool Pressed, bool Enabled) override;
  bool GetDisplayText(const std::string& Value, std::string& Text) const override;
  void StartEdit() override;
  void Dispatch(TMessage& Message) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  void CreateWnd() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  void DoEnter() override;
  void Change() override;
  void CMExit(TMessage& Message) override;

 private:
  void ButtonPress(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void ButtonDrag(TObject* Sender, TShiftState Shift, int X, int Y);
  // A press that began on Control (the button) and is dragged over the open drop-down becomes a
  // press in the list, so that the release picks the row under it.
  void ForwardDragToDropDown(TControl* Control, int X, int Y);
  void SearchTimerTick(TObject* Sender);
  // Tab, Enter and Escape as the window's own key message sees them; true when handled.
  bool HandleKeyMessage(WORD Key);
  void CommitFromKey();
  void EscapeRestore();
  void InstallMouseHook();
  void RemoveMouseHook();
  static LRESULT LookupComboMouseHook(int Code, WPARAM WParam, LPARAM LParam);
  // The search of a live query: its field's index, when it has one, decides the case.
  bool SearchLiveQuery(TkvQuery* Query, TField* F, const std::string& Value, bool Partial,
                       bool CaseSensitive);
  // The button host heard the mouse leave it (or its button): a flat button over a transparent
  // frame has what lies behind the host painted again.
  void HostMouseLeft();
  void CloseUpVisible(bool Accept);
  void CloseUpHidden();
  // After OnNotInList accepted a text typed with the list closed: takes the record it added.
  void TakeAddedRecord();
  bool OfferNotInList(const std::string& Text);
  void RestoreSaved();

  TkvPopupGrid* FGrid = nullptr;
  TTimer* FSearchTimer = nullptr;
  // A left press on the text of a closed list-style combo opened the list and is still held.
  bool FPressOpenedList = false;
  // The message methods of the button host and the button before the combo hooked them.
  TWndMethod FHostWindowProc, FButtonWindowProc;
  static HHOOK FMouseHook;
  // The combo whose drop-down installed the shared hook.
  static TkvDBCustomLookupCombo* FHookOwner;
};

class TkvDBLookupCombo : public TkvDBCustomLookupCombo {
  KORCAM_CLASS(TkvDBLookupCombo, TkvDBCustomLookupCombo)

 public:
  explicit TkvDBLookupCombo(TComponent* AOwner) : TkvDBCustomLookupCombo(AOwner) {}
};

// Search keys: Backspace, Space, Delete, 0x30-0x6F and every code above 0x91.
bool kvIsLookupSearchKey(WORD Key);
