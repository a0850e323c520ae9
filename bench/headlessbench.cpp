/*
 * Construction runs in order: the benchmark flags are parsed from Argc and Argv, then the headless
 * screen is made, then the application is initialized. On destruction the library shuts down
 * before FHeadless frees the screen.
 */
#include "bench/headlessbench.h"

#include <benchmark/benchmark.h>

#include "platform/backends/headless/headless.h"
#include "platform/forms/core/application.h"

THeadlessBench::THeadlessBench(int& Argc, char** Argv, int ScreenWidth, int ScreenHeight) {
  benchmark::Initialize(&Argc, Argv);
  FHeadless = std::make_unique<THeadlessBackend>(ScreenWidth, ScreenHeight);
  Application->Initialize();
}

THeadlessBench::~THeadlessBench() {
  benchmark::Shutdown();
}
