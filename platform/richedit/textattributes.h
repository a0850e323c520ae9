#pragma once
// TTextAttributes: the character format of a rich edit's default text (atDefaultText) or of its
// selection (atSelected), read and written through the window. Assigning a font sets name,
// size, style, colour, character set and pitch at once; assigning to a font copies them back.
// ConsistentAttributes tells which of them are the same over the whole selection.

#include <string>

#include "platform/classes/persistent.h"
#include "platform/forms/graphics/graphics.h"
#include "platform/gdi/colors.h"
#include "platform/richedit/richedit.h"

class TCustomRichEdit;

KORCAM_ENUM(TAttributeType, atSelected, atDefaultText)
KORCAM_ENUM(TConsistentAttribute, caBold, caColor, caFace, caItalic, caSize, caStrikeOut, caUnderline,
            caProtected)
using TConsistentAttributes = TSet<TConsistentAttribute>;

class TTextAttributes : public TPersistent {
  KORCAM_CLASS(TTextAttributes, TPersistent)

 public:
  TTextAttributes(TCustomRichEdit* AOwner = nullptr, TAttributeType AttributeType = atSelected);

  TFontCharset Charset() const;
  void SetCharset(TFontCharset Value);
  TColor Color() const;
  void SetColor(TColor Value);
  TConsistentAttributes ConsistentAttributes() const;
  std::string Name() const;
  void SetName(const std::string& Value);
  TFontPitch Pitch() const;
  void SetPitch(TFontPitch Value);
  bool Protected() const;
  void SetProtected(bool Value);
  // Points.
  int32_t Size() const;
  void SetSize(int32_t Value);
  // Pixels at the screen's resolution.
  int32_t Height() const;
  void SetHeight(int32_t Value);
  TFontStyles Style() const;
  void SetStyle(TFontStyles Value);

  // From a TFont or another TTextAttributes.
  void Assign(TPersistent* Source) override;

 protected:
  // Into a TFont.
  void AssignTo(TPersistent* Dest) override;

 private:
  CHARFORMAT2A Get() const;
  void Set(CHARFORMAT2A& Format);

  TCustomRichEdit* FRichEdit;
  TAttributeType FType;
};
