/*
 * Packs a key and its Shift, Ctrl and Alt into one TShortCut, unpacks it again, and turns it into
 * the text a menu shows. KeyName supplies the key's part of that text, and a key it cannot name
 * makes the whole text empty. ShortCutOfKeyMessage builds a shortcut from a key message's WParam
 * (the key) and LParam (the modifiers).
 */
#include "platform/forms/core/shortcut.h"

namespace {

// The names menus show; letters and digits name themselves.
std::string KeyName(WORD Key) {
  if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z')) return std::string(1, char(Key));
  // The function keys are consecutive codes, so VK_F1 gives "F1" and VK_F1 + 11 gives "F12".
  if (Key >= VK_F1 && Key <= VK_F24) return "F" + std::to_string(Key - VK_F1 + 1);
  if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9) return "Num " + std::to_string(Key - VK_NUMPAD0);
  switch (Key) {
    case VK_BACK:
      return "BkSp";
    case VK_TAB:
      return "Tab";
    case VK_RETURN:
      return "Enter";
    case VK_ESCAPE:
      return "Esc";
    case VK_SPACE:
      return "Space";
    case VK_PRIOR:
      return "PgUp";
    case VK_NEXT:
      return "PgDn";
    case VK_END:
      return "End";
    case VK_HOME:
      return "Home";
    case VK_LEFT:
      return "Left";
    case VK_UP:
      return "Up";
    case VK_RIGHT:
      return "Right";
    case VK_DOWN:
      return "Down";
    case VK_INSERT:
      return "Ins";
    case VK_DELETE:
      return "Del";
    case VK_MULTIPLY:
      return "Num *";
    case VK_ADD:
      return "Num +";
    case VK_SUBTRACT:
      return "Num -";
    case VK_DECIMAL:
      return "Num .";
    case VK_DIVIDE:
      return "Num /";
    default:
      // An empty name makes ShortCutToText return empty text for the whole shortcut.
      return "";
  }
}

}  // namespace

TShortCut ShortCut(WORD Key, TShiftState Shift) {
  // A wider code would not fit in the low byte and would run into the modifier bits above it.
  if (Key > 0xFF) return scNone;
  TShortCut Result = TShortCut(Key);
  if (Shift.Contains(ssShift)) Result |= scShift;
  if (Shift.Contains(ssCtrl)) Result |= scCtrl;
  if (Shift.Contains(ssAlt)) Result |= scAlt;
  return Result;
}

void ShortCutToKey(TShortCut Value, WORD& Key, TShiftState& Shift) {
  Key = WORD(Value & 0xFF);
  Shift = TShiftState();
  if (Value & scShift) Shift.Include(ssShift);
  if (Value & scCtrl) Shift.Include(ssCtrl);
  if (Value & scAlt) Shift.Include(ssAlt);
}

std::string ShortCutToText(TShortCut Value) {
  const std::string Name = KeyName(WORD(Value & 0xFF));
  // scNone has key 0, which no case names, so it gives "" as well.
  if (Name.empty()) return "";
  std::string Text;
  // The prefixes always come in the order Shift, Ctrl, Alt: 0x6049 gives "Shift+Ctrl+I".
  if (Value & scShift) Text += "Shift+";
  if (Value & scCtrl) Text += "Ctrl+";
  if (Value & scAlt) Text += "Alt+";
  return Text + Name;
}

TShortCut ShortCutOfKeyMessage(const TMessage& Message) {
  return ShortCut(WORD(Message.WParam), KeyDataToShiftState(Message.LParam));
}
