/*
 * Implements the stream classes. The TStream base builds Size, ReadBuffer, WriteBuffer and
 * CopyFrom from the Read, Write and Seek that a descendant supplies. TMemoryStream grows a heap
 * block in 8 KB steps, and TFileStream works on a POSIX descriptor. Read and Write return how many
 * bytes they moved, and only ReadBuffer and WriteBuffer turn a short count into EReadError or
 * EWriteError. Transfers too large for one int32_t count are split into pieces, and a failure to
 * open, create or allocate raises the class library's exception kinds with the texts of
 * rtlconsts.h.
 */
#include "platform/rtl/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/rtl/atomicfile.h"
#include "platform/rtl/format.h"
#include "platform/rtl/rtlconsts.h"

namespace {

// Memory streams grow in steps of 8 KB, so small writes do not reallocate every time.
constexpr int64_t MemoryDelta = 0x2000;
// Far beyond any frame or file the program keeps in memory; a larger request is a corrupt size,
// refused before it reaches the allocator.
constexpr int64_t MaxMemoryStreamSize = int64_t(1) << 40;

// Turns an errno value into the system's text for it, which becomes the reason part of
// SFCreateError and SFOpenError.
std::string OsReason(int Error) {
  return std::error_code(Error, std::generic_category()).message();
}

// The reason given when OpenRegularFile fails with EINVAL, which the constructor treats as a path
// that is not a regular file.
constexpr const char* NotARegularFile = "Not a regular file";

}  // namespace

// ---------------------------------------------------------------------------------------------
// TStream

int64_t TStream::Size() {
  // Works for any descendant through Seek alone: it remembers the position, asks for the offset of
  // the end, then goes back, so the call leaves the position where it was.
  int64_t Saved = Seek(0, soFromCurrent);
  int64_t Result = Seek(0, soFromEnd);
  Seek(Saved, soFromBeginning);
  return Result;
}

void TStream::SetSize(int64_t NewSize) {
  // The base has no storage to resize, so it only moves the position; descendants that hold data
  // override it.
  Seek(NewSize, soFromBeginning);
}

void TStream::ReadBuffer(void* Buffer, int32_t Count) {
  // A short count, whether from the end of the data or a failure, becomes EReadError; a zero count
  // never calls Read.
  if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError(SReadError);
}

void TStream::WriteBuffer(const void* Buffer, int32_t Count) {
  if (Count != 0 && Write(Buffer, Count) != Count) throw EWriteError(SWriteError);
}

int64_t TStream::CopyFrom(TStream& Source, int64_t Count) {
  // Count 0 means the whole source: it is rewound and its full size is copied, so a 100-byte
  // source copies 100 bytes whatever its position was. A source that ends early raises EReadError
  // from ReadBuffer.
  if (Count == 0) {
    Source.SetPosition(0);
    Count = Source.Size();
  }
  const int64_t Result = Count;
  constexpr int32_t ChunkSize = 0xF000;
  // One buffer of at most 0xF000 bytes carries every piece, so a large copy uses bounded memory;
  // it has at least one byte so that data() is valid.
  std::vector<char> Chunk(static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(Count, 1), ChunkSize)));
  while (Count > 0) {
    int32_t Piece = static_cast<int32_t>(std::min<int64_t>(Count, ChunkSize));
    Source.ReadBuffer(Chunk.data(), Piece);
    WriteBuffer(Chunk.data(), Piece);
    Count -= Piece;
  }
  return Result;
}

// ---------------------------------------------------------------------------------------------
// TCustomMemoryStream

void TCustomMemoryStream::SetPointer(void* Memory, int64_t Size) {
  FMemory = Memory;
  FSize = Size;
}

int32_t TCustomMemoryStream::Read(void* Buffer, int32_t Count) {
  // A position at or past the end, which Seek allows, reads nothing.
  if (Count <= 0 || FPosition >= FSize) return 0;
  int64_t Available = std::min<int64_t>(FSize - FPosition, Count);
  std::memcpy(Buffer, static_cast<const char*>(FMemory) + FPosition, static_cast<size_t>(Available));
  FPosition += Available;
  return static_cast<int32_t>(Available);
}

int64_t TCustomMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  // Positions past the end are accepted; only a target below zero fails, returning -1 and leaving
  // the position unchanged.
  int64_t Base = Origin == soFromCurrent ? FPosition : Origin == soFromEnd ? FSize : 0;
  int64_t Target = Base + Offset;
  if (Target < 0) return -1;
  FPosition = Target;
  return FPosition;
}

void TCustomMemoryStream::SaveToStream(TStream& Stream) {
  int64_t Remaining = FSize;
  const char* Source = static_cast<const char*>(FMemory);
  while (Remaining > 0) {
    // WriteBuffer takes an int32_t count, so a block above 1 GiB goes out in 1 GiB pieces.
    int32_t Piece = static_cast<int32_t>(std::min<int64_t>(Remaining, 0x40000000));
    Stream.WriteBuffer(Source, Piece);
    Source += Piece;
    Remaining -= Piece;
  }
}

void TCustomMemoryStream::SaveToFile(const std::string& FileName) {
  TFileStream File(FileName, fmCreate);
  SaveToStream(File);
}

// ---------------------------------------------------------------------------------------------
// TMemoryStream

TMemoryStream::~TMemoryStream() {
  std::free(OwnedMemory());
}

void* TMemoryStream::Realloc(int64_t& NewCapacity) {
  // Rounds up to a multiple of MemoryDelta with a mask, which works because 0x2000 is a power of
  // two: 10000 becomes 16384. The rounded value goes back through the reference, so FCapacity
  // records the real block size.
  if (NewCapacity > 0) NewCapacity = (NewCapacity + MemoryDelta - 1) & ~(MemoryDelta - 1);
  void* Current = OwnedMemory();
  if (NewCapacity == FCapacity) return Current;
  if (NewCapacity == 0) {
    std::free(Current);
    return nullptr;
  }
  // Sizes above MaxMemoryStreamSize never reach the allocator; a failed realloc leaves the old
  // block in place, so the throw loses no data.
  void* Result =
      NewCapacity > MaxMemoryStreamSize ? nullptr : std::realloc(Current, static_cast<size_t>(NewCapacity));
  if (!Result) throw EStreamError(SMemoryStreamError);
  return Result;
}

void TMemoryStream::SetCapacity(int64_t NewCapacity) {
  if (NewCapacity < 0 || NewCapacity > MaxMemoryStreamSize) throw EStreamError(SMemoryStreamError);
  // Memory placed by SetPointer belongs to someone else: move its bytes into a block of our own.
  void* Foreign = FCapacity == 0 ? Memory() : nullptr;
  void* Block = Realloc(NewCapacity);
  // Only the first min(Size, NewCapacity) bytes of the memory placed by SetPointer are copied, and
  // that memory is not freed here.
  if (Foreign && Block) std::memcpy(Block, Foreign, static_cast<size_t>(std::min(Size(), NewCapacity)));
  FCapacity = Block ? NewCapacity : 0;
  // The size shrinks with the capacity, so a smaller capacity cuts off the data beyond it.
  SetPointer(Block, std::min(Size(), FCapacity));
}

void TMemoryStream::SetSize(int64_t NewSize) {
  if (NewSize < 0) throw EStreamError(SMemoryStreamError);
  // The capacity follows the size in both directions, rounded up to 8 KB, and the exact size is
  // set afterwards: SetSize(100) gives a capacity of 8192 and a size of 100.
  SetCapacity(NewSize);
  SetPointer(Memory(), NewSize);
  if (FPosition > NewSize) FPosition = NewSize;
}

void TMemoryStream::Clear() {
  SetCapacity(0);
  SetPointer(nullptr, 0);
  FPosition = 0;
}

int32_t TMemoryStream::Write(const void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  int64_t End = FPosition + Count;
  if (End > Size()) {
    // A capacity of 0 also forces a new block, so a write that extends memory placed by SetPointer
    // lands in a block of the stream's own.
    if (End > FCapacity || FCapacity == 0) {
      // Grow by a quarter more than asked, so a run of appends reallocates rarely.
      int64_t Wanted = End > 0x10000 ? End + End / 4 : End;
      SetCapacity(Wanted);
    }
    SetPointer(Memory(), End);
  }
  std::memcpy(static_cast<char*>(Memory()) + FPosition, Buffer, static_cast<size_t>(Count));
  FPosition = End;
  return Count;
}

void TMemoryStream::LoadFromStream(TStream& Stream) {
  // Reads the whole source from its start, however far it had been read; a source shorter than its
  // Size raises EReadError after this stream has already been resized.
  Stream.SetPosition(0);
  int64_t Count = Stream.Size();
  SetSize(Count);
  char* Target = static_cast<char*>(Memory());
  int64_t Done = 0;
  while (Done < Count) {
    int32_t Piece = static_cast<int32_t>(std::min<int64_t>(Count - Done, 0x40000000));
    Stream.ReadBuffer(Target + Done, Piece);
    Done += Piece;
  }
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
  TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(File);
}

// ---------------------------------------------------------------------------------------------
// TFileStream

TFileStream::TFileStream(const std::string& FileName, uint16_t Mode) : FFileName(FileName) {
  // Creation truncates an existing file and opens it for reading and writing, with mode 0666
  // narrowed by the process umask.
  if (Mode == fmCreate || (Mode & 0xFF00) == fmCreate) {
    FHandle = ::open(FileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FHandle < 0) throw EFCreateError(Format(SFCreateError, FileName, OsReason(errno)));
    return;
  }
  int Flags = O_CLOEXEC;
  // Only the two access bits choose the open flags; share bits such as fmShareDenyWrite change
  // nothing here.
  switch (Mode & 0x0003) {
    case fmOpenWrite:
      Flags |= O_WRONLY;
      break;
    case fmOpenReadWrite:
      Flags |= O_RDWR;
      break;
    default:
      Flags |= O_RDONLY;
      break;
  }
  // A folder opens for reading on Linux, a FIFO waits for its peer and a device may never end: as
  // a file stream each is an error.
  FHandle = OpenRegularFile(FileName, Flags);
  if (FHandle < 0) {
    // errno is taken at once, before Format and OsReason can change it.
    const int Error = errno;
    throw EFOpenError(
        Format(SFOpenError, FileName, Error == EINVAL ? std::string(NotARegularFile) : OsReason(Error)));
  }
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

int32_t TFileStream::Read(void* Buffer, int32_t Count) {
  // Loops because read may return fewer bytes than asked for. EINTR is retried, while end of file
  // or any other error ends the loop with the count so far, which ReadBuffer then reports as
  // EReadError.
  int32_t Done = 0;
  while (Done < Count) {
    ssize_t Got = ::read(FHandle, static_cast<char*>(Buffer) + Done, static_cast<size_t>(Count - Done));
    if (Got < 0 && errno == EINTR) continue;
    if (Got <= 0) break;
    Done += static_cast<int32_t>(Got);
  }
  return Done;
}

int32_t TFileStream::Write(const void* Buffer, int32_t Count) {
  // Same loop for write; a short count goes back to WriteBuffer, which raises EWriteError.
  int32_t Done = 0;
  while (Done < Count) {
    ssize_t Put =
        ::write(FHandle, static_cast<const char*>(Buffer) + Done, static_cast<size_t>(Count - Done));
    if (Put < 0 && errno == EINTR) continue;
    if (Put <= 0) break;
    Done += static_cast<int32_t>(Put);
  }
  return Done;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int Whence = Origin == soFromCurrent ? SEEK_CUR : Origin == soFromEnd ? SEEK_END : SEEK_SET;
  // lseek's -1 on failure is returned as it is; a seek past the end is allowed.
  return static_cast<int64_t>(::lseek(FHandle, static_cast<off_t>(Offset), Whence));
}

void TFileStream::SetSize(int64_t NewSize) {
  // ftruncate cuts the file or extends it with zero bytes; a negative size or a failure raises
  // EWriteError, and afterwards the position sits at the new end.
  if (NewSize < 0 || ::ftruncate(FHandle, static_cast<off_t>(NewSize)) != 0) throw EWriteError(SWriteError);
  Seek(NewSize, soFromBeginning);
}
