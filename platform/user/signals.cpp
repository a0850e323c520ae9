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

// The pipe lives as long as the process: a handler already running when the handlers are put
// back may still write its byte, which must never land in a closed or reused descriptor.
int Pipe[2] = {-1, -1};
std::atomic<int> WriteEnd{-1};
std::atomic<HWND> Target{nullptr};
// The signal that came while no window was set (0: none); the reader and the installer hand it
// on under Lock.
int PendingSignal = 0;
std::thread Reader;
std::mutex Lock;
// Installing and removing, one at a time; held while the reader is waited for, which Lock must
// not be (the reader needs Lock to hand on a signal it read before the stop byte).
std::mutex Life;
struct sigaction PreviousTerm {
}, PreviousHup{}, PreviousInt{};

// Only async-signal-safe calls here: write, and errno restored for the interrupted code.
void OnSignal(int Signal) {
  int Saved = errno;
  unsigned char Byte = static_cast<unsigned char>(Signal);
  [[maybe_unused]] ssize_t Written = write(WriteEnd.load(), &Byte, 1);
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
  std::lock_guard<std::mutex> Living(Life);
  std::lock_guard<std::mutex> Guard(Lock);
  Target = Window;
  if (Window && PendingSignal != 0) {
    PostMessage(Window, WM_ENDSESSION, TRUE, LPARAM(PendingSignal));
    PendingSignal = 0;
  }
  if (Reader.joinable()) return TRUE;
  if (Pipe[0] < 0) {
    if (pipe2(Pipe, O_CLOEXEC) != 0) return FALSE;
    WriteEnd = Pipe[1];
  } else {
    // Bytes of signals that came while the last reader was stopping belonged to that end.
    const int Flags = fcntl(Pipe[0], F_GETFL);
    fcntl(Pipe[0], F_SETFL, Flags | O_NONBLOCK);
    unsigned char Stale[64];
    while (read(Pipe[0], Stale, sizeof Stale) > 0) {
    }
    fcntl(Pipe[0], F_SETFL, Flags);
  }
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
  std::lock_guard<std::mutex> Living(Life);
  if (!Reader.joinable()) return;
  sigaction(SIGTERM, &PreviousTerm, nullptr);
  sigaction(SIGHUP, &PreviousHup, nullptr);
  sigaction(SIGINT, &PreviousInt, nullptr);
  unsigned char Stop = 0;
  [[maybe_unused]] ssize_t Written = write(Pipe[1], &Stop, 1);
  Reader.join();
  std::lock_guard<std::mutex> Guard(Lock);
  Target = nullptr;
  PendingSignal = 0;
}
