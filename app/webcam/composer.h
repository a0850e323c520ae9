#pragma once
// The composition of the live picture: the captured frame (or, with no device, the still picture
// fitted to the video panel), the watermark, the text stamp and the time stamp, handed to the live
// image, whose effect pipeline turns it into the composed picture that saved pictures and recorded
// movies carry. Also the stamp placements, which keep their place on the picture when the video
// size changes.
//
// A composition processes window messages several times while it runs (a connected device keeps
// the window answering); it is never entered again meanwhile.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/rtl/wintypes.h"

class TBitmap;
class TMainWindow;
class TPicture;
class TkvDBComboBox;
class TkvDBSpinEdit;
class TvcColorCombo;
class TvcFontCombo;
class TvcImager;
class TvcPanel;

class TComposer {
 public:
  // The controls a composition reads: the live image and its panel, and the editors of the stamp
  // rows.
  struct TControls {
    TvcImager* LiveImage;
    TvcPanel* VideoPanel;
    TkvDBComboBox* TimeFormat;
    TkvDBComboBox* TextFormat;
    TkvDBComboBox* Charset;
    TkvDBSpinEdit* GmtTime;
    TkvDBSpinEdit* GmtText;
    TkvDBSpinEdit* TextFontSize;
    TkvDBSpinEdit* TimeFontSize;
    TkvDBSpinEdit* TextHorizontal;
    TkvDBSpinEdit* TextVertical;
    TkvDBSpinEdit* TimeHorizontal;
    TkvDBSpinEdit* TimeVertical;
    TkvDBSpinEdit* PictureHorizontal;
    TkvDBSpinEdit* PictureVertical;
    TkvDBSpinEdit* Transparency;
    TvcFontCombo* TextFont;
    TvcFontCombo* TimeFont;
    TvcColorCombo* TextColor;
    TvcColorCombo* TextShadow;
    TvcColorCombo* TimeColor;
    TvcColorCombo* TimeShadow;
  };

  // Still is the picture shown while no device is connected (the form's picture of the live
  // image, which then starts empty).
  TComposer(TMainWindow& Window, const TControls& Controls, TPicture* Still);
  ~TComposer();
  TComposer(const TComposer&) = delete;
  TComposer& operator=(const TComposer&) = delete;

  // Composes the current frame. Force composes also while the window is in the tray; while
  // motion detection watches a connected device every frame is composed. A failure is logged.
  void Compose(bool Force);
  // Where a composition was left half way by a step that took over the window's messages (a
  // movie recording), lets the next one run.
  void EndInterruptedComposition() { FRendering = false; }
  // From the real close on nothing is composed.
  void Stop() { FRendering = true; }
  bool Composing() const { return FRendering; }
  // Frees the pictures (the window's end); nothing is composed afterwards.
  void Release();

  // The picture the last composition left (effects included), and the one that stands for the
  // camera while none is connected. The composed picture is taken from the live image when it is
  // first asked for after a composition (a save, a recorded frame): a preview alone never reads
  // it, and copying every frame for nothing cost as much as a twentieth of the program's time.
  TPicture* ComposedPicture() const;
  // The rows of the composed picture where the live image keeps them, for a reader that needs
  // them once (a recorded frame): the copy ComposedPicture would make is saved. Top is nullptr
  // where those rows are not what ComposedPicture would give: nothing composed since it was
  // last taken, or a picture that would come out in its source's format rather than at 24 bits.
  struct TComposedRows {
    const uint8_t* Top = nullptr;
    ptrdiff_t Step = 0;  // from one row to the next one down
    size_t RowBytes = 0;
    int32_t Width = 0;
    int32_t Height = 0;
  };
  TComposedRows ComposedRows() const;
  TPicture* StillPicture() const { return FStillPicture.get(); }
  // The bitmap a composition works on, kept from one to the next so that frames of one size
  // reuse its memory (nullptr before the first).
  TBitmap* WorkingBitmap() const { return FWorkingBitmap.get(); }
  // The watermark blended into Picture as the watermark rows say (placement and transparency).
  void BlendWatermark(TBitmap* Picture);
  // A copy of the composed picture into Into (empty when nothing was composed yet). While it
  // copies, a composition leaves the composed picture as it is.
  void CopyComposedPicture(TBitmap& Into);
  // While the last-saved view takes the composed picture, a composition leaves both the live
  // image and the composed picture alone.
  void SetShowingLastShot(bool Showing) { FLastShotCopying = Showing; }
  // A copy of the composed picture runs.
  bool Copying() const { return FJpegCopying || FLastShotCopying; }

  // ---- the stamp placements --------------------------------------------------------------------
  // The placements as the options hold them (start-up).
  void SetPlacements(float TextX, float TextY, float TimeX, float TimeY, float PictureX, float PictureY);
  // The video size the placements the options held belong to (start-up, once that size is known):
  // they are the user's whole numbers there.
  void SetPlacementSize(int32_t Width, int32_t Height);
  // Moves the three placements from one video size to another, keeping their fractions, and
  // writes them into their rows and editors.
  void RescaleStampPlacements(int32_t OldWidth, int32_t OldHeight, int32_t NewWidth, int32_t NewHeight);
  // For the settings file, which keeps the placements as whole numbers with one video size: at a
  // size where they are not whole (gamer view's 176 x 144 splits pixels), rows cut to whole pixels
  // would bring the stamps back moved at the next start, a little more each run. So where the
  // video size to be stored (Width x Height) is not the last size the placements were all whole
  // at, their rows get the placements of that size, and Width and Height become it.
  void StoreWholePlacements(int32_t& Width, int32_t& Height);
  // A placement the user typed becomes the stored one, so that the next size change moves it
  // from where the user put it; a value that only writes the stored placement back leaves its
  // fraction alone.
  enum class TPlacement { TextX, TextY, TimeX, TimeY, PictureX, PictureY };
  void FollowEditor(TPlacement Placement);
  float Placement(TPlacement Placement) const { return FPlacements[size_t(Placement)]; }

 private:
  TkvDBSpinEdit* PlacementEditor(TPlacement Placement) const;

  TMainWindow& FWindow;
  TControls FControls;
  std::unique_ptr<TPicture> FStillPicture;
  std::unique_ptr<TPicture> FComposedPicture;
  std::unique_ptr<TBitmap> FWorkingBitmap;
  // The font the working bitmap's canvas had when made: a stamp whose font is not installed is
  // drawn in it, as on a bitmap made for each composition.
  std::string FCanvasFontName;
  // Gives Shown the image of Working, which then holds Shown's former image (a connected
  // composition, whose next frame overwrites the working bitmap anyway).
  static void HandOver(TBitmap& Working, TBitmap& Shown);
  // The bitmap that holds the frame's image lent to the last composition, unchanged but for
  // its stamps; nullptr when none does any more.
  TBitmap* LentFrameHolder() const;

  bool FRendering = false;
  // The compositions begun, so that one interrupted by others knows it was.
  uint64_t FCompositions = 0;
  // The live image holds a composition that the composed picture has not taken yet.
  mutable bool FComposedPending = false;
  bool FJpegCopying = false;
  bool FLastShotCopying = false;
  // A composition borrowed the frame's image (see TFrameBuffer::Lend), the image it was then.
  bool FLending = false;
  HBITMAP FLentImage = nullptr;
  float FPlacements[6] = {};
  // The video size the placements belong to, and the last size at which they were all whole with
  // those whole values: the user's own numbers (0 x 0 before start-up has told).
  int32_t FPlacementWidth = 0;
  int32_t FPlacementHeight = 0;
  int32_t FWholeWidth = 0;
  int32_t FWholeHeight = 0;
  int32_t FWholePlacements[6] = {};
  // Takes the present placements as the whole ones when every one of them is whole at the present
  // size (a size that is no size keeps the former).
  bool TakeWholePlacements();
};
