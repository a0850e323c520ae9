#pragma once
// The Image page: one album file at a time, a picture with the page's own effects or a movie in
// the page's player. It has no list of its own: its actions move the album list's selection and
// run the album's selection routine, which shows the file.
//
// Zoom grows or shrinks what is shown by steps of 5 percent of its natural size (a picture's and
// a movie's zoom are kept apart, and every selection resets both). The sizes are computed in
// 80-bit extended precision, as the page always computed them, so that a step lands on the same
// pixel as it always did (a base of 5 at 180 % gives 13, where double precision gives 14). A size
// never goes below 1 pixel, nor beyond what a picture may be (the side and the pixel count that
// the graphics layer and the clipboard accept).
//
// Copy puts the picture as shown (its effects applied), or the movie's current frame, on the
// clipboard; Save writes the same as JPEG or BMP, then shows the saved file without the page's
// effects applied a second time.

#include <cstdint>
#include <string>

class TFormGhost;

class TImagePage {
 public:
  explicit TImagePage(TFormGhost& Window);

  // The "Image" title button: the page, the list without folders, the remembered file shown.
  void Open();
  // The page loses the focus: a movie playing on it closes.
  void Leave();

  void First();
  void Prev();
  void Next();
  void Last();
  void ToggleSlideShow();
  void SlideTick();

  void ZoomIn();
  void ZoomOut();
  void RealSize();
  // Both zooms back to the natural size (the selection routine).
  void ResetZoom();
  int32_t PictureZoom() const { return FPictureZoom; }
  int32_t MovieZoom() const { return FMovieZoom; }
  // The size of the movie the page opened, as its player first showed it: the base of its zoom
  // while no still frame has been taken (a movie that has only played).
  void SetMovieSize(int32_t Width, int32_t Height) {
    FMovieWidth = Width;
    FMovieHeight = Height;
  }

  void CopyToClipboard();
  void SaveAs();
  void DeleteShown();

  // A length at a zoom in percent added to 100, truncated toward zero.
  static int32_t Zoomed(int32_t Base, int32_t Zoom);

 private:
  bool ShowsMovie() const;
  // The natural size of what is shown.
  void BaseSize(int32_t& Width, int32_t& Height) const;
  // Shows what is shown at Width x Height.
  void ApplySize(int32_t Width, int32_t Height);
  // A size a picture may have.
  static bool SizeAllowed(int32_t Width, int32_t Height);
  // Selects entry Index of the album list.
  void Select(int Index);
  // The first entry from Index towards Step (+1 or -1) that is a file; Index itself when none is.
  int NearestFile(int Index, int Step) const;

  TFormGhost& FWindow;
  int32_t FPictureZoom = 0;
  int32_t FMovieZoom = 0;
  int32_t FMovieWidth = 0;
  int32_t FMovieHeight = 0;
  bool FSlideTicking = false;  // a slide tick is running (and lets the message loop run)
  const int32_t FPictureZoomStep = 5;
  const int32_t FMovieZoomStep = 5;
};
