#pragma once
// The video compression dialog: how movies are written -- the codec (every frame a JPEG picture)
// and its quality, from 1 (smallest files) to 100 (finest pictures). OK keeps the quality for the
// next movie; Cancel leaves it.
//
// Parts: "CodecText", "QualityBar", "QualityText", "OkButton", "CancelButton".

#include "app/driverdialogs/driverdialogform.h"

class TTrackBar;
struct TMovieCompression;

class TVideoCompressionDialog : public TDriverDialogForm {
  KORCAM_CLASS(TVideoCompressionDialog, TDriverDialogForm)

 public:
  TVideoCompressionDialog(TMovieCompression& Compression, HWND Owner);

 protected:
  bool Confirm() override;

 private:
  void QualityChange(TObject* Sender);

  TMovieCompression& FCompression;
  TTrackBar* FQuality = nullptr;
  TDialogText* FQualityText = nullptr;
};
