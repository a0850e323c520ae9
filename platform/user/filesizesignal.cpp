/*
 * Sets SIGXFSZ's action to ignore, with an empty signal mask.
 */
#include "platform/user/filesizesignal.h"

#include <signal.h>

void IgnoreFileSizeLimitSignal() {
  struct sigaction Action {};
  Action.sa_handler = SIG_IGN;
  sigemptyset(&Action.sa_mask);
  sigaction(SIGXFSZ, &Action, nullptr);
}
