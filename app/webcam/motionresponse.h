#pragma once
// The answer to a motion: the motion timer runs the response after the starting delay (the sound,
// the program, the e-mail hook, a picture, a movie, in that order, as the motion options say),
// the movie timer ends the motion indication, a pause keeps two motion e-mails apart, and the
// movie action (Ctrl+M) records a movie by hand through the same response. Also the motion button
// and its option row.
//
// A movie holds the response for its whole length: the capture thread streams the frames into
// the file while this thread keeps processing messages (and composing the streamed frames) in
// WaitWhileCapturing. A second response stays out meanwhile.

#include <cstdint>
#include <set>
#include <string>

#include "platform/gdi/colors.h"

class TAction;
class TMainWindow;
class TTimer;
class TkvDBSpinEdit;
class TvcLabel;
class TvcShapeBtn;

class TMotionResponse {
 public:
  struct TControls {
    TvcShapeBtn* MotionButton;
    TvcLabel* MotionLabel;  // "motion", or "movie" while one is recorded by hand
    TTimer* TimerMotion;
    TTimer* TimerMovie;
    TTimer* TimerMessagePer;
    TAction* ActionMovie;
    TAction* ActionVideoOptions;
    TkvDBSpinEdit* MovieLength;
    TkvDBSpinEdit* MessagePerMinutes;
  };
  TMotionResponse(TMainWindow& Window, const TControls& Controls);

  // The motion timer's tick: the response, guarded against a second one and against failures
  // (logged). No driver dialog opens meanwhile. A tick inside a step that holds the user's input
  // (inputhold.h) is put off until a moment later, when the step is done.
  void TimerTick();
  // A tick put off while a driver dialog held the capture comes a period from now.
  void DriverDialogClosed();
  // The response itself; returns at once unless motion detection is on or a movie was asked for
  // by hand.
  void RespondToMotion();
  // The movie timer's tick: the motion indication ends (once a response put off has run).
  void EndIndication();
  // The pause between two motion e-mails is over.
  void AllowMail() { FMailAllowed = true; }
  // The movie action has checked itself: a movie is recorded now, also with detection off.
  void StartMovieByHand();

  // "Enable motion detection": the motion button shows it (grey without a device); switched
  // off, a motion sound that still plays stops.
  void ShowDetectionState();

  // The e-mail hook of the response; this edition sends no mail.
  void SendEmail(const std::string& SenderName, const std::string& SenderAddress,
                 const std::string& Recipients, const std::string& Subject, const std::string& Body,
                 bool Attachment);

  // Where the motion label stands when it says "motion" (taken at start-up).
  void SetLabelHome(int32_t Left, int32_t Top);
  // A response runs; the real close sets it for good, so that nothing runs after it. The end of
  // a response lets a tick that came meanwhile answer.
  bool Busy() const { return FBusy; }
  void SetBusy(bool Busy);
  bool MailAllowed() const { return FMailAllowed; }
  // Writes a movie's failure (the capture's own errors included) to the log once until a movie
  // is saved: motion that goes on fails at every check, and a line each time would push the
  // user's history out of a log whose size is controlled.
  void LogMovieFailure(const std::string& Line);

 private:
  void RecordMotionMovie();
  void NumberNewMovie(const std::string& Folder, const std::string& Recorded);
  // The motion button's colour outside a motion indication.
  TColor IdleColor() const;

  TMainWindow& FWindow;
  TControls FControls;
  // The failures said since the last movie was saved.
  std::set<std::string> FFailuresSaid;
  bool FBusy = false;
  // A tick came while a response ran: the motion timer rests until the response ends.
  bool FTickWaiting = false;
  // A tick came inside a step holding the user's input and was put off: the indication waits
  // for the response.
  bool FTickPutOff = false;
  bool FMailAllowed = true;
  int32_t FLabelLeft = 0;
  int32_t FLabelTop = 0;
};
