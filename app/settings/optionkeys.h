/*
 * Defines every option key as an X-macro. KORCAM_OPTION_KEYS applies a one-row macro to each row
 * in turn, and each user defines that macro, expands the list and undefines it at once. The
 * enumeration, the count below and the text table in optionkeys.cpp are separate expansions of the
 * same list, so their order matches and a static_assert checks their lengths. Adding a key takes
 * one new row, and its text must match a row of every table its third column names, or building
 * that option table throws.
 */
#pragma once
// Every option key the program's code reads or writes, once: the name the code uses, the key as
// the form resource and the settings file spell it (two blanks and misspellings included), and the
// option tables that hold it. The enumeration and the key texts are both made from this one list,
// so the list of keys in use is the code itself; the option table resolves each key of its table
// when the window is created and raises for a key the form does not hold.
//
// Options: InspectorOptions, the live picture's table. Image: InspectorImageEffects, the Image
// page's table. Both: the image-effect rows, which each table holds for its own picture.

#include <cstddef>
#include <cstdint>

// clang-format off
#define KORCAM_OPTION_KEYS(Key) \
  Key(ActionsMotionDetection,          "Actions motion detection",           Options) \
  Key(AlbumPathName,                   "AlbumPathName",                      Options) \
  Key(AlbumSorted,                     "AlbumSorted",                        Options) \
  Key(AlbumViewStyle,                  "AlbumViewStyle",                     Options) \
  Key(AlphaBlendBitmap,                "Alpha Blend Bitmap",                 Both) \
  Key(AlphaBlendTransparent,           "Alpha Blend Transparent",            Both) \
  Key(AlwaysOnTop,                     "Always on top",                      Options) \
  Key(AutoDialUp,                      "Auto Dial-Up",                       Options) \
  Key(BtnHideTag,                      "BtnHideTag",                         Options) \
  Key(BtnImageHideTag,                 "BtnImageHideTag",                    Options) \
  Key(CaptureAudio,                    "Capture Audio",                      Options) \
  Key(Charset,                         "Charset",                            Options) \
  Key(ColorTextStamp,                  "Color Text Stamp",                   Options) \
  Key(ColorTimeStamp,                  "Color Time Stamp",                   Options) \
  Key(Connections,                     "Connections",                        Options) \
  Key(ConnectionsIP,                   "Connections IP",                     Options) \
  Key(ConnectionsQty,                  "Connections Qty",                    Options) \
  Key(ControlSize,                     "Control size",                       Options) \
  Key(DialUp,                          "Dial-Up",                            Options) \
  Key(DirectSaveOrder,                 "Direct Save Order",                  Options) \
  Key(DirectSaveNumber,                "DirectCurrNumber",                   Options) \
  Key(DisconnectAfterUsage,            "Disconnect After Usage",             Options) \
  Key(EmailSettings,                   "Email Settings",                     Options) \
  Key(EmailSettingsYourEmail,          "Email Settings Your Email",          Options) \
  Key(EnableHTTPServer,                "Enable HTTP Server",                 Options) \
  Key(EnableImageEffects,              "Enable Image Effects",               Both) \
  Key(EnableMotionDetection,           "Enable motion detection",            Options) \
  Key(EnablePicture,                   "Enable Picture",                     Options) \
  Key(EnablePictureStamp,              "Enable picture stamp",               Options) \
  Key(EnablePictureTransparency,       "Enable picture transparency",        Options) \
  Key(EnableTextTextStamp,             "Enable text/text stamp",             Options) \
  Key(EnableTextTimeStamp,             "Enable text/time stamp",             Options) \
  Key(EnableTimeTextStamp,             "Enable time/text stamp",             Options) \
  Key(EnableTimeTimeStamp,             "Enable time/time stamp",             Options) \
  Key(EnableFTP,                       "EnableFTP",                          Options) \
  Key(ErrorHistory,                    "Error history",                      Options) \
  Key(FontTextStamp,                   "Font Text Stamp",                    Options) \
  Key(FontTimeStamp,                   "Font Time Stamp",                    Options) \
  Key(FormHeight,                      "FormHeight",                         Options) \
  Key(FormLeft,                        "FormLeft",                           Options) \
  Key(FormTop,                         "FormTop",                            Options) \
  Key(FormWidth,                       "FormWidth",                          Options) \
  Key(FTPInterval,                     "FTP Interval",                       Options) \
  Key(FTPScheduleFrom,                 "FTP Schedule From",                  Options) \
  Key(FTPScheduleTo,                   "FTP Schedule To",                    Options) \
  Key(FTPUpload,                       "FTP Upload",                         Options) \
  Key(FTPAdvanced,                     "FTPAdvanced",                        Options) \
  Key(FTPCapturePeriod,                "FTPCapturePeriod",                   Options) \
  Key(FTPCaptureValue,                 "FTPCaptureValue",                    Options) \
  Key(FTPFileName,                     "FTPFileName",                        Options) \
  Key(FTPProxy,                        "FTPProxy",                           Options) \
  Key(GamerView,                       "Gamer View",                         Options) \
  Key(GamerViewEnable,                 "Gamer View Enable",                  Options) \
  Key(HideMinimizedWindow,             "Hide minimized window",              Options) \
  Key(HTTPServer,                      "HTTP Server",                        Options) \
  Key(HTTPServerPort,                  "HTTP Server Port",                   Options) \
  Key(HTTPServerSendEmail,             "HTTP Server Send Email",             Options) \
  Key(HTTPTempAddress,                 "HTTP Temp Address",                  Options) \
  Key(HTTPServerTag,                   "HTTPServerTag",                      Options) \
  Key(ImageEffects,                    "Image Effects",                      Both) \
  Key(ImageEffectsAlphaBlend,          "Image Effects Alpha Blend",          Both) \
  Key(ImageEffectsColor,               "Image Effects Color",                Both) \
  Key(ImageEffectsContrast,            "Image Effects Contrast",             Both) \
  Key(ImageEffectsEmbossed,            "Image Effects Embossed",             Both) \
  Key(ImageEffectsGaussianBlur,        "Image Effects Gaussian Blur",        Both) \
  Key(ImageEffectsGrayScale,           "Image Effects Gray Scale",           Both) \
  Key(ImageEffectsHorizontallyFlipped, "Image Effects Horizontally Flipped", Both) \
  Key(ImageEffectsInverted,            "Image Effects Inverted",             Both) \
  Key(ImageEffectsLightness,           "Image Effects Lightness",            Both) \
  Key(ImageEffectsRotation,            "Image Effects Rotation",             Both) \
  Key(ImageEffectsSaturation,          "Image Effects Saturation",           Both) \
  Key(ImageEffectsSharpen,             "Image Effects Sharpen",              Both) \
  Key(ImageEffectsSponge,              "Image Effects Sponge",               Both) \
  Key(ImageEffectsTintColor,           "Image Effects TintColor",            Both) \
  Key(ImageEffectsVerticallyFlipped,   "Image Effects Vertically Flipped",   Both) \
  Key(ImageEffectsWave,                "Image Effects Wave",                 Both) \
  Key(IndexIpAddresses,                "IndexIpAddresses",                   Options) \
  Key(PictureFormat,                   "JPEG",                               Options) \
  Key(JpegQuality,                     "Jpeg Quality",                       Options) \
  Key(LaunchProgramFileName,           "Launch Program File name",           Options) \
  Key(LaunchProgramMotionDetection,    "Launch Program motion detection",    Options) \
  Key(LogFile,                         "Log File",                           Options) \
  Key(MaxFileSize,                     "Max file size",                      Options) \
  Key(MessageMotionDetection,          "Message motion detection",           Options) \
  Key(MinimizeOnStart,                 "Minimize on start",                  Options) \
  Key(Misc,                            "Misc",                               Options) \
  Key(MotionDetection,                 "Motion detection",                   Options) \
  Key(MotionDetectionCaptureVideo,     "Motion detection Capture video",     Options) \
  Key(MotionDetectionPicture,          "Motion detection Picture",           Options) \
  Key(MotionDetectionTargetFolder,     "Motion detection Target folder",     Options) \
  Key(MotionDetectionUploadToFTP,      "Motion detection Upload to FTP",     Options) \
  Key(OutlookBarActiveButton,          "OutlookBarActiveButton",             Options) \
  Key(PanelHeight,                     "PanelHeight",                        Options) \
  Key(PanelImageWidth,                 "PanelImageWidth",                    Options) \
  Key(PanelInspectorWidth,             "PanelInspectorWidth",                Options) \
  Key(PanelWidth,                      "PanelWidth",                         Options) \
  Key(Picture,                         "Picture",                            Options) \
  Key(PictureSaveLast,                 "Picture  Save Last",                 Options) \
  Key(PictureFile,                     "Picture file",                       Options) \
  Key(PictureFileName,                 "Picture FileName",                   Options) \
  Key(PictureFriday,                   "Picture Friday",                     Options) \
  Key(PictureHorizontalPlacement,      "Picture horisontal placement",       Options) \
  Key(PictureInterval,                 "Picture Interval",                   Options) \
  Key(PictureMonday,                   "Picture Monday",                     Options) \
  Key(PicturePeriod,                   "Picture Period",                     Options) \
  Key(PicturePlacement,                "Picture placement",                  Options) \
  Key(PictureQuality,                  "Picture Quality",                    Options) \
  Key(PictureSaturday,                 "Picture Saturday",                   Options) \
  Key(PictureSchedule,                 "Picture Schedule",                   Options) \
  Key(PictureScheduleFrom,             "Picture Schedule From",              Options) \
  Key(PictureScheduleTo,               "Picture Schedule To",                Options) \
  Key(PictureServerIPAddresses,        "Picture Server IP Addresses",        Options) \
  Key(PictureSunday,                   "Picture Sunday",                     Options) \
  Key(PictureTargetFolder,             "Picture Target Folder",              Options) \
  Key(PictureThursday,                 "Picture Thursday",                   Options) \
  Key(PictureTransparencyValue,        "Picture transperarency",             Options) \
  Key(PictureTuesday,                  "Picture Tuesday",                    Options) \
  Key(PictureValue,                    "Picture Value",                      Options) \
  Key(PictureVerticalPlacement,        "Picture vertical placement",         Options) \
  Key(PictureWednesday,                "Picture Wednesday",                  Options) \
  Key(PlayCaptureSound,                "Play  capture sound",                Options) \
  Key(PlayCaptureSoundFileName,        "Play  capture sound File name",      Options) \
  Key(PlaySoundFileName,               "Play Sound File name",               Options) \
  Key(PlaySoundMotionDetection,        "Play Sound motion detection",        Options) \
  Key(POPServer,                       "POP Server",                         Options) \
  Key(Preferences,                     "Preferences",                        Options) \
  Key(RecipientMotionDetection,        "Recipient motion detection",         Options) \
  Key(SelectDriver,                    "Select driver",                      Options) \
  Key(SelectedPathName,                "SelectedPathName",                   Options) \
  Key(SendEmailAttachment,             "Send Email Attachment",              Options) \
  Key(SendEmailMotionDetection,        "Send Email motion detection",        Options) \
  Key(SendPhotoWebcam,                 "Send Photo Webcam",                  Options) \
  Key(ShadowColorTextStamp,            "Shadow Color Text Stamp",            Options) \
  Key(ShadowColorTimeStamp,            "Shadow Color Time Stamp",            Options) \
  Key(ShowHints,                       "Show Hints",                         Options) \
  Key(ShowWebCamIconInSystemTray,      "Show WebCam icon in system tray",    Options) \
  Key(SMTPServer,                      "SMTP Server",                        Options) \
  Key(SMTPServerAccount,               "SMTP Server Account",                Options) \
  Key(SMTPServerLogin,                 "SMTP Server Login",                  Options) \
  Key(SMTPServerPassword,              "SMTP Server Password",               Options) \
  Key(SplitterAlbum,                   "SplitterAlbum",                      Options) \
  Key(SplitterImageLeft,               "SplitterImageLeft",                  Options) \
  Key(SplitterLeft,                    "SplitterLeft",                       Options) \
  Key(StartWithWindows,                "Start with Windows",                 Options) \
  Key(SubjectMotionDetection,          "Subject motion detection",           Options) \
  Key(TextCaption,                     "Text Caption",                       Options) \
  Key(TextFormat,                      "Text Format",                        Options) \
  Key(TextHorizontalPlacement,         "Text horisontal placement",          Options) \
  Key(TextPlacement,                   "Text placement",                     Options) \
  Key(TextVerticalPlacement,           "Text vertical placement",            Options) \
  Key(TextStampCaption,                "Text/Text",                          Options) \
  Key(TimeStampCaption,                "Text/Time",                          Options) \
  Key(TimeCaption,                     "Time Caption",                       Options) \
  Key(TimeFormat,                      "Time Format",                        Options) \
  Key(TimeHorizontalPlacement,         "Time horisontal placement",          Options) \
  Key(TimePlacement,                   "Time placement",                     Options) \
  Key(TimeVerticalPlacement,           "Time vertical placement",            Options) \
  Key(TitleActiveButton,               "TitleActiveButton",                  Options) \
  Key(Translucent,                     "Translucent",                        Options) \
  Key(TranslucentGamer,                "Translucent Gamer",                  Options) \
  Key(Transparency,                    "Transparency",                       Options) \
  Key(VideoDevice,                     "Video Device",                       Options) \
  Key(VideoWindowSize,                 "Video Window Size",                  Options) \
  Key(VideoWindowSizeGamer,            "Video Window Size Gamer",            Options) \
  Key(VideoOptionsTag,                 "VideoOptionsTag",                    Options) \
  Key(Watermark,                       "Watermark",                          Options) \
  Key(WaveWrap,                        "Wave Wrap",                          Both) \
  Key(SendEmailImage,                  "Send Email Image",                   Image)
// clang-format on

enum class TOptionKey : uint16_t {
// Each row yields one enumerator in list order, starting at 0, so a key's value equals its row's
// position. That value indexes the text table and the option table's per-key arrays directly, with
// no lookup. Moving or inserting a row renumbers every key after it, so a key kept as a number
// rather than by its text would then name a different key. The 16-bit underlying type bounds how
// many rows the list may hold.
#define KORCAM_OPTION_KEY_NAME(Name, Text, Tables) Name,
  // This expansion ignores the Text and Tables columns, so the bare words Options, Image and Both
  // need no meaning in this header; only optionkeys.cpp defines them. The option table matches
  // each text to a form row by comparing upper-cased strings. Texts that differ only in case would
  // therefore reach the same row, while any other difference, such as a missing second blank,
  // makes the key unknown to the form.
  KORCAM_OPTION_KEYS(KORCAM_OPTION_KEY_NAME)
#undef KORCAM_OPTION_KEY_NAME
};

// Each row expands to +1 after the leading 0, so the count is a compile-time constant equal to the
// number of rows, one past the last enumerator. It bounds the loops in the option table that visit
// every key by index, and every index below it is a valid TOptionKey.
constexpr size_t OptionKeyCount = 0
#define KORCAM_OPTION_KEY_COUNT(Name, Text, Tables) +1
    KORCAM_OPTION_KEYS(KORCAM_OPTION_KEY_COUNT)
#undef KORCAM_OPTION_KEY_COUNT
    ;

// The two option tables, as bits of the set a key lives in.
enum class TOptionTableKind : uint8_t { Options = 1, Image = 2 };

// The key as the form and the settings file spell it.
const char* OptionKeyText(TOptionKey Key);
// Whether the table of that kind holds the key.
bool OptionKeyIn(TOptionKey Key, TOptionTableKind Table);
