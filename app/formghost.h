#pragma once
// The main window: the title strip with the page buttons, the WebCam page (options table, live
// picture, tool bar), the Album and Image pages and the status bar, read from its form resource
// (resources/forms/formghost.form).
//
// The window owns one object per feature (the option tables, the capture device, the composer,
// the watermark, the motion check and response, picture saving, the sounds, the image effects of
// both tables), creates them when its resource is read and hands them to each other and to the
// data module through TMainWindow. Its own code is the start-up and the close (formghost.cpp) and
// the glue between its controls and the features; the handlers the resource binds live in the
// folder of their feature (settings/, webcam/, effects/, preferences/, shell/, gamerview/,
// driverdialogs/, album/, imagepage/), and a handler named after its row's place forwards to a
// method named for what it does.

#include <cstdint>
#include <memory>
#include <string>

#include "app/mainwindow.h"
#include "app/settings/optionkeys.h"
#include "platform/forms/core/form.h"
#include "platform/forms/widgets/mediaplayer.h"

class TActionToolBar;
class TAlbumPage;
class TAlbumMovies;
class TImagePage;
class TShellFolder;
class TDriverDialogs;
class TErrorLog;
class TGamerView;
class THotKeys;
class TImageEffects;
class TImageList;
class TNetworkHooks;
class TPageControl;
class TPreferences;
class TShellComboBox;
class TShellListView;
class TShellTreeView;
class TSplitter;
class TStringList;
class TTranslucency;
class TVideoWindowSize;
class TTabSheet;
class TTrackBar;
class TkvDBComboBox;
class TkvDBComboDlg;
class TkvDBDateTimePicker;
class TkvDBSpinEdit;
class TkvDataInspector;
class TkvInspectorItem;
class TOptionTableView;
class TOptionsPanel;
class TPanelLayout;
class TStatusMessage;
class TvcButtonGroup;
class TvcButtonGroupItem;
class TvcColorCombo;
class TvcCustomButtonGroup;
class TvcCustomStatusBar;
class TvcFontCombo;
class TvcGroupBox;
class TvcImageBtn;
class TvcImager;
class TvcLabel;
class TvcOutlookBar;
class TvcPanel;
class TvcShapeBtn;
class TvcStatusBar;
class TvcStatusPanel;
struct VIDEOHDR;
enum class THotKeyCommand : uint8_t;

class TFormGhost : public TForm, public TMainWindow {
  KORCAM_CLASS(TFormGhost, TForm)

 public:
  explicit TFormGhost(TComponent* AOwner);
  ~TFormGhost() override;

  // ---- the title strip, the pages and the status bar ------------------------------------------
  PUBLISHED_FIELD(TvcPanel, vcPanelTitle)
  PUBLISHED_FIELD(TvcButtonGroup, vcButtonGroupTitle)
  PUBLISHED_FIELD(TvcShapeBtn, vcButtonGroupTitlevcShapeBtnWebCam)
  PUBLISHED_FIELD(TvcShapeBtn, vcButtonGroupTitlevcShapeBtnAlbum)
  PUBLISHED_FIELD(TvcShapeBtn, vcButtonGroupTitlevcShapeBtnImage)
  PUBLISHED_FIELD(TvcShapeBtn, vcShapeBtnExit)
  PUBLISHED_FIELD(TvcPanel, vcPanelKorvaneWebCam)
  PUBLISHED_FIELD(TPageControl, PageControl1)
  PUBLISHED_FIELD(TTabSheet, TabSheetWebCam)
  PUBLISHED_FIELD(TTabSheet, TabSheetAlbum)
  PUBLISHED_FIELD(TTabSheet, TabSheetImage)
  PUBLISHED_FIELD(TvcStatusBar, vcStatusBar1)
  PUBLISHED_FIELD(TImageList, ImageListTriangle)

  // ---- the WebCam page -------------------------------------------------------------------------
  PUBLISHED_FIELD(TvcPanel, vcPanelInspector)
  PUBLISHED_FIELD(TvcOutlookBar, vcOutlookBar1)
  PUBLISHED_FIELD(TvcShapeBtn, vcOutlookBar1vcShapeBtnWebcam)
  PUBLISHED_FIELD(TvcShapeBtn, vcOutlookBar1vcShapeBtnAbout)
  PUBLISHED_FIELD(TkvDataInspector, InspectorOptions)
  PUBLISHED_FIELD(TvcImageBtn, vcImageBtnExpand)
  PUBLISHED_FIELD(TvcLabel, vcLabelBuildAbout)
  PUBLISHED_FIELD(TvcLabel, vcLabelVersionAbout)
  PUBLISHED_FIELD(TvcLabel, vcLabelWebSite)
  PUBLISHED_FIELD(TvcLabel, vcLabelForum)
  PUBLISHED_FIELD(TvcLabel, vcLabelSupport)
  PUBLISHED_FIELD(TvcLabel, vcLabelSales)
  PUBLISHED_FIELD(TvcLabel, vcLabelInfo)
  PUBLISHED_FIELD(TSplitter, Splitter1)
  PUBLISHED_FIELD(TvcImageBtn, vcImageBtnHide)
  PUBLISHED_FIELD(TvcPanel, vcPanelVideo)
  PUBLISHED_FIELD(TActionToolBar, ActionToolBar2)
  PUBLISHED_FIELD(TvcPanel, vcPanelContain)
  PUBLISHED_FIELD(TvcPanel, vcPanel1)
  PUBLISHED_FIELD(TvcImager, ImageMain)
  PUBLISHED_FIELD(TvcImager, ImageLastShot)
  PUBLISHED_FIELD(TvcGroupBox, vcGroupBoxButtons)
  PUBLISHED_FIELD(TvcShapeBtn, vcShapeBtnLocally)
  PUBLISHED_FIELD(TvcShapeBtn, vcShapeBtnMotion)
  PUBLISHED_FIELD(TvcShapeBtn, vcShapeBtnFtp)
  PUBLISHED_FIELD(TvcShapeBtn, vcShapeBtnHttp)
  PUBLISHED_FIELD(TvcLabel, vcLabelMotion)

  // ---- the Album page --------------------------------------------------------------------------
  PUBLISHED_FIELD(TvcPanel, vcPanelAlbumLeft)
  PUBLISHED_FIELD(TShellComboBox, ShellComboBox1)
  PUBLISHED_FIELD(TShellTreeView, ShellTreeView1)
  PUBLISHED_FIELD(TvcImager, vcImagerAlbumPreview)
  PUBLISHED_FIELD(TvcPanel, vcPanelStatisticsImage)
  PUBLISHED_FIELD(TvcLabel, vcLabelName)
  PUBLISHED_FIELD(TvcLabel, vcLabelSize)
  PUBLISHED_FIELD(TvcLabel, vcLabelKB)
  PUBLISHED_FIELD(TvcPanel, vcPanelAVIPreview)
  PUBLISHED_FIELD(TvcImager, vcImagerAlbumStop)
  PUBLISHED_FIELD(TvcPanel, vcPanelStatisticsAVI)
  PUBLISHED_FIELD(TvcLabel, vcLabelAVIName)
  PUBLISHED_FIELD(TvcLabel, vcLabelAVISize)
  PUBLISHED_FIELD(TvcLabel, vcLabelAVILength)
  PUBLISHED_FIELD(TvcLabel, vcLabelAVICurrent)
  PUBLISHED_FIELD(TvcLabel, vcLabelAVIKB)
  PUBLISHED_FIELD(TTrackBar, TrackBarAlbum)
  PUBLISHED_FIELD(TMediaPlayer, MediaPlayerAlbum)
  PUBLISHED_FIELD(TSplitter, Splitter2)
  PUBLISHED_FIELD(TvcPanel, vcPanelAlbumMain)
  PUBLISHED_FIELD(TActionToolBar, ActionToolBar3)
  PUBLISHED_FIELD(TShellListView, ShellListView1)

  // ---- the Image page --------------------------------------------------------------------------
  PUBLISHED_FIELD(TActionToolBar, ActionToolBarImage)
  PUBLISHED_FIELD(TvcPanel, vcPanelImage)
  PUBLISHED_FIELD(TvcOutlookBar, vcOutlookBarImage)
  PUBLISHED_FIELD(TvcShapeBtn, vcShapeBtnImageEffects)
  PUBLISHED_FIELD(TkvDataInspector, InspectorImageEffects)
  PUBLISHED_FIELD(TvcImageBtn, vcImageBtnImageExpand)
  PUBLISHED_FIELD(TSplitter, Splitter3)
  PUBLISHED_FIELD(TvcImageBtn, vcImageBtnImageHide)
  PUBLISHED_FIELD(TvcPanel, vcPanelAlbumImage)
  PUBLISHED_FIELD(TvcImager, vcImagerAlbumImage)
  PUBLISHED_FIELD(TvcPanel, vcPanelAVIImage)
  PUBLISHED_FIELD(TvcImager, vcImagerImageStop)
  PUBLISHED_FIELD(TTrackBar, TrackBarImage)
  PUBLISHED_FIELD(TMediaPlayer, MediaPlayerImage)
  PUBLISHED_FIELD(TvcPanel, vcPanelStatisticsImageImage)
  PUBLISHED_FIELD(TvcLabel, vcLabelImageName)
  PUBLISHED_FIELD(TvcLabel, vcLabelImageSize)
  PUBLISHED_FIELD(TvcLabel, vcLabelImageCount)
  PUBLISHED_FIELD(TvcLabel, vcLabelImageKB)
  PUBLISHED_FIELD(TvcPanel, vcPanelStatisticsAVIImage)
  PUBLISHED_FIELD(TvcLabel, vcLabelAVIImageName)
  PUBLISHED_FIELD(TvcLabel, vcLabelAVIImageSize)
  PUBLISHED_FIELD(TvcLabel, vcLabelAVIImageLength)
  PUBLISHED_FIELD(TvcLabel, vcLabelAVIImageCurrent)
  PUBLISHED_FIELD(TvcLabel, vcLabelAVIImageKB)
  PUBLISHED_FIELD(TvcLabel, vcLabelAVIImageCount)

  // ---- the editors of option rows ----------------------------------------------------------------
  PUBLISHED_FIELD(TkvDBComboBox, kvDBComboBoxSelectDriver)
  PUBLISHED_FIELD(TkvDBComboBox, kvDBComboBoxCharSet)
  PUBLISHED_FIELD(TkvDBComboBox, kvDBComboBoxTextFormat)
  PUBLISHED_FIELD(TkvDBComboBox, kvDBComboBoxTimeFormat)
  PUBLISHED_FIELD(TkvDBComboBox, kvDBComboBoxIPAddresses)
  PUBLISHED_FIELD(TkvDBComboDlg, kvDBComboDlgLogFile)
  PUBLISHED_FIELD(TkvDBComboDlg, kvDBComboDlgCaptureSoundFileName)
  PUBLISHED_FIELD(TkvDBComboDlg, kvDBComboDlgPictureStamp)
  PUBLISHED_FIELD(TkvDBComboDlg, kvDBComboDlgLocallyFile)
  PUBLISHED_FIELD(TkvDBComboDlg, kvDBComboDlgMotion)
  PUBLISHED_FIELD(TkvDBComboDlg, kvDBComboDlgSoundName)
  PUBLISHED_FIELD(TkvDBComboDlg, kvDBComboDlgLaunch)
  PUBLISHED_FIELD(TkvDBComboDlg, kvDBComboDlgAlphaBlend)
  PUBLISHED_FIELD(TkvDBComboDlg, kvDBComboDlgImageAlphaBlend)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditPreviewRate)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditJPEGQuality)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditMaxFileSize)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditTranslucent)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditGMTText)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditTextPlacementVertical)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditTextPlacementHorizontal)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditTextFontSize)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditGMTTime)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditTimePlacementVertical)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditTimePlacementHorizontal)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditTimeFontSize)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditPicturePlacementVertical)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditPicturePlacementHorizontal)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditTransperarency)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditPictureValue)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditSaveLast)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditMotionValue)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditMotionSensibility)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditFrameRate)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditStartingDelay)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditMessagePerMin)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditTranslucentGamer)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditRotationAngle)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditRotationCenterX)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditRotationCenterY)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditAlphaBlend)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditImageEffectsContrast)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditImageEffectsLightness)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditImageEffectsSaturation)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditImageEffectsSharpen)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditImageEffectsSponge)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditImageEffectsGaussianBlur)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditWaveRatio)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditWaveXDiv)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditWaveYDiv)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditImageRotationAngle)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditImageRotationCenterX)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditImageRotationCenterY)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditImageAlphaBlend)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditImageImageEffectsContrast)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditImageImageEffectsLightness)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditImageImageEffectsSaturation)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditImageImageEffectsSharpen)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditImageImageEffectsSponge)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinEditImageImageEffectsGaussianBlur)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinImageEditWaveRatio)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinImageEditWaveXDiv)
  PUBLISHED_FIELD(TkvDBSpinEdit, kvDBSpinImageEditWaveYDiv)
  PUBLISHED_FIELD(TkvDBDateTimePicker, kvTimePickerFTPRestrictCaptuningFrom)
  PUBLISHED_FIELD(TkvDBDateTimePicker, kvTimePickerFTPRestrictCaptuningTo)
  PUBLISHED_FIELD(TkvDBDateTimePicker, kvTimePickerLocallyRestrictCaptuningFrom)
  PUBLISHED_FIELD(TkvDBDateTimePicker, kvTimePickerLocallyRestrictCaptuningTo)
  PUBLISHED_FIELD(TvcColorCombo, vcColorComboText)
  PUBLISHED_FIELD(TvcColorCombo, vcColorComboShadowText)
  PUBLISHED_FIELD(TvcColorCombo, vcColorComboTime)
  PUBLISHED_FIELD(TvcColorCombo, vcColorComboShadowTime)
  PUBLISHED_FIELD(TvcColorCombo, vcColorComboImageEffects)
  PUBLISHED_FIELD(TvcColorCombo, vcColorComboImageEffectsTint)
  PUBLISHED_FIELD(TvcColorCombo, vcColorComboImageImageEffects)
  PUBLISHED_FIELD(TvcColorCombo, vcColorComboImageImageEffectsTint)
  PUBLISHED_FIELD(TvcFontCombo, vcFontComboText)
  PUBLISHED_FIELD(TvcFontCombo, vcFontComboTime)

  // ---- creation, close, destruction (formghost.cpp) -----------------------------------------------
  PUBLISHED_METHOD(FormCreate, TObject* Sender)
  PUBLISHED_METHOD(FormClose, TObject* Sender, TCloseAction& Action)
  PUBLISHED_METHOD(FormDestroy, TObject* Sender)

  // ---- preference rows that start-up runs (preferences/) -----------------------------------------
  PUBLISHED_METHOD(kvDBComboBoxCharSetChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditPreviewRateChange, TObject* Sender)
  PUBLISHED_METHOD(InspectorOptionsItems1Items8ItemChanged, TkvDataInspector* Sender, TkvInspectorItem* Item,
                   const std::string& NewValue)
  PUBLISHED_METHOD(InspectorOptionsItems1Items11ItemChanged, TkvDataInspector* Sender, TkvInspectorItem* Item,
                   const std::string& NewValue)
  PUBLISHED_METHOD(InspectorOptionsItems1Items12Items2Items2ItemChanged, TkvDataInspector* Sender,
                   TkvInspectorItem* Item, const std::string& NewValue)

  // ---- the option rows, editors and controls of each feature (see the feature folders) ------------
#define KORCAM_ITEM_HANDLER(Name) \
  PUBLISHED_METHOD(Name, TkvDataInspector* Sender, TkvInspectorItem* Item, const std::string& NewValue)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems0Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems0Items2ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems0Items3ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems0Items5ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems1Items6ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems1Items7ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems1Items14ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems3Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems4Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems4Items2ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems4Items3ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems5Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems6Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems6Items6Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems6Items6Items1ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems7Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems7Items2ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems8Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems8Items3Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems8Items3Items1ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems8Items5Items4ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems9Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items1ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items2ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items3ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items3Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items3Items1ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items3Items2ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items4ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items4Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items4Items2ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items7ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items7Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items8ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items9ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items10ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items10Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items11ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items11Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items12ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items12Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items13ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items13Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items14ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items14Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items15ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items15Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items15Items1ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items15Items2ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items15Items3ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems10Items16ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems12Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems12Items1ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorOptionsItems12Items2ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items1ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items2ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items3ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items3Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items3Items1ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items3Items2ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items4ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items4Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items4Items2ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items7ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items7Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items8ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items9ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items10ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items10Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items11ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items11Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items12ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items12Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items13ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items13Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items14ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items14Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items15ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items15Items0ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items15Items1ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items15Items2ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items15Items3ItemChanged)
  KORCAM_ITEM_HANDLER(InspectorImageEffectsItems0Items16ItemChanged)
#undef KORCAM_ITEM_HANDLER
  PUBLISHED_METHOD(InspectorOptionsDrawDataCell, TkvDataInspector* Sender, TkvInspectorItem* Item,
                   bool Selected, RECT Rect, bool& DefaultDrawing)
  PUBLISHED_METHOD(InspectorOptionsDrawCaptionCell, TkvDataInspector* Sender, TkvInspectorItem* Item,
                   bool Selected, RECT Rect, RECT& CaptionRect, bool& DefaultDrawing)
  PUBLISHED_METHOD(InspectorOptionsMouseMove, TObject* Sender, TShiftState Shift, int X, int Y)
  PUBLISHED_METHOD(InspectorImageEffectsDrawDataCell, TkvDataInspector* Sender, TkvInspectorItem* Item,
                   bool Selected, RECT Rect, bool& DefaultDrawing)
  PUBLISHED_METHOD(InspectorImageEffectsDrawCaptionCell, TkvDataInspector* Sender, TkvInspectorItem* Item,
                   bool Selected, RECT Rect, RECT& CaptionRect, bool& DefaultDrawing)
  PUBLISHED_METHOD(InspectorImageEffectsMouseMove, TObject* Sender, TShiftState Shift, int X, int Y)
  PUBLISHED_METHOD(FormResize, TObject* Sender)
  PUBLISHED_METHOD(FormKeyDown, TObject* Sender, WORD& Key, TShiftState Shift)
  PUBLISHED_METHOD(Splitter1Moved, TObject* Sender)
  PUBLISHED_METHOD(Splitter2Moved, TObject* Sender)
  PUBLISHED_METHOD(Splitter3Moved, TObject* Sender)
  PUBLISHED_METHOD(vcImageBtnHideClick, TObject* Sender)
  PUBLISHED_METHOD(vcImageBtnImageHideClick, TObject* Sender)
  PUBLISHED_METHOD(vcImageBtnExpandClick, TObject* Sender)
  PUBLISHED_METHOD(vcImageBtnImageExpandClick, TObject* Sender)
  PUBLISHED_METHOD(vcOutlookBar1Change, TvcCustomButtonGroup* ButtonGroup, TvcButtonGroupItem* OldSelected,
                   TvcButtonGroupItem* Selected)
  PUBLISHED_METHOD(vcOutlookBarImageChange, TvcCustomButtonGroup* ButtonGroup,
                   TvcButtonGroupItem* OldSelected, TvcButtonGroupItem* Selected)
  PUBLISHED_METHOD(vcButtonGroupTitlevcShapeBtnWebCamClick, TObject* Sender)
  PUBLISHED_METHOD(vcButtonGroupTitlevcShapeBtnAlbumClick, TObject* Sender)
  PUBLISHED_METHOD(vcButtonGroupTitlevcShapeBtnImageClick, TObject* Sender)
  PUBLISHED_METHOD(vcShapeBtnExitClick, TObject* Sender)
  PUBLISHED_METHOD(vcShapeBtnLocallyClick, TObject* Sender)
  PUBLISHED_METHOD(vcShapeBtnMotionClick, TObject* Sender)
  PUBLISHED_METHOD(vcShapeBtnFtpClick, TObject* Sender)
  PUBLISHED_METHOD(vcShapeBtnHttpClick, TObject* Sender)
  PUBLISHED_METHOD(vcStatusBar1DrawPanel, TvcCustomStatusBar* StatusBar, TvcStatusPanel* Panel,
                   const RECT& Rect)
  PUBLISHED_METHOD(ImageMainDblClick, TObject* Sender)
  PUBLISHED_METHOD(vcImagerImageStopDblClick, TObject* Sender)
  PUBLISHED_METHOD(vcPanelAlbumImageDblClick, TObject* Sender)
  PUBLISHED_METHOD(vcImagerAlbumImageDblClick, TObject* Sender)
  PUBLISHED_METHOD(vcImagerAlbumStopDblClick, TObject* Sender)
  PUBLISHED_METHOD(vcImagerAlbumPreviewDblClick, TObject* Sender)
  PUBLISHED_METHOD(vcLabelWebSiteClick, TObject* Sender)
  PUBLISHED_METHOD(vcLabelSupportClick, TObject* Sender)
  PUBLISHED_METHOD(vcLabelSalesClick, TObject* Sender)
  PUBLISHED_METHOD(vcLabelInfoClick, TObject* Sender)
  PUBLISHED_METHOD(vcLabelForumClick, TObject* Sender)
  PUBLISHED_METHOD(vcLabelWebSiteMouseEnter, TObject* Sender)
  PUBLISHED_METHOD(vcLabelWebSiteMouseLeave, TObject* Sender)
  PUBLISHED_METHOD(ShellTreeView1Click, TObject* Sender)
  PUBLISHED_METHOD(ShellTreeView1DblClick, TObject* Sender)
  PUBLISHED_METHOD(ShellListView1Click, TObject* Sender)
  PUBLISHED_METHOD(ShellListView1AddFolder, TObject* Sender, TShellFolder* AFolder, bool& CanAdd)
  PUBLISHED_METHOD(ShellListView1DblClick, TObject* Sender)
  PUBLISHED_METHOD(ShellListView1KeyDown, TObject* Sender, WORD& Key, TShiftState Shift)
  PUBLISHED_METHOD(ShellListView1KeyPress, TObject* Sender, char32_t& Key)
  PUBLISHED_METHOD(ShellListView1KeyUp, TObject* Sender, WORD& Key, TShiftState Shift)
  PUBLISHED_METHOD(ShellListView1Exit, TObject* Sender)
  PUBLISHED_METHOD(TabSheetAlbumExit, TObject* Sender)
  PUBLISHED_METHOD(TabSheetImageExit, TObject* Sender)
  PUBLISHED_METHOD(TrackBarAlbumChange, TObject* Sender)
  PUBLISHED_METHOD(MediaPlayerAlbumClick, TObject* Sender, TMPBtnType Button, bool& DoDefault)
  PUBLISHED_METHOD(MediaPlayerAlbumNotify, TObject* Sender)
  PUBLISHED_METHOD(kvDBComboBoxSelectDriverCloseUp, TObject* Sender, bool Accepted)
  PUBLISHED_METHOD(kvDBComboBoxSelectDriverKeyPress, TObject* Sender, char32_t& Key)
  PUBLISHED_METHOD(ChosenOnlyEditKeyDown, TObject* Sender, WORD& Key, TShiftState Shift)
  PUBLISHED_METHOD(OptionListDropDown, TObject* Sender)
  PUBLISHED_METHOD(kvDBComboBoxTimeFormatChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBComboBoxTimeFormatKeyPress, TObject* Sender, char32_t& Key)
  PUBLISHED_METHOD(kvDBComboBoxIPAddressesCloseUp, TObject* Sender, bool Accepted)
  PUBLISHED_METHOD(kvDBComboBoxIPAddressesDropDown, TObject* Sender)
  PUBLISHED_METHOD(kvDBComboBoxIPAddressesKeyPress, TObject* Sender, char32_t& Key)
  PUBLISHED_METHOD(kvDBComboDlgLogFileCustomDlg, TObject* Sender)
  PUBLISHED_METHOD(kvDBComboDlgLogFileKeyPress, TObject* Sender, char32_t& Key)
  PUBLISHED_METHOD(kvDBComboDlgCaptureSoundFileNameCustomDlg, TObject* Sender)
  PUBLISHED_METHOD(kvDBComboDlgCaptureSoundFileNameKeyPress, TObject* Sender, char32_t& Key)
  PUBLISHED_METHOD(kvDBComboDlgPictureStampCustomDlg, TObject* Sender)
  PUBLISHED_METHOD(kvDBComboDlgPictureStampKeyPress, TObject* Sender, char32_t& Key)
  PUBLISHED_METHOD(kvDBComboDlgLocallyFileCustomDlg, TObject* Sender)
  PUBLISHED_METHOD(kvDBComboDlgLocallyFileKeyPress, TObject* Sender, char32_t& Key)
  PUBLISHED_METHOD(kvDBComboDlgMotionCustomDlg, TObject* Sender)
  PUBLISHED_METHOD(kvDBComboDlgMotionKeyPress, TObject* Sender, char32_t& Key)
  PUBLISHED_METHOD(kvDBComboDlgSoundNameCustomDlg, TObject* Sender)
  PUBLISHED_METHOD(kvDBComboDlgSoundNameKeyPress, TObject* Sender, char32_t& Key)
  PUBLISHED_METHOD(kvDBComboDlgLaunchCustomDlg, TObject* Sender)
  PUBLISHED_METHOD(kvDBComboDlgLaunchKeyPress, TObject* Sender, char32_t& Key)
  PUBLISHED_METHOD(kvDBComboDlgAlphaBlendCustomDlg, TObject* Sender)
  PUBLISHED_METHOD(kvDBComboDlgAlphaBlendKeyPress, TObject* Sender, char32_t& Key)
  PUBLISHED_METHOD(kvDBComboDlgImageAlphaBlendCustomDlg, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditTranslucentChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditTextPlacementVerticalChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditTextPlacementHorizontalChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditTextFontSizeChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditTimePlacementVerticalChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditTimePlacementHorizontalChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditTimeFontSizeChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditPicturePlacementVerticalChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditPicturePlacementHorizontalChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditTransperarencyChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditStartingDelayAfterDownClick, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditMessagePerMinAfterDownClick, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditTranslucentGamerChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditRotationAngleChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditRotationCenterXChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditRotationCenterYChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditAlphaBlendChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditImageEffectsContrastChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditImageEffectsLightnessChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditImageEffectsSaturationChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditImageEffectsSharpenChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditImageEffectsSpongeChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditImageEffectsGaussianBlurChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditWaveRatioChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditWaveXDivChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditWaveYDivChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditImageRotationAngleChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditImageRotationCenterXChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditImageRotationCenterYChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditImageAlphaBlendChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditImageImageEffectsContrastChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditImageImageEffectsLightnessChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditImageImageEffectsSaturationChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditImageImageEffectsSharpenChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditImageImageEffectsSpongeChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinEditImageImageEffectsGaussianBlurChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinImageEditWaveRatioChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinImageEditWaveXDivChange, TObject* Sender)
  PUBLISHED_METHOD(kvDBSpinImageEditWaveYDivChange, TObject* Sender)
  PUBLISHED_METHOD(vcColorComboImageEffectsChange, TObject* Sender)
  PUBLISHED_METHOD(vcColorComboImageEffectsTintChange, TObject* Sender)
  PUBLISHED_METHOD(vcColorComboImageImageEffectsChange, TObject* Sender)
  PUBLISHED_METHOD(vcColorComboImageImageEffectsTintChange, TObject* Sender)

 public:
  // ---- TMainWindow -------------------------------------------------------------------------------
  TOptionTable& Options() override {
    return *FOptions;
  }
  TOptionTable& ImageOptions() override {
    return *FImageOptions;
  }
  TCaptureDevice& Capture() override {
    return *FCapture;
  }
  TComposer& Composer() override {
    return *FComposer;
  }
  TWatermark& Watermark() override {
    return *FWatermark;
  }
  TMotionDetector& Motion() override {
    return *FMotion;
  }
  TMotionResponse& MotionResponse() override {
    return *FMotionResponse;
  }
  TPictureSaver& Pictures() override {
    return *FPictures;
  }
  TSoundPlayer& Sound() override {
    return *FSound;
  }
  TAlbumPage& Album() override {
    return *FAlbum;
  }
  TImagePage& ImagePage() override {
    return *FImagePage;
  }
  TImageEffects& LiveEffects() {
    return *FLiveEffects;
  }
  TImageEffects& ImagePageEffects() {
    return *FImagePageEffects;
  }

  void WriteLog(const std::string& Message) override;
  void RefreshMainImage(bool Force) override;
  void ShowStatusMessage(const std::string& Message) override;
  void PlaySoundFile(const std::string& FileName) override;
  HWND OwnerWindow() override {
    return Handle();
  }
  bool InTray() const override {
    return FInTray;
  }
  bool Created() const override {
    return FCreated;
  }
  // A real close was asked for and has not run yet.
  bool RealClosePending() const {
    return FRealClose;
  }
  void CloseForReal() override;
  void MinimizedToTray() override;
  void RestoredFromTray() override;
  void StepVideoWindowSize() override;
  void MovieRecorded() override;
  void SwitchLiveEffects(bool On) override;
  void SwitchImagePageEffects(bool On) override;
  void SwitchWatermark(bool On) override;
  void ShowLastSaved(bool Show) override;
  void SwitchGamerView(bool On) override;
  void ToolBarButtonsChanged() override;
  void ClearStatusMessage() override;

  // ---- the shell around the pages (shell/) ------------------------------------------------------
  // The options panels of the WebCam and the Image page (splitter, F8 hide button), and their
  // tables as shown (F9 expand button, painted lines, row hints).
  TOptionsPanel& OptionsPanel() {
    return *FOptionsPanel;
  }
  TOptionsPanel& ImageOptionsPanel() {
    return *FImageOptionsPanel;
  }
  TOptionTableView& OptionsView() {
    return *FOptionsView;
  }
  TOptionTableView& ImageOptionsView() {
    return *FImageOptionsView;
  }

  // ---- routines of the window ----------------------------------------------------------------
  // Reads and writes both option tables from and to the program folder's file of that name.
  void LoadSettings(const std::string& FileName);
  void SaveSettings(const std::string& FileName);
  // The capture device as the "Select driver" row says, with the window around it (the driver
  // dialogs' actions, the motion button and group, the preview); the still picture without one.
  void ConnectCaptureDriver();
  void DisconnectCaptureDriver();
  // Reads the size the driver delivers back into the video size, its row and the layout.
  void ApplyCaptureSize();
  // Loads the picture "Picture file" names as the watermark.
  void LoadWatermark();
  // Asks for a picture now: the capture sound, then the picture timer fires at once.
  void CaptureImageNow();
  // Lays out the video block and the album and image previews.
  void ArrangePanels();
  // Narrows each shown side panel wider than the window leaves it (a width from a larger window
  // or screen), so that its page keeps the room its splitter's drag keeps.
  void KeepPanelsInWindow();
  // The frame at the movie's position into the still picture of the page shown.
  void ShowVideoFrame();
  // Closes every other option group and opens Group near the top of the options table.
  void OpenOptionGroup(TOptionKey Group);
  // The same on the Image page's table, with the group at the very top.
  void OpenImageOptionGroup(TOptionKey Group);
  // The dial-up hang-up (it keeps its place in the real close; this edition dials nothing).
  int HangUp();
  void SwitchDialUp() override;

  // The album entry shown last (a file or a folder), kept across runs.
  const std::string& SelectedPathName() const {
    return FSelectedPathName;
  }
  // The size of the video the window shows (the capture size, or the chosen size without a
  // device).
  int32_t VideoWidth() const {
    return FVideoWidth;
  }
  int32_t VideoHeight() const {
    return FVideoHeight;
  }
  void SetVideoSize(int32_t Width, int32_t Height) {
    FVideoWidth = Width;
    FVideoHeight = Height;
  }
  // Where the options panel's splitter stands (kept in the settings file).
  int32_t SplitterLeft() const;
  void SetSplitterLeft(int32_t Value);
  TGamerView& GamerView() {
    return *FGamerView;
  }
  bool GamerSwitching() const override;
  void ShowVideoDialog(TCaptureDialog Dialog) override;
  void StartDelayedPreview() override;
  bool DriverDialogOpen() const override;
  // The driver's dialogs, one each.
  void ShowVideoFormatDialog();
  void ShowVideoSourceDialog();
  void ShowVideoDisplayDialog();
  void ShowVideoCompressionDialog();

 protected:
  void Dispatch(TMessage& Message) override;
  // WM_ENDSESSION: the end of the session closes for real, whatever its parameters say.
  void WMEndSession(TMessage& Message);

 private:
  // The album's pages work on the window's controls and its album state.
  friend class TAlbumPage;
  friend class TAlbumMovies;
  friend class TImagePage;

  // The steps of start-up and of the real close, in their order (formghost.cpp).
  void CreateFeatures();
  void SetTitles();
  void HideWhatThisEditionLacks();
  void LayOutPages();
  void ReadSettingsFile();
  void RemoveLeftoverFiles();
  void RestoreEditorsFromOptions();
  void RestoreLayoutFromOptions();
  void RestoreWindowBounds();
  void RestoreDriverAndFormats();
  void PrepareOptionRows();
  void ShowInTrayOrOnScreen();
  void ApplyOptionsThatActAtOnce();
  // The "Jpeg Quality" row shows for the JPEG format alone (webcam/formghostpictures.cpp).
  void ShowJpegQualityFor(const std::string& Format);
  // Motion detection switched off forgets its snapshot (webcam/formghostmotion.cpp).
  void ForgetMotionWhenOff();
  void RestoreAlbumView();
  void RealClose();
  // Both option tables take what their open editors hold, without the focus moving.
  void CommitOpenEditors();
  // The window shell's objects (shell/formghostshell.cpp).
  void CreateShell();
  bool CanRunHotKey(THotKeyCommand Command);
  void RunHotKey(THotKeyCommand Command);
  // The window is hidden in the tray, or minimised where there is none; Alt+M and the exit
  // button ask for this, where a close box without a tray closes for real.
  void MinimizeToTray();
  void FocusWhereShown(TWinControl* Control);
  // An options panel that is hidden or collapsed (one pixel wide) loses the focus to
  // ShownInstead and takes none while hidden; shown again, it takes the focus again.
  void LeaveHiddenOptions(TvcPanel* Panel, TWinControl* ShownInstead);
  // The exit button shows only where it does not cover the page buttons.
  void ShowExitButtonWhereRoom();
  void StoreLayoutInOptions();
  void StopEveryActivity();
  void SwitchNetworkOff();

  // The frames of the capture device: composed on this thread, the streamed ones written back.
  void OnCaptureFrame(HWND Window, VIDEOHDR* Header);
  void OnCaptureVideoStream(HWND Window, VIDEOHDR* Header);
  // An error of the capture library (a capture file that cannot be written, a device gone): logged.
  void OnCaptureError(HWND Window, int Id, const char* Text);

  std::unique_ptr<TOptionTable> FOptions;
  std::unique_ptr<TOptionTable> FImageOptions;
  std::unique_ptr<TErrorLog> FLog;
  std::unique_ptr<TSoundPlayer> FSound;
  std::unique_ptr<TCaptureDevice> FCapture;
  std::unique_ptr<TWatermark> FWatermark;
  std::unique_ptr<TMotionDetector> FMotion;
  std::unique_ptr<TComposer> FComposer;
  std::unique_ptr<TPictureSaver> FPictures;
  std::unique_ptr<TMotionResponse> FMotionResponse;
  std::unique_ptr<TImageEffects> FLiveEffects;
  std::unique_ptr<TImageEffects> FImagePageEffects;
  std::unique_ptr<TPreferences> FPreferences;
  std::unique_ptr<TNetworkHooks> FNetwork;
  std::unique_ptr<TTranslucency> FTranslucency;
  std::unique_ptr<TVideoWindowSize> FVideoSize;
  std::unique_ptr<TGamerView> FGamerView;
  std::unique_ptr<TDriverDialogs> FDriverDialogs;
  std::unique_ptr<TAlbumPage> FAlbum;
  std::unique_ptr<TImagePage> FImagePage;

  // The video size.
  int32_t FVideoWidth = 0;
  int32_t FVideoHeight = 0;
  // The shell around the pages.
  std::unique_ptr<TPanelLayout> FLayout;
  std::unique_ptr<TOptionsPanel> FOptionsPanel;
  std::unique_ptr<TOptionsPanel> FImageOptionsPanel;
  std::unique_ptr<TOptionTableView> FOptionsView;
  std::unique_ptr<TOptionTableView> FImageOptionsView;
  std::unique_ptr<TStatusMessage> FStatusMessage;
  std::unique_ptr<THotKeys> FHotKeys;
  bool FMinimizeAsked = false;
  // Layout and pages.
  int32_t FSplitterAlbum = 0;
  DWORD FHelpCookie = 0;
  bool FAlbumOpened = false;
  std::string FSelectedPathName;
  bool FShowSelectedPath = false;
  int32_t FMediaItemIndex = 0;
  // The picture server's connections (hidden group).
  std::unique_ptr<TStringList> FHTTPConnections;
  // Window state.
  bool FInTray = false;
  bool FRealClose = false;
  // The settings were saved and the device let go for the program's end.
  bool FClosedForReal = false;
  bool FCreated = false;
};

// The program's main window; nullptr before it is created and after it is freed.
extern TFormGhost* FormGhost;
