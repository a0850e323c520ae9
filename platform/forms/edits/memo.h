#pragma once
// TCustomMemo and TMemo: the class library's multi-line text box, an edit whose window holds
// lines (see edit.h for typing, selection, the clipboard, undo, scrolling and the line messages).
//
// WordWrap wraps the lines at the box's width; ScrollBars adds the bars; WantReturns lets Enter
// type a line break (otherwise Enter belongs to the form: its default button), WantTabs lets Tab
// type a tab (otherwise Tab moves the focus on). Ctrl+Enter types a line break either way. Lines
// gives the text by its lines (see memostrings.h). A change of WordWrap or ScrollBars makes the
// window again; the text, selection and flags live in the control and stay.

#include <memory>

#include "platform/forms/edits/edit.h"
#include "platform/forms/grids/grids.h"

class TMemoStrings;

class TCustomMemo : public TCustomEdit {
  KORCAM_CLASS(TCustomMemo, TCustomEdit)

 public:
  explicit TCustomMemo(TComponent* AOwner);
  ~TCustomMemo() override;

  PROPERTY(TScrollStyle, ScrollBars, ssNone)
  PLAIN_PROPERTY(bool, WantReturns, true)
  PLAIN_PROPERTY(bool, WantTabs, false)
  PROPERTY(bool, WordWrap, true)
  ACCESSOR_PROPERTY(TStrings*, Lines)
  PUBLISH_PROPERTY(TControl, bool, AutoSize, false)

 public:
  // The caret as a line (of Lines) and a character in it, both from 0.
  POINT CaretPos() const;

  void Dispatch(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void KeyPress(char32_t& Key) override;

 private:
  std::unique_ptr<TMemoStrings> FLines;
};

class TMemo : public TCustomMemo {
  KORCAM_CLASS(TMemo, TCustomMemo)

 public:
  explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
};
