#pragma once
// Whether a file changed since it was last read, without reading it again: for the readers that
// keep a file's parsed content and look at the file before every use (the settings file, the
// registry store), where reading the whole file at every look would make each use cost the file.
//
// A snapshot keeps the file's identity: the same file (device and inode), size, modification and
// change times. Every write to a file sets its change time, which no program can set back, from
// the file system's coarse clock; two writes within one tick of that clock can leave the same
// identity. So a snapshot tells "unchanged" only when the file's change time lay before the file
// system's clock when it was taken (git calls such files "racily clean"); a file changed just now
// must be read and compared until it has been quiet for a tick.

#include <sys/types.h>

#include <ctime>
#include <string>

class TFileSnapshot {
 public:
  // Takes the clock, then the identity of the regular file at Path: call it just before reading
  // the file, so that a change during the read shows at the next look.
  void Take(const std::string& Path);
  // Whether the file is known to be the one read after Take: false when the snapshot could not
  // be trusted, was forgotten, or anything of the identity differs.
  bool Unchanged(const std::string& Path) const;
  // After a write of our own, or a read that failed: the next look reads the file.
  void Forget() { FTrusted = false; }

 private:
  struct TIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = -1;
    timespec Modified{};
    timespec Changed{};
    bool operator==(const TIdentity& Other) const;
  };
  static TIdentity IdentityOf(const std::string& Path);

  TIdentity FIdentity;
  bool FTrusted = false;
};
