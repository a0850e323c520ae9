#pragma once
// The start of a bench that drives the program's windows: the benchmark library reads its flags,
// the window system runs on the headless screen (as it does without a display) and the
// application is initialized. The screen goes, and the library's flags are released, with it.

#include <memory>

class THeadlessBackend;

class THeadlessBench {
 public:
  THeadlessBench(int& Argc, char** Argv, int ScreenWidth = 1024, int ScreenHeight = 768);
  ~THeadlessBench();
  THeadlessBench(const THeadlessBench&) = delete;
  THeadlessBench& operator=(const THeadlessBench&) = delete;

 private:
  std::unique_ptr<THeadlessBackend> FHeadless;
};
