// The window shell: the objects that lay out the pages, size and hide the options panels, expand
// the option tables and paint over them, show the status message and read the hot keys, and the
// window's handlers that hand over to them; the pages' title buttons, the tool bar's toggles, the
// tray and the About page's links.

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

#include "app/datamodule1.h"
#include "app/formghost.h"
#include "app/gamerview/gamerview.h"
#include "app/settings/optiontable.h"
#include "app/shell/helptopic.h"
#include "app/shell/hotkeys.h"
#include "app/shell/optionspanel.h"
#include "app/shell/optiontableview.h"
#include "app/shell/panellayout.h"
#include "app/shell/statusmessage.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "platform/forms/actions/actions.h"
#include "platform/forms/actions/actiontoolbar.h"
#include "platform/forms/core/application.h"
#include "platform/forms/edits/edit.h"
#include "platform/forms/widgets/pagecontrol.h"
#include "platform/forms/widgets/splitter.h"
#include "platform/rtl/fileutils.h"
#include "platform/shell/shellapi.h"
#include "platform/shell/shellctrls.h"
#include "platform/user/window.h"
#include "platform/user/winuser.h"
#include "vcontrols/buttons/vcbuttongroup.h"
#include "vcontrols/buttons/vcimgbtn.h"
#include "vcontrols/buttons/vcshapebtn.h"
#include "vcontrols/imaging/vcimager.h"
#include "vcontrols/outlook/vcoutlookbar.h"
#include "vcontrols/panels/vcpanel.h"
#include "vcontrols/statusbar/vcstatusbar.h"
#include "vcontrols/text/vclabel.h"

namespace {

// Where the About page's links lead: the maker's site and forum, and its three mail boxes.
const char* const WebSiteAddress = "http://www.korvane.com/";
const char* const ForumAddress = "http://www.korvane.com/forum/";
const char* const SupportAddress = "mailto:support@korvane.com";
const char* const SalesAddress = "mailto:sales@korvane.com";
const char* const InfoAddress = "mailto:info@korvane.com";

// What a narrowed window leaves a page beside its panel: room for the smallest picture the
// cameras give (160 x 120), the page's tool bar reachable at its chevron.
constexpr int32_t LeastPageRoom = 160;

}  // namespace

void TFormGhost::CreateShell() {
  FLayout = std::make_unique<TPanelLayout>(
      TPanelLayout::TControls{vcPanelVideo,         ActionToolBar2,
                              vcPanelContain,       vcPanel1,
                              vcGroupBoxButtons,    vcPanelAlbumLeft,
                              ShellTreeView1,       ShellComboBox1,
                              vcImagerAlbumPreview, vcPanelStatisticsImage,
                              vcPanelAVIPreview,    vcImagerAlbumStop,
                              vcPanelStatisticsAVI, TrackBarAlbum,
                              MediaPlayerAlbum,     vcPanelAlbumImage,
                              vcImagerAlbumImage,   vcPanelStatisticsImageImage,
                              vcPanelAVIImage,      vcPanelStatisticsAVIImage,
                              TrackBarImage,        MediaPlayerImage});
  FOptionsPanel = std::make_unique<TOptionsPanel>(
      TOptionsPanel::TControls{vcPanelInspector, Splitter1, vcImageBtnHide, vcOutlookBar1, nullptr},
      TOptionsPanel::THints{"Hide Options F8", "Restore Options F8"});
  FImageOptionsPanel = std::make_unique<TOptionsPanel>(
      TOptionsPanel::TControls{vcPanelImage, Splitter3, vcImageBtnImageHide, vcOutlookBarImage,
                               ActionToolBarImage},
      TOptionsPanel::THints{"Hide Image Options F8", "Restore Image Options F8"});
  // However a panel comes to one pixel (F8, gamer view, dragged shut, the Album page, a stored
  // width), its rows leave the keyboard's reach. At start-up the pages take the stored window's
  // height only after the window's own resize has placed the hide buttons: each follows its
  // panel's height (its state follows the splitter alone, which a change of height leaves).
  vcPanelInspector->OnResize = TNotifyEvent([this](TObject*) {
    LeaveHiddenOptions(vcPanelInspector, ActionToolBar2);
    FOptionsPanel->CentreHideButton();
  });
  vcPanelImage->OnResize = TNotifyEvent([this](TObject*) {
    LeaveHiddenOptions(vcPanelImage, ActionToolBarImage);
    FImageOptionsPanel->CentreHideButton();
  });
  // The exit button keeps to the title strip's right edge, which reaches a stored width after
  // the window's resize has run.
  vcPanelTitle->OnResize = TNotifyEvent([this](TObject*) { ShowExitButtonWhereRoom(); });
  FOptionsView = std::make_unique<TOptionTableView>(
      *FOptions, TOptionTableView::TControls{InspectorOptions, vcImageBtnExpand, ImageListTriangle},
      TOptionTableView::THints{"Expand Options F9", "Collapse Options F9"});
  FImageOptionsView = std::make_unique<TOptionTableView>(
      *FOptions, TOptionTableView::TControls{InspectorImageEffects, vcImageBtnImageExpand, ImageListTriangle},
      TOptionTableView::THints{"Expand Image Options F9", "Collapse Image Options F9"});
  FOptionsView->ShowExpandState();
  FImageOptionsView->ShowExpandState();
  FStatusMessage = std::make_unique<TStatusMessage>(vcStatusBar1, DataModule1->TimerIconInfo);
  FHotKeys = std::make_unique<THotKeys>([this](THotKeyCommand Command) { return CanRunHotKey(Command); },
                                        [this](THotKeyCommand Command) { RunHotKey(Command); });
}

// ---- the layout --------------------------------------------------------------------------------

void TFormGhost::ArrangePanels() {
  FLayout->Arrange(FVideoWidth, FVideoHeight, FOptions->Checked(TOptionKey::GamerViewEnable));
}

int32_t TFormGhost::SplitterLeft() const {
  return FOptionsPanel->RememberedWidth();
}

void TFormGhost::SetSplitterLeft(int32_t Value) {
  FOptionsPanel->SetRememberedWidth(Value);
}

void TFormGhost::KeepPanelsInWindow() {
  // A minimised window (or one into the tray) has no room to share: it comes back as it was.
  if (WindowState() == wsMinimized || (HandleAllocated() && IsIconic(HandleIfAllocated()))) return;
  // Gamer view fits the window to the live picture alone; the pages' panels wait for the normal
  // window it gives back.
  if (GamerSwitching() || FOptions->Checked(TOptionKey::GamerViewEnable)) return;
  const std::tuple<TControl*, TSplitter*, TOptionsPanel*> Panels[] = {
      {vcPanelInspector, Splitter1, FOptionsPanel.get()},
      {vcPanelImage, Splitter3, FImageOptionsPanel.get()},
      {vcPanelAlbumLeft, Splitter2, nullptr}};
  for (const auto& [Panel, Splitter, Options] : Panels) {
    // A hidden panel keeps its one pixel; the width it comes back at is held when it is shown.
    if (Panel->Width() <= 1) continue;
    // The page the panel sits on lies inside the window's frame; a page not shown may still have
    // the width of an earlier layout.
    const int32_t Across =
        std::min(ClientWidth(), Panel->Parent() ? Panel->Parent()->ClientWidth() : ClientWidth());
    // No panel goes below the width its splitter's drag leaves it (the album's folder panel has
    // no hide button to bring a sliver back).
    const int32_t Room = std::max(std::max(2, Splitter->MinSize()),
                                  Across - Splitter->Width() - std::max(Splitter->MinSize(), LeastPageRoom));
    if (Panel->Width() <= Room) continue;
    // A sliver of an options panel would be neither shown nor hidden: F8 could only toggle it
    // between one pixel and two, and the settings file would keep it. Hidden, it keeps the width
    // it had for F8 once the window is wide enough again.
    if (Options && Room < TOptionsPanel::LeastShownWidth)
      Options->HideForLackOfRoom();
    else
      Panel->SetWidth(Room);
  }
  if (vcPanelAlbumLeft->Width() < FSplitterAlbum) FSplitterAlbum = vcPanelAlbumLeft->Width();
}

void TFormGhost::FormResize(TObject*) {
  // The form resizes while its resource is read, before there is a shell to lay out.
  if (!FLayout) return;
  KeepPanelsInWindow();
  Splitter1Moved(nullptr);
  Splitter3Moved(nullptr);
  ShowExitButtonWhereRoom();
}

void TFormGhost::ShowExitButtonWhereRoom() {
  vcShapeBtnExit->SetVisible(vcButtonGroupTitle->Left() + vcButtonGroupTitle->Width() <
                             vcShapeBtnExit->Left());
}

void TFormGhost::Splitter1Moved(TObject*) {
  FOptionsPanel->SplitterMoved([this] { ArrangePanels(); });
}

void TFormGhost::Splitter3Moved(TObject*) {
  FImageOptionsPanel->SplitterMoved([this] {
    ArrangePanels();
    TrackBarAlbumChange(nullptr);
  });
}

void TFormGhost::vcImageBtnHideClick(TObject*) {
  FOptionsPanel->ToggleHidden();
  // The window may have narrowed while the panel was hidden: it comes back at the room left.
  KeepPanelsInWindow();
  Splitter1Moved(nullptr);
}

void TFormGhost::vcImageBtnImageHideClick(TObject*) {
  // Beside a movie the page folded the panel away itself (its splitter and button are hidden):
  // F8 has nothing to restore there, and the next picture brings the panel back.
  if (!Splitter3->Visible()) return;
  FImageOptionsPanel->ToggleHidden();
  KeepPanelsInWindow();
  Splitter3Moved(nullptr);
}

// A hidden options panel (one pixel wide: F8, gamer view, dragged shut, the Album page) keeps no
// focus and takes none: the keys the user presses would go on changing a row's value out of
// sight, and Tab would walk into its rows. The focus goes to the page's tool bar; a disabled
// panel is no Tab stop.
void TFormGhost::LeaveHiddenOptions(TvcPanel* Panel, TWinControl* ShownInstead) {
  const bool Hidden = Panel->Width() <= 1;
  if (Hidden && Panel->ContainsControl(ActiveControl())) {
    FocusWhereShown(ShownInstead);
    if (Panel->ContainsControl(ActiveControl())) SetActiveControl(nullptr);
  }
  Panel->SetEnabled(!Hidden);
}

// ---- expanding the option tables ---------------------------------------------------------------

// A window in the tray (or hidden while gamer view switches) takes no focus.
void TFormGhost::FocusWhereShown(TWinControl* Control) {
  if (Visible() && Control->CanFocus()) Control->SetFocus();
}

void TFormGhost::vcImageBtnExpandClick(TObject*) {
  // In gamer view the options are out of sight.
  if (!vcPanelTitle->Visible()) return;
  // The focus leaves an open editor (which commits it) for the table, where the table shows.
  if (FCreated && vcOutlookBar1vcShapeBtnWebcam->Down()) {
    FocusWhereShown(vcPanelTitle);
    FocusWhereShown(InspectorOptions);
  }
  FOptionsView->ToggleExpanded();
}

void TFormGhost::vcImageBtnImageExpandClick(TObject*) {
  if (FCreated && Splitter3->Visible() && vcShapeBtnImageEffects->Down()) {
    FocusWhereShown(vcPanelTitle);
    FocusWhereShown(InspectorImageEffects);
  }
  FImageOptionsView->ToggleExpanded();
}

// The expand button belongs to the options page of its outlook bar.
void TFormGhost::vcOutlookBar1Change(TvcCustomButtonGroup*, TvcButtonGroupItem*,
                                     TvcButtonGroupItem* Selected) {
  vcImageBtnExpand->SetVisible(Selected && Selected->Button() == vcOutlookBar1vcShapeBtnWebcam);
}

void TFormGhost::vcOutlookBarImageChange(TvcCustomButtonGroup*, TvcButtonGroupItem*,
                                         TvcButtonGroupItem* Selected) {
  vcImageBtnImageExpand->SetVisible(Selected && Selected->Button() == vcShapeBtnImageEffects);
}

// ---- pages -------------------------------------------------------------------------------------

void TFormGhost::vcButtonGroupTitlevcShapeBtnWebCamClick(TObject*) {
  // A movie playing on the page left closes with it. The page hears that through its exit only
  // while the focus was on it, which the Image page, holding nothing that takes the focus when
  // it opens, seldom has: the movie would play on unseen, with its sound. Each leaving handler
  // acts only on a movie that plays, so one that the exit closed first is left alone.
  if (PageControl1->ActivePage() == TabSheetAlbum) TabSheetAlbumExit(nullptr);
  if (PageControl1->ActivePage() == TabSheetImage) TabSheetImageExit(nullptr);
  PageControl1->SetActivePage(TabSheetWebCam);
}

void TFormGhost::ImageMainDblClick(TObject*) {
  if (FOptions->Checked(TOptionKey::GamerViewEnable)) {
    FOptions->SetChecked(TOptionKey::GamerViewEnable, false);
    InspectorOptionsItems12Items0ItemChanged(nullptr, nullptr, "0");
    ImageMain->SetHint("Double-click to Album page");
    return;
  }
  vcButtonGroupTitlevcShapeBtnAlbum->SetDown(true);
  vcButtonGroupTitlevcShapeBtnAlbumClick(nullptr);
}

// ---- closing into the tray ---------------------------------------------------------------------

void TFormGhost::MinimizeToTray() {
  FMinimizeAsked = true;
  Close();
  FMinimizeAsked = false;
}

void TFormGhost::vcShapeBtnExitClick(TObject*) {
  MinimizeToTray();
}

// ---- the status bar ----------------------------------------------------------------------------

void TFormGhost::ShowStatusMessage(const std::string& Message) {
  FStatusMessage->Show(Message);
}

void TFormGhost::ClearStatusMessage() {
  FStatusMessage->Clear();
}

void TFormGhost::vcStatusBar1DrawPanel(TvcCustomStatusBar*, TvcStatusPanel* Panel, const RECT&) {
  TStatusMessage::PreparePanel(Panel);
}

// ---- the About page's links --------------------------------------------------------------------

namespace {

void OpenLink(HWND Owner, const char* Address) {
  // A desktop without an opener shows nothing; there is nothing else to do about it.
  ShellExecuteA(Owner, "open", Address, nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

void TFormGhost::vcLabelWebSiteClick(TObject*) {
  OpenLink(Handle(), WebSiteAddress);
}

void TFormGhost::vcLabelSupportClick(TObject*) {
  OpenLink(Handle(), SupportAddress);
}

void TFormGhost::vcLabelSalesClick(TObject*) {
  OpenLink(Handle(), SalesAddress);
}

void TFormGhost::vcLabelInfoClick(TObject*) {
  OpenLink(Handle(), InfoAddress);
}

void TFormGhost::vcLabelForumClick(TObject*) {
  OpenLink(Handle(), ForumAddress);
}

// Every link label shares these two: blue under the mouse, black otherwise.
void TFormGhost::vcLabelWebSiteMouseEnter(TObject* Sender) {
  if (auto* Link = dynamic_cast<TvcLabel*>(Sender)) Link->Font()->SetColor(clBlue);
}

void TFormGhost::vcLabelWebSiteMouseLeave(TObject* Sender) {
  if (auto* Link = dynamic_cast<TvcLabel*>(Sender)) Link->Font()->SetColor(clBlack);
}

// ---- the tool bar's toggles --------------------------------------------------------------------

void TFormGhost::SwitchLiveEffects(bool On) {
  FOptions->SetChecked(TOptionKey::EnableImageEffects, On);
  OpenOptionGroup(TOptionKey::ImageEffects);
  InspectorOptionsItems10Items16ItemChanged(nullptr, nullptr, "0");
}

void TFormGhost::SwitchImagePageEffects(bool On) {
  FImageOptions->SetChecked(TOptionKey::EnableImageEffects, On);
  OpenImageOptionGroup(TOptionKey::ImageEffects);
  InspectorImageEffectsItems0Items16ItemChanged(nullptr, nullptr, "0");
}

void TFormGhost::SwitchWatermark(bool On) {
  FOptions->SetChecked(TOptionKey::EnablePictureStamp, On);
  InspectorOptionsItems4Items0ItemChanged(nullptr, nullptr, "0");
  if (FCreated) OpenOptionGroup(TOptionKey::Watermark);
  InspectorOptions->Repaint();
}

void TFormGhost::ShowLastSaved(bool Show) {
  ImageLastShot->SetVisible(Show);
  ImageMain->SetVisible(!Show);
}

void TFormGhost::SwitchGamerView(bool On) {
  FOptions->SetChecked(TOptionKey::GamerViewEnable, On);
  OpenOptionGroup(TOptionKey::GamerView);
  InspectorOptionsItems12Items0ItemChanged(nullptr, nullptr, "0");
}

// With fewer or more buttons the tool bar may change its height: the window fits around the
// video again.
void TFormGhost::ToolBarButtonsChanged() {
  vcPanelVideo->Realign();
  Application->ProcessMessages();
  if (!GamerSwitching()) FGamerView->FitWindowToVideo();
}

// ---- the hot keys ------------------------------------------------------------------------------

void TFormGhost::FormKeyDown(TObject*, WORD& Key, TShiftState Shift) {
  // Tab takes the focus to the title strip, whose own keys (the arrows, Home and End, with any
  // modifier) select a button without clicking it: the button down and the page shown then
  // disagreed, and the page's keys went dead. There those keys turn the page, as a click on the
  // button the strip would select does (the arrows go round, as the strip's own do).
  // On the Image page with its file there, Home, End, Left and Right are the pictures' keys: the
  // window sees every key before the focused control.
  const bool StripKey =
      Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN || Key == VK_HOME || Key == VK_END;
  const bool PictureKey = vcButtonGroupTitlevcShapeBtnImage->Down() && Shift == TShiftState{} &&
                          Key != VK_UP && Key != VK_DOWN && !FSelectedPathName.empty() &&
                          FileExists(FSelectedPathName);
  if (StripKey && !PictureKey && vcButtonGroupTitle->Focused()) {
    TvcShapeBtn* const Buttons[] = {vcButtonGroupTitlevcShapeBtnWebCam, vcButtonGroupTitlevcShapeBtnAlbum,
                                    vcButtonGroupTitlevcShapeBtnImage};
    int Current = 0;
    while (Current < 2 && !Buttons[Current]->Down()) ++Current;
    int Next = Key == VK_HOME ? 0 : Key == VK_END ? 2 : Current + (Key == VK_LEFT || Key == VK_UP ? -1 : 1);
    Next = (Next + 3) % 3;
    Key = 0;
    if (Next == Current) return;
    Buttons[Next]->SetDown(true);
    if (Next == 0) vcButtonGroupTitlevcShapeBtnWebCamClick(Buttons[Next]);
    if (Next == 1) vcButtonGroupTitlevcShapeBtnAlbumClick(Buttons[Next]);
    if (Next == 2) vcButtonGroupTitlevcShapeBtnImageClick(Buttons[Next]);
    return;
  }
  THotKeyPage Page = THotKeyPage::WebCam;
  if (vcButtonGroupTitlevcShapeBtnAlbum->Down()) Page = THotKeyPage::Album;
  if (vcButtonGroupTitlevcShapeBtnImage->Down()) Page = THotKeyPage::Image;
  const bool FileThere =
      Page == THotKeyPage::Image && !FSelectedPathName.empty() && FileExists(FSelectedPathName);
  // In a text field (a row's editor in the Image page's table) the keys that edit its text are
  // its own: Delete there means a character, not the picture's file (one Enter from gone), and
  // the numeric pad's minus a sign.
  const bool EditingKey = Key == VK_DELETE || Key == VK_HOME || Key == VK_END || Key == VK_LEFT ||
                          Key == VK_RIGHT || Key == VK_ADD || Key == VK_SUBTRACT || Key == VK_DIVIDE;
  // A field the options panel hides is none the user types in.
  if (Page == THotKeyPage::Image && EditingKey && Shift == TShiftState{} &&
      dynamic_cast<TCustomEdit*>(ActiveControl()) &&
      !(vcPanelImage->ContainsControl(ActiveControl()) && vcPanelImage->Width() <= 1))
    return;
  FHotKeys->KeyDown(Key, Shift, Page, FileThere);
}

bool TFormGhost::CanRunHotKey(THotKeyCommand Command) {
  TDataModule1* Module = DataModule1;
  switch (Command) {
    case THotKeyCommand::GamerView:
      return Module->ActionGamers->Enabled();
    case THotKeyCommand::MotionButton:
      return vcShapeBtnMotion->Enabled();
    // Gamer view keeps the options panel away (its button is off there).
    case THotKeyCommand::HideOptions:
      return vcImageBtnHide->Enabled();
    case THotKeyCommand::Movie:
      return Module->ActionMovie->Enabled();
    case THotKeyCommand::LastSaved:
      return Module->ActionLastSaved->Enabled();
    // Only a dialog the driver offers (its action shows): Ctrl+O on a camera without a display
    // dialog showed nothing and made "Video Options" repeat that nothing, for good.
    case THotKeyCommand::VideoFormat:
      return Module->ActionVideoOptions->Enabled() && Module->ActionFormatSetup->Visible();
    case THotKeyCommand::VideoSource:
      return Module->ActionVideoOptions->Enabled() && Module->ActionSourceSetup->Visible();
    case THotKeyCommand::VideoCompression:
      return Module->ActionVideoOptions->Enabled() && Module->ActionVideoCompression->Visible();
    case THotKeyCommand::VideoOutput:
      return Module->ActionVideoOptions->Enabled() && Module->ActionVideoOutput->Visible();
    case THotKeyCommand::CopyAddress:
    case THotKeyCommand::RunBrowser:
    case THotKeyCommand::HangUp:
      return Module->ActionHTTPServer->Enabled();
    default:
      return true;
  }
}

void TFormGhost::RunHotKey(THotKeyCommand Command) {
  TDataModule1* Module = DataModule1;
  const auto Toggle = [](TvcShapeBtn* Button) { Button->SetDown(!Button->Down()); };
  switch (Command) {
    case THotKeyCommand::Help:
      ShowHelpTopic();
      break;
    case THotKeyCommand::Exit:
      Module->ActionExit->Execute();
      break;
    case THotKeyCommand::WebCamPage:
      vcButtonGroupTitlevcShapeBtnWebCam->SetDown(true);
      vcButtonGroupTitlevcShapeBtnWebCamClick(nullptr);
      break;
    case THotKeyCommand::AlbumPage:
      vcButtonGroupTitlevcShapeBtnAlbum->SetDown(true);
      vcButtonGroupTitlevcShapeBtnAlbumClick(nullptr);
      break;
    case THotKeyCommand::ImagePage:
      vcButtonGroupTitlevcShapeBtnImage->SetDown(true);
      vcButtonGroupTitlevcShapeBtnImageClick(nullptr);
      break;
    case THotKeyCommand::Minimize:
      MinimizeToTray();
      break;
    case THotKeyCommand::PictureButton:
      Toggle(vcShapeBtnLocally);
      vcShapeBtnLocallyClick(vcShapeBtnLocally);
      break;
    case THotKeyCommand::MotionButton:
      Toggle(vcShapeBtnMotion);
      vcShapeBtnMotionClick(vcShapeBtnMotion);
      break;
    case THotKeyCommand::ExpandOptions:
      vcImageBtnExpandClick(nullptr);
      break;
    case THotKeyCommand::HideOptions:
      vcImageBtnHideClick(nullptr);
      break;
    case THotKeyCommand::ExpandImageOptions:
      vcImageBtnImageExpandClick(nullptr);
      break;
    case THotKeyCommand::HideImageOptions:
      vcImageBtnImageHideClick(nullptr);
      break;
    // The toggles check themselves as they run, as from the tool bar.
    case THotKeyCommand::GamerView:
      Module->ActionGamers->Execute();
      break;
    case THotKeyCommand::Effects:
      Module->ActionEffects->Execute();
      break;
    case THotKeyCommand::Watermark:
      Module->ActionMark->Execute();
      break;
    case THotKeyCommand::Movie:
      Module->ActionMovie->Execute();
      break;
    case THotKeyCommand::LastSaved:
      Module->ActionLastSaved->Execute();
      break;
    case THotKeyCommand::ImageEffects:
      Module->ActionImageEffects->Execute();
      break;
    case THotKeyCommand::VideoWindowSize:
      Module->ActionVideoWindowSize->Execute();
      break;
    case THotKeyCommand::CaptureImage:
      Module->ActionCaptureImage->Execute();
      break;
    case THotKeyCommand::VideoFormat:
      Module->ActionFormatSetup->Execute();
      break;
    case THotKeyCommand::VideoSource:
      Module->ActionSourceSetup->Execute();
      break;
    case THotKeyCommand::VideoCompression:
      Module->ActionVideoCompression->Execute();
      break;
    case THotKeyCommand::VideoOutput:
      Module->ActionVideoOutput->Execute();
      break;
    case THotKeyCommand::CopyAddress:
      Module->ActionHTTPCopyClipboard->Execute();
      break;
    case THotKeyCommand::RunBrowser:
      Module->ActionRunBrowser->Execute();
      break;
    case THotKeyCommand::HangUp:
      Module->ActionHangUp->Execute();
      break;
    case THotKeyCommand::AlbumBack:
      Module->ActionBack->Execute();
      break;
    case THotKeyCommand::AlbumHome:
      Module->ActionHome->Execute();
      break;
    case THotKeyCommand::AlbumRefresh:
      Module->ActionRefresh->Execute();
      break;
    case THotKeyCommand::AlbumIcons:
      ShellListView1->SetViewStyle(vsIcon);
      break;
    case THotKeyCommand::AlbumSmallIcons:
      ShellListView1->SetViewStyle(vsSmallIcon);
      break;
    case THotKeyCommand::AlbumList:
      ShellListView1->SetViewStyle(vsList);
      break;
    case THotKeyCommand::AlbumReport:
      ShellListView1->SetViewStyle(vsReport);
      break;
    case THotKeyCommand::SlideShow:
      Module->ActionSlideImage->Execute();
      break;
    case THotKeyCommand::CopyImage:
      Module->ActionCopyImage->Execute();
      break;
    case THotKeyCommand::SaveImage:
      Module->ActionSaveImage->Execute();
      break;
    case THotKeyCommand::FirstImage:
      Module->ActionFirstImage->Execute();
      break;
    case THotKeyCommand::NextImage:
      Module->ActionNextImage->Execute();
      break;
    case THotKeyCommand::PreviousImage:
      Module->ActionPrevImage->Execute();
      break;
    case THotKeyCommand::LastImage:
      Module->ActionLastImage->Execute();
      break;
    case THotKeyCommand::DeleteImage:
      Module->ActionDeleteImage->Execute();
      break;
    case THotKeyCommand::ZoomIn:
      Module->ActionIncImage->Execute();
      break;
    case THotKeyCommand::ZoomOut:
      Module->ActionDecImage->Execute();
      break;
    case THotKeyCommand::RealSize:
      Module->ActionRealImage->Execute();
      break;
  }
}

// ---- the lines painted over the option tables and the row hints ----------------------------

void TFormGhost::InspectorOptionsDrawDataCell(TkvDataInspector*, TkvInspectorItem* Item, bool Selected,
                                              RECT Rect, bool&) {
  if (FOptionsView) FOptionsView->DrawDataCell(Item, Selected, Rect);
}

void TFormGhost::InspectorOptionsDrawCaptionCell(TkvDataInspector*, TkvInspectorItem* Item, bool, RECT Rect,
                                                 RECT&, bool&) {
  if (FOptionsView) FOptionsView->DrawCaptionCell(Item, Rect);
}

void TFormGhost::InspectorOptionsMouseMove(TObject*, TShiftState, int X, int Y) {
  if (FOptionsView) FOptionsView->MouseMoved(X, Y);
}

void TFormGhost::InspectorImageEffectsDrawDataCell(TkvDataInspector*, TkvInspectorItem* Item, bool Selected,
                                                   RECT Rect, bool&) {
  if (FImageOptionsView) FImageOptionsView->DrawDataCell(Item, Selected, Rect);
}

void TFormGhost::InspectorImageEffectsDrawCaptionCell(TkvDataInspector*, TkvInspectorItem* Item, bool,
                                                      RECT Rect, RECT&, bool&) {
  if (FImageOptionsView) FImageOptionsView->DrawCaptionCell(Item, Rect);
}

void TFormGhost::InspectorImageEffectsMouseMove(TObject*, TShiftState, int X, int Y) {
  if (FImageOptionsView) FImageOptionsView->MouseMoved(X, Y);
}
