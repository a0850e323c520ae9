/*
 * Gives the headless tests a run on a fixed 1024 x 768 screen and registers form files as
 * resources. A run's state is set in its constructor (keys up, pointer in the far corner) and
 * restored in its destructor, which handles what is left queued and releases the keys again. Each
 * step injects its input through the back end and then handles the messages it queued, so the next
 * step sees a settled form. ClientImage cuts the form's client area out of the window capture.
 */
#include <fstream>
#include <map>
#include <span>
#include <sstream>

#include "platform/classes/resources.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/form.h"
#include "platform/user/user.h"
#include "tests/platform/backends/headless/headlessrun.h"
#include "tests/sourcepath.h"

namespace {

// Used both for the back end's size and for the far corner, 1023,767, where the pointer waits.
constexpr int ScreenWidth = 1024, ScreenHeight = 768;

void ReleaseAllKeys() {
  BYTE Keys[256] = {};
  SetKeyboardState(Keys);
}

}  // namespace

void RegisterFormFixture(const std::string& Fixture, const std::string& Name) {
  // The resource table keeps a view of the bytes, so they live as long as the program.
  static std::map<std::string, std::string> Registered;
  // A second call with a name already registered returns, even with another fixture.
  if (Registered.count(Name)) return;
  // A file that cannot be read gives an empty text, which is still registered under Name.
  std::ifstream In(SourcePath(Fixture), std::ios::binary);
  std::stringstream Buffer;
  Buffer << In.rdbuf();
  // The span points into the string held by the static map, whose nodes never move, so the bytes
  // stay valid.
  const std::string& Text = Registered[Name] = Buffer.str();
  RegisterResourceData(Name,
                       std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(Text.data()), Text.size()));
}

THeadlessRun::THeadlessRun() : FBackend(ScreenWidth, ScreenHeight) {
  ReleaseAllKeys();
  SetCursorPos(ScreenWidth - 1, ScreenHeight - 1);
}

THeadlessRun::~THeadlessRun() {
  // Handles what the form's end left queued, before the keys are released.
  Application->ProcessMessages();
  ReleaseAllKeys();
}

void THeadlessRun::Show(TCustomForm* Form) {
  Form->Show();
  Application->ProcessMessages();
}

void THeadlessRun::Click(TCustomForm* Form, POINT Point) {
  const POINT Origin = Form->ClientOrigin();
  // The client point becomes a screen point: a client origin of 100,50 and a point of 149,188
  // click at 249,238.
  FBackend.Click(VK_LBUTTON, Origin.x + Point.x, Origin.y + Point.y);
  Application->ProcessMessages();
}

void THeadlessRun::Key(int VirtualKey, std::initializer_list<int> Modifiers) {
  if (Modifiers.size() == 0)
    FBackend.KeyPress(VirtualKey);
  else
    FBackend.Chord(Modifiers, VirtualKey);
  Application->ProcessMessages();
}

void THeadlessRun::PointerAway() {
  FBackend.MouseMove(ScreenWidth - 1, ScreenHeight - 1);
  Application->ProcessMessages();
}

TScreenImage THeadlessRun::ClientImage(TCustomForm* Form) const {
  const TScreenImage Window = FBackend.CaptureWindow(Form->Handle());
  RECT Outer{};
  GetWindowRect(Form->Handle(), &Outer);
  const POINT Origin = Form->ClientOrigin();
  TScreenImage Client{Form->ClientWidth(), Form->ClientHeight(), {}};
  Client.Pixels.resize(size_t(Client.Width) * size_t(Client.Height));
  for (int Y = 0; Y < Client.Height; ++Y)
    for (int X = 0; X < Client.Width; ++X)
      Client.Pixels[size_t(Y) * size_t(Client.Width) + size_t(X)] =
          Window.At(X + Origin.x - Outer.left, Y + Origin.y - Outer.top);
  return Client;
}
