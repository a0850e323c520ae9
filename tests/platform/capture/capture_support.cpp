/*
 * Helpers for the capture tests: a reference still scene from RenderSyntheticScene, a pixel
 * comparison at probe points on that scene, a real-time wait on a condition, and a driver that
 * steps a manual clock one frame at a time. DriveStream builds on WaitUntil to run a stream paced
 * by the clock to its end.
 */
#include "tests/platform/capture/capture_support.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace CaptureTest {

std::vector<std::pair<int, int>> ProbePoints(int Width, int Height) {
  std::vector<std::pair<int, int>> Points;
  const int BarRow = Height / 3;
  // Each bar is probed at its middle on the row a third of the way down: a width of 96 gives x =
  // 6, 18, and so on up to 90.
  for (int Bar = 0; Bar < 8; ++Bar) Points.emplace_back((2 * Bar + 1) * Width / 16, BarRow);
  const int RampRow = Height * 5 / 6;
  for (int Step = 1; Step < 8; ++Step) Points.emplace_back(Step * Width / 8, RampRow);
  return Points;
}

std::vector<uint8_t> StillScene(int Width, int Height) {
  std::vector<uint8_t> Bgr;
  RenderSyntheticScene(0, false, Width, Height, Bgr);
  return Bgr;
}

void ExpectDibNear(const uint8_t* Bits, int Width, int Height, int BitCount, bool BottomUp,
                   const std::vector<uint8_t>& Bgr, int Tolerance) {
  const int Bytes = BitCount / 8;
  // Rows are padded to four bytes: 50 pixels of 24 bits take 150 bytes, padded to ((1200+31)/32)*4
  // = 152.
  const int Stride = ((Width * BitCount + 31) / 32) * 4;
  int Reported = 0;
  for (const auto& [X, Y] : ProbePoints(Width, Height)) {
    const uint8_t* Actual = Bits + size_t(BottomUp ? Height - 1 - Y : Y) * Stride + size_t(X) * Bytes;
    const uint8_t* Expected = Bgr.data() + (size_t(Y) * Width + X) * 3;
    for (int Channel = 0; Channel < 3; ++Channel) {
      // Every differing channel still fails the test, but only the first five are described.
      if (std::abs(int(Actual[Channel]) - int(Expected[Channel])) > Tolerance && Reported++ < 5)
        ADD_FAILURE() << "pixel (" << X << ", " << Y << ") channel " << Channel << ": "
                      << int(Actual[Channel]) << ", expected " << int(Expected[Channel]) << " +- "
                      << Tolerance;
    }
  }
}

bool WaitUntil(const std::function<bool()>& Ready) {
  // 10000 tries at one millisecond or more each give about ten seconds before the last check.
  for (int Attempt = 0; Attempt < 10000; ++Attempt) {
    if (Ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return Ready();
}

bool DriveStream(TManualClock& Clock, const std::function<bool()>& Capturing,
                 const std::function<int()>& Progress, uint64_t Step, int MaxSteps) {
  for (int Steps = 0; Steps < MaxSteps; ++Steps) {
    // Waits until the capture thread waits on the clock or the stream has ended. The clock moves
    // only then, so it never runs ahead of a frame.
    if (!WaitUntil([&] { return !Capturing() || Clock.WaiterCount() > 0; })) return false;
    if (!Capturing()) return true;
    const int Before = Progress();
    Clock.Advance(Step);
    if (!WaitUntil([&] { return !Capturing() || Progress() != Before; })) return false;
  }
  return false;
}

}  // namespace CaptureTest
