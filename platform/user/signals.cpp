// SIGTERM, SIGHUP and SIGINT through a self-pipe.

#include "platform/user/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include "platform/user/message.h"

namespace {

int Pipe[2] = {-1, -1};
std::atomic<HWND> Target{nullptr};
// The signal that came while no window was set (0: none); the reader and the installer hand it
// on under Lock.
int PendingSignal = 0;
std::thread Reader;
std::mutex Lock;
struct sigaction PreviousTerm {
}, PreviousHup{}, PreviousInt{};

// Only async-signal-safe calls here: write, and errno restored for the interrupted code.
void OnSignal(int Signal) {
  int Saved = errno;
  unsigned char Byte = static_cast<unsigned char>(Signal);
  [[maybe_unused]] ssize_t Written = write(Pipe[1], &Byte, 1);
  errno = Saved;
}

void ReadSignals() {
  for (;;) {
    unsigned char Byte = 0;
    ssize_t Count = read(Pipe[0], &Byte, 1);
    if (Count < 0 && errno == EINTR) continue;
    // End of the pipe, an error, or the stop byte 0 from RemoveSessionSignals.
    if (Count <= 0 || Byte == 0) return;
    std::lock_guard<std::mutex> Guard(Lock);
    if (HWND Window = Target.load())
      PostMessage(Window, WM_ENDSESSION, TRUE, LPARAM(Byte));
    else
      PendingSignal = Byte;
  }
}

}  // namespace

BOOL InstallSessionSignals(HWND Window) {
  std::lock_guard<std::mutex> Guard(Lock);
  Target = Window;
  if (Window && PendingSignal != 0) {
    PostMessage(Window, WM_ENDSESSION, TRUE, LPARAM(PendingSignal));
    PendingSignal = 0;
  }
  if (Reader.joinable()) return TRUE;
  if (pipe2(Pipe, O_CLOEXEC) != 0) return FALSE;
  Reader = std::thread(ReadSignals);
  struct sigaction Action {};
  Action.sa_handler = OnSignal;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &Action, &PreviousTerm);
  sigaction(SIGHUP, &Action, &PreviousHup);
  // Ctrl+C in the terminal that started the program ends it as the session's end does, saving
  // what it holds; a second Ctrl+C ends it at once, should the first close hang.
  struct sigaction Interrupt = Action;
  Interrupt.sa_flags |= SA_RESETHAND;
  sigaction(SIGINT, &Interrupt, &PreviousInt);
  return TRUE;
}

void RemoveSessionSignals() {
  std::lock_guard<std::mutex> Guard(Lock);
  if (!Reader.joinable()) return;
  sigaction(SIGTERM, &PreviousTerm, nullptr);
  sigaction(SIGHUP, &PreviousHup, nullptr);
  sigaction(SIGINT, &PreviousInt, nullptr);
  unsigned char Stop = 0;
  [[maybe_unused]] ssize_t Written = write(Pipe[1], &Stop, 1);
  Reader.join();
  close(Pipe[0]);
  close(Pipe[1]);
  Pipe[0] = Pipe[1] = -1;
  Target = nullptr;
  PendingSignal = 0;
}
