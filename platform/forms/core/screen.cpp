/*
 * Keeps the program-wide state of the screen: the forms and data modules alive, the active form
 * and control, the focused form, the hint font, the cursor and a cached list of font names. Sizes
 * and the work area are read from the primary monitor on each call. Add and Remove keep each
 * pointer at most once. RemoveForm also clears the active and focused pointers that named the
 * form, so none outlive it. Change events fire only for values that actually changed.
 */
#include "platform/forms/core/screen.h"

#include <algorithm>

#include "platform/forms/core/datamodule.h"
#include "platform/forms/core/form.h"
#include "platform/forms/graphics/font.h"
#include "platform/gdi/gdi.h"
#include "platform/user/monitor.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TScreen)

TScreen* Screen = new TScreen(nullptr);

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {
  FHintFont = std::make_unique<TFont>();
  // THintWindow::Paint reads this colour for the hint text.
  FHintFont->SetColor(clInfoText);
}

TScreen::~TScreen() = default;

// The screen is the primary monitor, as the class library has it; the desktop may be larger.
namespace {
// A null window with MONITOR_DEFAULTTOPRIMARY yields the primary monitor, queried again on every
// call.
MONITORINFO PrimaryMonitor() {
  MONITORINFO Info;
  GetMonitorInfoA(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &Info);
  return Info;
}
}  // namespace

int32_t TScreen::Width() const {
  const RECT R = PrimaryMonitor().rcMonitor;
  return R.right - R.left;
}

int32_t TScreen::Height() const {
  const RECT R = PrimaryMonitor().rcMonitor;
  return R.bottom - R.top;
}

RECT TScreen::WorkAreaRect() const {
  return PrimaryMonitor().rcWork;
}

int32_t TScreen::WorkAreaWidth() const {
  const RECT R = WorkAreaRect();
  return R.right - R.left;
}

int32_t TScreen::WorkAreaHeight() const {
  const RECT R = WorkAreaRect();
  return R.bottom - R.top;
}

void TScreen::AddForm(TCustomForm* Form) {
  if (std::find(FForms.begin(), FForms.end(), Form) == FForms.end()) FForms.push_back(Form);
}

void TScreen::RemoveForm(TCustomForm* Form) {
  // Erase-remove drops every occurrence of the form.
  FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
  // The active control belonged to the departing form, so it is cleared with it. The focused form
  // is cleared below without an event.
  if (FActiveForm == Form) {
    FActiveForm = nullptr;
    FActiveControl = nullptr;
    if (OnActiveFormChange) OnActiveFormChange(this);
  }
  if (FFocusedForm == Form) FFocusedForm = nullptr;
}

void TScreen::AddDataModule(TDataModule* DataModule) {
  if (std::find(FDataModules.begin(), FDataModules.end(), DataModule) == FDataModules.end())
    FDataModules.push_back(DataModule);
}

void TScreen::RemoveDataModule(TDataModule* DataModule) {
  FDataModules.erase(std::remove(FDataModules.begin(), FDataModules.end(), DataModule), FDataModules.end());
}

void TScreen::SetActive(TCustomForm* Form, TWinControl* Control) {
  // Both comparisons run before the assignments, so handlers see the new pair. For example, with
  // the same form and a new control, only OnActiveControlChange fires.
  const bool FormChanged = FActiveForm != Form;
  const bool ControlChanged = FActiveControl != Control;
  FActiveForm = Form;
  FActiveControl = Control;
  if (FormChanged && OnActiveFormChange) OnActiveFormChange(this);
  if (ControlChanged && OnActiveControlChange) OnActiveControlChange(this);
}

void TScreen::ControlGone(TControl* Control) {
  if (FActiveControl == Control) FActiveControl = nullptr;
}

void TScreen::SetCursor(TCursor Value) {
  // Setting the same cursor again does nothing.
  if (FCursor == Value) return;
  FCursor = Value;
  if (Value == crDefault) {
    // Back to the controls' own cursors: the window under the mouse chooses again.
    POINT P{};
    GetCursorPos(&P);
    HWND Window = WindowFromPoint(P);
    // Only a window of this thread is asked, so the messages below go to a window this thread
    // handles rather than one belonging to another thread or program.
    if (Window && GetWindowThreadProcessId(Window, nullptr) == GetCurrentThreadId()) {
      LRESULT Hit = SendMessageA(Window, WM_NCHITTEST, 0, MAKELPARAM(WORD(P.x), WORD(P.y)));
      // This mimics a mouse move over the hit area, so the window sets its own cursor; the return
      // skips the direct SetCursor below.
      SendMessageA(Window, WM_SETCURSOR, WPARAM(Window), MAKELPARAM(WORD(Hit), WORD(WM_MOUSEMOVE)));
      return;
    }
  }
  ::SetCursor(CursorHandle(Value));
}

namespace {

// Returning 1 keeps the enumeration going. A face is reported once per character set, hence the
// IndexOf check.
int AddFontName(const LOGFONTA* LogFont, const TEXTMETRICA*, DWORD, LPARAM Data) {
  auto* List = reinterpret_cast<TStringList*>(Data);
  std::string Name = LogFont->lfFaceName;
  if (!Name.empty() && List->IndexOf(Name) < 0) List->Add(Name);
  return 1;
}

}  // namespace

TStrings* TScreen::Fonts() {
  if (!FFonts) {
    FFonts = std::make_unique<TStringList>();
    HDC DC = GetDC(nullptr);
    LOGFONTA Filter{};
    // DEFAULT_CHARSET with an empty face name enumerates every face in every character set.
    Filter.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExA(DC, &Filter, AddFontName, LPARAM(FFonts.get()), 0);
    ReleaseDC(nullptr, DC);
    FFonts->SetSorted(true);
  }
  return FFonts.get();
}

void TScreen::ResetFonts() {
  // The next Fonts call enumerates afresh, picking up fonts installed since.
  FFonts.reset();
}
