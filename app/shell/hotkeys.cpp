/*
 * Maps a key press in the main window to a command through a fixed table, scanned top to bottom.
 * For each row, KeyDown checks the key, then the row's required modifiers, then whether the row
 * holds on the current page, then whether the caller's CanRun callback allows the command. The
 * first row passing all four runs its command through Run. A row that consumes its key first
 * flushes the characters that key queued for the focused control and afterwards zeroes the key.
 */
#include "app/shell/hotkeys.h"

#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/winuser.h"

namespace {

using C = THotKeyCommand;

// Where a row holds.
enum class TWhere : uint8_t {
  Always,
  WebCam,
  Album,
  ImageFile,  // the Image page while its file exists
};

// These are bit flags, so Ctrl | Alt (3) needs both keys held. Shift is never tested, so Shift+F9
// still matches the F9 rows.
enum TModifiers : uint8_t { NoModifier = 0, Alt = 1, Ctrl = 2 };

struct TRow {
  WORD Key;
  uint8_t Modifiers;
  TWhere Where;
  THotKeyCommand Command;
  // Only the F1 and Alt+X rows set this, so every other row consumes its key.
  bool PassesOn = false;  // the key reaches the focused control after the command
};

// The table, in the order its rows are tried.
constexpr TRow Rows[] = {
    {VK_F1, NoModifier, TWhere::Always, C::Help, true},
    {'X', Alt, TWhere::Always, C::Exit, true},
    {'W', Alt, TWhere::Always, C::WebCamPage},
    {'A', Alt, TWhere::Always, C::AlbumPage},
    {'I', Alt, TWhere::Always, C::ImagePage},
    {'M', Alt, TWhere::Always, C::Minimize},
    {'G', Ctrl, TWhere::WebCam, C::GamerView},
    {'P', Ctrl, TWhere::WebCam, C::PictureButton},
    {'D', Ctrl, TWhere::WebCam, C::MotionButton},
    {VK_F9, NoModifier, TWhere::WebCam, C::ExpandOptions},
    {VK_F8, NoModifier, TWhere::WebCam, C::HideOptions},
    {'S', Ctrl, TWhere::WebCam, C::VideoWindowSize},
    {'E', Ctrl, TWhere::WebCam, C::Effects},
    {'W', Ctrl, TWhere::WebCam, C::Watermark},
    {'I', Ctrl, TWhere::WebCam, C::CaptureImage},
    {'M', Ctrl, TWhere::WebCam, C::Movie},
    {'L', Ctrl, TWhere::WebCam, C::LastSaved},
    {'T', Ctrl, TWhere::WebCam, C::VideoFormat},
    {'V', Ctrl, TWhere::WebCam, C::VideoSource},
    {'R', Ctrl, TWhere::WebCam, C::VideoCompression},
    {'O', Ctrl, TWhere::WebCam, C::VideoOutput},
    {'C', Ctrl, TWhere::WebCam, C::CopyAddress},
    {'B', Ctrl, TWhere::WebCam, C::RunBrowser},
    {'U', Ctrl, TWhere::WebCam, C::HangUp},
    {'B', Ctrl | Alt, TWhere::Album, C::AlbumBack},
    {'H', Ctrl | Alt, TWhere::Album, C::AlbumHome},
    {'R', Ctrl | Alt, TWhere::Album, C::AlbumRefresh},
    {'C', Ctrl | Alt, TWhere::Album, C::AlbumIcons},
    {'S', Ctrl | Alt, TWhere::Album, C::AlbumSmallIcons},
    {'L', Ctrl | Alt, TWhere::Album, C::AlbumList},
    {'P', Ctrl | Alt, TWhere::Album, C::AlbumReport},
    {VK_F9, NoModifier, TWhere::ImageFile, C::ExpandImageOptions},
    {VK_F8, NoModifier, TWhere::ImageFile, C::HideImageOptions},
    {'L', Alt, TWhere::ImageFile, C::SlideShow},
    {'C', Alt, TWhere::ImageFile, C::CopyImage},
    {'S', Alt, TWhere::ImageFile, C::SaveImage},
    {'E', Alt, TWhere::ImageFile, C::ImageEffects},
    {VK_HOME, NoModifier, TWhere::ImageFile, C::FirstImage},
    {VK_RIGHT, NoModifier, TWhere::ImageFile, C::NextImage},
    {VK_LEFT, NoModifier, TWhere::ImageFile, C::PreviousImage},
    {VK_END, NoModifier, TWhere::ImageFile, C::LastImage},
    {VK_DELETE, NoModifier, TWhere::ImageFile, C::DeleteImage},
    {VK_ADD, NoModifier, TWhere::ImageFile, C::ZoomIn},
    {VK_SUBTRACT, NoModifier, TWhere::ImageFile, C::ZoomOut},
    {VK_DIVIDE, NoModifier, TWhere::ImageFile, C::RealSize},
};

// For example, Home on the Image page with no file fails here, so KeyDown answers false and the
// key reaches the focused control.
bool Holds(TWhere Where, THotKeyPage Page, bool FileExists) {
  switch (Where) {
    case TWhere::Always:
      return true;
    case TWhere::WebCam:
      return Page == THotKeyPage::WebCam;
    case TWhere::Album:
      return Page == THotKeyPage::Album;
    case TWhere::ImageFile:
      return Page == THotKeyPage::Image && FileExists;
  }
  // This is reached only for a value outside the four enumerators.
  return false;
}

// The characters the key's press made (Ctrl+M a line break, Ctrl+V a paste, Ctrl+I a tab) wait in
// the queue for the focused control: a key that runs its command types nothing. They go before the
// command runs, since a dialog it opens would deliver them meanwhile.
void DropTypedCharacters() {
  HWND Focus = GetFocus();
  // GetFocus gives null when no window of this thread has focus; then nothing is queued to drop.
  if (!Focus) return;
  MSG Message;
  // Each pass removes one WM_CHAR or, failing that, one WM_SYSCHAR addressed to the focused
  // window. The loop stops when neither kind is left.
  while (PeekMessageA(&Message, Focus, WM_CHAR, WM_CHAR, PM_REMOVE) ||
         PeekMessageA(&Message, Focus, WM_SYSCHAR, WM_SYSCHAR, PM_REMOVE)) {
  }
}

}  // namespace

THotKeys::THotKeys(TCanRun CanRun, TRun Run) : FCanRun(std::move(CanRun)), FRun(std::move(Run)) {}

// For example, Ctrl+Alt+C on the Album page first meets the Ctrl+C row, which fails Holds for
// WebCam. The next row, Ctrl+Alt+C for Album, matches.
bool THotKeys::KeyDown(WORD& Key, TShiftState Shift, THotKeyPage Page, bool FileExists) {
  for (const TRow& Row : Rows) {
    if (Row.Key != Key) continue;
    if ((Row.Modifiers & Alt) && !Shift.Contains(ssAlt)) continue;
    if ((Row.Modifiers & Ctrl) && !Shift.Contains(ssCtrl)) continue;
    // A failed row lets later rows with the same key try. F9 on the WebCam page with ExpandOptions
    // disabled falls to the ImageFile F9 row, which fails, so KeyDown answers false.
    if (!Holds(Row.Where, Page, FileExists) || !FCanRun(Row.Command)) continue;
    if (!Row.PassesOn) DropTypedCharacters();
    FRun(Row.Command);
    if (!Row.PassesOn) Key = 0;
    return true;
  }
  return false;
}
