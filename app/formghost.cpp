// The main window's life: the feature objects it owns, the start-up sequence that restores the
// user's settings, the two kinds of close (into the tray, or the real close that saves and
// disconnects) and the destruction of what start-up created.
//
// Start-up runs in a fixed order because later steps read what earlier ones set: the settings
// file is read after this edition's groups are hidden and the log file is named, and before the
// window and the editors are restored from the rows.

#include "app/formghost.h"

#include <algorithm>

#include "app/album/albumpage.h"
#include "app/datamodule1.h"
#include "app/driverdialogs/driverdialogs.h"
#include "app/driverdialogs/videowindowsize.h"
#include "app/effects/imageeffects.h"
#include "app/gamerview/gamerview.h"
#include "app/gamerview/translucency.h"
#include "app/imagepage/imagepage.h"
#include "app/preferences/networkhooks.h"
#include "app/preferences/preferences.h"
#include "app/settings/errorlog.h"
#include "app/settings/optiontable.h"
#include "app/settings/optiontext.h"
#include "app/shell/hotkeys.h"
#include "app/shell/optionspanel.h"
#include "app/shell/optiontableview.h"
#include "app/shell/panellayout.h"
#include "app/shell/statusmessage.h"
#include "app/webcam/capturedevice.h"
#include "app/webcam/composer.h"
#include "app/webcam/motiondetector.h"
#include "app/webcam/motionresponse.h"
#include "app/webcam/picturesaver.h"
#include "app/webcam/soundplayer.h"
#include "app/webcam/watermark.h"
#include "kvcontrols/editors/combos/kvcombo.h"
#include "kvcontrols/editors/combos/kvcombobox.h"
#include "kvcontrols/editors/edits/kvspinedit.h"
#include "kvcontrols/editors/inspector/kvinspector.h"
#include "kvcontrols/editors/picker/kvdatetimepicker.h"
#include "platform/forms/actions/actiontoolbar.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/imagelist.h"
#include "platform/forms/graphics/picture.h"
#include "platform/forms/widgets/pagecontrol.h"
#include "platform/forms/widgets/splitter.h"
#include "platform/forms/widgets/trackbar.h"
#include "platform/rtl/atomicfile.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"
#include "platform/shell/htmlhelp.h"
#include "platform/shell/shellctrls.h"
#include "platform/shell/version.h"
#include "platform/user/monitor.h"
#include "platform/user/window.h"
#include "platform/user/winuser.h"
#include "vcontrols/buttons/vcbuttongroup.h"
#include "vcontrols/buttons/vcimgbtn.h"
#include "vcontrols/buttons/vcshapebtn.h"
#include "vcontrols/combos/vccolorcombo.h"
#include "vcontrols/combos/vcfontcombo.h"
#include "vcontrols/imaging/vcimager.h"
#include "vcontrols/outlook/vcoutlookbar.h"
#include "vcontrols/panels/vcpanel.h"
#include "vcontrols/statusbar/vcstatusbar.h"
#include "vcontrols/text/vclabel.h"

KORCAM_REGISTER_CLASS(TFormGhost)

TFormGhost* FormGhost = nullptr;

namespace {

const char* const SettingsFileName = "korcam.ini";

// How much of a window held to the screen stays on it, at least.
constexpr int32_t VisiblePart = 32;

// The index of the entry that equals Text exactly (case-sensitive); -1 when none does.
int IndexOfExact(TStrings* Strings, const std::string& Text) {
  for (int Index = 0; Index < Strings->Count(); ++Index)
    if (Strings->Strings(Index) == Text) return Index;
  return -1;
}

}  // namespace

TFormGhost::TFormGhost(TComponent* AOwner) : TForm(AOwner) {
  FormGhost = this;
}

TFormGhost::~TFormGhost() {
  if (DataModule1) DataModule1->SetMainWindow(nullptr);
  if (FormGhost == this) FormGhost = nullptr;
}

// ---- the features ------------------------------------------------------------------------------

// The features stand on the controls the resource made and on the data module's timers and
// actions, so they are made first thing in start-up; each gets what it works with, no more.
void TFormGhost::CreateFeatures() {
  TDataModule1* Module = DataModule1;
  auto Log = [this](const std::string& Message) { WriteLog(Message); };
  FOptions = std::make_unique<TOptionTable>(InspectorOptions, TOptionTableKind::Options, Log);
  FImageOptions = std::make_unique<TOptionTable>(InspectorImageEffects, TOptionTableKind::Image, Log);
  FLog = std::make_unique<TErrorLog>(*FOptions, kvDBSpinEditMaxFileSize);
  FSound = std::make_unique<TSoundPlayer>();
  FCapture = std::make_unique<TCaptureDevice>(
      *this, TCaptureDevice::TControls{Module->TimerPreview, kvDBSpinEditFrameRate, kvDBSpinEditMotionValue});
  FCapture->OnFrame = [this](HWND Window, LPVIDEOHDR Header) { OnCaptureFrame(Window, Header); };
  FCapture->OnVideoStream = [this](HWND Window, LPVIDEOHDR Header) { OnCaptureVideoStream(Window, Header); };
  FCapture->OnError = [this](HWND Window, int Id, LPCSTR Text) { OnCaptureError(Window, Id, Text); };
  FCapture->OnDeviceGone = [this] {
    DisconnectCaptureDriver();
    RefreshMainImage(true);
  };
  FWatermark = std::make_unique<TWatermark>(*this);
  FMotion = std::make_unique<TMotionDetector>(
      TMotionDetector::TControls{vcShapeBtnMotion, kvDBSpinEditMotionSensibility, kvDBSpinEditStartingDelay,
                                 kvDBSpinEditMotionValue, Module->TimerMotion, Module->TimerMovie});
  // The still picture is what the form gave the live image; the live image itself starts empty.
  FComposer = std::make_unique<TComposer>(*this,
                                          TComposer::TControls{ImageMain,
                                                               vcPanel1,
                                                               kvDBComboBoxTimeFormat,
                                                               kvDBComboBoxTextFormat,
                                                               kvDBComboBoxCharSet,
                                                               kvDBSpinEditGMTTime,
                                                               kvDBSpinEditGMTText,
                                                               kvDBSpinEditTextFontSize,
                                                               kvDBSpinEditTimeFontSize,
                                                               kvDBSpinEditTextPlacementHorizontal,
                                                               kvDBSpinEditTextPlacementVertical,
                                                               kvDBSpinEditTimePlacementHorizontal,
                                                               kvDBSpinEditTimePlacementVertical,
                                                               kvDBSpinEditPicturePlacementHorizontal,
                                                               kvDBSpinEditPicturePlacementVertical,
                                                               kvDBSpinEditTransperarency,
                                                               vcFontComboText,
                                                               vcFontComboTime,
                                                               vcColorComboText,
                                                               vcColorComboShadowText,
                                                               vcColorComboTime,
                                                               vcColorComboShadowTime},
                                          ImageMain->Picture());
  ImageMain->Picture()->Assign(nullptr);
  FPictures = std::make_unique<TPictureSaver>(
      *this, TPictureSaver::TControls{Module->TimerSaveLocally, vcShapeBtnLocally, ImageLastShot,
                                      Module->ActionLastSaved, kvTimePickerLocallyRestrictCaptuningFrom,
                                      kvTimePickerLocallyRestrictCaptuningTo, kvDBSpinEditSaveLast,
                                      kvDBSpinEditJPEGQuality});
  FMotionResponse = std::make_unique<TMotionResponse>(
      *this,
      TMotionResponse::TControls{vcShapeBtnMotion, vcLabelMotion, Module->TimerMotion, Module->TimerMovie,
                                 Module->TimerMessagePer, Module->ActionMovie, Module->ActionVideoOptions,
                                 kvDBSpinEditMotionValue, kvDBSpinEditMessagePerMin});
  FLiveEffects = std::make_unique<TImageEffects>(
      *this, *FOptions,
      TImageEffects::TControls{
          ImageMain, kvDBSpinEditRotationAngle, kvDBSpinEditRotationCenterX, kvDBSpinEditRotationCenterY,
          kvDBSpinEditAlphaBlend, kvDBSpinEditImageEffectsContrast, kvDBSpinEditImageEffectsLightness,
          kvDBSpinEditImageEffectsSaturation, kvDBSpinEditImageEffectsSharpen, kvDBSpinEditImageEffectsSponge,
          kvDBSpinEditImageEffectsGaussianBlur, kvDBSpinEditWaveRatio, kvDBSpinEditWaveXDiv,
          kvDBSpinEditWaveYDiv, vcColorComboImageEffects, vcColorComboImageEffectsTint});
  FImagePageEffects = std::make_unique<TImageEffects>(
      *this, *FImageOptions,
      TImageEffects::TControls{
          vcImagerAlbumImage, kvDBSpinEditImageRotationAngle, kvDBSpinEditImageRotationCenterX,
          kvDBSpinEditImageRotationCenterY, kvDBSpinEditImageAlphaBlend,
          kvDBSpinEditImageImageEffectsContrast, kvDBSpinEditImageImageEffectsLightness,
          kvDBSpinEditImageImageEffectsSaturation, kvDBSpinEditImageImageEffectsSharpen,
          kvDBSpinEditImageImageEffectsSponge, kvDBSpinEditImageImageEffectsGaussianBlur,
          kvDBSpinImageEditWaveRatio, kvDBSpinImageEditWaveXDiv, kvDBSpinImageEditWaveYDiv,
          vcColorComboImageImageEffects, vcColorComboImageImageEffectsTint});
  FHTTPConnections = std::make_unique<TStringList>();
  FPreferences = std::make_unique<TPreferences>(*this, *FOptions, Module->TrayIcon);
  FNetwork = std::make_unique<TNetworkHooks>(
      *FOptions,
      TNetworkHooks::TControls{Module->TimerFTP, Module->TimerDelayPicture, vcShapeBtnFtp, vcShapeBtnHttp,
                               Module->ActionHTTPServer, Module->acActivate, Module->ActionHangUp,
                               ActionToolBar2, kvDBComboBoxIPAddresses, FHTTPConnections.get()});
  FTranslucency = std::make_unique<TTranslucency>(
      *this, *this, *FOptions,
      TTranslucency::TControls{kvDBSpinEditTranslucent, kvDBSpinEditTranslucentGamer});
  FVideoSize = std::make_unique<TVideoWindowSize>(*this);
  FGamerView = std::make_unique<TGamerView>(*this, *FTranslucency, *FVideoSize);
  FDriverDialogs = std::make_unique<TDriverDialogs>(*this);
  FAlbum = std::make_unique<TAlbumPage>(*this);
  FImagePage = std::make_unique<TImagePage>(*this);
  CreateShell();
  Module->SetMainWindow(this);
}

// ---- start-up ----------------------------------------------------------------------------------

void TFormGhost::FormCreate(TObject*) {
  CreateFeatures();
  SetTitles();
  // The log's name, which the settings file may replace.
  FOptions->SetText(TOptionKey::LogFile, "korcam.log");
  HideWhatThisEditionLacks();
  LayOutPages();
  FMotionResponse->SetLabelHome(vcLabelMotion->Left(), vcLabelMotion->Top());
  ReadSettingsFile();
  RemoveLeftoverFiles();
  HtmlHelpA(nullptr, nullptr, HH_INITIALIZE, reinterpret_cast<DWORD_PTR>(&FHelpCookie));
  RestoreEditorsFromOptions();
  RestoreLayoutFromOptions();
  RestoreWindowBounds();
  KeepPanelsInWindow();
  FCapture->ListCaptureDrivers(kvDBComboBoxSelectDriver->Items());
  // The picture server's connections start empty.
  FOptions->SetText(TOptionKey::ConnectionsQty, "");
  FOptions->SetText(TOptionKey::ConnectionsIP, "");
  RestoreDriverAndFormats();
  PrepareOptionRows();
  ShowInTrayOrOnScreen();
  ApplyOptionsThatActAtOnce();
  ConnectCaptureDriver();
  RestoreAlbumView();
  DataModule1->Timer1->SetEnabled(true);
  FCreated = true;
}

void TFormGhost::SetTitles() {
  vcLabelBuildAbout->SetCaption("Sep 25 2003");
  Application->SetTitle("Korvane Webcam Lite");
  SetCaption("Korvane Webcam Lite 1.1");
  vcLabelVersionAbout->SetCaption(Caption());
  DataModule1->TrayIcon->SetHint("Korvane Webcam Lite");
  DataModule1->ActionCaptureImage->SetHint("Capture an Image. Ctrl+I");
}

// The button box, the network and e-mail actions and option groups (their values stay in the table
// and in the settings file).
void TFormGhost::HideWhatThisEditionLacks() {
  TDataModule1* Module = DataModule1;
  vcGroupBoxButtons->SetVisible(false);
  for (TAction* Action :
       {Module->ActionHTTPServer, Module->ActionSendEmail, Module->ActionSendEmailImage,
        Module->ActionSendEmailInstant, Module->ActionHangUp, Module->ActionSeparatorImageToHide})
    Action->SetVisible(false);
  vcPanelContain->Refresh();
  for (TOptionKey Key :
       {TOptionKey::FTPUpload, TOptionKey::HTTPServer, TOptionKey::EmailSettings, TOptionKey::DialUp,
        TOptionKey::HTTPServerSendEmail, TOptionKey::SendEmailMotionDetection,
        TOptionKey::MotionDetectionUploadToFTP, TOptionKey::SendPhotoWebcam})
    FOptions->SetVisible(Key, false);
}

// The pages are switched by the title buttons, not by tabs.
void TFormGhost::LayOutPages() {
  TabSheetAlbum->SetTabVisible(false);
  TabSheetImage->SetTabVisible(false);
  TabSheetWebCam->SetTabVisible(false);
  PageControl1->SetHeight(ClientHeight() - vcPanelTitle->Height() - vcStatusBar1->Height() -
                          PageControl1->TabHeight());
  PageControl1->SetLeft(-1);
  PageControl1->SetWidth(ClientWidth() + 2);
}

// Without a settings file the form's values stand. The form's values are kept first: they are
// what a stored value that does not convert falls back to.
void TFormGhost::ReadSettingsFile() {
  FOptions->KeepFormValues();
  FImageOptions->KeepFormValues();
  if (FileExists(ProgramFolder() + SettingsFileName)) LoadSettings(SettingsFileName);
}

// A run that was killed while it wrote the settings file, a picture or its log leaves temporary
// files beside them; those of runs that are gone go now.
void TFormGhost::RemoveLeftoverFiles() {
  const std::string Pictures = ProgramFolder() + "My Pictures";
  for (TOptionKey Key : {TOptionKey::PictureTargetFolder, TOptionKey::MotionDetectionTargetFolder}) {
    const std::string Folder = Trim(FOptions->Text(Key));
    RemoveStaleTemporaryFiles(Folder.empty() ? Pictures : Folder);
  }
  RemoveStaleTemporaryFiles(ExcludeTrailingPathDelimiter(ProgramFolder()));
}

void TFormGhost::RestoreEditorsFromOptions() {
  // Character set and preview rate.
  kvDBComboBoxCharSet->SetItemIndex(
      IndexOfExact(kvDBComboBoxCharSet->Items(), FOptions->Text(TOptionKey::Charset)));
  kvDBComboBoxCharSet->SetReadOnly(true);
  kvDBComboBoxCharSetChange(nullptr);
  kvDBSpinEditPreviewRateChange(nullptr);

  // The schedule pickers.
  kvTimePickerFTPRestrictCaptuningFrom->SetTime(FOptions->Time(TOptionKey::FTPScheduleFrom));
  kvTimePickerFTPRestrictCaptuningTo->SetTime(FOptions->Time(TOptionKey::FTPScheduleTo));
  kvTimePickerLocallyRestrictCaptuningFrom->SetTime(FOptions->Time(TOptionKey::PictureScheduleFrom));
  kvTimePickerLocallyRestrictCaptuningTo->SetTime(FOptions->Time(TOptionKey::PictureScheduleTo));

  // Stamp placements.
  FComposer->SetPlacements(float(FOptions->Integer(TOptionKey::TextHorizontalPlacement)),
                           float(FOptions->Integer(TOptionKey::TextVerticalPlacement)),
                           float(FOptions->Integer(TOptionKey::TimeHorizontalPlacement)),
                           float(FOptions->Integer(TOptionKey::TimeVerticalPlacement)),
                           float(FOptions->Integer(TOptionKey::PictureHorizontalPlacement)),
                           float(FOptions->Integer(TOptionKey::PictureVerticalPlacement)));

  // Fonts of the stamps: the node of the font in the font combos' trees (the trees' windows, and
  // with PreLoad the lists of fonts, come with this first look). A font that is not installed
  // selects nothing.
  const std::pair<TvcFontCombo*, TOptionKey> StampFonts[] = {{vcFontComboText, TOptionKey::FontTextStamp},
                                                             {vcFontComboTime, TOptionKey::FontTimeStamp}};
  for (const auto& [Combo, Key] : StampFonts)
    if (TvcTreeNode* Node = Combo->TreeView()->Items()->FindNode(FOptions->Text(Key), false))
      Combo->TreeView()->SetSelected(Node);

  // Colours. A colour the combos did not list is stored by its RGB text.
  vcColorComboText->SetSelectedColor(FOptions->Color(TOptionKey::ColorTextStamp));
  vcColorComboTime->SetSelectedColor(FOptions->Color(TOptionKey::ColorTimeStamp));
  vcColorComboShadowText->SetSelectedColor(FOptions->Color(TOptionKey::ShadowColorTextStamp));
  vcColorComboShadowTime->SetSelectedColor(FOptions->Color(TOptionKey::ShadowColorTimeStamp));
  vcColorComboImageEffects->SetSelectedColor(FOptions->Color(TOptionKey::ImageEffectsColor));
  vcColorComboImageEffectsTint->SetSelectedColor(FOptions->Color(TOptionKey::ImageEffectsTintColor));
  vcColorComboImageImageEffects->SetSelectedColor(FImageOptions->Color(TOptionKey::ImageEffectsColor));
  vcColorComboImageImageEffectsTint->SetSelectedColor(
      FImageOptions->Color(TOptionKey::ImageEffectsTintColor));
}

// The layout from the hidden "Misc" group, the active outlook page and title button, the time
// formats the user kept and the hide buttons of the two option panels. Widths and splitter places
// are held to the screen: a value a hand-edited or damaged file holds (a panel 100000 pixels wide)
// would leave a window that cannot be painted, and the next settings file holds what was shown.
void TFormGhost::RestoreLayoutFromOptions() {
  TOptionTable& Options = *FOptions;
  const auto Across = [&Options](TOptionKey Key) {
    return std::clamp<int32_t>(Options.Integer(Key), 0, Screen->Width());
  };
  FVideoWidth = Options.Integer(TOptionKey::PanelWidth);
  FVideoHeight = Options.Integer(TOptionKey::PanelHeight);
  // The stamps' placements are kept for this size and scaled from it to the camera's at the first
  // frame: from a size no picture has (a hand-edited file) they would all come out 0.
  // The side that is wrong alone is restored and named in the log; when each side is fine but
  // their product is not, both are.
  if (!PlausibleVideoSize(FVideoWidth, FVideoHeight)) {
    const bool WidthWrong = !PlausibleVideoSize(FVideoWidth, 1),
               HeightWrong = !PlausibleVideoSize(1, FVideoHeight);
    if (WidthWrong || !HeightWrong)
      FVideoWidth = StrToIntDef(Options.RestoreFormValue(TOptionKey::PanelWidth, "is not a video size"), 320);
    if (HeightWrong || !WidthWrong)
      FVideoHeight =
          StrToIntDef(Options.RestoreFormValue(TOptionKey::PanelHeight, "is not a video size"), 240);
  }
  FComposer->SetPlacementSize(FVideoWidth, FVideoHeight);
  FOptionsPanel->SetRememberedWidth(Across(TOptionKey::SplitterLeft));
  FImageOptionsPanel->SetRememberedWidth(Across(TOptionKey::SplitterImageLeft));
  // The album's folder panel is no narrower than its splitter's drag makes it: a sliver that an
  // earlier run saved would hide its tree and previews with no button to bring them back.
  FSplitterAlbum = std::max(Across(TOptionKey::SplitterAlbum), Splitter2->MinSize());
  vcImageBtnHide->SetTag(Options.Integer(TOptionKey::BtnHideTag));
  vcImageBtnImageHide->SetTag(Options.Integer(TOptionKey::BtnImageHideTag));
  // A real close in gamer view stores that view's collapsed panel beside the hide tag from before
  // it: the panel the user had shown comes back as wide as it was.
  int32_t InspectorWidth = Across(TOptionKey::PanelInspectorWidth);
  if (vcImageBtnHide->Tag() == 0 && InspectorWidth <= 1) InspectorWidth = FOptionsPanel->RememberedWidth();
  vcPanelInspector->SetWidth(InspectorWidth);
  vcPanelImage->SetWidth(Across(TOptionKey::PanelImageWidth));
  DataModule1->ActionVideoOptions->SetTag(Options.Integer(TOptionKey::VideoOptionsTag));
  FPictures->SetDirectSaveNumber(Options.Integer(TOptionKey::DirectSaveNumber));
  vcPanelAlbumLeft->SetWidth(FSplitterAlbum);

  // The active outlook page and title button; clicking the title button opens its page.
  vcOutlookBar1->SetSelected(static_cast<TvcButtonGroupItem*>(
      vcOutlookBar1->ButtonItems()->FindItemID(Options.Integer(TOptionKey::OutlookBarActiveButton))));
  FSelectedPathName = Options.Text(TOptionKey::SelectedPathName);
  if (!FSelectedPathName.empty() && FileExists(FSelectedPathName)) FShowSelectedPath = true;
  vcButtonGroupTitle->SetSelected(static_cast<TvcButtonGroupItem*>(
      vcButtonGroupTitle->ButtonItems()->FindItemID(Options.Integer(TOptionKey::TitleActiveButton))));
  if (TvcButtonGroupItem* Title = vcButtonGroupTitle->Selected())
    if (Title->Button()) Title->Button()->Click();
  FShowSelectedPath = false;

  // The time formats the user kept.
  TkvInspectorItem* TimeFormat = Options.Item(TOptionKey::TimeFormat);
  if (TimeFormat->PickList()->Count() > 0)
    kvDBComboBoxTimeFormat->Items()->Assign(*TimeFormat->PickList()->Items());

  // The hide buttons of the two option panels.
  FOptionsPanel->ShowHiddenState();
  FImageOptionsPanel->ShowHiddenState();
}

// Centred on the screen, then the stored bounds ("-1" keeps the form's own), held to the
// monitor they lie on, or the nearest one when that monitor is gone (a second monitor since
// unplugged, a file from another desk): no larger than it, and with its title bar and some of
// the window on it.
void TFormGhost::RestoreWindowBounds() {
  // A form larger than the screen (a small one) is held to it before it is centred: centred as
  // it was, its title bar lay off the screen's top, out of the mouse's reach.
  if (Width() > Screen->Width()) SetWidth(Screen->Width());
  if (Height() > Screen->Height()) SetHeight(Screen->Height());
  MONITORINFO Primary;
  GetMonitorInfoA(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &Primary);
  SetTop(Primary.rcMonitor.top + (Screen->Height() - Height()) / 2);
  SetLeft(Primary.rcMonitor.left + (Screen->Width() - Width()) / 2);
  // Read as numbers first: a text that is none (a hand-edited file) turns into the form's "-1",
  // which keeps the form's own bound as well.
  const int32_t StoredWidth = FOptions->Integer(TOptionKey::FormWidth);
  const int32_t StoredHeight = FOptions->Integer(TOptionKey::FormHeight);
  const int32_t StoredLeft = FOptions->Integer(TOptionKey::FormLeft);
  const int32_t StoredTop = FOptions->Integer(TOptionKey::FormTop);
  int32_t NewWidth = StoredWidth != -1 ? std::max<int32_t>(StoredWidth, 0) : Width();
  int32_t NewHeight = StoredHeight != -1 ? std::max<int32_t>(StoredHeight, 0) : Height();
  int32_t NewLeft = StoredLeft != -1 ? StoredLeft : Left();
  int32_t NewTop = StoredTop != -1 ? StoredTop : Top();
  // The monitor is chosen by where the window's top left part would be: a size from a larger
  // screen must not carry it onto a neighbour.
  const RECT Corner{NewLeft, NewTop, NewLeft + std::min(NewWidth, VisiblePart * 4),
                    NewTop + std::min(NewHeight, VisiblePart)};
  MONITORINFO Monitor;
  GetMonitorInfoA(MonitorFromRect(&Corner, MONITOR_DEFAULTTONEAREST), &Monitor);
  const RECT& Bounds = Monitor.rcMonitor;
  const RECT Stored{NewLeft, NewTop, NewLeft + NewWidth, NewTop + NewHeight};
  // A window that no monitor shows any more (one since unplugged, the corner below a shorter
  // monitor, far negative places) or that was larger than its monitor comes back whole onto it;
  // one the user left partly past an edge stays so, its title bar in reach.
  const bool Whole = !MonitorFromRect(&Stored, MONITOR_DEFAULTTONULL) ||
                     NewWidth > Bounds.right - Bounds.left || NewHeight > Bounds.bottom - Bounds.top;
  NewWidth = std::min<int32_t>(NewWidth, Bounds.right - Bounds.left);
  NewHeight = std::min<int32_t>(NewHeight, Bounds.bottom - Bounds.top);
  if (Whole) {
    const RECT& Work = Monitor.rcWork;
    NewLeft = std::max<int32_t>(Work.left, std::min<int32_t>(NewLeft, Work.right - NewWidth));
    NewTop = std::max<int32_t>(Work.top, std::min<int32_t>(NewTop, Work.bottom - NewHeight));
  } else {
    NewLeft = std::clamp<int32_t>(NewLeft, Bounds.left + VisiblePart - NewWidth,
                                  std::max<int32_t>(Bounds.left, Bounds.right - VisiblePart));
    NewTop =
        std::clamp<int32_t>(NewTop, Bounds.top, std::max<int32_t>(Bounds.top, Bounds.bottom - VisiblePart));
  }
  if (StoredWidth != -1) SetWidth(NewWidth);
  if (StoredHeight != -1) SetHeight(NewHeight);
  // A bound kept from the centred form moves too when the monitor asks it to.
  if (StoredLeft != -1 || NewLeft != Left()) SetLeft(NewLeft);
  if (StoredTop != -1 || NewTop != Top()) SetTop(NewTop);
}

// The driver, format and character-set lists drop down as wide as their widest entry, and as
// their field, which the options panel's width sets.
void TFormGhost::OptionListDropDown(TObject* Sender) {
  TOptionTableView::FitListToEntries(static_cast<TkvDBCustomComboBox*>(Sender));
}

// The chosen driver and the stamps' time formats; the picture server's address.
void TFormGhost::RestoreDriverAndFormats() {
  TOptionTable& Options = *FOptions;
  // A format the user typed is kept even when the list does not hold it. The text stamp's format
  // is restored here too: its combo would otherwise get the stored format only when the options
  // table paints its row.
  kvDBComboBoxSelectDriver->SetItemIndex(
      IndexOfExact(kvDBComboBoxSelectDriver->Items(), Options.Text(TOptionKey::SelectDriver)));
  kvDBComboBoxSelectDriver->SetReadOnly(true);
  const std::string TimeFormat = Options.Text(TOptionKey::TimeFormat);
  kvDBComboBoxTimeFormat->SetItemIndex(IndexOfExact(kvDBComboBoxTimeFormat->Items(), TimeFormat));
  kvDBComboBoxTimeFormat->SetText(TimeFormat);
  const std::string TextFormat = Options.Text(TOptionKey::TextFormat);
  kvDBComboBoxTextFormat->SetItemIndex(IndexOfExact(kvDBComboBoxTextFormat->Items(), TextFormat));
  kvDBComboBoxTextFormat->SetText(TextFormat);

  // The picture server's address (hidden group). The list holds one entry in this edition; an
  // index it does not have falls back to that entry.
  const std::string AddressIndex = Options.Text(TOptionKey::IndexIpAddresses);
  int32_t Address =
      AddressIndex.empty() || AddressIndex == "-1" ? 0 : Options.Integer(TOptionKey::IndexIpAddresses);
  if (Address < 0 || Address >= kvDBComboBoxIPAddresses->Items()->Count()) Address = 0;
  kvDBComboBoxIPAddresses->SetItemIndex(Address);
  if (Address < kvDBComboBoxIPAddresses->Items()->Count())
    Options.SetText(TOptionKey::PictureServerIPAddresses, kvDBComboBoxIPAddresses->Items()->Strings(Address));
  kvDBComboBoxIPAddressesCloseUp(nullptr, false);
  kvDBComboBoxIPAddresses->SetReadOnly(true);
}

// Group rows offer no editor of their own; the panels that repaint often are double-buffered;
// translucency is offered where the system has it.
void TFormGhost::PrepareOptionRows() {
  for (TOptionKey Key : {TOptionKey::Preferences,
                         TOptionKey::VideoDevice,
                         TOptionKey::TextCaption,
                         TOptionKey::TimeCaption,
                         TOptionKey::EnablePictureStamp,
                         TOptionKey::PictureQuality,
                         TOptionKey::FTPUpload,
                         TOptionKey::HTTPServer,
                         TOptionKey::Picture,
                         TOptionKey::MotionDetection,
                         TOptionKey::TextPlacement,
                         TOptionKey::TimePlacement,
                         TOptionKey::PicturePlacement,
                         TOptionKey::Misc,
                         TOptionKey::Watermark,
                         TOptionKey::VideoWindowSize,
                         TOptionKey::FTPInterval,
                         TOptionKey::FTPProxy,
                         TOptionKey::FTPAdvanced,
                         TOptionKey::PictureInterval,
                         TOptionKey::Connections,
                         TOptionKey::ImageEffects,
                         TOptionKey::ActionsMotionDetection,
                         TOptionKey::EmailSettings,
                         TOptionKey::SMTPServer,
                         TOptionKey::POPServer,
                         TOptionKey::HTTPServerSendEmail,
                         TOptionKey::SendPhotoWebcam,
                         TOptionKey::DialUp,
                         TOptionKey::GamerView})
    FOptions->Item(Key)->SetDisableDefaultEditor(true);
  FImageOptions->Item(TOptionKey::SendEmailImage)->SetDisableDefaultEditor(true);

  for (TvcPanel* Panel : {vcPanel1, vcPanelTitle, vcPanelAlbumImage, vcPanelAVIImage, vcPanelAVIPreview})
    Panel->SetDoubleBuffered(true);

  OSVERSIONINFOA Version{};
  Version.dwOSVersionInfoSize = sizeof Version;
  const bool Translucency = GetVersionExA(&Version) && Version.dwMajorVersion > 4;
  for (TOptionKey Key : {TOptionKey::Translucent, TOptionKey::Transparency, TOptionKey::TranslucentGamer})
    FOptions->SetVisible(Key, Translucency);
}

// The tray icon, and the window on the screen or in the tray.
void TFormGhost::ShowInTrayOrOnScreen() {
  TTrayIcon* Tray = DataModule1->TrayIcon;
  FPreferences->ShowTrayIcon();
  if (FOptions->Checked(TOptionKey::ShowWebCamIconInSystemTray)) Application->SetShowMainForm(false);
  FInTray = FOptions->Checked(TOptionKey::MinimizeOnStart);
  if (FInTray) {
    if (Tray->IconShown()) {
      Tray->Minimize();
    } else {
      // No tray to come back from: the window is shown, minimised, where the user can reach it.
      Application->SetShowMainForm(true);
      SetWindowState(wsMinimized);
    }
  } else {
    Tray->Restore();
  }
}

// The rows that act at once, the watermark, the live image's effects (and with them every row of
// the live table that acts at once), gamer view, and the Image page's effects.
void TFormGhost::ApplyOptionsThatActAtOnce() {
  InspectorOptionsItems1Items8ItemChanged(nullptr, nullptr, "0");
  InspectorOptionsItems1Items11ItemChanged(nullptr, nullptr, "0");
  InspectorOptionsItems1Items12Items2Items2ItemChanged(nullptr, nullptr, "0");
  // A stored bitmap format hides the quality row as choosing it did. Only the row: the file
  // names keep the extensions they were stored with.
  ShowJpegQualityFor(FOptions->Text(TOptionKey::PictureFormat));
  LoadWatermark();
  // The outlook bar paints again with the window, not ahead of it: the window, which does not
  // clip its children, paints over what its children painted before its own first paint, and
  // the bar's frame and page buttons would be gone.
  vcOutlookBar1->Invalidate();
  InspectorOptionsItems10Items16ItemChanged(nullptr, nullptr, "0");
  if (FOptions->Checked(TOptionKey::GamerViewEnable))
    InspectorOptionsItems12Items0ItemChanged(nullptr, nullptr, "0");
  // Both tables repaint with their restored rows.
  InspectorOptions->LockRedraw();
  InspectorOptions->UnlockRedraw(true);
  InspectorImageEffectsItems0Items16ItemChanged(nullptr, nullptr, "0");
  InspectorImageEffects->LockRedraw();
  InspectorImageEffects->UnlockRedraw(true);
}

// The album's list as the user left it.
void TFormGhost::RestoreAlbumView() {
  ShellListView1->SetSorted(FOptions->Checked(TOptionKey::AlbumSorted));
  int32_t ViewStyle = FOptions->Integer(TOptionKey::AlbumViewStyle);
  if (ViewStyle < vsIcon || ViewStyle > vsReport)
    ViewStyle =
        StrToIntDef(FOptions->RestoreFormValue(TOptionKey::AlbumViewStyle, "is not a view style"), vsReport);
  ShellListView1->SetViewStyle(TViewStyle(std::clamp<int32_t>(ViewStyle, vsIcon, vsReport)));
  ShellListView1->Refresh();
}

// ---- close -------------------------------------------------------------------------------------

void TFormGhost::FormClose(TObject*, TCloseAction& Action) {
  const bool MinimizeAsked = FMinimizeAsked;
  FMinimizeAsked = false;
  // Any close but a real one puts the window into the tray. A window is never hidden where the
  // user cannot get it back: without an icon in a tray the close box closes for real (and saves),
  // while the exit button and Alt+M, which ask to minimise, minimise the window.
  if (!FRealClose && (MinimizeAsked || DataModule1->TrayIcon->IconShown())) {
    DataModule1->TrayIcon->Minimize();
    vcShapeBtnExit->SetDown(false);
    Action = caNone;
    return;
  }
  RealClose();
}

// Saves the settings and lets the device go: what the end of the program needs.
void TFormGhost::RealClose() {
  FClosedForReal = true;
  if (FOptions->Checked(TOptionKey::DisconnectAfterUsage)) HangUp();
  StoreLayoutInOptions();
  FRealClose = false;
  // The focus leaves the editors (an editor still open commits its text). A window hidden in the
  // tray cannot take the focus; asking it to would raise and lose the settings below. Its tables
  // take what their open editors hold all the same: a number typed before the close box put the
  // window into the tray is the one the program has run with since, and the one to keep.
  TWinControl* Focus = DataModule1->ActionGamers->Checked() ? static_cast<TWinControl*>(ActionToolBar2)
                                                            : static_cast<TWinControl*>(vcPanelTitle);
  if (Visible() && Focus->CanFocus())
    Focus->SetFocus();
  else
    CommitOpenEditors();
  SaveSettings(SettingsFileName);
  for (TMediaPlayer* Player : {MediaPlayerAlbum, MediaPlayerImage})
    if (Player->DeviceID() != 0) Player->Close();
  StopEveryActivity();
  SwitchNetworkOff();
  DisconnectCaptureDriver();
  FCapture->Frames().CloseDecompressor();
  // The last log entry of a run: an empty line.
  WriteLog("\r\n");
}

void TFormGhost::CommitOpenEditors() {
  for (TkvDataInspector* Table : {InspectorOptions, InspectorImageEffects}) {
    try {
      Table->CommitEditor();
    } catch (const Exception&) {
      // A value the row refuses stays out of it, as leaving the row would keep it out; the
      // settings are saved all the same.
    }
  }
}

void TFormGhost::CloseForReal() {
  FRealClose = true;
  Close();
}

// The layout into the "Misc" rows. In gamer view the window is shrunk around the video: the
// bounds from before gamer view stay stored.
void TFormGhost::StoreLayoutInOptions() {
  TOptionTable& Options = *FOptions;
  TDataModule1* Module = DataModule1;
  // The stamps' placements are stored with a size at which they are whole, which need not be the
  // video size (gamer view's, a small one): a start takes its video size from its view's size row
  // and scales the placements from the stored size to it, as from any other.
  int32_t PlacementWidth = FVideoWidth, PlacementHeight = FVideoHeight;
  FComposer->StoreWholePlacements(PlacementWidth, PlacementHeight);
  Options.SetText(TOptionKey::PanelWidth, IntToStr(PlacementWidth));
  Options.SetText(TOptionKey::PanelHeight, IntToStr(PlacementHeight));
  if (!Options.Checked(TOptionKey::GamerViewEnable)) {
    // The next start gives these bounds to a window that is neither maximised nor minimised: a
    // maximised window (or one minimised from that state) stores the bounds it restores to, or
    // it would come back as large as the screen without being maximised.
    RECT Bounds{Left(), Top(), Left() + Width(), Top() + Height()};
    WINDOWPLACEMENT Placement{};
    Placement.length = sizeof(Placement);
    if (HandleAllocated() && (IsZoomed(Handle()) || IsIconic(Handle())) &&
        GetWindowPlacement(Handle(), &Placement))
      Bounds = Placement.rcNormalPosition;
    Options.SetText(TOptionKey::FormWidth, IntToStr(Bounds.right - Bounds.left));
    Options.SetText(TOptionKey::FormHeight, IntToStr(Bounds.bottom - Bounds.top));
    Options.SetText(TOptionKey::FormLeft, IntToStr(Bounds.left));
    Options.SetText(TOptionKey::FormTop, IntToStr(Bounds.top));
    Options.SetText(TOptionKey::SplitterLeft, IntToStr(FOptionsPanel->RememberedWidth()));
    Options.SetText(TOptionKey::BtnHideTag, IntToStr(vcImageBtnHide->Tag()));
  }
  Options.SetText(TOptionKey::SplitterImageLeft, IntToStr(FImageOptionsPanel->RememberedWidth()));
  Options.SetText(TOptionKey::SplitterAlbum, IntToStr(FSplitterAlbum));
  Options.SetText(TOptionKey::BtnImageHideTag, IntToStr(vcImageBtnImageHide->Tag()));
  Options.SetText(TOptionKey::PanelInspectorWidth, IntToStr(vcPanelInspector->Width()));
  if (Splitter3->Visible()) Options.SetText(TOptionKey::PanelImageWidth, IntToStr(vcPanelImage->Width()));
  if (TvcButtonGroupItem* Page = vcOutlookBar1->Selected())
    Options.SetText(TOptionKey::OutlookBarActiveButton, IntToStr(Page->ID()));
  if (TvcButtonGroupItem* Title = vcButtonGroupTitle->Selected())
    Options.SetText(TOptionKey::TitleActiveButton, IntToStr(Title->ID()));
  Options.SetText(TOptionKey::IndexIpAddresses, IntToStr(kvDBComboBoxIPAddresses->ItemIndex()));
  Options.SetText(TOptionKey::SelectedPathName, FSelectedPathName);
  Options.SetChecked(TOptionKey::AlbumSorted, ShellListView1->Sorted());
  Options.SetText(TOptionKey::AlbumViewStyle, IntToStr(int(ShellListView1->ViewStyle())));
  Options.SetText(TOptionKey::VideoOptionsTag, IntToStr(Module->ActionVideoOptions->Tag()));
  Options.SetText(TOptionKey::HTTPServerTag, IntToStr(Module->ActionHTTPServer->Tag()));
  Options.SetText(TOptionKey::DirectSaveNumber, IntToStr(FPictures->DirectSaveNumber()));
  if (FAlbumOpened && !ShellTreeView1->Path().empty() && DirectoryExists(ShellTreeView1->Path()))
    Options.SetText(TOptionKey::AlbumPathName, ShellTreeView1->Path());
}

// From here on a timer that still fires does nothing.
void TFormGhost::StopEveryActivity() {
  FComposer->Stop();
  FPictures->SetBusy(true);
  FMotionResponse->SetBusy(true);
  FCapture->SetConnecting(true);
  FCapture->SetPreviewPaused(true);
}

// The network components off; a failure here changes nothing of what follows.
void TFormGhost::SwitchNetworkOff() {
  TDataModule1* Module = DataModule1;
  try {
    Module->AntiFreeze1->SetActive(false);
    Module->HTTPServer->SetActive(false);
    if (Module->IdFTP1->Connected()) {
      if (Module->FtpTransferring()) Module->IdFTP1->Abort();
      Module->IdFTP1->Quit();
      Module->IdFTP1->Disconnect();
    }
  } catch (const Exception&) {
  }
}

int TFormGhost::HangUp() {
  return FNetwork ? FNetwork->HangUp() : 0;
}

void TFormGhost::SwitchDialUp() {
  FNetwork->SwitchDialUp();
}

// ---- the tray ----------------------------------------------------------------------------------

void TFormGhost::MinimizedToTray() {
  FInTray = true;
  // In the tray the preview runs on only to watch for motion.
  if (!(FOptions->Checked(TOptionKey::EnableMotionDetection) && FCapture->Connected()))
    FCapture->SetPreviewRunning(false);
}

void TFormGhost::RestoredFromTray() {
  // The application is being restored when this comes (the tray icon's restore is its restore),
  // so only the window is brought back: at start-up it is not the main form yet.
  if (!Visible()) Show();
  Application->BringToFront();
  FInTray = false;
  // A movie being recorded stopped the preview; its end starts it again.
  if (FCapture->Connected() && !FMotionResponse->Busy()) FCapture->SetPreviewRunning(true);
}

// ---- messages ----------------------------------------------------------------------------------

void TFormGhost::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_ENDSESSION) {
    WMEndSession(Message);
    return;
  }
  if (Message.Msg == WM_CAPTURE_STREAM_FRAME) {
    OnCaptureVideoStream(reinterpret_cast<HWND>(Message.WParam),
                         reinterpret_cast<LPVIDEOHDR>(Message.LParam));
    Message.Result = 1;
    return;
  }
  if (Message.Msg == WM_CAPTURE_ERROR) {
    if (FCapture) FCapture->DeliverErrors();
    return;
  }
  TForm::Dispatch(Message);
}

void TFormGhost::WMEndSession(TMessage&) {
  // Signals sent one after the other (SIGTERM, then SIGHUP) each end the session: the program
  // closes once.
  if (FClosedForReal) return;
  CloseForReal();
  // The display can go while start-up still makes this window, which is then not yet the
  // application's main form: the close only hides it, and with the settings already saved and
  // every later session end refused above, the program would run on with nothing to end it.
  if (Application->MainForm() != this) Application->Terminate();
}

// ---- routines that cross features --------------------------------------------------------------

void TFormGhost::WriteLog(const std::string& Message) {
  // A failure before the options exist (the form resource itself) has no log to go to.
  if (FLog) FLog->Write(Message);
}

void TFormGhost::RefreshMainImage(bool Force) {
  // Nothing to compose before start-up has made the features.
  if (FComposer) FComposer->Compose(Force);
}

void TFormGhost::PlaySoundFile(const std::string& FileName) {
  FSound->Play(FileName, Handle());
}

void TFormGhost::OpenOptionGroup(TOptionKey Group) {
  // Everything collapses (not in gamer view, where the table's expand button does nothing),
  // then the group opens one row below the top.
  vcImageBtnExpand->SetTag(1);
  vcImageBtnExpandClick(nullptr);
  FOptions->ScrollGroupToTop(Group);
  InspectorOptions->Repaint();
}

void TFormGhost::OpenImageOptionGroup(TOptionKey Group) {
  vcImageBtnImageExpand->SetTag(1);
  vcImageBtnImageExpandClick(nullptr);
  FImageOptions->ScrollGroupToTop(Group, 0);
  InspectorImageEffects->Repaint();
}

// ---- destruction -------------------------------------------------------------------------------

void TFormGhost::FormDestroy(TObject*) {
  HtmlHelpA(nullptr, nullptr, HH_UNINITIALIZE, FHelpCookie);
  if (FComposer) FComposer->Release();
  if (FCapture) FCapture->Frames().Release();
  if (FMotion) FMotion->Reset();
  FNetwork.reset();
  FHTTPConnections.reset();
}
