#pragma once
// What the end-to-end tests share: running other programs (the ffmpeg tools, an Xvfb of the
// test's own, a window manager and a tray on it) and finding the program's window there.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace EndToEnd {

std::string ReadFile(const std::filesystem::path& Path);

// Runs a program with the given arguments (no shell) and answers its standard output; nullopt
// when it cannot be started or does not end well.
std::optional<std::string> Capture(const std::vector<std::string>& Arguments);

bool ProgramOnPath(const char* Name);

// An Xvfb of the test's own, on the display number it picks itself.
class TXvfb {
 public:
  TXvfb() = default;
  TXvfb(const TXvfb&) = delete;
  TXvfb& operator=(const TXvfb&) = delete;
  ~TXvfb();
  bool Start();
  const std::string& Name() const { return FName; }

 private:
  pid_t FPid = -1;
  std::string FName;
};

// A helper program on a display (a window manager, a tray), ended with the test.
class TDisplayClient {
 public:
  TDisplayClient(const std::string& Display, const std::vector<std::string>& Arguments);
  TDisplayClient(const TDisplayClient&) = delete;
  TDisplayClient& operator=(const TDisplayClient&) = delete;
  ~TDisplayClient();
  bool Started() const { return FPid > 0; }

 private:
  pid_t FPid = -1;
};

// Starts the program (the test tree's build) with a program folder of its own, the back end and
// display given (no display: none) and the further environment variables in Extra; its output
// goes to stdout.txt and stderr.txt in the folder. Its process id, or -1.
pid_t LaunchProgram(const std::filesystem::path& Folder, const std::string& Backend,
                    const std::string& Display, const std::vector<std::string>& Extra);

// The program's window on the display (its title names the program), also when a window manager
// has put it into a frame of its own; 0 when there is none.
Window FindProgramWindow(Display* Connection);

}  // namespace EndToEnd
