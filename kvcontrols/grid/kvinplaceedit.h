#pragma once
// TkvInplaceEdit: the text editor a data grid lays over its current cell. Beyond the class
// library's editor it checks what is typed against the column's picture mask (from the grid's
// or the data set's PictureMasks list), passes Enter on as Tab when the grid asks for it, and
// tells the grid when a paste changes the text.
//
// The grid owns the editor (its editor factory makes exactly this class). The picture settings
// are read each time the editor gets the focus, so a mask changed while the grid shows is used
// from the next cell entered.
//
// The editor's window holds lines: Ctrl+Enter types a line break (not in a float column), and
// with the grid's word wrap the lines wrap at the cell's width like the cell's painted text.
// Enter itself stays with the grid. In right-to-left reading the arrows leave the text for the
// grid at its ends like in left-to-right reading.

#include <memory>
#include <string>

#include "kvcontrols/editors/common/kvpicturevalidator.h"
#include "platform/forms/grids/grids.h"

class TkvCustomDBGrid;
class TkvDBPicture;

class TkvInplaceEdit : public TInplaceEdit {
  KORCAM_CLASS(TkvInplaceEdit, TInplaceEdit)

 public:
  explicit TkvInplaceEdit(TkvCustomDBGrid* AGrid);
  ~TkvInplaceEdit() override;

  TkvCustomDBGrid* DBGrid() const { return FDBGrid; }
  TkvDBPicture* Picture() const { return FPicture.get(); }
  // Whether typing is checked against the mask (the fourth part of the column's entry).
  bool CheckWhileTyping() const { return FCheckWhileTyping; }
  // Cells wrap their text: the editor's lines wrap too (a change makes the window again).
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);

  // The mask test: True for an empty text, without check-while-typing or without a mask;
  // otherwise only a text that completely matches the mask. The grid's OnCheckValue hears the
  // answer.
  bool IsTextValid(const std::string& Text);
  // Reads the picture settings of the grid's current column.
  void ReadPictureSettings();

  void UpdateContents() override;
  void Dispatch(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  void DoEnter() override;
  void BoundsChanged() override;

 private:
  // Types Key through the mask; True when the key was dealt with here (Key is then 0).
  bool MaskKeyPress(char32_t& Key);
  void ReportCheck(bool Passed);
  // Hands Key to the grid's key handling (after giving it the focus with TakeFocus).
  void GridKeyDown(WORD& Key, TShiftState Shift, bool TakeFocus);
  // A grid laid out from the right has its editor's lines start at the right, as its cells
  // show their text.
  bool ReadsFromRight() const;
  // Brings the window's alignment style to the grid's reading order.
  void FollowReadingOrder();

  TkvCustomDBGrid* FDBGrid;
  std::unique_ptr<TkvDBPicture> FPicture;
  bool FWordWrap = false;
  bool FCheckWhileTyping = false;
};
