#include "app/gamerview/gamerview.h"

#include "app/datamodule1.h"
#include "app/driverdialogs/videowindowsize.h"
#include "app/formghost.h"
#include "app/gamerview/translucency.h"
#include "app/preferences/preferences.h"
#include "app/settings/optiontable.h"
#include "platform/forms/actions/actiontoolbar.h"
#include "platform/forms/widgets/pagecontrol.h"
#include "platform/forms/widgets/splitter.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sysutils.h"
#include "vcontrols/buttons/vcimgbtn.h"
#include "vcontrols/buttons/vcshapebtn.h"
#include "vcontrols/imaging/vcimager.h"
#include "vcontrols/panels/vcpanel.h"
#include "vcontrols/statusbar/vcstatusbar.h"

const char* const TGamerView::GamerHint = "Double-click to restore a Normal View";
const char* const TGamerView::NormalHint = "Double-click to Album page";

TGamerView::TGamerView(TFormGhost& Window, TTranslucency& Translucency, TVideoWindowSize& VideoSize)
    : FWindow(Window), FTranslucency(Translucency), FVideoSize(VideoSize) {}

void TGamerView::Switch() {
  // A switch handles pending messages while it lays the window out, and a second press of Ctrl+G
  // (or a click on the row) may be among them: it only changes the row, and the view follows the
  // row once this switch is done. A switch started inside this one would leave the window half
  // in each view.
  if (FSwitching) return;
  FSwitching = true;
  TScopeExit Done([this] { FSwitching = false; });
  bool On = FWindow.Options().Checked(TOptionKey::GamerViewEnable);
  for (;;) {
    SwitchTo(On);
    const bool Wanted = FWindow.Options().Checked(TOptionKey::GamerViewEnable);
    if (Wanted == On) break;
    On = Wanted;
  }
}

void TGamerView::SwitchTo(bool On) {
  TFormGhost& Window = FWindow;
  DataModule1->ActionGamers->SetChecked(On);
  const bool Shown = Window.Visible();
  // A window in the tray takes no focus.
  if (Shown && Window.ActionToolBar2->CanFocus()) Window.ActionToolBar2->SetFocus();
  // Restored while on the screen, so that the bounds kept below are the normal ones.
  if (On) {
    FMaximizedBefore = Window.WindowState() == wsMaximized;
    if (FMaximizedBefore) Window.SetWindowState(wsNormal);
  } else if (Window.WindowState() == wsMaximized) {
    // Maximised in gamer view: the bounds given back below are a restored window's, or the window
    // manager would keep them as the maximised ones and restore to gamer view's size.
    Window.SetWindowState(wsNormal);
  }
  Window.Hide();

  if (On)
    Enter();
  else
    Leave();

  Window.PageControl1->SetLeft(-1);
  Window.PageControl1->SetWidth(Window.ClientWidth() + 2);
  Window.Splitter1Moved(nullptr);
  // The pages got their height back after the window's bounds had laid them out: the Image
  // page's hide button is put half-way down its splitter again.
  Window.Splitter3Moved(nullptr);

  {
    FVideoSize.SetGamerSwitching(true);
    TScopeExit Switched([this] { FVideoSize.SetGamerSwitching(false); });
    DataModule1->ActionButtonsExecute(nullptr);
    DataModule1->ActionVideoWindowSizeExecute(nullptr);
  }
  // Shown maximised; the stored bounds are what it restores to.
  if (!On && FMaximizedBefore) {
    FMaximizedBefore = false;
    Window.SetWindowState(wsMaximized);
  }
  if (Shown) Window.Show();
}

void TGamerView::Enter() {
  TFormGhost& Window = FWindow;
  TOptionTable& Options = Window.Options();
  Window.vcPanelTitle->SetVisible(false);
  Window.vcStatusBar1->SetVisible(false);
  Window.vcGroupBoxButtons->SetVisible(false);
  DataModule1->ActionButtons->SetVisible(true);
  DataModule1->ActionButtons->SetChecked(true);
  Window.ActionToolBar2->SetHorzMargin(3);
  FTranslucency.ApplyGamer();
  TPreferences::KeepAboveOthers(Window.Handle(), true);
  Window.ImageMain->SetHint(GamerHint);
  // The view shows the WebCam page: the window is fitted to its live picture and keeps no title
  // strip to switch pages with. Entered at start with the Album or Image page last open, the small
  // window held that page, and the view's own key, which acts on the WebCam page only, could not
  // leave it.
  if (Window.PageControl1->ActivePage() != Window.TabSheetWebCam) {
    Window.vcButtonGroupTitlevcShapeBtnWebCam->SetDown(true);
    Window.vcButtonGroupTitlevcShapeBtnWebCamClick(nullptr);
  }
  // The view is there for the live picture. The last saved one in its place would stay frozen,
  // cut to the small size, with its toggle gone from the view's tool bar and deaf to the
  // double-click that leaves the view: it gives way, and its tool says so.
  if (DataModule1->ActionLastSaved->Checked()) {
    DataModule1->ActionLastSaved->SetChecked(false);
    Window.ShowLastSaved(false);
  }

  // The normal window as it is now, for the way back.
  Options.SetText(TOptionKey::FormWidth, IntToStr(Window.Width()));
  Options.SetText(TOptionKey::FormHeight, IntToStr(Window.Height()));
  Options.SetText(TOptionKey::FormLeft, IntToStr(Window.Left()));
  Options.SetText(TOptionKey::FormTop, IntToStr(Window.Top()));
  Options.SetText(TOptionKey::BtnHideTag, IntToStr(Window.vcImageBtnHide->Tag()));
  Options.SetText(TOptionKey::SplitterLeft, IntToStr(Window.SplitterLeft()));

  // The options panel goes (the hide button flips its tag to 1).
  Window.vcImageBtnHide->SetTag(0);
  Window.vcImageBtnHideClick(nullptr);
  // And stays away: brought back (F8, its button, its splitter dragged) it would cover the live
  // picture the window has just been fitted to, the one thing the view is for.
  Window.vcImageBtnHide->SetEnabled(false);
  Window.Splitter1->SetEnabled(false);
  FitWindowToVideo();
}

void TGamerView::Leave() {
  TFormGhost& Window = FWindow;
  TOptionTable& Options = Window.Options();
  Window.vcPanelTitle->SetVisible(true);
  Window.vcStatusBar1->SetVisible(true);
  DataModule1->ActionButtons->SetChecked(false);
  DataModule1->ActionButtons->SetVisible(false);
  Window.ActionToolBar2->SetHorzMargin(5);
  FTranslucency.ApplyNormal();
  if (!Options.Checked(TOptionKey::AlwaysOnTop)) TPreferences::KeepAboveOthers(Window.Handle(), false);

  // A bound never stored ("-1") stays as it is.
  const auto Stored = [&Options](TOptionKey Key) { return Options.Text(Key) != "-1"; };
  if (Stored(TOptionKey::FormWidth)) Window.SetWidth(Options.Integer(TOptionKey::FormWidth));
  if (Stored(TOptionKey::FormHeight)) Window.SetHeight(Options.Integer(TOptionKey::FormHeight));
  if (Stored(TOptionKey::FormLeft)) Window.SetLeft(Options.Integer(TOptionKey::FormLeft));
  if (Stored(TOptionKey::FormTop)) Window.SetTop(Options.Integer(TOptionKey::FormTop));

  // The hide button flips its tag back: the panel ends hidden exactly when it was.
  Window.vcImageBtnHide->SetEnabled(true);
  Window.Splitter1->SetEnabled(true);
  Window.vcImageBtnHide->SetTag(Options.Integer(TOptionKey::BtnHideTag) == 0 ? 1 : 0);
  Window.SetSplitterLeft(Options.Integer(TOptionKey::SplitterLeft));
  Window.vcImageBtnHideClick(nullptr);
  // Hiding remembers the width the panel has, which is gamer view's collapsed one: the width from
  // before gamer view stays the one a later restore gives back.
  Window.SetSplitterLeft(Options.Integer(TOptionKey::SplitterLeft));

  const int32_t Title = Window.vcPanelTitle->Height();
  Window.PageControl1->SetTop(Title);
  Window.PageControl1->SetHeight(Window.ClientHeight() - Title - Window.vcStatusBar1->Height() -
                                 Window.PageControl1->TabHeight());
  Window.ImageMain->SetHint(NormalHint);
}

void TGamerView::ApplyGamerSize() {
  if (FWindow.Options().Checked(TOptionKey::GamerViewEnable))
    FVideoSize.ApplyRow(TOptionKey::VideoWindowSizeGamer);
}

// The client area is fitted, so that the frame the desktop draws around the window takes nothing
// from the picture.
void TGamerView::FitWindowToVideo() {
  TFormGhost& Window = FWindow;
  Window.SetClientWidth(Window.VideoWidth() + Window.Splitter1->Width() + 2);
  Window.SetClientHeight(Window.VideoHeight() + Window.ActionToolBar2->Height() +
                         Window.PageControl1->TabHeight());
  // The page control's one-pixel frame lies outside the client area on every side, or its top
  // and bottom rows would hide the picture's last two.
  Window.PageControl1->SetLeft(-1);
  Window.PageControl1->SetWidth(Window.ClientWidth() + 2);
  Window.PageControl1->SetTop(-1);
  Window.PageControl1->SetHeight(Window.ClientHeight() + 2);
  Window.Splitter1Moved(nullptr);
}
