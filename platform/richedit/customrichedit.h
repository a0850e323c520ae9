#pragma once
// TCustomRichEdit and TRichEdit: the class library's rich edit control over the rich-text window
// (richedit.h). Unlike the plain edit, the text lives in the window: the control reads and
// writes it through messages, keeps it in a stream while its window is made again, and brings
// the window's notifications back as events: OnChange (EN_CHANGE), OnSelectionChange
// (EN_SELCHANGE), OnProtectChange (EN_PROTECTED: the handler decides whether protected text may
// change; without one it may not) and OnResizeRequest (EN_REQUESTRESIZE).
//
// The window class is "RICHEDIT" (a descendant may choose another in CreateParams). The control
// asks its window for the changes, selections, protected-text questions and size requests, gives
// it the font as the default character format, the colour as the background, MaxLength as the
// limit (0: none), WordWrap and PlainText.
//
// Lines is the content by display lines (see TRichEditStrings); DefAttributes, SelAttributes and
// Paragraph are the formats of the default text, the selection and the selected paragraphs.

#include <memory>
#include <string>

#include "platform/classes/alignment.h"
#include "platform/forms/edits/edit.h"
#include "platform/forms/grids/grids.h"
#include "platform/richedit/conversion.h"
#include "platform/richedit/paraattributes.h"
#include "platform/richedit/richedit.h"
#include "platform/richedit/richeditstrings.h"
#include "platform/richedit/textattributes.h"

KORCAM_ENUM(TSearchType, stWholeWord, stMatchCase)
using TSearchTypes = TSet<TSearchType>;

// (Sender, StartPos, EndPos, var AllowChange)
using TRichEditProtectChange = TEvent<TObject*, int, int, bool&>;
// (Sender, Rect)
using TRichEditResizeEvent = TEvent<TObject*, RECT>;

class TCustomRichEdit : public TCustomEdit {
  KORCAM_CLASS(TCustomRichEdit, TCustomEdit)

 public:
  explicit TCustomRichEdit(TComponent* AOwner);
  ~TCustomRichEdit() override;

  PROPERTY(bool, HideScrollBars, true)
  PROPERTY(bool, PlainText, false)
  PROPERTY(TScrollStyle, ScrollBars, ssNone)
  PLAIN_PROPERTY(bool, WantTabs, false)
  PLAIN_PROPERTY(bool, WantReturns, true)
  PROPERTY(bool, WordWrap, true)
  ACCESSOR_PROPERTY(TStrings*, Lines)
  PUBLISH_PROPERTY(TControl, bool, AutoSize, false)
  EVENT(TNotifyEvent, OnSelectionChange)
  EVENT(TRichEditProtectChange, OnProtectChange)
  EVENT(TRichEditResizeEvent, OnResizeRequest)

 public:
  TTextAttributes* DefAttributes() const { return FDefAttributes.get(); }
  void SetDefAttributes(TTextAttributes* Value) { FDefAttributes->Assign(Value); }
  TTextAttributes* SelAttributes() const { return FSelAttributes.get(); }
  void SetSelAttributes(TTextAttributes* Value) { FSelAttributes->Assign(Value); }
  TParaAttributes* Paragraph() const { return FParagraph.get(); }
  // The page printing lays the text out on (twips); empty: the printer's page.
  RECT PageRect{};
  // The converter Lines streams with (the default passes bytes through).
  TConversion* Converter() const { return FConverter.get(); }

  // The selected text, read from and written to the window.
  std::string SelText() const;
  void SetSelText(const std::string& Value);
  bool CanUndo() const;
  // The window keeps the modified flag (typing sets it, a program's text clears it).
  bool Modified() const;
  // The HideSelection of the edit, told to the window at once.
  void SetHideSelection(bool Value);

  // The first position of SearchStr in StartPos .. StartPos + Length (searched forward), -1 when
  // it is not there.
  int FindText(const std::string& SearchStr, int StartPos, int Length, TSearchTypes Options);
  // Prints the content on the printer object's pages (inside PageRect when it is set) as a
  // document of that title.
  virtual void Print(const std::string& Caption);

  void Dispatch(TMessage& Message) override;
  // Whether the window can be made now (a parent window to live in).
  bool CanHaveHandle() const;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  // EN_SELCHANGE: fires OnSelectionChange.
  virtual void SelectionChange();
  // Without WantReturns Enter belongs to the form (its default button): the window gets no line.
  void KeyPress(char32_t& Key) override;
  // EN_PROTECTED: whether protected text from StartPos to EndPos may change.
  virtual bool ProtectChange(int StartPos, int EndPos);
  // EN_REQUESTRESIZE: fires OnResizeRequest.
  virtual void RequestSize(const RECT& Rect);

 private:
  friend class TRichEditStrings;
  void ApplyWindowSettings();

  std::unique_ptr<TTextAttributes> FDefAttributes;
  std::unique_ptr<TTextAttributes> FSelAttributes;
  std::unique_ptr<TParaAttributes> FParagraph;
  std::unique_ptr<TRichEditStrings> FLines;
  std::unique_ptr<TConversion> FConverter;
  // The content kept while the window is made again.
  std::unique_ptr<TMemoryStream> FKeptContent;
  bool FKeptPlain = false;
};

class TRichEdit : public TCustomRichEdit {
  KORCAM_CLASS(TRichEdit, TCustomRichEdit)

 public:
  explicit TRichEdit(TComponent* AOwner) : TCustomRichEdit(AOwner) {}
};
