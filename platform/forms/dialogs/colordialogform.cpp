/*
 * Builds and runs the window of the colour dialog over a TColorDialogSession, which holds the
 * colour, the selection and the custom colours; the form shows that state and hands the user's
 * actions to it. Two swatch grids report picks to the session, the red, green and blue fields send
 * their text, and the buttons open the full dialog, add to the custom colours or accept. Each
 * change the session reports through OnChange comes back to Sync, which copies the session's state
 * into the controls and shows or hides the right-hand column. ShowColorDialogWindow creates the
 * form, shows it modally and frees it, cancelling the session unless it was accepted.
 */
#include "platform/forms/dialogs/colordialogform.h"

#include <algorithm>
#include <functional>
#include <string>

#include "platform/forms/core/form.h"
#include "platform/forms/core/graphiccontrol.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/dialogs/dialogplacement.h"
#include "platform/forms/dialogs/dialogtext.h"
#include "platform/forms/dialogs/messagebox.h"
#include "platform/forms/edits/edit.h"
#include "platform/forms/widgets/buttons.h"
#include "platform/gdi/drawedge.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/text.h"
#include "platform/gdi/textlayout.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"

namespace {

// Scales a length given at 96 pixels per inch to the screen's, rounding to the nearest pixel: 22
// at 120 pixels per inch gives (2640 + 48) / 96 = 28. Without a Screen the value comes back
// unchanged.
int ScreenPixels(int Value) {
  const int PixelsPerInch = Screen ? Screen->PixelsPerInch() : 96;
  return (Value * PixelsPerInch + 48) / 96;
}

// A grid of colour swatches: each in a sunken well, the chosen one framed in black (and with a
// focus rectangle while the grid has the focus). A click or an arrow key chooses a swatch.
class TColorSwatchGrid : public TCustomControl {
  KORCAM_CLASS(TColorSwatchGrid, TCustomControl)

 public:
  explicit TColorSwatchGrid(TComponent* AOwner) : TCustomControl(AOwner) { SetTabStop(true); }

  // Columns and Rows fix the cell count (Columns * Rows) and the cell size in CellRect; the form
  // sets Rows after construction.
  int Columns = 8;
  int Rows = 1;
  // Index of the framed swatch; -1 frames none.
  int Selected = -1;
  // Gives the colour of a cell by index; while unset, every well paints white.
  std::function<TColor(int)> ColorAt;
  std::function<void(int)> OnPick;

  // Cells share the client area by integer division, so leftover pixels at the right and bottom
  // belong to no cell: a 196-pixel-wide grid of 8 columns has 24-pixel cells and a 4-pixel strip
  // where a click picks nothing.
  RECT CellRect(int Index) const {
    const int W = ClientWidth() / Columns, H = ClientHeight() / Rows;
    const int Column = Index % Columns, Row = Index / Columns;
    return RECT{Column * W, Row * H, Column * W + W, Row * H + H};
  }

  void Dispatch(TMessage& Message) override {
    switch (Message.Msg) {
      // Asking for the arrows keeps CNKeyDown from sending them to the form as dialog keys, so
      // they reach KeyDown here.
      case WM_GETDLGCODE:
        Message.Result = DLGC_WANTARROWS;
        return;
      // The focus rectangle depends on Focused(), so gaining or losing the focus repaints.
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        TCustomControl::Dispatch(Message);
        Invalidate();
        return;
      default:
        TCustomControl::Dispatch(Message);
    }
  }

 protected:
  void Paint() override {
    TCanvas* C = Canvas();
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clBtnFace);
    C->FillRect(ClientRect());
    const bool HasFocus = Focused();
    for (int Index = 0; Index < Columns * Rows; ++Index) {
      RECT Cell = CellRect(Index);
      // Each swatch is inset by 2 scaled pixels; the black frame of the chosen one lies on that
      // inset rectangle and its focus rectangle 2 pixels outside it, in the gap between cells.
      InflateRect(&Cell, -ScreenPixels(2), -ScreenPixels(2));
      if (Index == Selected) {
        C->Brush()->SetColor(clBlack);
        C->FrameRect(Cell);
        if (HasFocus) {
          RECT Focus = Cell;
          InflateRect(&Focus, 2, 2);
          C->DrawFocusRect(Focus);
        }
      }
      // The well starts 1 pixel inside the frame; BF_ADJUST shrinks it to the edge's interior,
      // which the swatch colour then fills.
      RECT Well = Cell;
      InflateRect(&Well, -1, -1);
      DrawEdge(C->Handle(), &Well, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
      C->Brush()->SetColor(ColorAt ? ColorAt(Index) : clWhite);
      C->FillRect(Well);
    }
  }
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    if (CanFocus()) SetFocus();
    // PtInRect leaves out the right and bottom edges, so a point on the border between two cells
    // picks only one.
    for (int Index = 0; Index < Columns * Rows; ++Index) {
      const RECT Cell = CellRect(Index);
      if (PtInRect(&Cell, POINT{X, Y})) {
        Pick(Index);
        return;
      }
    }
  }
  void KeyDown(WORD& Key, TShiftState Shift) override {
    // With nothing chosen the arrows move from swatch 0; at an edge the index stays, as Left in
    // column 0 gives Next == Current.
    const int Current = std::max(Selected, 0);
    int Next = -1;
    switch (Key) {
      case VK_LEFT:
        Next = Current % Columns > 0 ? Current - 1 : Current;
        break;
      case VK_RIGHT:
        Next = Current % Columns < Columns - 1 ? Current + 1 : Current;
        break;
      case VK_UP:
        Next = Current >= Columns ? Current - Columns : Current;
        break;
      case VK_DOWN:
        Next = Current + Columns < Columns * Rows ? Current + Columns : Current;
        break;
      default:
        break;
    }
    // Any arrow, even one that stays at an edge, is consumed and picks again, so OnKeyDown sees
    // Key as 0; other keys pass on unchanged.
    if (Next >= 0) {
      Key = 0;
      Pick(Next);
    }
    TCustomControl::KeyDown(Key, Shift);
  }

 private:
  void Pick(int Index) {
    Selected = Index;
    Invalidate();
    if (OnPick) OnPick(Index);
  }
};
KORCAM_REGISTER_CLASS(TColorSwatchGrid)

// The colour being chosen, in a sunken well.
class TColorPreview : public TGraphicControl {
  KORCAM_CLASS(TColorPreview, TGraphicControl)

 public:
  explicit TColorPreview(TComponent* AOwner) : TGraphicControl(AOwner) {}
  // Colour painted inside the well; Sync sets it and invalidates.
  TColor Shown = clBlack;

 protected:
  void Paint() override {
    TCanvas* C = Canvas();
    RECT R = ClientRect();
    DrawEdge(C->Handle(), &R, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Shown);
    C->FillRect(R);
  }
};
KORCAM_REGISTER_CLASS(TColorPreview)

class TColorDialogForm : public TForm {
  KORCAM_CLASS(TColorDialogForm, TForm)

 public:
  TColorDialogForm(TColorDialogSession& Session, HWND OwnerWindow);
  ~TColorDialogForm() override;

 protected:
  void CreateParams(TCreateParams& Params) override;

 private:
  TDialogText* AddLabel(const std::string& Caption, int Left, int Top, int Width);
  TButton* AddButton(const char* Name, const std::string& Caption);
  TEdit* AddChannel(const char* Name, const std::string& Caption, int Channel, int Top);
  void Layout();
  void Sync();
  void OkClick(TObject* Sender);
  void DefineClick(TObject* Sender);
  void AddClick(TObject* Sender);
  void ChannelChange(TObject* Sender);

  // The session outlives the form, which is freed before ShowColorDialogWindow returns; the form
  // reads and writes it but does not own it.
  TColorDialogSession& FSession;
  HWND FOwnerWindow;
  // True while Sync writes the channel fields, so their OnChange does not send the values back to
  // the session.
  bool FSyncing = false;
  TColorSwatchGrid* FBasic = nullptr;
  TColorSwatchGrid* FCustom = nullptr;
  TButton* FDefineButton = nullptr;
  TButton* FOkButton = nullptr;
  TButton* FCancelButton = nullptr;
  // Red, green and blue in that order; the array index is the channel number passed to the
  // session.
  TEdit* FChannels[3] = {};
  TDialogText* FChannelLabels[3] = {};
  TColorPreview* FPreview = nullptr;
  TButton* FAddButton = nullptr;
};

// Widths at 96 pixels per inch of the left column (grids and buttons) and the right column
// (channel fields, preview, Add button).
constexpr int LeftWidth = 212;
constexpr int RightWidth = 190;

TColorDialogForm::TColorDialogForm(TColorDialogSession& Session, HWND OwnerWindow)
    : TForm(nullptr, 0), FSession(Session), FOwnerWindow(OwnerWindow) {
  SetBorderStyle(bsDialog);
  SetBorderIcons({biSystemMenu});
  SetCaption(Session.Title());
  const int M = ScreenPixels(8);
  TDialogText* BasicLabel = AddLabel("&Basic colors:", M, M, ScreenPixels(LeftWidth - 16));
  FBasic = new TColorSwatchGrid(this);
  FBasic->SetName("BasicColors");
  FBasic->SetParent(this);
  FBasic->Rows = 6;
  // Basic colours come from a fixed table and custom colours from the session each time a cell
  // paints, so Sync only has to invalidate the grids.
  FBasic->ColorAt = [](int Index) { return TColorDialogSession::BasicColors()[size_t(Index)]; };
  FBasic->OnPick = [this](int Index) { FSession.SelectBasic(Index); };
  FBasic->SetBounds(M, M + ScreenPixels(18), ScreenPixels(LeftWidth - 16), ScreenPixels(6 * 22));
  BasicLabel->SetFocusControl(FBasic);
  const int CustomTop = FBasic->Top() + FBasic->Height() + ScreenPixels(6);
  TDialogText* CustomLabel = AddLabel("&Custom colors:", M, CustomTop, ScreenPixels(LeftWidth - 16));
  FCustom = new TColorSwatchGrid(this);
  FCustom->SetName("CustomColors");
  FCustom->SetParent(this);
  FCustom->Rows = 2;
  FCustom->ColorAt = [this](int Index) { return FSession.CustomColors()[size_t(Index)]; };
  FCustom->OnPick = [this](int Index) { FSession.SelectCustom(Index); };
  FCustom->SetBounds(M, CustomTop + ScreenPixels(18), ScreenPixels(LeftWidth - 16), ScreenPixels(2 * 22));
  CustomLabel->SetFocusControl(FCustom);
  const int Row = ScreenPixels(23);
  FDefineButton = AddButton("DefineButton", "&Define Custom Colors >>");
  FDefineButton->SetBounds(M, FCustom->Top() + FCustom->Height() + ScreenPixels(8),
                           ScreenPixels(LeftWidth - 16), Row);
  FDefineButton->OnClick = TNotifyEvent(this, &TColorDialogForm::DefineClick);
  // Layout applies the same rule again on every change, also disabling the button once the dialog
  // is full.
  FDefineButton->SetEnabled(!Session.Options().Contains(cdPreventFullOpen));
  const int ButtonTop = FDefineButton->Top() + Row + ScreenPixels(10);
  // Two buttons with 8 pixels between them fill the row: at 96 pixels per inch (212 - 16 - 8) / 2
  // = 94, and 94 + 8 + 94 = 196.
  const int ButtonWidth = ScreenPixels(LeftWidth - 16 - 8) / 2;
  FOkButton = AddButton("OkButton", "OK");
  // As default button OK answers Enter that the focused control does not want, through the form's
  // dialog key; Cancel answers Escape and closes with mrCancel without a handler.
  FOkButton->SetDefault(true);
  FOkButton->SetBounds(M, ButtonTop, ButtonWidth, Row);
  FOkButton->OnClick = TNotifyEvent(this, &TColorDialogForm::OkClick);
  FCancelButton = AddButton("CancelButton", "Cancel");
  FCancelButton->SetCancel(true);
  FCancelButton->SetModalResult(mrCancel);
  FCancelButton->SetBounds(M + ButtonWidth + ScreenPixels(8), ButtonTop, ButtonWidth, Row);

  const int RightLeft = ScreenPixels(LeftWidth);
  FChannels[0] = AddChannel("RedEdit", "&Red:", 0, M);
  FChannels[1] = AddChannel("GreenEdit", "&Green:", 1, M + Row + ScreenPixels(6));
  FChannels[2] = AddChannel("BlueEdit", "Bl&ue:", 2, M + 2 * (Row + ScreenPixels(6)));
  FPreview = new TColorPreview(this);
  FPreview->SetName("Preview");
  FPreview->SetParent(this);
  FPreview->SetBounds(RightLeft, M + 3 * (Row + ScreenPixels(6)), ScreenPixels(RightWidth - 8),
                      ScreenPixels(64));
  FAddButton = AddButton("AddButton", "&Add to Custom Colors");
  FAddButton->SetBounds(RightLeft, FPreview->Top() + FPreview->Height() + ScreenPixels(8),
                        ScreenPixels(RightWidth - 8), Row);
  FAddButton->OnClick = TNotifyEvent(this, &TColorDialogForm::AddClick);

  // The height comes from the left column alone: at 96 pixels per inch the right column ends at
  // 190 of the 298 pixels.
  SetClientHeight(ButtonTop + Row + M);
  // From here each session change updates the form; the destructor clears the handler because the
  // session outlives the form.
  Session.OnChange = [this] { Sync(); };
  Sync();
  // Sync lays out only when FullOpen differs from the fields' visibility, so a session that starts
  // full needs this call to get its width.
  Layout();
  SetActiveControl(FBasic);
}

TColorDialogForm::~TColorDialogForm() {
  FSession.OnChange = nullptr;
}

void TColorDialogForm::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  // Owned by the active window the dialog stays above it; a handle that is no longer a window is
  // not used.
  if (FOwnerWindow && IsWindow(FOwnerWindow)) Params.WndParent = FOwnerWindow;
}

TDialogText* TColorDialogForm::AddLabel(const std::string& Caption, int Left, int Top, int Width) {
  auto* Label = new TDialogText(this, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  Label->SetParent(this);
  Label->SetCaption(Caption);
  Label->SetBounds(Left, Top, Width, ScreenPixels(18));
  return Label;
}

TButton* TColorDialogForm::AddButton(const char* Name, const std::string& Caption) {
  auto* Button = new TButton(this);
  Button->SetName(Name);
  Button->SetParent(this);
  Button->SetCaption(Caption);
  return Button;
}

TEdit* TColorDialogForm::AddChannel(const char* Name, const std::string& Caption, int Channel, int Top) {
  const int Left = ScreenPixels(LeftWidth), Row = ScreenPixels(23);
  FChannelLabels[Channel] = AddLabel(Caption, Left, Top, ScreenPixels(56));
  // The label takes the edit's height so that its vertically centred caption lines up with the
  // edit's text.
  FChannelLabels[Channel]->SetHeight(Row);
  auto* Edit = new TEdit(this);
  Edit->SetName(Name);
  Edit->SetParent(this);
  // Three characters hold every value from 0 to 255; whether the text is a valid channel is left
  // to ParseColorChannel.
  Edit->SetMaxLength(3);
  Edit->SetBounds(Left + ScreenPixels(60), Top, ScreenPixels(60), Row);
  Edit->OnChange = TNotifyEvent(this, &TColorDialogForm::ChannelChange);
  // The caption's mnemonic moves the focus to the edit.
  FChannelLabels[Channel]->SetFocusControl(Edit);
  return Edit;
}

void TColorDialogForm::Layout() {
  const bool Full = FSession.FullOpen();
  for (int Channel = 0; Channel < 3; ++Channel) {
    FChannels[Channel]->SetVisible(Full);
    FChannelLabels[Channel]->SetVisible(Full);
  }
  FPreview->SetVisible(Full);
  FAddButton->SetVisible(Full);
  FDefineButton->SetEnabled(!Full && !FSession.Options().Contains(cdPreventFullOpen));
  // At 96 pixels per inch 212 pixels shows the left column only and 402 both.
  SetClientWidth(ScreenPixels(Full ? LeftWidth + RightWidth : LeftWidth));
}

void TColorDialogForm::Sync() {
  FSyncing = true;
  FBasic->Selected = FSession.SelectedBasic();
  FBasic->Invalidate();
  FCustom->Selected = FSession.SelectedCustom();
  FCustom->Invalidate();
  for (int Channel = 0; Channel < 3; ++Channel) {
    // A field being typed in keeps its text while it means the colour's value.
    const std::optional<uint8_t> Typed = ParseColorChannel(FChannels[Channel]->Text());
    // A field whose text already parses to the session's value keeps it, so what the user is
    // typing is not rewritten; unparsable or different text is replaced by the decimal value.
    if (!Typed || *Typed != FSession.Channel(Channel))
      FChannels[Channel]->SetText(std::to_string(FSession.Channel(Channel)));
  }
  FPreview->Shown = FSession.Color();
  FPreview->Invalidate();
  // A change to FullOpen reported through OnChange reaches the layout here, since the fields'
  // visibility lags behind it.
  if (FSession.FullOpen() != FChannels[0]->Visible()) Layout();
  FSyncing = false;
}

void TColorDialogForm::ChannelChange(TObject* Sender) {
  if (FSyncing) return;
  // The sender is matched by pointer to find the channel index; the raw text goes to the session
  // unparsed.
  for (int Channel = 0; Channel < 3; ++Channel)
    if (Sender == FChannels[Channel]) FSession.SetChannelText(Channel, FChannels[Channel]->Text());
}

void TColorDialogForm::OkClick(TObject*) {
  // Hidden fields are not checked. The first field that does not parse gets a warning, the focus
  // and its text selected, and the dialog stays open because no modal result is set.
  if (FSession.FullOpen()) {
    for (TEdit* Field : FChannels) {
      if (ParseColorChannel(Field->Text())) continue;
      MessageBoxA(Handle(), "Enter a whole number from 0 to 255.", FSession.Title().c_str(),
                  MB_OK | MB_ICONWARNING);
      if (Field->CanFocus()) {
        Field->SetFocus();
        Field->SelectAll();
      }
      return;
    }
  }
  // Accept comes before the modal result, so ShowColorDialogWindow finds the session accepted once
  // ShowModal returns.
  FSession.Accept();
  SetModalResult(mrOk);
}

void TColorDialogForm::DefineClick(TObject*) {
  FSession.OpenFull();
  // CanFocus is false for a hidden field, so the focus moves only if the right column is shown.
  if (FChannels[0]->CanFocus()) FChannels[0]->SetFocus();
}

void TColorDialogForm::AddClick(TObject*) {
  FSession.AddToCustomColors();
}

KORCAM_REGISTER_CLASS(TColorDialogForm)

}  // namespace

void ShowColorDialogWindow(TColorDialogSession& Session) {
  // The window active when the dialog opens becomes its owner and the reference for placing it.
  HWND Owner = GetActiveWindow();
  auto* Form = new TColorDialogForm(Session, Owner);
  // The form is freed on every way out of this function.
  const TScopeExit FreeForm([Form] { Form->Free(); });
  // Room for the full dialog, so that opening it does not push it off the screen.
  PlaceDialogOverOwner(Form, Owner, Form->Width() + (Session.FullOpen() ? 0 : ScreenPixels(RightWidth)));
  // Any close other than OK, such as Cancel, Escape or the system menu, cancels the session, as
  // does mrOk without Accept.
  if (Form->ShowModal() != mrOk || !Session.Accepted()) Session.Cancel();
}
