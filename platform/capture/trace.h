#pragma once
// Diagnostics of the capture library: off unless KORCAM_TRACE names the channel ("capture",
// "v4l2", "avi", "frames"; "all" for every channel). Lines go to standard error. The "frames"
// channel gives a line for every frame delivered or dropped, with its tick, for measuring the
// rate a program really gets (bench/live_path.sh reads it).

#include <string>

enum class TCaptureTraceChannel { Capture, V4L2, Avi, Frames };

bool CaptureTraceEnabled(TCaptureTraceChannel Channel);
void CaptureTrace(TCaptureTraceChannel Channel, const std::string& Text);

#define KORCAM_CAPTURE_TRACE(Channel, Text)                 \
  do {                                                      \
    if (CaptureTraceEnabled(TCaptureTraceChannel::Channel)) \
      CaptureTrace(TCaptureTraceChannel::Channel, Text);    \
  } while (false)
