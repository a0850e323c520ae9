#pragma once
// The start of the benches of the live picture: the program runs headless in a program folder of
// its own (no settings file of the user's is read or written, the error history is off) on the
// synthetic camera, with the data module and the main window made at their default options. The
// window and the folder go with it. UseCamera switches the camera between formats and sizes.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/capture/fourcc.h"

class THeadlessBench;

struct TFrameSize {
  int32_t Width, Height;
  // "1280x720", the prefix of the benchmarks of that size.
  std::string Name() const;
};

class TCameraBench {
 public:
  // Leaves the program when its folder cannot be made.
  TCameraBench(int& Argc, char** Argv);
  ~TCameraBench();
  TCameraBench(const TCameraBench&) = delete;
  TCameraBench& operator=(const TCameraBench&) = delete;

  // Whether the synthetic camera is connected after the start.
  bool Connected() const;

 private:
  std::string FHome;
  std::unique_ptr<THeadlessBench> FProgram;
};

// Connects a synthetic camera of that format and size, with the video panel at the video size (as
// the window's layout puts it), and no timer running: the benchmark drives the frames. The camera
// the benchmarks last asked for stays connected.
void UseCamera(FOURCC Compression, TFrameSize Size);
