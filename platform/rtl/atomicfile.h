#pragma once
// Whole-file reading and crash-safe replacing, for the files the program must never leave
// half-written (the settings file, the registry store).

#include <cstddef>
#include <string>
#include <string_view>

enum class TFileReadResult { Read, Missing, Failed };

// What ReadFileContent reads at most unless told otherwise: far more than any settings file,
// registry store or desktop entry holds, far less than a machine's memory.
constexpr size_t DefaultMaxFileBytes = size_t(64) << 20;

// Reads the whole file into Content. Only a regular file is read (a link is followed): a FIFO
// would hold the reader until somebody writes into it, and a device such as /dev/zero never ends.
// Missing: there is no such file (Content is emptied); Failed: it exists but cannot be read (not
// a regular file, more than MaxBytes, no permission, an I/O error; Content is emptied).
TFileReadResult ReadFileContent(const std::string& Path, std::string& Content,
                                size_t MaxBytes = DefaultMaxFileBytes);

// Opens the file at Path (a link is followed) with the given access flags when it is a regular
// file; -1 otherwise, errno saying why: EISDIR for a folder, EINVAL for anything else that is no
// regular file. Whatever a name says, a FIFO would hold its opener until somebody writes into it,
// and a device such as /dev/zero never ends: neither can be read as a picture, a movie or a text.
// The descriptor is closed on exec and reads as any file does (it blocks).
int OpenRegularFile(const std::string& Path, int Flags);

// Replaces the file at Path with Content so that every reader, and the disk after a crash, sees
// either the old file or the new one: the content goes to a new file beside it, is flushed to
// the disk and is then renamed over the old name. An existing file's permissions are kept; a
// symbolic link is followed and the file it points at is replaced. Returns false on any failure,
// leaving the old file as it was and no temporary file behind; Error (when given) gets the reason
// alone ("No space left on device"), for the caller's message that names the file.
bool WriteFileAtomically(const std::string& Path, std::string_view Content, std::string* Error = nullptr);

// Replaces the content of the file at Path as WriteFileAtomically does wherever its folder takes
// a new file. A folder that refuses one (the user may not write into it) while the file itself
// may be written (a settings file or a log made writable in a protected folder) gets the file's
// own bytes rewritten instead: the disk is first asked for the room, so that a full disk still
// fails with the old content whole, but a reader at that moment may see part of the rewrite.
// Without the file, such a folder cannot take it: false, and nothing is made.
bool ReplaceFileContent(const std::string& Path, std::string_view Content, std::string* Error = nullptr);

// True for a regular file that nobody may write into, the way a user marks a file to keep it
// from changing. The replacing writes above ask only the folder's permission (the new file is
// renamed over the old one), so a caller that must honour the mark asks this first.
bool IsReadOnlyFile(const std::string& Path);

// The name of a temporary file beside Path that belongs to this process (".<name>.tmp-<pid>-<tag>"):
// what WriteFileAtomically writes into before the rename, and what a caller that stages a file
// of its own names it, so that RemoveStaleTemporaryFiles knows it. A name too long to leave room
// for the rest within a folder entry's 255 bytes is cut and ends in a digest of the whole.
std::string TemporaryNameBeside(const std::string& Path, const std::string& Tag);
// Removes the temporary files in Folder that a process which no longer runs left behind (a kill
// between the write and the rename). Those of a process that still runs are left alone. Returns
// how many went.
int RemoveStaleTemporaryFiles(const std::string& Folder);

// For fuzzers and benchmarks on scratch files: skip the flushes to the disk (on by default).
void SetAtomicWriteSync(bool Enabled);

// For tests: makes the next WriteFileAtomically fail at the given step, the way a folder the user
// may not write into (Create), a full disk or a vanished folder would: once, or every write until
// the fault is set back to None (a disk that stays full, so a writer that tries again fails again).
enum class TAtomicWriteFault { None, Create, Write, Sync, Rename };
enum class TAtomicWriteFaultDuration { Once, UntilCleared };
void SetAtomicWriteFault(TAtomicWriteFault Fault,
                         TAtomicWriteFaultDuration Duration = TAtomicWriteFaultDuration::Once);
