#pragma once
// The file-size limit's signal. Kept apart from the session signals: it is a setting of the
// process, made once at the program's start, that no window hears of.

// A write past the file-size limit the user runs under (ulimit -f) raises SIGXFSZ, which ends the
// program at once: the settings of the run are lost, and a picture or movie is left half-written
// under its temporary name. Ignored, the write fails with EFBIG instead, and the writer reports it
// as it reports a full disk. A program calls this once, before it writes anything.
void IgnoreFileSizeLimitSignal();
