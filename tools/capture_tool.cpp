// Lists the capture drivers and records a few seconds from one of them into an AVI file, through
// the same capture window messages the program uses. Works with the synthetic camera on a
// machine without a camera.
//
//   capture_tool list
//   capture_tool record [-d INDEX] [-s SECONDS] [-r FRAMES_PER_SECOND] [-z WIDTHxHEIGHT] FILE.avi

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/capture/capture.h"
#include "platform/capture/videoformat.h"
#include "platform/rtl/clock.h"
#include "platform/user/user.h"

namespace {

// Returns 2 for a bad command line, which keeps it apart from the 1 that Record returns when
// capturing fails.
int Usage() {
  std::fprintf(stderr,
               "usage: capture_tool list\n"
               "       capture_tool record [-d INDEX] [-s SECONDS] [-r FPS] [-z WIDTHxHEIGHT] FILE.avi\n");
  return 2;
}

int List() {
  int Found = 0;
  // Probes driver indices 0 to 9 and skips the ones that do not answer instead of stopping at the
  // first gap, so a driver at index 3 is listed even when 1 and 2 are empty.
  for (UINT Index = 0; Index < 10; ++Index) {
    char Name[80], Version[80];
    if (!capGetDriverDescriptionA(Index, Name, sizeof Name, Version, sizeof Version)) continue;
    std::printf("%u: %s %s\n", Index, Name, Version);
    ++Found;
  }
  if (Found == 0) std::printf("no capture drivers\n");
  return 0;
}

// These defaults apply when no flag is given; main rejects values outside 0 to 3600 seconds, 1 to
// 60 frames a second and positive sizes.
struct TRecordOptions {
  int Driver = -1;  // -1: the last one listed (the synthetic camera when nothing else is there)
  int Seconds = 3;
  int Rate = 10;
  int Width = 320;
  int Height = 240;
  std::string File;
};

// Sends a capture message whose wParam is the size of the structure and whose lParam is its
// address.
template <typename TRecord>
LRESULT SendRecord(HWND Window, UINT Message, TRecord& Record) {
  return SendMessageA(Window, Message, sizeof(TRecord), reinterpret_cast<LPARAM>(&Record));
}

int Record(const TRecordOptions& Options) {
  int Driver = Options.Driver;
  // Without -d, the loop keeps the last index that answers; with drivers at 0 and 3 it picks 3.
  if (Driver < 0)
    for (UINT Index = 0; Index < 10; ++Index)
      if (capGetDriverDescriptionA(Index, nullptr, 0, nullptr, 0)) Driver = int(Index);
  if (Driver < 0) {
    std::fprintf(stderr, "capture_tool: no capture driver\n");
    return 1;
  }

  // The main window is never shown and exists only as the parent of the child capture window.
  WNDCLASSA Class{};
  Class.lpfnWndProc = DefWindowProcA;
  Class.lpszClassName = "CaptureToolWindow";
  RegisterClassA(&Class);
  const HWND Main = CreateWindowExA(0, "CaptureToolWindow", "capture_tool", WS_OVERLAPPED, 0, 0,
                                    Options.Width, Options.Height, nullptr, nullptr, nullptr, nullptr);
  const HWND Capture =
      capCreateCaptureWindowA("capture_tool", WS_CHILD, 0, 0, Options.Width, Options.Height, Main, 0);
  if (!Main || !Capture) {
    std::fprintf(stderr, "capture_tool: cannot create the capture window\n");
    return 1;
  }
  int Result = 1;
  // The driver must be connected before any format, setup or file message means anything; on
  // failure Result stays 1.
  if (!SendMessageA(Capture, WM_CAP_DRIVER_CONNECT, WPARAM(Driver), 0)) {
    std::fprintf(stderr, "capture_tool: driver %d does not connect\n", Driver);
  } else {
    // Asks for 24-bit RGB at the requested size; a refusal is only reported, and the status read
    // next gives the size the driver actually uses.
    BITMAPINFOHEADER Wanted = MakeVideoFormat(BI_RGB, Options.Width, Options.Height, 24);
    if (!SendRecord(Capture, WM_CAP_SET_VIDEOFORMAT, Wanted))
      std::fprintf(stderr, "capture_tool: the driver keeps its own format\n");
    CAPSTATUS Status{};
    SendRecord(Capture, WM_CAP_GET_STATUS, Status);
    CAPTUREPARMS Parameters{};
    SendRecord(Capture, WM_CAP_GET_SEQUENCE_SETUP, Parameters);
    // With the default 10 frames a second this is 100000 microseconds; main's range check keeps
    // Rate from being zero.
    Parameters.dwRequestMicroSecPerFrame = DWORD(1000000 / Options.Rate);
    // Yielding lets WM_CAP_SEQUENCE return while capture goes on, the time limit ends it after
    // Seconds, and with the mouse and key aborts off, user input cannot stop it early.
    Parameters.fYield = TRUE;
    Parameters.fLimitEnabled = TRUE;
    Parameters.wTimeLimit = UINT(Options.Seconds);
    Parameters.fAbortLeftMouse = Parameters.fAbortRightMouse = FALSE;
    Parameters.vKeyAbort = 0;
    SendRecord(Capture, WM_CAP_SET_SEQUENCE_SETUP, Parameters);
    // The file name must be set before the sequence starts, because the capture writes into it.
    SendMessageA(Capture, WM_CAP_FILE_SET_CAPTURE_FILEA, 0, reinterpret_cast<LPARAM>(Options.File.c_str()));
    std::printf("recording %d s at %d frames a second, %u x %u, into %s\n", Options.Seconds, Options.Rate,
                Status.uiImageWidth, Status.uiImageHeight, Options.File.c_str());
    if (!SendMessageA(Capture, WM_CAP_SEQUENCE, 0, 0)) {
      std::fprintf(stderr, "capture_tool: the recording does not start\n");
    } else {
      // Wait while capturing, as the program does: ask the status, let messages through, repeat.
      for (;;) {
        // Stops when the status query fails or the capture has ended; Status then holds the last
        // successful read, which the report below uses.
        if (!SendRecord(Capture, WM_CAP_GET_STATUS, Status) || !Status.fCapturingNow) break;
        MSG Message;
        while (PeekMessageA(&Message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&Message);
        Sleep(20);
      }
      std::printf("%u frames recorded, %u dropped\n", Status.dwCurrentVideoFrame,
                  Status.dwCurrentVideoFramesDropped);
      // Success means the capture file exists, not that any frame was kept.
      Result = Status.fCapFileExists ? 0 : 1;
      if (Result != 0) std::fprintf(stderr, "capture_tool: no movie was written\n");
    }
  }
  // Destroying the parent also destroys the child capture window.
  DestroyWindow(Main);
  return Result;
}

}  // namespace

int main(int Count, char** Arguments) {
  if (Count < 2) return Usage();
  const std::string Command = Arguments[1];
  if (Command == "list") return List();
  if (Command != "record") return Usage();
  TRecordOptions Options;
  // A flag without a following argument falls through to Usage, and so does a second file name or
  // an unknown flag.
  for (int Index = 2; Index < Count; ++Index) {
    const std::string Argument = Arguments[Index];
    const bool HasValue = Index + 1 < Count;
    if (Argument == "-d" && HasValue) {
      Options.Driver = std::atoi(Arguments[++Index]);
    } else if (Argument == "-s" && HasValue) {
      Options.Seconds = std::atoi(Arguments[++Index]);
    } else if (Argument == "-r" && HasValue) {
      Options.Rate = std::atoi(Arguments[++Index]);
    } else if (Argument == "-z" && HasValue) {
      // For example, "640x480" gives Width 640 and Height 480; anything that does not yield two
      // numbers is a usage error.
      if (std::sscanf(Arguments[++Index], "%dx%d", &Options.Width, &Options.Height) != 2) return Usage();
    } else if (!Argument.empty() && Argument[0] != '-' && Options.File.empty()) {
      Options.File = Argument;
    } else {
      return Usage();
    }
  }
  // atoi turns a non-numeric value into 0, so a bad -r is caught here as a rate below 1.
  if (Options.File.empty() || Options.Seconds < 0 || Options.Seconds > 3600 || Options.Rate < 1 ||
      Options.Rate > 60 || Options.Width <= 0 || Options.Height <= 0)
    return Usage();
  return Record(Options);
}
