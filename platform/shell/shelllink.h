#pragma once
// The two-way links between the shell's folder controls (box, tree, list): linking one side
// links both, so each side's setter runs the same steps.

// Field (Self's link) takes Value; the control it named before lets go of Self, and Value names
// Self in turn and tells Self when it is freed. Each side's setter calls the other's once: the
// early return on an unchanged link ends the exchange.
template <class TSelf, class TOther>
void LinkShellControl(TSelf* Self, TOther*& Field, TOther* Value, TSelf* (TOther::*Partner)() const,
                      void (TOther::*SetPartner)(TSelf*)) {
  if (Value == Field) return;
  TOther* Old = Field;
  Field = Value;
  if (Old && (Old->*Partner)() == Self) (Old->*SetPartner)(nullptr);
  if (Value) {
    Value->FreeNotification(Self);
    if ((Value->*Partner)() != Self) (Value->*SetPartner)(Self);
  }
}
