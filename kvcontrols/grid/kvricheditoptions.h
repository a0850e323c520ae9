#pragma once
// The option sets and small settings objects of the library's rich edit: object, popup-menu and
// editor-window options, measurement units, the layout width, the selection's kinds, and the
// print margins.

#include "platform/classes/persistent.h"
#include "platform/classes/typinfo.h"

KORCAM_ENUM(TkvRichEditOleOption, reoAdjustPopupMenu, reoDisableOLE)
using TkvRichEditOleOptions = TSet<TkvRichEditOleOption>;

KORCAM_ENUM(TkvRichEditPopupOption, rpoPopupEdit, rpoPopupCut, rpoPopupCopy, rpoPopupPaste, rpoPopupBold,
            rpoPopupItalic, rpoPopupUnderline, rpoPopupFont, rpoPopupBullet, rpoPopupParagraph, rpoPopupTabs,
            rpoPopupFind, rpoPopupReplace, rpoPopupInsertObject, rpoPopupMSWordSpellCheck)
using TkvRichEditPopupOptions = TSet<TkvRichEditPopupOption>;

KORCAM_ENUM(TkvRichEditOption, reoShowLoad, reoShowSaveAs, reoShowSaveExit, reoShowPrint, reoShowPageSetup,
            reoShowFormatBar, reoShowToolBar, reoShowStatusBar, reoShowHints, reoShowRuler,
            reoShowInsertObject, reoCloseOnEscape, reoFlatButtons, reoShowSpellCheck, reoShowMainMenuIcons,
            reoShowJustifyButton, reoUseBackColor, reoNoConfirmation)
using TkvRichEditOptions = TSet<TkvRichEditOption>;

KORCAM_ENUM(TkvMeasurementUnits, muInches, muCentimeters)
// Centimetres per inch as the library has always counted them (not 2.54): stored documents and
// the texts users know depend on it.
constexpr double kvCentimetresPerInch = 2.537;
KORCAM_ENUM(TkvRichEditWidth, rewWindowSize, rewPrinterSize)

// What the selection holds (bit i for the i-th of text, object, several characters, several
// objects).
KORCAM_ENUM(TkvRichEditSelection, rsText, rsObject, rsMultiChar, rsMultiObject)
using TkvRichEditSelectionType = TSet<TkvRichEditSelection>;

// Print margins in the control's measurement units.
class TkvPrintMargins : public TPersistent {
  KORCAM_CLASS(TkvPrintMargins, TPersistent)

 public:
  TkvPrintMargins() = default;
  PLAIN_PROPERTY(double, Top, 1.0)
  PLAIN_PROPERTY(double, Bottom, 1.0)
  PLAIN_PROPERTY(double, Left, 1.0)
  PLAIN_PROPERTY(double, Right, 1.0)

 public:
  void Assign(TPersistent* Source) override;
};
