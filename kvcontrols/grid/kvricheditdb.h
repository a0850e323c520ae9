#pragma once
// TkvDBRichEdit: the published rich edit, bound to one field of a data set. A blob field holds
// rich text and is loaded into the window on demand (AutoDisplay, Enter, a double click, or
// painting); any other field is shown and edited as plain text (its edit text while focused, its
// display text otherwise). Typing puts the data set into edit state (when the data source allows
// it) without reloading what was just typed; leaving the control posts the content into the
// field, and a failing post keeps the focus. A grid or inspector asks for an image of the
// control in a cell (painted through EM_FORMATRANGE by a hidden copy of the control that loads
// the cell's field) and for a cheap partial load of a field's first part (LoadFieldPreview).
//
// Embedded objects cannot exist here, so a double click activates none and no object ever marks
// the record modified by saving itself.

#include <memory>
#include <string>

#include "kvcontrols/grid/kvrichedit.h"
#include "platform/db/datalink.h"

class TDataSource;
class TField;

// A handler of OnProtectChange that lets every change through (while a field is loaded, its
// protected text must be replaceable).
class TRichProtectClass : public TObject {
  KORCAM_CLASS(TRichProtectClass, TObject)

 public:
  TRichProtectClass() = default;
  void AllowChange(TObject* Sender, int StartPos, int EndPos, bool& AllowChange);
};

class TkvDBRichEdit : public TkvCustomRichEdit {
  KORCAM_CLASS(TkvDBRichEdit, TkvCustomRichEdit)

 public:
  explicit TkvDBRichEdit(TComponent* AOwner);
  ~TkvDBRichEdit() override;

  ACCESSOR_PROPERTY(TDataSource*, DataSource, nullptr)
  ACCESSOR_PROPERTY(std::string, DataField, "")
  PROPERTY(bool, AutoDisplay, true)
  PUBLISH_PROPERTY(TkvCustomRichEdit, int32_t, GutterWidth, 3)
  PUBLISH_PROPERTY(TkvCustomRichEdit, TkvRichEditOleOptions, OleOptions, reoAdjustPopupMenu)

 public:
  // Read through GetReadOnly (the field and the link decide while one is bound).
  bool ReadOnly() const;
  void SetReadOnly(bool Value);
  PUBLISH_PROPERTY(TkvDBRichEdit, bool, ReadOnly, false)

 public:
  TFieldDataLink* DataLink() const { return FDataLink.get(); }
  bool MemoLoaded() const { return FMemoLoaded; }
  bool BoundMode() const { return FBoundMode; }
  TkvDBRichEdit* PaintControl() const { return FPaintControl.get(); }

  // Loads a blob field's bytes into the window.
  void LoadFromBlob(TField* Field);
  // The first part of a field for a grid cell's text: Limit chunks of the stored rich text,
  // read as text and loaded as (cut) rich text. The content is not editable afterwards.
  void LoadFieldPreview(TField* Field, int Limit);

  bool GetReadOnly() override;
  bool EditorReadOnly() override;
  TField* GetField() override;
  bool IsContentLoaded() override { return FMemoLoaded; }
  void LoadMemo() override;
  void BeginFieldEdit() override;
  void UpdateField() override;
  void SetParent(TWinControl* AParent) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Dispatch(TMessage& Message) override;

 protected:
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  void Change() override;

 private:
  void DataChange(TObject* Sender);
  void EditingChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  void SetFocused(bool Value);
  void CMEnter(TMessage& Message);
  void CMExit(TMessage& Message);
  void WMPaint(TMessage& Message);
  void PaintCopy(HDC DC);
  // Puts a field that holds no rich text into the window as plain text: its edit text while
  // focused and editable, its display text otherwise.
  void LoadPlainField(TField* Field);
  bool BlobBound();

  std::unique_ptr<TFieldDataLink> FDataLink;
  std::unique_ptr<TkvDBRichEdit> FPaintControl;
  bool FMemoLoaded = false;
  bool FBoundMode = false;
  // The field's value when this control put the data set into edit state itself.
  std::string FDataSave;
};
