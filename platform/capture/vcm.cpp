/*
 * Implements the compression manager's decompression calls over TDecompressor objects kept in a
 * process-wide, mutex-guarded table keyed by handle. ICLocate checks the input header (and the
 * output, when given), creates a decompressor for that input and hands out a new handle.
 * ICSendMessage, ICDecompress and ICGetInfo look the handle up with Find and copy caller headers
 * in through ReadHeader. ICM_DECOMPRESS unpacks its record and forwards it to ICDecompress, and
 * ICM_GETINFO forwards to ICGetInfo. ICClose removes the entry.
 */
#include "platform/capture/vcm.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/capture/decompressor.h"

namespace {

// Open decompressors by handle. A handle value is never handed out twice, so a stale handle
// finds nothing instead of another caller's decompressor.
struct TDecompressorTable {
  std::mutex Mutex;
  std::map<uintptr_t, std::unique_ptr<TDecompressor>> Open;
  // Handles count up from this nonzero value, so a valid handle is never null, which is what
  // ICLocate returns on failure.
  uintptr_t NextHandle = 0x1000;
};

TDecompressorTable& Table() {
  static TDecompressorTable Instance;
  return Instance;
}

// The decompressor behind a handle. Only one thread uses a handle at a time, and only ICClose
// removes it, so the pointer stays good for the call.
TDecompressor* Find(HIC Handle) {
  TDecompressorTable& Decompressors = Table();
  std::lock_guard Lock(Decompressors.Mutex);
  // The lock covers only the lookup; the call then uses the decompressor without it.
  const auto Found = Decompressors.Open.find(reinterpret_cast<uintptr_t>(Handle));
  return Found == Decompressors.Open.end() ? nullptr : Found->second.get();
}

// Callers hand BITMAPINFO records; only their header is read, copied out so that an unaligned
// record is fine.
bool ReadHeader(DWORD_PTR Address, BITMAPINFOHEADER& Header) {
  // A null address counts as no header. A biSize smaller than the header rejects the record,
  // although the full header is always copied.
  if (Address == 0) return false;
  std::memcpy(&Header, reinterpret_cast<const void*>(Address), sizeof Header);
  return Header.biSize >= sizeof(BITMAPINFOHEADER);
}

void CopyText(WCHAR* Target, size_t Capacity, const char* Text) {
  size_t Index = 0;
  // Widens each byte to one WCHAR and stops one short of Capacity, so the terminator always fits.
  // For example, Capacity 16 with a 20-character text gives 15 characters and a 0. Capacity must
  // be at least 1.
  for (; Text[Index] && Index + 1 < Capacity; ++Index) Target[Index] = WCHAR(uint8_t(Text[Index]));
  Target[Index] = 0;
}

}  // namespace

HIC ICLocate(DWORD Type, DWORD Handler, LPBITMAPINFOHEADER Input, LPBITMAPINFOHEADER Output, WORD Mode) {
  // Type 0 matches any type.
  if (Type != ICTYPE_VIDEO && Type != 0) return nullptr;
  if (Mode != ICMODE_DECOMPRESS && Mode != ICMODE_FASTDECOMPRESS && Mode != ICMODE_QUERY) return nullptr;
  BITMAPINFOHEADER In{};
  // A null or unreadable Input, or one TDecompressor does not accept, gives no handle.
  if (!ReadHeader(DWORD_PTR(Input), In) || !TDecompressor::Accepts(In)) return nullptr;
  // Handler 0 means any code; otherwise it must equal the input's compression.
  if (Handler != 0 && Handler != In.biCompression) return nullptr;
  BITMAPINFOHEADER Out{};
  // Output is optional; when given, the input and output must be a pair the decompressor produces.
  if (Output && (!ReadHeader(DWORD_PTR(Output), Out) || !TDecompressor::Produces(In, Out))) return nullptr;
  TDecompressorTable& Decompressors = Table();
  std::lock_guard Lock(Decompressors.Mutex);
  // The post-increment happens under the lock, so concurrent callers still get distinct handles.
  const uintptr_t Handle = Decompressors.NextHandle++;
  // The decompressor keeps the located input, which ICGetInfo later reports through Located().
  Decompressors.Open[Handle] = std::make_unique<TDecompressor>(In);
  return reinterpret_cast<HIC>(Handle);
}

LRESULT ICSendMessage(HIC Handle, UINT Message, DWORD_PTR Param1, DWORD_PTR Param2) {
  TDecompressor* Decompressor = Find(Handle);
  if (!Decompressor) return ICERR_BADHANDLE;
  BITMAPINFOHEADER Input{}, Output{};
  switch (Message) {
    case ICM_DECOMPRESS_GET_FORMAT: {
      if (!ReadHeader(Param1, Input) || !TDecompressor::Accepts(Input)) return ICERR_BADFORMAT;
      // Without an output buffer, the answer is the size the caller must supply: the bare header.
      if (Param2 == 0) return LRESULT(sizeof(BITMAPINFOHEADER));
      const BITMAPINFOHEADER Proposed = TDecompressor::ProposedOutput(Input);
      // The whole header is written to Param2, which must hold at least sizeof(BITMAPINFOHEADER)
      // bytes.
      std::memcpy(reinterpret_cast<void*>(Param2), &Proposed, sizeof Proposed);
      return ICERR_OK;
    }
    case ICM_DECOMPRESS_QUERY:
      if (!ReadHeader(Param1, Input) || !TDecompressor::Accepts(Input)) return ICERR_BADFORMAT;
      if (Param2 != 0 && (!ReadHeader(Param2, Output) || !TDecompressor::Produces(Input, Output)))
        return ICERR_BADFORMAT;
      return ICERR_OK;
    case ICM_DECOMPRESS_BEGIN:
      // BEGIN leaves the format checks to Begin itself. Output starts as the proposal, so Param2 0
      // uses it, and a given header overwrites it.
      if (!ReadHeader(Param1, Input)) return ICERR_BADFORMAT;
      Output = TDecompressor::ProposedOutput(Input);
      if (Param2 != 0 && !ReadHeader(Param2, Output)) return ICERR_BADFORMAT;
      return Decompressor->Begin(Input, Output) ? ICERR_OK : ICERR_BADFORMAT;
    // END always reports ICERR_OK.
    case ICM_DECOMPRESS_END:
      Decompressor->End();
      return ICERR_OK;
    case ICM_DECOMPRESS: {
      // Param2 carries the record's size; anything smaller than ICDECOMPRESS is refused before the
      // copy.
      if (Param1 == 0 || Param2 < sizeof(ICDECOMPRESS)) return ICERR_BADPARAM;
      ICDECOMPRESS Request;
      std::memcpy(&Request, reinterpret_cast<const void*>(Param1), sizeof Request);
      // ICDecompress returns a DWORD. Going through int32_t turns a code like ICERR_BADFORMAT back
      // into -2 instead of 4294967294.
      return LRESULT(int32_t(ICDecompress(Handle, Request.dwFlags, Request.lpbiInput, Request.lpInput,
                                          Request.lpbiOutput, Request.lpOutput)));
    }
    case ICM_GETINFO:
      return ICGetInfo(Handle, reinterpret_cast<ICINFO*>(Param1), DWORD(Param2));
    default:
      return ICERR_UNSUPPORTED;
  }
}

DWORD ICDecompress(HIC Handle, DWORD Flags, LPBITMAPINFOHEADER Format, LPVOID Data,
                   LPBITMAPINFOHEADER OutputFormat, LPVOID Bits) {
  TDecompressor* Decompressor = Find(Handle);
  if (!Decompressor) return DWORD(ICERR_BADHANDLE);
  // A frame that needs no picture costs nothing.
  if (Flags & (ICDECOMPRESS_NULLFRAME | ICDECOMPRESS_HURRYUP)) return DWORD(ICERR_OK);
  BITMAPINFOHEADER Input{}, Output{};
  // Both headers are required; a null format gives ICERR_BADFORMAT.
  if (!ReadHeader(DWORD_PTR(Format), Input) || !ReadHeader(DWORD_PTR(OutputFormat), Output) ||
      !TDecompressor::Produces(Input, Output))
    return DWORD(ICERR_BADFORMAT);
  if (!Decompressor->Decompress(Input, static_cast<const uint8_t*>(Data), Output,
                                static_cast<uint8_t*>(Bits)))
    return DWORD(ICERR_ERROR);
  return DWORD(ICERR_OK);
}

LRESULT ICClose(HIC Handle) {
  TDecompressorTable& Decompressors = Table();
  // Closed takes the decompressor out of the table, so it is destroyed when Closed leaves scope,
  // after the mutex is released.
  std::unique_ptr<TDecompressor> Closed;
  {
    std::lock_guard Lock(Decompressors.Mutex);
    const auto Found = Decompressors.Open.find(reinterpret_cast<uintptr_t>(Handle));
    if (Found == Decompressors.Open.end()) return ICERR_BADHANDLE;
    Closed = std::move(Found->second);
    Decompressors.Open.erase(Found);
  }
  return ICERR_OK;
}

LRESULT ICGetInfo(HIC Handle, ICINFO* Info, DWORD Size) {
  TDecompressor* Decompressor = Find(Handle);
  // Returns 0 bytes for an unknown handle, a null Info or a zero Size.
  if (!Decompressor || !Info || Size == 0) return 0;
  ICINFO Filled{};
  Filled.dwSize = sizeof(ICINFO);
  Filled.fccType = ICTYPE_VIDEO;
  Filled.fccHandler = Decompressor->Located().biCompression;
  Filled.dwVersion = 1;
  Filled.dwVersionICM = ICVERSION;
  const std::string Code = FourCCToString(Filled.fccHandler);
  // The name and description are cut to their array sizes, 16 and 128 characters with the
  // terminator.
  CopyText(Filled.szName, 16, Code.c_str());
  CopyText(Filled.szDescription, 128, (Code + " decompressor").c_str());
  CopyText(Filled.szDriver, 128, "korcam");
  // Copies at most Size bytes. For example, Size 8 fills only dwSize and fccType and returns 8.
  const DWORD Copied = Size < sizeof Filled ? Size : DWORD(sizeof Filled);
  std::memcpy(Info, &Filled, Copied);
  return LRESULT(Copied);
}
