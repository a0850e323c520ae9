#pragma once
// Holding the user's input back from the messages a step processes inside itself.
//
// A step that processes pending messages in its middle (a layout, a page being switched) can be
// entered again by the keys the user typed ahead of it: Return opening a picture while the list
// is still showing the one before, the zoom keys zooming a picture the step then shows again at
// its natural size. While a hold is on, TApplication::ProcessMessages leaves the keyboard's and
// the mouse's messages queued and handles the rest (timers, paints, posted messages); once the
// last hold ends, the input arrives in the order it was typed. The loop of the program and of a
// modal form take input all the same, so a dialog shown inside a held step still answers.

class TInputHold {
 public:
  TInputHold();
  ~TInputHold();
  TInputHold(const TInputHold&) = delete;
  TInputHold& operator=(const TInputHold&) = delete;
};

// Whether a hold is on (the user-interface thread's).
bool InputHeld();

// Blocks until TApplication::ProcessMessages has something to take. While a hold is on, the
// keyboard's and the mouse's messages already queued do not end the wait: a loop that processes
// messages and waits in turn (a movie being recorded) would otherwise never sleep for as long as
// the hold lasts, taking a processor whole, since the keys it leaves queued are always there.
void WaitUnheldMessage();
