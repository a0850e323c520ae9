#pragma once
// The fixture of the program's tests: a fresh program folder (KORCAM_HOME) per test, with the
// desktop's configuration folder (XDG_CONFIG_HOME, where autostart entries go) inside it, the manual
// clock and the headless screen of the control tests, the capture drivers of the capture tests
// (the synthetic camera alone, whatever the machine has), and the program's two top-level objects
// created as the entry point creates them. The program's own sleeps (a driver let go) move the
// manual clock on by themselves. The tests reach the window's controls and its features, so the
// fixture brings their declarations along.

#include <cstdint>
#include <string>
#include <vector>

#include "app/datamodule1.h"
#include "app/effects/imageeffects.h"
#include "app/formghost.h"
#include "app/settings/optiontable.h"
#include "app/shell/optionspanel.h"
#include "app/shell/optiontableview.h"
#include "app/webcam/capturedevice.h"
#include "app/webcam/composer.h"
#include "app/webcam/motiondetector.h"
#include "app/webcam/motionresponse.h"
#include "app/webcam/picturesaver.h"
#include "app/webcam/soundplayer.h"
#include "app/webcam/watermark.h"
#include "kvcontrols/editors/combos/kvcombo.h"
#include "kvcontrols/editors/combos/kvcombobox.h"
#include "kvcontrols/editors/edits/kvspinedit.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "kvcontrols/editors/picker/kvdatetimepicker.h"
#include "platform/forms/actions/actiontoolbar.h"
#include "platform/forms/core/form.h"
#include "platform/forms/dialogs/filedialogs.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/forms/widgets/mediaplayer.h"
#include "platform/forms/widgets/pagecontrol.h"
#include "platform/forms/widgets/splitter.h"
#include "platform/forms/widgets/trackbar.h"
#include "platform/rtl/datetime_type.h"
#include "platform/shell/shellctrls.h"
#include "tests/platform/capture/capture_support.h"
#include "tests/platform/forms/controltest.h"
#include "vcontrols/buttons/vcbuttongroup.h"
#include "vcontrols/buttons/vcimgbtn.h"
#include "vcontrols/buttons/vcshapebtn.h"
#include "vcontrols/combos/vccolorcombo.h"
#include "vcontrols/combos/vcfontcombo.h"
#include "vcontrols/imaging/vcimager.h"
#include "vcontrols/outlook/vcoutlookbar.h"
#include "vcontrols/panels/vcpanel.h"
#include "vcontrols/statusbar/vcstatusbar.h"
#include "vcontrols/text/vclabel.h"

class THeadlessBackend;

// Answers every file and folder dialog while it lives, as a user would: the name in Answer is typed
// and confirmed, and an empty Answer cancels. Seen is what the last dialog was set up with.
class TFileDialogAnswers {
 public:
  TFileDialogAnswers();
  ~TFileDialogAnswers();
  TFileDialogAnswers(const TFileDialogAnswers&) = delete;
  TFileDialogAnswers& operator=(const TFileDialogAnswers&) = delete;

  std::string Answer;
  TFileDialogSetup Seen;
};

class TAppTest : public FormsTest::TFormsTest {
 public:
  // The row of that key in the live table or the Image page's, found as the table's own search
  // finds it; raises for a key the table does not hold, so that the test fails at once.
  static TkvInspectorItem* Option(const std::string& Key);
  static TkvInspectorItem* ImageOption(const std::string& Key);

  // The pixels the headless screen shows over the control's bounds, its children included; and
  // the same after the control, its frame and its children have painted again in full. Where the
  // two differ, a partial paint left something behind (a trail, a stale button, a lost line).
  static std::vector<uint32_t> Shown(const THeadlessBackend& Backend, TWinControl* Control);
  static std::vector<uint32_t> Repainted(const THeadlessBackend& Backend, TWinControl* Control);

 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates the data module and then the main window; their creation events run here.
  void Start();
  // Frees both, as the end of the program does.
  void Stop();
  // A real close (the exit action), with the messages it leaves handled.
  void CloseForReal();
  // Stop, then Start again on the same program folder.
  void Restart();

  std::string Path(const std::string& Name) const { return Folder + Name; }
  std::string SettingsPath() const { return Path("korcam.ini"); }
  void WriteText(const std::string& Name, const std::string& Text) const;
  // The file's content; "" when it is missing.
  std::string ReadText(const std::string& Name) const;
  bool Exists(const std::string& Name) const;

  // The program folder, with its trailing "/".
  std::string Folder;

 private:
  CaptureTest::TCaptureScope FCaptureScope;
  std::string FSavedHome;
  bool FHadHome = false;
  std::string FSavedConfigHome;
  bool FHadConfigHome = false;
};
