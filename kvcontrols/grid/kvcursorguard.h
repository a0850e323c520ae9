#pragma once
// Shows a cursor (the hourglass while a document loads) for as long as the guard lives and puts
// the screen's cursor back afterwards, also when the load ends with an exception.

#include "platform/forms/core/controls.h"

class TkvCursorGuard {
 public:
  explicit TkvCursorGuard(TCursor Cursor);
  ~TkvCursorGuard();
  TkvCursorGuard(const TkvCursorGuard&) = delete;
  TkvCursorGuard& operator=(const TkvCursorGuard&) = delete;

 private:
  TCursor FSaved;
};
