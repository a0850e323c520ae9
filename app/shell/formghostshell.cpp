// The window shell: the hot keys, the layout of the panels, the splitters, hide and expand
// buttons, the pages and their title buttons, the status bar, the About page's links, and the
// lines and hints painted over the option tables.

#include "app/datamodule1.h"
#include "app/formghost.h"
#include "platform/forms/actions.h"
#include "platform/forms/pagecontrol.h"
#include "vcontrols/buttons/vcshapebtn.h"

// The window sees every key before the focused control.
void TFormGhost::FormKeyDown(TObject*, WORD& Key, TShiftState Shift) {
  // Alt+X: the exit action, a real close. The key goes on to the focused control.
  if (Key == 'X' && Shift.Contains(ssAlt)) {
    DataModule1->ActionExit->Execute();
    return;
  }
  // On the WebCam page: Ctrl+D toggles the motion button, Ctrl+M records a movie by hand (the
  // action checks itself as it runs). A key that did something goes no further.
  if (Shift.Contains(ssCtrl) && PageControl1->ActivePage() == TabSheetWebCam) {
    if (Key == 'D' && vcShapeBtnMotion->Enabled()) {
      vcShapeBtnMotion->SetDown(!vcShapeBtnMotion->Down());
      vcShapeBtnMotionClick(vcShapeBtnMotion);
      Key = 0;
      return;
    }
    if (Key == 'M' && DataModule1->ActionMovie->Enabled()) {
      DataModule1->ActionMovie->Execute();
      Key = 0;
      return;
    }
  }
  // FIXME: waits for the window shell (the page, tool-bar and Image page keys).
}

// ---- layout, splitters, hide and expand buttons, pages, status bar, About links ------------
// FIXME: waits for the window shell.
void TFormGhost::ArrangePanels() {}
void TFormGhost::FormResize(TObject*) {}
void TFormGhost::Splitter1Moved(TObject*) {}
void TFormGhost::Splitter3Moved(TObject*) {}
void TFormGhost::vcImageBtnHideClick(TObject*) {}
void TFormGhost::vcImageBtnImageHideClick(TObject*) {}
void TFormGhost::vcImageBtnExpandClick(TObject*) {}
void TFormGhost::vcImageBtnImageExpandClick(TObject*) {}
void TFormGhost::vcOutlookBar1Change(TvcCustomButtonGroup*, TvcButtonGroupItem*, TvcButtonGroupItem*) {}
void TFormGhost::vcOutlookBarImageChange(TvcCustomButtonGroup*, TvcButtonGroupItem*, TvcButtonGroupItem*) {}
void TFormGhost::vcButtonGroupTitlevcShapeBtnWebCamClick(TObject*) {}
void TFormGhost::vcShapeBtnExitClick(TObject*) {}
void TFormGhost::vcStatusBar1DrawPanel(TvcCustomStatusBar*, TvcStatusPanel*, const RECT&) {}
void TFormGhost::ImageMainDblClick(TObject*) {}
void TFormGhost::vcLabelWebSiteClick(TObject*) {}
void TFormGhost::vcLabelSupportClick(TObject*) {}
void TFormGhost::vcLabelSalesClick(TObject*) {}
void TFormGhost::vcLabelInfoClick(TObject*) {}
void TFormGhost::vcLabelForumClick(TObject*) {}
void TFormGhost::vcLabelWebSiteMouseEnter(TObject*) {}
void TFormGhost::vcLabelWebSiteMouseLeave(TObject*) {}
void TFormGhost::ShowStatusMessage(const std::string&) {}

// ---- the lines painted over the option tables and the row hints ----------------------------
// FIXME: waits for the option-table painting and hints.
void TFormGhost::InspectorOptionsDrawDataCell(TkvDataInspector*, TkvInspectorItem*, bool, RECT, bool&) {}
void TFormGhost::InspectorOptionsDrawCaptionCell(TkvDataInspector*, TkvInspectorItem*, bool, RECT, RECT&,
                                                 bool&) {}
void TFormGhost::InspectorOptionsMouseMove(TObject*, TShiftState, int, int) {}
void TFormGhost::InspectorImageEffectsDrawDataCell(TkvDataInspector*, TkvInspectorItem*, bool, RECT, bool&) {}
void TFormGhost::InspectorImageEffectsDrawCaptionCell(TkvDataInspector*, TkvInspectorItem*, bool, RECT, RECT&,
                                                      bool&) {}
void TFormGhost::InspectorImageEffectsMouseMove(TObject*, TShiftState, int, int) {}
