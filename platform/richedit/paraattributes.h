#pragma once
// TParaAttributes: the paragraph format of a rich edit's selected paragraphs, read and written
// through the window. Indents are in points; FirstIndent is the first line's, LeftIndent the
// further lines' (relative to FirstIndent), as the window's start indent and offset are.

#include "platform/classes/alignment.h"
#include "platform/classes/persistent.h"
#include "platform/classes/typinfo.h"
#include "platform/richedit/richedit.h"

class TCustomRichEdit;

KORCAM_ENUM(TNumberingStyle, nsNone, nsBullet)

class TParaAttributes : public TPersistent {
  KORCAM_CLASS(TParaAttributes, TPersistent)

 public:
  explicit TParaAttributes(TCustomRichEdit* AOwner = nullptr);

  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  int32_t FirstIndent() const;
  void SetFirstIndent(int32_t Value);
  int32_t LeftIndent() const;
  void SetLeftIndent(int32_t Value);
  int32_t RightIndent() const;
  void SetRightIndent(int32_t Value);
  TNumberingStyle Numbering() const;
  void SetNumbering(TNumberingStyle Value);
  // Tab stops in points.
  int32_t Tab(int Index) const;
  void SetTab(int Index, int32_t Value);
  int TabCount() const;
  void SetTabCount(int Value);

  void Assign(TPersistent* Source) override;

 private:
  PARAFORMAT2 Get() const;
  void Set(PARAFORMAT2& Format);

  TCustomRichEdit* FRichEdit;
};
