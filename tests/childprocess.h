#pragma once
// Programs a test starts for its own use (an X server, a window manager or panel, the program
// under test) that end with the test program: a test program that crashes, or that its time limit
// kills, leaves none of them running.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

struct TChildSpawn {
  // The program first, found on PATH when it names no folder.
  std::vector<std::string> Arguments;
  // Empty: the test program's own environment.
  std::vector<std::string> Environment;
  // Descriptors of the test program the child gets under another number: {ours, the child's}.
  std::vector<std::pair<int, int>> Descriptors;
  // Descriptors the child gets on a file: descriptor 0 opens it for reading, any other for
  // writing (created, emptied). "/dev/null" silences one.
  std::vector<std::pair<int, std::string>> Files;
};

// The child's process id, or -1 when it cannot be started. The child is killed when the thread
// that started it ends, so a test starts its programs on the thread that runs the test.
pid_t SpawnTiedChild(const TChildSpawn& Spawn);
