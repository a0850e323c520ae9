// The profile functions keep the parsed text of recently used files, keyed by full path. Every
// call outside a batch looks at the file again and reuses the parsed text only when the bytes are
// the same, so a change made by another program is always seen; inside a batch the parsed text
// in memory is the truth until the batch writes it.
//
// Reading the file again for every key would make each read cost the whole file (the program
// reads a few hundred options at start, and the file may be big): a file is read again only
// when its snapshot cannot tell that it is unchanged (filesnapshot.h).
#include "platform/rtl/profile.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/rtl/atomicfile.h"
#include "platform/rtl/filesnapshot.h"
#include "platform/rtl/profiledocument.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/unicode.h"

namespace {

// The form of a file's text on the disk. Some editors save an INI file as UTF-16 behind its
// byte-order mark; such a file is read as text and written back in the same form, so that it
// stays what its editor made of it (a close that wrote UTF-8 into it would leave a file that is
// neither, with the user's settings unread).
enum class TTextForm { Utf8, Utf16LittleEndian, Utf16BigEndian };

struct TProfileFile {
  bool Loaded = false;  // Document reflects Raw
  bool Exists = false;
  TTextForm Form = TTextForm::Utf8;
  std::string Tail;  // the odd last byte of a UTF-16 file, given back as it was
  // The file as Raw was read from it; forgotten after our own writes.
  TFileSnapshot Snapshot;
  std::string Raw;  // the file's bytes as last read or written
  TProfileDocument Document;
  int BatchDepth = 0;
  bool Dirty = false;  // batched changes not written yet
  uint64_t LastUse = 0;
};

// Files not held by a batch are forgotten beyond this many.
constexpr size_t MaxCachedFiles = 8;

std::mutex& ProfileMutex() {
  static std::mutex Instance;
  return Instance;
}

std::map<std::string, TProfileFile>& ProfileFiles() {
  static std::map<std::string, TProfileFile> Instance;
  return Instance;
}

std::string CacheKey(const std::string& FileName) {
  std::string Path = ProfileFilePath(FileName);
  if (Path.empty()) return Path;
  std::error_code Code;
  std::filesystem::path Absolute = std::filesystem::absolute(Path, Code);
  return Code ? Path : Absolute.lexically_normal().string();
}

TProfileFile& Entry(const std::string& Path) {
  static uint64_t UseCounter = 0;
  auto& Files = ProfileFiles();
  TProfileFile& File = Files[Path];
  File.LastUse = ++UseCounter;
  while (Files.size() > MaxCachedFiles) {
    auto Oldest = Files.end();
    for (auto It = Files.begin(); It != Files.end(); ++It)
      if (It->second.BatchDepth == 0 && &It->second != &File &&
          (Oldest == Files.end() || It->second.LastUse < Oldest->second.LastUse))
        Oldest = It;
    if (Oldest == Files.end()) break;
    Files.erase(Oldest);
  }
  return File;
}

TTextForm TextFormOf(std::string_view Bytes) {
  if (Bytes.substr(0, 2) == "\xFF\xFE") return TTextForm::Utf16LittleEndian;
  if (Bytes.substr(0, 2) == "\xFE\xFF") return TTextForm::Utf16BigEndian;
  return TTextForm::Utf8;
}

// The conversions between UTF-16 and the document's UTF-8 give back every byte of a file that a
// write does not touch, a damaged one too: a lone surrogate travels as its three-byte form (which
// no valid UTF-8 holds, so nothing else turns into it), and an odd last byte is kept aside.
void AppendSurrogate(std::string& Text, char16_t Unit) {
  Text += static_cast<char>(0xE0 | (Unit >> 12));
  Text += static_cast<char>(0x80 | ((Unit >> 6) & 0x3F));
  Text += static_cast<char>(0x80 | (Unit & 0x3F));
}

bool IsHighSurrogate(char32_t Unit) {
  return Unit >= 0xD800 && Unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t Unit) {
  return Unit >= 0xDC00 && Unit <= 0xDFFF;
}

std::string Utf16ToText(std::string_view Bytes, TTextForm Form, std::string& Tail) {
  Bytes.remove_prefix(2);
  Tail.assign(Bytes.substr(Bytes.size() & ~size_t(1)));
  const size_t Units = Bytes.size() / 2;
  auto UnitAt = [&](size_t Index) {
    const auto First = static_cast<unsigned char>(Bytes[2 * Index]);
    const auto Second = static_cast<unsigned char>(Bytes[2 * Index + 1]);
    return static_cast<char16_t>(Form == TTextForm::Utf16BigEndian ? First << 8 | Second
                                                                   : Second << 8 | First);
  };
  std::string Text;
  Text.reserve(Units);
  for (size_t Index = 0; Index < Units; ++Index) {
    const char16_t Unit = UnitAt(Index);
    if (IsHighSurrogate(Unit) && Index + 1 < Units && IsLowSurrogate(UnitAt(Index + 1))) {
      Utf8Append(Text, 0x10000 + ((char32_t(Unit) - 0xD800) << 10) + (UnitAt(Index + 1) - 0xDC00));
      ++Index;
    } else if (IsHighSurrogate(Unit) || IsLowSurrogate(Unit)) {
      AppendSurrogate(Text, Unit);
    } else {
      Utf8Append(Text, Unit);
    }
  }
  return Text;
}

std::string TextToUtf16(std::string_view Text, TTextForm Form, const std::string& Tail) {
  std::string Bytes = Form == TTextForm::Utf16BigEndian ? "\xFE\xFF" : "\xFF\xFE";
  Bytes.reserve(2 + 2 * Text.size() + Tail.size());
  auto AppendUnit = [&](char32_t Unit) {
    const char High = static_cast<char>(Unit >> 8), Low = static_cast<char>(Unit & 0xFF);
    Bytes += Form == TTextForm::Utf16BigEndian ? High : Low;
    Bytes += Form == TTextForm::Utf16BigEndian ? Low : High;
  };
  for (size_t Index = 0; Index < Text.size();) {
    const auto Lead = static_cast<unsigned char>(Text[Index]);
    // A surrogate's three-byte form, as the reading made it.
    if (Lead == 0xED && Index + 2 < Text.size() &&
        (static_cast<unsigned char>(Text[Index + 1]) & 0xE0) == 0xA0 &&
        (static_cast<unsigned char>(Text[Index + 2]) & 0xC0) == 0x80) {
      AppendUnit((char32_t(Lead & 0x0F) << 12) | (char32_t(Text[Index + 1] & 0x3F) << 6) |
                 char32_t(Text[Index + 2] & 0x3F));
      Index += 3;
      continue;
    }
    // Bytes that are no UTF-8 (a value the program took from elsewhere) become U+FFFD.
    const char32_t Code = Utf8Decode(Text, Index);
    if (Code >= 0x10000) {
      AppendUnit(0xD800 + ((Code - 0x10000) >> 10));
      AppendUnit(0xDC00 + ((Code - 0x10000) & 0x3FF));
    } else {
      AppendUnit(Code);
    }
  }
  return Bytes + Tail;
}

// Whether Text has at most MaxProfileLines lines (the last one may lack its line end).
bool FitsLineLimit(std::string_view Text) {
  size_t Lines = 0;
  for (size_t At = 0; At < Text.size(); ++At) {
    if (Text[At] == '\r' && At + 1 < Text.size() && Text[At + 1] == '\n') ++At;
    if ((Text[At] == '\r' || Text[At] == '\n') && ++Lines > MaxProfileLines) return false;
  }
  const bool Unended = !Text.empty() && Text.back() != '\r' && Text.back() != '\n';
  return Lines + (Unended ? 1 : 0) <= MaxProfileLines;
}

// Brings File up to date with the disk, unless a batch holds its content. False when the file
// exists but cannot be read: nothing may then be written over it.
bool Refresh(const std::string& Path, TProfileFile& File) {
  if (File.BatchDepth > 0 && File.Loaded) return true;
  if (File.Loaded && File.Exists && File.Snapshot.Unchanged(Path)) return true;
  TFileSnapshot Snapshot;
  Snapshot.Take(Path);
  File.Snapshot.Forget();
  std::string Content;
  switch (ReadFileContent(Path, Content)) {
    case TFileReadResult::Missing:
      if (!File.Loaded || File.Exists || !File.Raw.empty()) {
        File.Document.Parse(std::string_view());
        File.Raw.clear();
      }
      // A file made anew is UTF-8.
      File.Form = TTextForm::Utf8;
      File.Tail.clear();
      File.Exists = false;
      File.Loaded = true;
      return true;
    case TFileReadResult::Read:
      if (!File.Loaded || !File.Exists || Content != File.Raw) {
        const TTextForm Form = TextFormOf(Content);
        std::string Tail;
        const std::string Decoded =
            Form == TTextForm::Utf8 ? std::string() : Utf16ToText(Content, Form, Tail);
        const std::string_view Text = Form == TTextForm::Utf8 ? std::string_view(Content) : Decoded;
        if (!FitsLineLimit(Text)) break;
        File.Document.Parse(Text);
        File.Form = Form;
        File.Tail = std::move(Tail);
        File.Raw = std::move(Content);
      }
      File.Exists = true;
      File.Loaded = true;
      File.Snapshot = Snapshot;
      return true;
    case TFileReadResult::Failed:
      break;
  }
  File.Loaded = false;
  return false;
}

// The file's parsed content for reading, or nullptr when there is none to read.
const TProfileDocument* ReadableDocument(LPCSTR FileName) {
  if (!FileName) return nullptr;
  std::string Path = CacheKey(FileName);
  if (Path.empty()) return nullptr;
  TProfileFile& File = Entry(Path);
  return Refresh(Path, File) ? &File.Document : nullptr;
}

bool Store(const std::string& Path, TProfileFile& File) {
  std::string Text = File.Document.Text();
  if (File.Form != TTextForm::Utf8) Text = TextToUtf16(Text, File.Form, File.Tail);
  // The new file is renamed over the old one, which asks only the folder's permission: a file the
  // user made read-only would be replaced, protection and all, where writing into it is refused.
  // The other way round, a file the user may write in a folder that takes no new file is written
  // in place, as the profile functions write it.
  if (IsReadOnlyFile(Path) || !ReplaceFileContent(Path, Text)) {
    // Outside a batch the document now differs from the disk: read it again next time.
    if (File.BatchDepth == 0) File.Loaded = false;
    return false;
  }
  File.Raw = std::move(Text);
  File.Exists = true;
  File.Dirty = false;
  // The next look reads the file once to learn the identity of what was written.
  File.Snapshot.Forget();
  return true;
}

bool Flush(LPCSTR FileName) {
  bool Result = true;
  std::string Wanted = FileName ? CacheKey(FileName) : std::string();
  for (auto& [Path, File] : ProfileFiles())
    if (File.Dirty && (!FileName || Path == Wanted)) Result = Store(Path, File) && Result;
  return Result;
}

DWORD CopyValue(std::string_view Value, LPSTR Buffer, DWORD Size) {
  if (!Buffer || Size == 0) return 0;
  std::string_view Cut = Utf8TruncateBytes(Value, Size - 1);
  std::memcpy(Buffer, Cut.data(), Cut.size());
  Buffer[Cut.size()] = '\0';
  return static_cast<DWORD>(Cut.size());
}

DWORD CopyList(const std::vector<std::string>& Names, LPSTR Buffer, DWORD Size) {
  if (!Buffer || Size == 0) return 0;
  if (Size == 1) {
    Buffer[0] = '\0';
    return 0;
  }
  size_t At = 0;
  for (const auto& Name : Names) {
    // A nameless section or key ("[]", "=x") would be an empty entry, which a reader of the list
    // takes for its end: every name after it would be lost.
    if (Name.empty()) continue;
    // Each name takes its bytes and a NUL, and the list needs one more NUL at its end.
    if (At + Name.size() + 2 > Size) {
      // At may already stand on the last byte, after a name that just fitted.
      std::string_view Part = Utf8TruncateBytes(Name, At + 2 <= Size ? Size - 2 - At : 0);
      std::memcpy(Buffer + At, Part.data(), Part.size());
      std::memset(Buffer + At + Part.size(), 0, Size - At - Part.size());
      return Size - 2;
    }
    std::memcpy(Buffer + At, Name.data(), Name.size());
    At += Name.size();
    Buffer[At++] = '\0';
  }
  Buffer[At] = '\0';
  if (At == 0) Buffer[1] = '\0';
  return static_cast<DWORD>(At);
}

}  // namespace

std::string ProfileFilePath(const std::string& FileName) {
  if (FileName.empty()) return FileName;
  if (FileName.find('/') == std::string::npos) return ProgramFolder() + FileName;
  return FileName;
}

DWORD GetPrivateProfileStringA(LPCSTR AppName, LPCSTR KeyName, LPCSTR Default, LPSTR ReturnedString,
                               DWORD Size, LPCSTR FileName) {
  std::lock_guard<std::mutex> Lock(ProfileMutex());
  const TProfileDocument* Document = ReadableDocument(FileName);
  if (!AppName)
    return CopyList(Document ? Document->SectionNames() : std::vector<std::string>(), ReturnedString, Size);
  if (!KeyName)
    return CopyList(Document ? Document->KeyNames(AppName) : std::vector<std::string>(), ReturnedString,
                    Size);
  std::string Value;
  if (Document && Document->ReadValue(AppName, KeyName, Value)) return CopyValue(Value, ReturnedString, Size);
  std::string_view Fallback = Default ? Default : "";
  while (!Fallback.empty() && (Fallback.back() == ' ' || Fallback.back() == '\t')) Fallback.remove_suffix(1);
  return CopyValue(Fallback, ReturnedString, Size);
}

std::string GetPrivateProfileStringA(const std::string& AppName, const std::string& KeyName,
                                     const std::string& Default, const std::string& FileName) {
  std::lock_guard<std::mutex> Lock(ProfileMutex());
  const TProfileDocument* Document = ReadableDocument(FileName.c_str());
  std::string Value;
  if (Document && Document->ReadValue(AppName, KeyName, Value)) return Value;
  return Default;
}

bool ProfileKeyExists(const std::string& AppName, const std::string& KeyName, const std::string& FileName) {
  std::lock_guard<std::mutex> Lock(ProfileMutex());
  const TProfileDocument* Document = ReadableDocument(FileName.c_str());
  std::string Value;
  return Document && Document->ReadValue(AppName, KeyName, Value);
}

std::vector<std::string> GetProfileSectionNames(const std::string& FileName) {
  std::lock_guard<std::mutex> Lock(ProfileMutex());
  const TProfileDocument* Document = ReadableDocument(FileName.c_str());
  return Document ? Document->SectionNames() : std::vector<std::string>();
}

std::vector<std::string> GetProfileKeyNames(const std::string& AppName, const std::string& FileName) {
  std::lock_guard<std::mutex> Lock(ProfileMutex());
  const TProfileDocument* Document = ReadableDocument(FileName.c_str());
  return Document ? Document->KeyNames(AppName) : std::vector<std::string>();
}

BOOL WritePrivateProfileStringA(LPCSTR AppName, LPCSTR KeyName, LPCSTR String, LPCSTR FileName) {
  std::lock_guard<std::mutex> Lock(ProfileMutex());
  if (!AppName && !KeyName && !String) return Flush(FileName) ? TRUE : FALSE;
  if (!AppName || !FileName) return FALSE;
  if (!TProfileDocument::CanStoreSection(AppName)) return FALSE;
  if (KeyName && !TProfileDocument::CanStoreKey(KeyName)) return FALSE;
  if (KeyName && String && !TProfileDocument::CanStoreValue(String)) return FALSE;
  std::string Path = CacheKey(FileName);
  if (Path.empty()) return FALSE;
  TProfileFile& File = Entry(Path);
  if (!Refresh(Path, File)) return FALSE;
  bool Changed = !KeyName  ? File.Document.DeleteSection(AppName)
                 : !String ? File.Document.DeleteKey(AppName, KeyName)
                           : File.Document.WriteValue(AppName, KeyName, String);
  if (!Changed) return TRUE;
  if (File.BatchDepth > 0) {
    File.Dirty = true;
    return TRUE;
  }
  return Store(Path, File) ? TRUE : FALSE;
}

TProfileBatch::TProfileBatch(const std::string& FileName) : FPath(CacheKey(FileName)) {
  if (FPath.empty()) return;
  std::lock_guard<std::mutex> Lock(ProfileMutex());
  TProfileFile& File = Entry(FPath);
  // The outermost batch starts from what is on the disk now.
  if (File.BatchDepth == 0) Refresh(FPath, File);
  ++File.BatchDepth;
}

TProfileBatch::~TProfileBatch() {
  if (FPath.empty()) return;
  std::lock_guard<std::mutex> Lock(ProfileMutex());
  TProfileFile& File = Entry(FPath);
  if (--File.BatchDepth > 0) return;
  if (File.Dirty && !Store(FPath, File)) {
    // The changes are lost, as an unbatched failed write loses them; read the disk again.
    File.Dirty = false;
    File.Loaded = false;
  }
}

bool TProfileBatch::Commit() {
  if (FPath.empty()) return false;
  std::lock_guard<std::mutex> Lock(ProfileMutex());
  TProfileFile& File = Entry(FPath);
  return !File.Dirty || Store(FPath, File);
}
