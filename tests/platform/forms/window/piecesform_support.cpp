/*
 * Supplies the code behind the pieces form and its recording tray: the panel's painting, the
 * form's handlers and the loading of its resource. RegisterPiecesForm reads the fixture file once
 * into a static string and registers those bytes, so it has to run before NewForm or CreateForm
 * builds the form. FormCreate then checks the bound fields and fills the image list with five
 * drawn glyphs. Each handler appends its name to Log in the order it ran, which the tests compare.
 * TRecordingTray keeps icons keyed by window and ID and logs each request it gets.
 */
#include <fstream>
#include <sstream>

#include "platform/classes/resources.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "tests/platform/forms/window/piecesform.h"
#include "tests/sourcepath.h"

KORCAM_REGISTER_CLASS(TPiecesPanel)
KORCAM_REGISTER_CLASS(TPiecesForm)

TPiecesPanel::TPiecesPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  // csOpaque fits Paint, which fills the whole client rect before drawing the caption.
  FControlStyle =
      TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks};
}

void TPiecesPanel::Paint() {
  TCanvas* C = Canvas();
  const RECT R = ClientRect();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Color());
  C->FillRect(R);
  C->SetFont(Font());
  HDC DC = C->Handle();
  SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, COLORREF(ColorToRGB(clGrayText)));
  // The rect is inset by 6 pixels at the sides and the bottom, and DT_BOTTOM with DT_SINGLELINE
  // puts the caption at its bottom left.
  RECT Text{R.left + 6, R.top, R.right - 6, R.bottom - 6};
  const std::string Caption = this->Caption();
  DrawTextA(DC, Caption.c_str(), int(Caption.size()), &Text, DT_LEFT | DT_BOTTOM | DT_SINGLELINE);
}

void TPiecesPanel::Dispatch(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  // The base class handles the message first, and a caption change then repaints so that Paint
  // draws the new text.
  if (Message.Msg == CM_TEXTCHANGED) Invalidate();
}

void TPiecesForm::FormCreate(TObject*) {
  // This is true only when all 22 published fields already held their components by the time
  // OnCreate ran.
  FieldsBoundAtCreate = ImageList1 && ActionManager1 && ActionCapture && ActionMovie &&
                        ActionSeparatorToHide && ActionButtons && ActionViewAlbum && ActionList &&
                        ActionReport && ActionExit && PopupMenuTray && TrayIcon && PageControl1 &&
                        TabSheetWebCam && TabSheetAlbum && TabSheetImage && PanelOptions && Splitter1 &&
                        Splitter2 && ActionToolBar2 && ActionToolBar3 && TrackBarAlbum;
  // Without the image list the glyphs have nowhere to go.
  if (!ImageList1) return;
  // The tool bars' glyphs: a red dot (capture), a film strip (movie), a star (effects), a house
  // (home) and four small squares (view).
  for (int Index = 0; Index < 5; ++Index) {
    TBitmap Glyph;
    Glyph.SetSize(16, 16);
    TCanvas* C = Glyph.Canvas();
    // Fuchsia is the mask colour given to AddMasked below, so this background comes out
    // transparent.
    C->Brush()->SetColor(clFuchsia);
    C->FillRect(RECT{0, 0, 16, 16});
    C->Pen()->SetColor(clBlack);
    switch (Index) {
      case 0:
        C->Brush()->SetColor(clRed);
        C->Ellipse(2, 2, 14, 14);
        break;
      case 1:
        C->Brush()->SetColor(clGray);
        C->Rectangle(1, 3, 15, 13);
        C->Brush()->SetColor(clWhite);
        // X takes 3, 7 and 11, giving three white 2x2 holes along the strip's top.
        for (int X = 3; X < 14; X += 4) C->FillRect(RECT{X, 4, X + 2, 6});
        break;
      case 2:
        C->Brush()->SetColor(clYellow);
        C->Polygon({POINT{8, 1}, POINT{10, 6}, POINT{15, 6}, POINT{11, 9}, POINT{13, 14}, POINT{8, 11},
                    POINT{3, 14}, POINT{5, 9}, POINT{1, 6}, POINT{6, 6}});
        break;
      case 3:
        C->Brush()->SetColor(clMaroon);
        C->Polygon({POINT{8, 1}, POINT{15, 8}, POINT{1, 8}});
        C->Brush()->SetColor(clOlive);
        C->Rectangle(3, 8, 13, 15);
        break;
      default:
        C->Brush()->SetColor(clNavy);
        // X and Y each take 2 and 9, which gives a 2x2 grid of 5-pixel squares.
        for (int Y = 2; Y < 14; Y += 7)
          for (int X = 2; X < 14; X += 7) C->Rectangle(X, Y, X + 5, Y + 5);
        break;
    }
    ImageList1->AddMasked(&Glyph, clFuchsia);
  }
}

void TPiecesForm::ActionExecute(TObject* Sender) {
  auto* Action = dynamic_cast<TCustomAction*>(Sender);
  // A sender that is not a TCustomAction is logged as "?".
  Log += "ActionExecute " + (Action ? Action->Caption() : std::string("?")) + ";";
}

void TPiecesForm::Open1Click(TObject*) {
  Log += "Open1Click;";
}
void TPiecesForm::Close1Click(TObject*) {
  Log += "Close1Click;";
}
void TPiecesForm::PopupMenuTrayPopup(TObject*) {
  Log += "PopupMenuTrayPopup;";
}
void TPiecesForm::TrayIconMinimize(TObject*) {
  Log += "TrayIconMinimize;";
}
void TPiecesForm::TrayIconRestore(TObject*) {
  Log += "TrayIconRestore;";
}
void TPiecesForm::Splitter1Moved(TObject*) {
  Log += "Splitter1Moved;";
}
void TPiecesForm::TrackBarAlbumChange(TObject*) {
  // Position is read when the handler runs, so each entry shows the value after that change.
  Log += "TrackBarAlbumChange " + std::to_string(TrackBarAlbum->Position()) + ";";
}

void TFreePiecesForm::operator()(TPiecesForm* Form) const {
  // The holder releases the form through Free and not through delete.
  Form->Free();
}

void RegisterPiecesForm() {
  static std::string Text;
  // An empty string means not loaded yet. The span below points into this static string, which
  // lasts for the whole run.
  if (Text.empty()) {
    std::ifstream In(SourcePath("tests/fixtures/forms/pieces.form"), std::ios::binary);
    std::stringstream Buffer;
    Buffer << In.rdbuf();
    Text = Buffer.str();
    RegisterResourceData(
        "forms/piecesform.form",
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(Text.data()), Text.size()));
  }
}

TPiecesFormHolder MakePiecesForm() {
  RegisterPiecesForm();
  return TPiecesFormHolder(NewForm<TPiecesForm>(nullptr));
}

bool TRecordingTray::Exists() {
  return Present;
}

bool TRecordingTray::Add(const TNotifyIconData& Data) {
  if (!Present) return false;
  Log.push_back("add " + Data.Tip);
  // A second Add for the same window and ID replaces the first entry.
  Icons[{Data.Wnd, Data.ID}] = Data;
  return true;
}

bool TRecordingTray::Modify(const TNotifyIconData& Data) {
  auto Where = Icons.find({Data.Wnd, Data.ID});
  // Without a tray, or for an icon never added, Modify fails and logs nothing.
  if (!Present || Where == Icons.end()) return false;
  Log.push_back("modify " + Data.Tip);
  Where->second = Data;
  return true;
}

bool TRecordingTray::Delete(HWND Wnd, UINT ID) {
  // Delete ignores Present and logs even when nothing is erased; its result says whether an icon
  // was there.
  Log.push_back("delete");
  return Icons.erase({Wnd, ID}) > 0;
}
