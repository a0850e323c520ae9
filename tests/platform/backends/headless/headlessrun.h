#pragma once
// A test form played on the headless screen, the reference picture of the tests that play the
// same form on a real X server: on a held manual clock, a 1024 x 768 screen, no key down and the
// pointer in the screen's far corner, so that what the form shows depends on the form and the
// steps alone. Clicks and keys go through the screen's input, each followed by the messages it
// queues. The run ends with the messages left by the form's end handled and no key down, so the
// next test starts from the same state; the form is freed before the run ends.

#include <initializer_list>
#include <string>

#include "platform/backends/headless/headless.h"
#include "platform/rtl/clock.h"

class TCustomForm;

// Registers the form file Fixture (a path below the source tree, as "tests/fixtures/forms/x.form")
// as the resource Name ("forms/xform.form") a test form's class reads; once per name.
void RegisterFormFixture(const std::string& Fixture, const std::string& Name);

class THeadlessRun {
 public:
  THeadlessRun();
  ~THeadlessRun();
  THeadlessRun(const THeadlessRun&) = delete;
  THeadlessRun& operator=(const THeadlessRun&) = delete;

  TManualClock& Clock() { return FClock.Get(); }
  THeadlessBackend& Backend() { return FBackend; }

  // Shows Form and handles what showing it queued.
  void Show(TCustomForm* Form);
  // A left click at Point of Form's client area.
  void Click(TCustomForm* Form, POINT Point);
  // A key pressed and released, with Modifiers (VK_MENU, VK_SHIFT, VK_CONTROL) held around it.
  void Key(int VirtualKey, std::initializer_list<int> Modifiers = {});
  // The pointer leaves the form for the screen's far corner, so that no control keeps a hot look.
  void PointerAway();

  // Form's client area as the screen shows it (what lies over it included).
  TScreenImage ClientImage(TCustomForm* Form) const;

 private:
  TScopedManualClock FClock;
  THeadlessBackend FBackend;
};
