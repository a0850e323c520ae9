/*
 * Builds the file dialog's window as a view of a TFileDialogSession: a folder field with Up and
 * New Folder buttons, an owner-drawn list of folders and files, an optional picture preview, and
 * name and filter fields with OK and Cancel. User actions call into the session (Select,
 * SetFileName, ChangeFolder, Activate, Accept). The session's OnChange calls Sync, which copies
 * the session's folder, entries, selection, file name, filter and preview file back into the
 * controls. Sync sets FSyncing so that the change events it causes are not sent back.
 * ShowFileDialogWindow creates the form, centres it over the active window inside the work area,
 * runs it modally and cancels the session unless it ended with OK and an accepted session.
 */
#include "platform/forms/dialogs/filedialogform.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/core/form.h"
#include "platform/forms/core/graphiccontrol.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/dialogs/dialogtext.h"
#include "platform/forms/dialogs/inputbox.h"
#include "platform/forms/edits/edit.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/imagecodec.h"
#include "platform/forms/graphics/jpegimage.h"
#include "platform/forms/graphics/picture.h"
#include "platform/forms/widgets/buttons.h"
#include "platform/forms/widgets/listbox.h"
#include "platform/forms/widgets/menus.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/drawedge.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/text.h"
#include "platform/user/monitor.h"
#include "platform/user/user.h"

namespace {

// Scales 96-dpi units to the screen's density, rounding to nearest: at 120 pixels per inch, 23
// becomes (2760 + 48) / 96 = 29. Without a Screen the value is unchanged.
int ScreenPixels(int Value) {
  const int PixelsPerInch = Screen ? Screen->PixelsPerInch() : 96;
  return (Value * PixelsPerInch + 48) / 96;
}

// The folder and file glyphs of the list, 16 units square.
void DrawEntryGlyph(HDC DC, int Left, int Top, int Size, bool Folder) {
  // Maps a unit of the 16-unit grid to pixels, rounded: with Size 24, unit 10 is Left + (240 + 8)
  // / 16 = Left + 15.
  auto X = [&](int Unit) { return Left + (Unit * Size + 8) / 16; };
  auto Y = [&](int Unit) { return Top + (Unit * Size + 8) / 16; };
  // The saved state is restored before the brush and pen are deleted, so neither is deleted while
  // still selected into the DC.
  const int Saved = SaveDC(DC);
  HBRUSH Fill = CreateSolidBrush(Folder ? RGB(236, 190, 70) : RGB(255, 255, 255));
  HPEN Edge = CreatePen(PS_SOLID, 1, Folder ? RGB(150, 110, 20) : RGB(110, 110, 110));
  SelectObject(DC, Fill);
  SelectObject(DC, Edge);
  if (Folder) {
    const POINT Shape[] = {{X(1), Y(3)},  {X(6), Y(3)},   {X(7), Y(5)},
                           {X(15), Y(5)}, {X(15), Y(14)}, {X(1), Y(14)}};
    Polygon(DC, Shape, 6);
  } else {
    const POINT Page[] = {{X(3), Y(1)}, {X(10), Y(1)}, {X(13), Y(4)}, {X(13), Y(15)}, {X(3), Y(15)}};
    Polygon(DC, Page, 5);
    MoveToEx(DC, X(10), Y(1), nullptr);
    LineTo(DC, X(10), Y(4));
    LineTo(DC, X(13), Y(4));
  }
  RestoreDC(DC, Saved);
  DeleteObject(Fill);
  DeleteObject(Edge);
}

// The list of folders and files, each with its glyph.
class TFileList : public TCustomListBox {
  KORCAM_CLASS(TFileList, TCustomListBox)

 public:
  explicit TFileList(TComponent* AOwner) : TCustomListBox(AOwner) {
    SetStyle(lbOwnerDrawFixed);
    SetItemHeight(ScreenPixels(18));
  }
  // One flag per item, filled by Sync in step with Items; DrawItem treats a missing flag as a
  // file.
  std::vector<bool> Folders;
  // Called for Backspace instead of the list's own handling; the form sets it to go up a folder.
  std::function<void()> OnBack;

 protected:
  void DrawItem(int Index, RECT Rect, TOwnerDrawState State) override {
    TCanvas* C = Canvas();
    const bool Selected = State.Contains(odSelected);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Selected ? clHighlight : Color());
    C->Font()->SetColor(Selected ? clHighlightText : Font()->Color());
    C->FillRect(Rect);
    const int Glyph = ScreenPixels(16);
    const bool Folder = Index >= 0 && size_t(Index) < Folders.size() && Folders[size_t(Index)];
    DrawEntryGlyph(C->Handle(), Rect.left + ScreenPixels(2), Rect.top + (Rect.bottom - Rect.top - Glyph) / 2,
                   Glyph, Folder);
    const std::string Text = Items()->Strings(Index);
    RECT TextRect{Rect.left + Glyph + ScreenPixels(6), Rect.top, Rect.right, Rect.bottom};
    // A clear brush keeps the selection fill drawn above behind the text.
    C->Brush()->SetStyle(bsClear);
    DrawTextA(C->Handle(), Text.c_str(), int(Text.size()), &TextRect,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (State.Contains(odFocused)) DrawFocusRect(C->Handle(), &Rect);
  }
  void KeyDown(WORD& Key, TShiftState Shift) override {
    if (Key == VK_BACK && OnBack) {
      // Zeroed so that the base class does not handle the key as well.
      Key = 0;
      OnBack();
      return;
    }
    TCustomListBox::KeyDown(Key, Shift);
  }
};
KORCAM_REGISTER_CLASS(TFileList)

// The "Files of type" box: a drop-down list of the filters. The arrow keys step through them;
// a click, Alt+Down or F4 drops the list.
class TFilterBox : public TCustomControl {
  KORCAM_CLASS(TFilterBox, TCustomControl)

 public:
  explicit TFilterBox(TComponent* AOwner) : TCustomControl(AOwner) { SetTabStop(true); }
  std::vector<std::string> Descriptions;
  int Index = 0;                    // 0-based
  std::function<void(int)> OnPick;  // 0-based

  void Dispatch(TMessage& Message) override {
    switch (Message.Msg) {
      case WM_GETDLGCODE:
        // Asks the dialog manager to pass the arrow keys to the control, so that KeyDown steps
        // through the filters instead of the focus moving on.
        Message.Result = DLGC_WANTARROWS;
        return;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        TCustomControl::Dispatch(Message);
        // Paint draws the highlight and focus rectangle from Focused(), so a focus change needs a
        // repaint.
        Invalidate();
        return;
      default:
        TCustomControl::Dispatch(Message);
    }
  }

 protected:
  void Paint() override {
    TCanvas* C = Canvas();
    HDC DC = C->Handle();
    RECT R = ClientRect();
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Enabled() ? clWindow : clBtnFace);
    C->FillRect(R);
    RECT Edge = R;
    DrawEdge(DC, &Edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    // The drop-down button takes the width of a vertical scroll bar, at the right edge inside the
    // sunken border.
    const int ButtonWidth = GetSystemMetrics(SM_CXVSCROLL);
    RECT Button{Edge.right - ButtonWidth, Edge.top, Edge.right, Edge.bottom};
    DrawFrameControl(DC, &Button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
    RECT Text{Edge.left + ScreenPixels(2), Edge.top + 1, Button.left - 1, Edge.bottom - 1};
    const bool Focus = Focused();
    if (Focus) {
      C->Brush()->SetColor(clHighlight);
      C->FillRect(Text);
    }
    C->SetFont(Font());
    C->Font()->SetColor(Focus ? clHighlightText : Font()->Color());
    C->Brush()->SetStyle(bsClear);
    const std::string Caption =
        Index >= 0 && size_t(Index) < Descriptions.size() ? Descriptions[size_t(Index)] : "";
    RECT TextBox{Text.left + ScreenPixels(2), Text.top, Text.right, Text.bottom};
    // The canvas selects its new font when its handle is asked for again.
    DrawTextA(C->Handle(), Caption.c_str(), int(Caption.size()), &TextBox,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (Focus) DrawFocusRect(C->Handle(), &Text);
  }
  void KeyDown(WORD& Key, TShiftState Shift) override {
    const bool Alt = Shift.Contains(ssAlt);
    // The drop keys are tested first, so Alt+Down opens the list instead of stepping.
    if (Key == VK_F4 || (Alt && (Key == VK_DOWN || Key == VK_UP))) {
      Key = 0;
      DropDown();
    } else if (Key == VK_DOWN || Key == VK_RIGHT) {
      Key = 0;
      Pick(Index + 1);
    } else if (Key == VK_UP || Key == VK_LEFT) {
      Key = 0;
      Pick(Index - 1);
    } else if (Key == VK_HOME) {
      Key = 0;
      Pick(0);
    } else if (Key == VK_END) {
      Key = 0;
      Pick(int(Descriptions.size()) - 1);
    }
    // Keys handled above reach the base class as 0.
    TCustomControl::KeyDown(Key, Shift);
  }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    // Focus comes first, then the menu; a box that cannot take the focus still drops its list.
    if (CanFocus()) SetFocus();
    DropDown();
  }

 private:
  void Pick(int Value) {
    if (Descriptions.empty()) return;
    // Out-of-range steps are clamped: Down on the last filter, or End on it, changes nothing and
    // fires no OnPick.
    Value = std::clamp(Value, 0, int(Descriptions.size()) - 1);
    if (Value == Index) return;
    Index = Value;
    Invalidate();
    if (OnPick) OnPick(Index);
  }
  void DropDown() {
    if (Descriptions.empty()) return;
    // The menu is local to this call; its items are created with it as their owner.
    TPopupMenu Menu(nullptr);
    for (size_t Entry = 0; Entry < Descriptions.size(); ++Entry) {
      auto* Item = new TMenuItem(&Menu);
      // Descriptions hold "&" only as text.
      std::string Caption;
      // Doubling each '&' makes the menu show it as a character instead of underlining the next
      // letter.
      for (char C : Descriptions[Entry]) Caption += C == '&' ? std::string("&&") : std::string(1, C);
      Item->SetCaption(Caption);
      Item->SetChecked(int(Entry) == Index);
      Menu.Items()->Add(Item);
    }
    // The menu opens at the box's bottom-left corner, in screen coordinates.
    const POINT Below = ClientToScreen(POINT{0, Height()});
    Menu.Popup(Below.x, Below.y);
    // A menu closed without a pick leaves the filter unchanged.
    if (TMenuItem* Picked = Menu.PickedItem()) Pick(Picked->MenuIndex());
  }
};
KORCAM_REGISTER_CLASS(TFilterBox)

// The file as an opaque bitmap, its transparent parts over the box's colour; null when the
// file is no picture the reader knows.
std::unique_ptr<TPicture> LoadedThroughFileReader(const std::string& Path) {
  imagecodec::TImage Image;
  try {
    imagecodec::LoadPictureFile(Path, Image);
  } catch (const std::exception&) {
    return nullptr;  // not a picture at all: the preview says so
  }
  TBitmap Bitmap;
  Bitmap.SetPixelFormat(pf24bit);
  Bitmap.SetSize(Image.Width, Image.Height);
  // clWindow is resolved to RGB so that its channels can be taken as bytes.
  const TColor Back = ColorToRGB(clWindow);
  const unsigned BackBlue = unsigned(Back >> 16) & 0xFF, BackGreen = unsigned(Back >> 8) & 0xFF,
                 BackRed = unsigned(Back) & 0xFF;
  auto Over = [](unsigned Value, unsigned Under, unsigned Alpha) {
    // Blends with rounding: a value of 255 over 0 at alpha 128 gives (32640 + 127) / 255 = 128.
    // Alpha 255 keeps the value; alpha 0 gives the background.
    return uint8_t((Value * Alpha + Under * (255 - Alpha) + 127) / 255);
  };
  for (int32_t Y = 0; Y < Image.Height; ++Y) {
    // Four bytes per source pixel, with rows packed without padding. Byte 0 is paired with blue,
    // byte 1 with green and byte 2 with red, and byte 3 is used as alpha.
    const uint8_t* From = Image.Pixels.data() + size_t(Y) * size_t(Image.Width) * 4;
    auto* To = static_cast<uint8_t*>(Bitmap.ScanLine(Y));
    for (int32_t X = 0; X < Image.Width; ++X, From += 4, To += 3) {
      To[0] = Over(From[0], BackBlue, From[3]);
      To[1] = Over(From[1], BackGreen, From[3]);
      To[2] = Over(From[2], BackRed, From[3]);
    }
  }
  auto Result = std::make_unique<TPicture>();
  Result->SetBitmap(&Bitmap);
  return Result;
}

// The picture of the selected file, fitted into the box, with its size below.
class TPicturePreview : public TCustomControl {
  KORCAM_CLASS(TPicturePreview, TCustomControl)

 public:
  explicit TPicturePreview(TComponent* AOwner) : TCustomControl(AOwner) {}

  void ShowFile(const std::string& Path) {
    // The same path does not reload or repaint.
    if (Path == FPath) return;
    FPath = Path;
    // Dropped before loading, so a file that fails shows "(None)" rather than the previous
    // picture.
    FPicture.reset();
    if (!Path.empty()) {
      auto Loaded = std::make_unique<TPicture>();
      try {
        Loaded->LoadFromFile(Path);
        // A JPEG reads its header here and its picture when drawn: a damaged one must fail now,
        // not in the middle of painting, where the failure would be shown as an error.
        if (auto* Jpeg = dynamic_cast<TJPEGImage*>(Loaded->Graphic())) Jpeg->DIBNeeded();
      } catch (const std::exception&) {
        // The picture classes know bitmaps, JPEG and icons; PNG, GIF and TIFF files, which a
        // program may read through other means, are shown from what the file reader makes of them.
        Loaded = LoadedThroughFileReader(Path);
      }
      // A load that gives no graphic or an empty size counts as no picture.
      if (Loaded && Loaded->Graphic() && Loaded->Width() > 0 && Loaded->Height() > 0)
        FPicture = std::move(Loaded);
    }
    Invalidate();
  }
  bool HasPicture() const { return FPicture != nullptr; }

 protected:
  void Paint() override {
    TCanvas* C = Canvas();
    RECT R = ClientRect();
    const int TextHeight = ScreenPixels(18);
    // The box leaves a band of TextHeight at the bottom for the size caption.
    RECT Box{R.left, R.top, R.right, R.bottom - TextHeight};
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clBtnFace);
    C->FillRect(R);
    RECT Edge = Box;
    DrawEdge(C->Handle(), &Edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    C->Brush()->SetColor(clWindow);
    C->FillRect(Edge);
    std::string Caption = "(None)";
    if (FPicture) {
      const int W = FPicture->Width(), H = FPicture->Height();
      Caption = std::to_string(W) + " x " + std::to_string(H);
      // Room inside the border less 2 pixels per side, at least 1 so that a tiny box still gives a
      // positive size.
      const int Room = std::max(1, int(Edge.right - Edge.left) - 4),
                RoomH = std::max(1, int(Edge.bottom - Edge.top) - 4);
      // Fitted, never enlarged, centred.
      int Fit = W, FitH = H;
      if (W > Room || H > RoomH) {
        // Compares the aspect ratios in 64 bits to find the limiting side. For example, 800 x 600
        // in 176 x 200 of room gives 160000 > 105600, so the width fits to 176 and the height to
        // 600 * 176 / 800 = 132.
        if (int64_t(W) * RoomH > int64_t(H) * Room) {
          Fit = Room;
          FitH = std::max(1, int(int64_t(H) * Room / W));
        } else {
          FitH = RoomH;
          Fit = std::max(1, int(int64_t(W) * RoomH / H));
        }
      }
      const int Left = (Edge.left + Edge.right - Fit) / 2, Top = (Edge.top + Edge.bottom - FitH) / 2;
      C->StretchDraw(RECT{Left, Top, Left + Fit, Top + FitH}, FPicture->Graphic());
    }
    C->SetFont(Font());
    C->Brush()->SetStyle(bsClear);
    RECT Text{R.left, R.bottom - TextHeight, R.right, R.bottom};
    DrawTextA(C->Handle(), Caption.c_str(), int(Caption.size()), &Text,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }

 private:
  // The path shown; ShowFile compares against it to skip repeats.
  std::string FPath;
  std::unique_ptr<TPicture> FPicture;
};
KORCAM_REGISTER_CLASS(TPicturePreview)

class TFileDialogForm : public TForm {
  KORCAM_CLASS(TFileDialogForm, TForm)

 public:
  TFileDialogForm(TFileDialogSession& Session, HWND OwnerWindow);
  ~TFileDialogForm() override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Resize() override;

 private:
  TDialogText* AddLabel(const std::string& Caption);
  TButton* AddButton(const char* Name, const std::string& Caption);
  void Layout();
  void Sync();
  void OkClick(TObject* Sender);
  void UpClick(TObject* Sender);
  void NewFolderClick(TObject* Sender);
  void ListClick(TObject* Sender);
  void ListDblClick(TObject* Sender);
  void NameChange(TObject* Sender);

  // A field's text as the form put it there (see Put).
  class TFieldText {
   public:
    // Puts Text into Field unless it shows it already.
    void Put(TEdit* Field, const std::string& Text);
    bool Shows(TEdit* Field, const std::string& Text) const;
    // The field's text; the text put there, while the field holds it unchanged.
    std::string Get(TEdit* Field) const;

   private:
    // FPut is the text given to Put; FHeld is the text the field held right after it.
    std::string FPut, FHeld;
  };

  TFileDialogSession& FSession;
  HWND FOwnerWindow;
  // True while Sync writes into the controls. ListClick and NameChange ignore their events then,
  // so the session is not told back what it just said.
  bool FSyncing = false;
  TFieldText FFolderText, FNameText;
  // FListedFolder and FListed are what the list shows, so that Sync can tell whether it must
  // rebuild the items.
  std::string FListedFolder;
  std::vector<TFileDialogEntry> FListed;
  TDialogText* FFolderLabel = nullptr;
  TEdit* FFolderEdit = nullptr;
  TButton* FUpButton = nullptr;
  TButton* FNewFolderButton = nullptr;
  TFileList* FList = nullptr;
  TPicturePreview* FPreview = nullptr;
  TDialogText* FNameLabel = nullptr;
  TEdit* FNameEdit = nullptr;
  TDialogText* FFilterLabel = nullptr;
  TFilterBox* FFilterBox = nullptr;
  TButton* FOkButton = nullptr;
  TButton* FCancelButton = nullptr;
};

TFileDialogForm::TFileDialogForm(TFileDialogSession& Session, HWND OwnerWindow)
    : TForm(nullptr, 0), FSession(Session), FOwnerWindow(OwnerWindow) {
  const TFileDialogKind Kind = Session.Kind();
  // Folder dialogs are always sizable; the others only with ofEnableSizing.
  const bool Sizable = Kind == TFileDialogKind::Folder || Session.Setup().Options.Contains(ofEnableSizing);
  SetBorderStyle(Sizable ? bsSizeable : bsDialog);
  SetBorderIcons({biSystemMenu});
  SetCaption(Session.Title());

  FFolderLabel = AddLabel(Kind == TFileDialogKind::Save ? "Save in:" : "Look in:");
  FFolderEdit = new TEdit(this);
  FFolderEdit->SetName("FolderEdit");
  FFolderEdit->SetParent(this);
  FUpButton = AddButton("UpButton", "&Up");
  FUpButton->OnClick = TNotifyEvent(this, &TFileDialogForm::UpClick);
  FNewFolderButton = AddButton("NewFolderButton", "&New Folder");
  FNewFolderButton->OnClick = TNotifyEvent(this, &TFileDialogForm::NewFolderClick);

  FList = new TFileList(this);
  FList->SetName("FileList");
  FList->SetParent(this);
  FList->OnClick = TNotifyEvent(this, &TFileDialogForm::ListClick);
  FList->OnDblClick = TNotifyEvent(this, &TFileDialogForm::ListDblClick);
  // Backspace in the list goes up a folder in the session, the same as the Up button.
  FList->OnBack = [this] { FSession.Up(); };
  if (Session.Setup().Preview) {
    FPreview = new TPicturePreview(this);
    FPreview->SetName("Preview");
    FPreview->SetParent(this);
  }

  FNameLabel = AddLabel(Kind == TFileDialogKind::Folder ? "Folder:" : "File name:");
  FNameEdit = new TEdit(this);
  FNameEdit->SetName("FileNameEdit");
  FNameEdit->SetParent(this);
  FNameEdit->OnChange = TNotifyEvent(this, &TFileDialogForm::NameChange);
  FFilterLabel = AddLabel("Files of type:");
  FFilterBox = new TFilterBox(this);
  FFilterBox->SetName("FilterBox");
  FFilterBox->SetParent(this);
  for (const TFileFilter& Filter : Session.Filters()) FFilterBox->Descriptions.push_back(Filter.Description);
  // The box counts filters from 0, the session from 1.
  FFilterBox->OnPick = [this](int Index) { FSession.SetFilterIndex(Index + 1); };
  // The filter row is hidden for folder dialogs and when no filter is given.
  const bool Filters = Kind != TFileDialogKind::Folder && !Session.Filters().empty();
  FFilterLabel->SetVisible(Filters);
  FFilterBox->SetVisible(Filters);

  FOkButton = AddButton("OkButton", Kind == TFileDialogKind::Open   ? "&Open"
                                    : Kind == TFileDialogKind::Save ? "&Save"
                                                                    : "OK");
  // As the default button, OK receives Enter from the fields; OkClick then decides from the active
  // control what Enter means.
  FOkButton->SetDefault(true);
  FOkButton->OnClick = TNotifyEvent(this, &TFileDialogForm::OkClick);
  FCancelButton = AddButton("CancelButton", "Cancel");
  FCancelButton->SetCancel(true);
  // Cancel only closes with mrCancel; ShowFileDialogWindow then cancels the session.
  FCancelButton->SetModalResult(mrCancel);

  SetClientWidth(ScreenPixels(FPreview ? 720 : 540));
  SetClientHeight(ScreenPixels(340));
  Constraints()->SetMinWidth(ScreenPixels(FPreview ? 560 : 420));
  Constraints()->SetMinHeight(ScreenPixels(260));
  // OnChange is set before the first Sync and cleared in the destructor, so the session does not
  // call into a freed form.
  Session.OnChange = [this] { Sync(); };
  Sync();
  Layout();
  SetActiveControl(FNameEdit);
}

TFileDialogForm::~TFileDialogForm() {
  FSession.OnChange = nullptr;
}

void TFileDialogForm::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  if (FOwnerWindow && IsWindow(FOwnerWindow)) Params.WndParent = FOwnerWindow;
}

void TFileDialogForm::Resize() {
  TForm::Resize();
  Layout();
}

TDialogText* TFileDialogForm::AddLabel(const std::string& Caption) {
  // A caption to the left of a field.
  auto* Label = new TDialogText(this, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  Label->SetParent(this);
  Label->SetCaption(Caption);
  return Label;
}

TButton* TFileDialogForm::AddButton(const char* Name, const std::string& Caption) {
  auto* Button = new TButton(this);
  Button->SetName(Name);
  Button->SetParent(this);
  Button->SetCaption(Caption);
  return Button;
}

void TFileDialogForm::Layout() {
  // Skips a Resize that arrives before the list exists; the constructor calls Layout once more at
  // its end.
  if (!FList) return;
  const int W = ClientWidth(), H = ClientHeight();
  const int Margin = ScreenPixels(8), Gap = ScreenPixels(6), Row = ScreenPixels(23),
            LabelWidth = ScreenPixels(86);
  const int ButtonWidth = ScreenPixels(80);
  // Top row: the folder field with its two buttons.
  const int NewWidth = ScreenPixels(90), UpWidth = ScreenPixels(50);
  FFolderLabel->SetBounds(Margin, Margin, LabelWidth, Row);
  FNewFolderButton->SetBounds(W - Margin - NewWidth, Margin, NewWidth, Row);
  // The Up button is placed before the folder field, because the field's width is read from the
  // button's Left.
  FUpButton->SetBounds(W - Margin - NewWidth - Gap - UpWidth, Margin, UpWidth, Row);
  const int FolderLeft = Margin + LabelWidth;
  // Example at 96 dpi and 540 wide: New Folder sits at 442 and Up at 386, so the folder field
  // spans 94 to 380, 286 wide.
  FFolderEdit->SetBounds(FolderLeft, Margin, std::max(10, FUpButton->Left() - Gap - FolderLeft), Row);
  // The two bottom rows: name and OK, type and Cancel.
  const int Bottom = H - Margin;
  // With a height of 340 at 96 dpi, the filter row is at 309 and the name row at 280.
  const int FilterTop = Bottom - Row, NameTop = FilterTop - Gap - Row;
  const int FieldLeft = Margin + LabelWidth,
            FieldWidth = std::max(10, W - Margin - ButtonWidth - Gap - FieldLeft);
  FNameLabel->SetBounds(Margin, NameTop, LabelWidth, Row);
  FNameEdit->SetBounds(FieldLeft, NameTop, FieldWidth, Row);
  FOkButton->SetBounds(W - Margin - ButtonWidth, NameTop, ButtonWidth, Row);
  FFilterLabel->SetBounds(Margin, FilterTop, LabelWidth, Row);
  FFilterBox->SetBounds(FieldLeft, FilterTop, FieldWidth, Row);
  FCancelButton->SetBounds(W - Margin - ButtonWidth, FilterTop, ButtonWidth, Row);
  // The list fills the middle; a picture dialog keeps a column for the preview.
  const int ListTop = Margin + Row + Gap, ListBottom = NameTop - Gap;
  int ListRight = W - Margin;
  if (FPreview) {
    const int PreviewWidth = ScreenPixels(180);
    FPreview->SetBounds(W - Margin - PreviewWidth, ListTop, PreviewWidth, std::max(10, ListBottom - ListTop));
    ListRight = FPreview->Left() - Gap;
  }
  FList->SetBounds(Margin, ListTop, std::max(10, ListRight - Margin), std::max(10, ListBottom - ListTop));
}

// A field holds characters: a name that is no UTF-8 (a file of an older system's character set)
// comes back from it with its bytes replaced. What the form put into a field is kept beside how the
// field holds it, so that a field the user has not changed gives back the name itself.
void TFileDialogForm::TFieldText::Put(TEdit* Field, const std::string& Text) {
  // A field already showing Text, directly or in the field's own form of it, is not written again.
  if (Shows(Field, Text)) return;
  Field->SetText(Text);
  FPut = Text;
  // The field's own form of Text, which may differ from Text for bytes that are not UTF-8.
  FHeld = Field->Text();
}

bool TFileDialogForm::TFieldText::Shows(TEdit* Field, const std::string& Text) const {
  const std::string Held = Field->Text();
  // True when the field holds Text itself, or still holds what Put left there for the same Text.
  return Held == Text || (Held == FHeld && FPut == Text);
}

std::string TFileDialogForm::TFieldText::Get(TEdit* Field) const {
  const std::string Held = Field->Text();
  // Example: Put a name whose bytes the field replaced. While the field still holds that
  // replacement, Get returns the original name; after any edit it returns the edited text.
  return Held == FHeld ? FPut : Held;
}

void TFileDialogForm::Sync() {
  FSyncing = true;
  FFolderText.Put(FFolderEdit, FSession.Folder());
  const std::vector<TFileDialogEntry>& Entries = FSession.Entries();
  // Entries are compared only by name and folder flag; a change in any other field of an entry
  // does not rebuild the list.
  const bool Same =
      FListedFolder == FSession.Folder() && FListed.size() == Entries.size() &&
      std::equal(Entries.begin(), Entries.end(), FListed.begin(),
                 [](const auto& A, const auto& B) { return A.Name == B.Name && A.Folder == B.Folder; });
  if (!Same) {
    FListedFolder = FSession.Folder();
    FListed = Entries;
    FList->Folders.clear();
    TStrings* Items = FList->Items();
    // BeginUpdate and EndUpdate bracket the rebuild, so the list is refilled as one change.
    Items->BeginUpdate();
    Items->Clear();
    for (const TFileDialogEntry& Entry : Entries) {
      Items->Add(Entry.Name);
      FList->Folders.push_back(Entry.Folder);
    }
    Items->EndUpdate();
  }
  // The session's Selected is an index into Entries, which the items follow in the same order.
  if (FList->ItemIndex() != FSession.Selected()) FList->SetItemIndex(FSession.Selected());
  FNameText.Put(FNameEdit, FSession.FileName());
  // A FilterIndex of 0 leaves the box as it is. Otherwise the box shows FilterIndex - 1, assigned
  // directly so that no OnPick goes back to the session.
  if (FSession.FilterIndex() > 0 && FFilterBox->Index != FSession.FilterIndex() - 1) {
    FFilterBox->Index = FSession.FilterIndex() - 1;
    FFilterBox->Invalidate();
  }
  if (FPreview) FPreview->ShowFile(FSession.PreviewFile());
  FSyncing = false;
}

void TFileDialogForm::OkClick(TObject*) {
  TWinControl* Active = ActiveControl();
  if (Active == FFolderEdit) {
    // Enter in the folder field goes there; a path that leads nowhere is put back.
    if (!FSession.ChangeFolder(FFolderText.Get(FFolderEdit))) FFolderEdit->SetText(FSession.Folder());
    FFolderEdit->SelectAll();
    return;
  }
  const int Selected = FSession.Selected();
  // Enter with a folder selected in the list opens that folder instead of accepting.
  if (Active == FList && Selected >= 0 && FSession.Entries()[size_t(Selected)].Folder) {
    FSession.Activate(Selected);
    return;
  }
  // The name is read through FNameText, so an unchanged name keeps its original bytes.
  FSession.SetFileName(FNameText.Get(FNameEdit));
  if (FSession.Accept()) {
    SetModalResult(mrOk);
    return;
  }
  // A refused Accept keeps the dialog open, with the name selected for correction.
  if (FNameEdit->CanFocus()) {
    FNameEdit->SetFocus();
    FNameEdit->SelectAll();
  }
}

void TFileDialogForm::UpClick(TObject*) {
  FSession.Up();
}

void TFileDialogForm::NewFolderClick(TObject*) {
  std::string Name = "New Folder";
  // If the prompt is cancelled, no folder is made; the focus returns to the list either way.
  if (InputQuery("New Folder", "Name of the new folder:", Name)) FSession.NewFolder(Name);
  if (FList->CanFocus()) FList->SetFocus();
}

void TFileDialogForm::ListClick(TObject*) {
  // Ignored while Sync is setting the list.
  if (!FSyncing) FSession.Select(FList->ItemIndex());
}

void TFileDialogForm::ListDblClick(TObject*) {
  // Closes with mrOk only when Activate answers true.
  if (FSession.Activate(FList->ItemIndex())) SetModalResult(mrOk);
}

void TFileDialogForm::NameChange(TObject*) {
  if (!FSyncing) FSession.SetFileName(FNameText.Get(FNameEdit));
}

KORCAM_REGISTER_CLASS(TFileDialogForm)

struct TFormGuard {
  TForm* Form;
  // Frees the form on every exit from ShowFileDialogWindow, including an exception from ShowModal.
  ~TFormGuard() {
    if (Form) Form->Free();
  }
};

}  // namespace

void ShowFileDialogWindow(TFileDialogSession& Session) {
  // The window that is active when the dialog is asked for becomes its owner.
  HWND Owner = GetActiveWindow();
  auto* Form = new TFileDialogForm(Session, Owner);
  TFormGuard Guard{Form};
  // Over the window it was opened from, inside the work area.
  const RECT Work = MonitorWorkAreaFromWindow(Owner);
  RECT Around = Work;
  if (Owner && IsWindowVisible(Owner) && !IsIconic(Owner)) GetWindowRect(Owner, &Around);
  const int Width = Form->Width(), Height = Form->Height();
  // Centred on Around, then clamped. With the work area starting at 0, an owner spanning 0 to 400
  // and a 600-wide form give a Left of -100, which is clamped to 0.
  int Left = (Around.left + Around.right - Width) / 2, Top = (Around.top + Around.bottom - Height) / 2;
  Left = std::max<int>(Work.left, std::min<int>(Left, Work.right - Width));
  Top = std::max<int>(Work.top, std::min<int>(Top, Work.bottom - Height));
  Form->SetBounds(Left, Top, Width, Height);
  // ShowModal's result alone is not enough: an mrOk with an unaccepted session is cancelled too.
  if (Form->ShowModal() != mrOk || !Session.Accepted()) Session.Cancel();
}
