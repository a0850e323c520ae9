/*
 * Each property reads the selected paragraphs' whole format from the window through Get. Each
 * setter writes through Set a record that is zeroed except for the one field and its mask bit, so
 * other attributes stay as they are. The window works in twips, 20 to a point: 36 points are sent
 * as 720. Without a rich edit that can have a window, Get gives a zeroed record and Set does
 * nothing.
 */
#include "platform/richedit/paraattributes.h"

#include <algorithm>

#include "platform/richedit/customrichedit.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TParaAttributes)

TParaAttributes::TParaAttributes(TCustomRichEdit* AOwner) : FRichEdit(AOwner) {}

PARAFORMAT2 TParaAttributes::Get() const {
  PARAFORMAT2 Format{};
  Format.cbSize = sizeof(Format);
  if (FRichEdit && FRichEdit->CanHaveHandle()) {
    // The window is made if it is missing, so formats can be read before the control is shown.
    FRichEdit->HandleNeeded();
    SendMessageA(FRichEdit->Handle(), EM_GETPARAFORMAT, 0, LPARAM(&Format));
  }
  return Format;
}

void TParaAttributes::Set(PARAFORMAT2& Format) {
  if (!FRichEdit || !FRichEdit->CanHaveHandle()) return;
  FRichEdit->HandleNeeded();
  // cbSize is filled here because callers build zeroed records holding only a mask and a value.
  Format.cbSize = sizeof(Format);
  SendMessageA(FRichEdit->Handle(), EM_SETPARAFORMAT, 0, LPARAM(&Format));
}

TAlignment TParaAttributes::Alignment() const {
  switch (Get().wAlignment) {
    case PFA_RIGHT:
      return taRightJustify;
    case PFA_CENTER:
      return taCenter;
    default:
      return taLeftJustify;
  }
}

void TParaAttributes::SetAlignment(TAlignment Value) {
  PARAFORMAT2 Format{};
  Format.dwMask = PFM_ALIGNMENT;
  Format.wAlignment = Value == taRightJustify ? PFA_RIGHT : Value == taCenter ? PFA_CENTER : PFA_LEFT;
  Set(Format);
}

int32_t TParaAttributes::FirstIndent() const {
  // Integer division: 30 twips read back as 1 point.
  return Get().dxStartIndent / 20;
}

void TParaAttributes::SetFirstIndent(int32_t Value) {
  PARAFORMAT2 Format{};
  Format.dwMask = PFM_STARTINDENT;
  Format.dxStartIndent = Value * 20;
  Set(Format);
}

int32_t TParaAttributes::LeftIndent() const {
  return Get().dxOffset / 20;
}

void TParaAttributes::SetLeftIndent(int32_t Value) {
  PARAFORMAT2 Format{};
  Format.dwMask = PFM_OFFSET;
  Format.dxOffset = Value * 20;
  Set(Format);
}

int32_t TParaAttributes::RightIndent() const {
  return Get().dxRightIndent / 20;
}

void TParaAttributes::SetRightIndent(int32_t Value) {
  PARAFORMAT2 Format{};
  Format.dwMask = PFM_RIGHTINDENT;
  Format.dxRightIndent = Value * 20;
  Set(Format);
}

TNumberingStyle TParaAttributes::Numbering() const {
  return Get().wNumbering == PFN_BULLET ? nsBullet : nsNone;
}

void TParaAttributes::SetNumbering(TNumberingStyle Value) {
  PARAFORMAT2 Format{};
  Format.dwMask = PFM_NUMBERING;
  Format.wNumbering = Value == nsBullet ? PFN_BULLET : 0;
  Set(Format);
}

int32_t TParaAttributes::Tab(int Index) const {
  const PARAFORMAT2 Format = Get();
  return Index >= 0 && Index < Format.cTabCount ? Format.rgxTabs[Index] / 20 : 0;
}

void TParaAttributes::SetTab(int Index, int32_t Value) {
  // The format is read first so the other stops survive. An index past the count grows the count:
  // setting stop 3 when there are 2 makes 4, with stop 2 keeping what was read.
  PARAFORMAT2 Format = Get();
  if (Index < 0 || Index >= MAX_TAB_STOPS) return;
  Format.dwMask = PFM_TABSTOPS;
  Format.cTabCount = SHORT(std::max<int>(Format.cTabCount, Index + 1));
  Format.rgxTabs[Index] = Value * 20;
  Set(Format);
}

int TParaAttributes::TabCount() const {
  return Get().cTabCount;
}

void TParaAttributes::SetTabCount(int Value) {
  PARAFORMAT2 Format = Get();
  Format.dwMask = PFM_TABSTOPS;
  // Counts outside 0..MAX_TAB_STOPS are clamped.
  Format.cTabCount = SHORT(std::clamp(Value, 0, MAX_TAB_STOPS));
  Set(Format);
}

void TParaAttributes::Assign(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TParaAttributes*>(Source)) {
    PARAFORMAT2 Format = Other->Get();
    // PFM_ALL takes every field of the other control's format.
    Format.dwMask = PFM_ALL;
    Set(Format);
    return;
  }
  TPersistent::Assign(Source);
}
