// The X11 back end's desktop services: the class library's clipboard and tray icon, realised on
// the X selections and the system-tray protocol, and the compositing manager's presence. All go
// through the back end's running parts, which answer only on its own thread and only while the
// display lives, so a service called after the display was lost fails quietly instead of touching
// a broken connection.

#include "platform/backends/x11/x11desktop.h"

#include "platform/backends/x11/x11clipboard.h"
#include "platform/backends/x11/x11tray.h"
#include "platform/user/desktopservices.h"

// Xlib last: its macros (None, Status, KeyPress...) would rename the class library's names.
#include <X11/Xlib.h>

#include <string>

#include "platform/backends/x11/x11parts.h"
#include "platform/backends/x11/x11trayicons.h"

namespace X11Impl {

namespace {

// The pixels of the clipboard store as an opaque picture.
TBgraImage ImageOf(int Width, int Height, const std::vector<uint32_t>& Pixels) {
  TBgraImage Image;
  Image.Resize(Width, Height);
  for (int Y = 0; Y < Height; ++Y) {
    uint8_t* Row = Image.Row(Y);
    for (int X = 0; X < Width; ++X) {
      uint32_t Pixel = Pixels[size_t(Y) * size_t(Width) + size_t(X)];
      Row[X * 4 + 0] = uint8_t(Pixel);
      Row[X * 4 + 1] = uint8_t(Pixel >> 8);
      Row[X * 4 + 2] = uint8_t(Pixel >> 16);
      Row[X * 4 + 3] = 255;
    }
  }
  return Image;
}

class TX11ClipboardStore : public TClipboardStore {
 public:
  void SetText(const std::string& Text) override { X11SetSelectionText(TX11Selection::Clipboard, Text); }

  void SetPicture(int Width, int Height, const std::vector<uint32_t>& Pixels) override {
    if (Width <= 0 || Height <= 0 || Pixels.size() < size_t(Width) * size_t(Height)) return;
    X11SetSelectionImage(TX11Selection::Clipboard, ImageOf(Width, Height, Pixels));
  }

  // Everything in one ownership of the selection, so a program asking for the text after the
  // picture (or the HTML after the text) finds the same copy.
  void SetContent(const TClipboardContent& Content) override {
    const bool Picture =
        Content.HasPicture() && Content.Pixels.size() >= size_t(Content.Width) * size_t(Content.Height);
    if (!Content.Text && !Picture) {
      Clear();
      return;
    }
    TBgraImage Image;
    if (Picture) Image = ImageOf(Content.Width, Content.Height, Content.Pixels);
    if (!X11SetSelectionContent(TX11Selection::Clipboard, Content.Text ? &*Content.Text : nullptr,
                                Picture ? &Image : nullptr))
      return;
    for (const auto& [Name, Bytes] : Content.Data)
      if (!Name.empty()) SetData(Name, Bytes);
  }

  void Clear() override { X11ClearSelection(TX11Selection::Clipboard); }
  bool HasText() override { return X11SelectionHasText(TX11Selection::Clipboard); }
  bool HasPicture() override { return X11SelectionHasImage(TX11Selection::Clipboard); }
  std::optional<std::string> Text() override { return X11GetSelectionText(TX11Selection::Clipboard); }

  // Rich text and spreadsheets go to other programs under the names they ask for; any other
  // format under its own name. The HTML format travels as it is between our own programs, and
  // as the bare document under text/html for everybody else.
  static std::vector<std::string> TargetsOf(const std::string& Name) {
    if (Name == "Rich Text Format") return {"text/rtf", "application/rtf"};
    if (Name == "SYLK")
      return {"application/x-sylk", "text/x-sylk",
              "application/x-openoffice-sylk;windows_formatname=\"Sylk\""};
    return {Name};
  }
  void SetData(const std::string& Name, const std::string& Bytes) override {
    X11SetSelectionData(TX11Selection::Clipboard, TargetsOf(Name), Bytes);
    if (Name == "HTML Format")
      // The document carries no charset of its own; readers of text/html otherwise guess one.
      X11SetSelectionData(TX11Selection::Clipboard, {"text/html"},
                          "<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">" +
                              HTMLFormatDocument(Bytes));
  }
  std::optional<std::string> Data(const std::string& Name) override {
    return X11GetSelectionData(TX11Selection::Clipboard, TargetsOf(Name));
  }

  // The clipboard's bitmaps have no alpha: a picture's colours are taken as they are.
  bool Picture(int& Width, int& Height, std::vector<uint32_t>& Pixels) override {
    std::optional<TBgraImage> Image = X11GetSelectionImage(TX11Selection::Clipboard);
    if (!Image || Image->Empty()) return false;
    Width = Image->Width;
    Height = Image->Height;
    Pixels.assign(size_t(Width) * size_t(Height), 0);
    for (int Y = 0; Y < Height; ++Y) {
      const uint8_t* Row = Image->Row(Y);
      for (int X = 0; X < Width; ++X)
        Pixels[size_t(Y) * size_t(Width) + size_t(X)] =
            uint32_t(Row[X * 4]) | uint32_t(Row[X * 4 + 1]) << 8 | uint32_t(Row[X * 4 + 2]) << 16;
    }
    return true;
  }
};

// Copies the members Flags names into Icon.
void Apply(const TNotifyIconData& Data, TX11TrayIcon& Icon) {
  Icon.Window = Data.Wnd;
  Icon.Id = Data.ID;
  if (Data.Flags & NIF_MESSAGE) Icon.CallbackMessage = Data.CallbackMessage;
  if (Data.Flags & NIF_TIP) Icon.Tip = Data.Tip;
  if (Data.Flags & NIF_ICON) {
    bool Complete = Data.IconWidth > 0 && Data.IconHeight > 0 &&
                    Data.IconPixels.size() >= size_t(Data.IconWidth) * size_t(Data.IconHeight);
    Icon.Width = Complete ? Data.IconWidth : 0;
    Icon.Height = Complete ? Data.IconHeight : 0;
    Icon.Pixels = Complete ? Data.IconPixels : std::vector<uint32_t>();
    Icon.Pixels.resize(size_t(Icon.Width) * size_t(Icon.Height));
  }
}

class TX11NotifyArea : public TNotifyArea {
 public:
  bool Exists() override { return X11TrayExists(); }

  bool Add(const TNotifyIconData& Data) override {
    TX11TrayIcon Icon;
    Apply(Data, Icon);
    return X11TrayAddIcon(Icon);
  }

  bool Modify(const TNotifyIconData& Data) override {
    const TX11Parts* Parts = RunningParts();
    if (!Parts) return false;
    const TX11TrayIcon* Current = Parts->Tray->IconOf(Data.Wnd, Data.ID);
    if (!Current) return false;
    TX11TrayIcon Icon = *Current;
    Apply(Data, Icon);
    return X11TrayModifyIcon(Icon);
  }

  bool Delete(HWND Wnd, UINT ID) override { return X11TrayRemoveIcon(Wnd, ID); }
};

// A compositing manager owns the selection _NET_WM_CM_Sn of the screen it composites.
class TX11WindowEffects : public TWindowEffects {
 public:
  bool TranslucencyShown() override {
    const TX11Parts* Parts = RunningParts();
    if (!Parts) return false;
    Display* Server = Parts->Connection->Get();
    const std::string Name = "_NET_WM_CM_S" + std::to_string(Parts->Connection->Screen());
    const Atom Selection = XInternAtom(Server, Name.c_str(), False);
    return Selection != None && XGetSelectionOwner(Server, Selection) != None;
  }
};

}  // namespace

TX11Desktop::TX11Desktop()
    : FClipboard(std::make_unique<TX11ClipboardStore>()),
      FTray(std::make_unique<TX11NotifyArea>()),
      FEffects(std::make_unique<TX11WindowEffects>()) {
  SetClipboardStore(FClipboard.get());
  SetNotifyArea(FTray.get());
  SetWindowEffects(FEffects.get());
}

TX11Desktop::~TX11Desktop() {
  if (GetClipboardStore() == FClipboard.get()) SetClipboardStore(nullptr);
  if (GetNotifyArea() == FTray.get()) SetNotifyArea(nullptr);
  if (GetWindowEffects() == FEffects.get()) SetWindowEffects(nullptr);
}

}  // namespace X11Impl
