/*
 * Keeps the program's clipboard content (text, one bitmap, and byte blobs under CF_SYLK or
 * registered formats) in the TClipboard object, and mirrors it to the desktop store from
 * GetClipboardStore while one is installed. Every write goes through BeginChange and EndChange,
 * which nest through Open and Close. The first change inside an outermost Open..Close empties the
 * old content. Only the Close that brings the count back to zero bumps the sequence number and
 * pushes the whole content to the store. Reads ask the store first and fall back to the local
 * copy.
 */
#include "platform/forms/core/clipboard.h"

#include <algorithm>

#include "platform/forms/graphics/bitmap.h"
#include "platform/forms/graphics/canvas.h"
#include "platform/forms/graphics/graphic.h"
#include "platform/forms/graphics/picture.h"

KORCAM_REGISTER_CLASS(TClipboard)

namespace {

// Process-wide list of registered names; a name's index plus 0xC000 is its format number. It is
// built on first call, so registration works in any order of static initialisation.
std::vector<std::string>& FormatNames() {
  static std::vector<std::string> Names;
  return Names;
}

// The name a format travels under to the desktop's store: a registered format's own name, or
// the name a standard one is known by; empty for text and pictures, which the store takes apart.
std::string FormatName(UINT Format) {
  // With the registered names {"A", "B"}, format 0xC001 gives "B", while 0xC002 or CF_TEXT gives
  // an empty name.
  if (Format == CF_SYLK) return "SYLK";
  const std::vector<std::string>& Names = FormatNames();
  // The Format >= 0xC000 test comes first, so the unsigned subtraction cannot wrap for standard
  // formats.
  return Format >= 0xC000 && Format - 0xC000 < Names.size() ? Names[Format - 0xC000] : std::string();
}

// Formats held as the bytes they are (everything but text and pictures).
bool IsDataFormat(UINT Format) {
  // Any number from 0xC000 up counts, registered or not, and so does CF_SYLK; CF_TEXT, CF_BITMAP
  // and the rest are handled by their own fields.
  return Format == CF_SYLK || Format >= 0xC000;
}

// The clipboard that Clipboard() hands out; nullptr until the first call or a SetClipboard.
TClipboard*& CurrentClipboard() {
  static TClipboard* Instance = nullptr;
  return Instance;
}

}  // namespace

UINT RegisterClipboardFormatA(LPCSTR Name) {
  // A null or empty name registers nothing and yields 0, which is below every registered number.
  if (!Name || !*Name) return 0;
  std::vector<std::string>& Names = FormatNames();
  const std::string Wanted = Name;
  // Linear search, so registering "MyFmt" and later "myfmt" both return the same number, for
  // example 0xC000 when it was the first name.
  for (size_t Index = 0; Index < Names.size(); ++Index) {
    const std::string& Known = Names[Index];
    if (Known.size() == Wanted.size() &&
        std::equal(Known.begin(), Known.end(), Wanted.begin(), [](char A, char B) {
          // Only A to Z are folded (+32 to lower case); every other byte must match exactly, so
          // non-ASCII letters in different case stay distinct.
          return (A >= 'A' && A <= 'Z' ? A + 32 : A) == (B >= 'A' && B <= 'Z' ? B + 32 : B);
        }))
      return UINT(0xC000 + Index);
  }
  // A new name is appended, so its number is 0xC000 plus its index, and numbers stay stable for
  // the life of the process.
  Names.push_back(Wanted);
  return UINT(0xC000 + Names.size() - 1);
}

TClipboard* Clipboard() {
  if (!CurrentClipboard()) CurrentClipboard() = new TClipboard();
  return CurrentClipboard();
}

// The old clipboard is not deleted here; the caller owns it.
TClipboard* SetClipboard(TClipboard* NewClipboard) {
  TClipboard* Old = CurrentClipboard();
  CurrentClipboard() = NewClipboard;
  return Old;
}

TClipboard::TClipboard() = default;
TClipboard::~TClipboard() = default;

void TClipboard::Open() {
  // Only the outermost Open resets the cleared flag, so nested Open calls share one clearing of
  // the old content.
  if (FOpenCount++ == 0) FClearedInOpen = false;
}

void TClipboard::Close() {
  // A Close without a matching Open is ignored, so the count never goes negative.
  if (FOpenCount == 0) return;
  // Publishing happens only when the last Close is reached and something changed (BeginChange or
  // Clear set the flag); an empty Open..Close leaves the sequence number and the store as they
  // were.
  if (--FOpenCount == 0 && FClearedInOpen) {
    ++FSequence;
    PushToStore();
  }
}

void TClipboard::PushToStore() {
  TClipboardStore* Store = GetClipboardStore();
  if (!Store) return;
  // With no formats left (after Clear), the desktop's clipboard is emptied as well.
  if (FFormats.empty()) {
    Store->Clear();
    return;
  }
  TClipboardContent Content;
  // Text is sent only when CF_TEXT is among the formats. A SYLK blob travels under the name
  // "SYLK"; registered blobs travel under their registered names.
  if (std::find(FFormats.begin(), FFormats.end(), CF_TEXT) != FFormats.end()) Content.Text = FText;
  for (const auto& [Format, Bytes] : FData) Content.Data.emplace_back(FormatName(Format), Bytes);
  // A missing bitmap, or one with zero width or height, sends no picture.
  if (FBitmap && FBitmap->Width() > 0 && FBitmap->Height() > 0) {
    // The store takes 32-bit rows, top first.
    TBitmap Rows;
    // The conversion to 32 bits happens on a copy, so the kept bitmap's pixel format is not
    // changed.
    Rows.Assign(FBitmap.get());
    Rows.SetPixelFormat(pf32bit);
    Content.Width = Rows.Width();
    Content.Height = Rows.Height();
    Content.Pixels.resize(size_t(Rows.Width()) * size_t(Rows.Height()));
    for (int Y = 0; Y < Rows.Height(); ++Y) {
      const auto* Row = static_cast<const uint32_t*>(Rows.ScanLine(Y));
      // The mask keeps the low 24 bits of each pixel and drops the top byte. For example,
      // 0xFF123456 is sent as 0x00123456.
      for (int X = 0; X < Rows.Width(); ++X)
        Content.Pixels[size_t(Y) * size_t(Rows.Width()) + size_t(X)] = Row[X] & 0xFFFFFF;
    }
  }
  Store->SetContent(Content);
}

std::string TClipboard::AsText() const {
  // Whenever the store reports any text, that text wins over the local copy. With no store, or
  // with a store that reports none, the last SetAsText value is returned.
  if (TClipboardStore* Store = GetClipboardStore())
    if (std::optional<std::string> Text = Store->Text()) return *Text;
  return FText;
}

TBitmap* TClipboard::Bitmap() {
  TClipboardStore* Store = GetClipboardStore();
  int Width = 0, Height = 0;
  std::vector<uint32_t> Pixels;
  // One request of the store: asking first whether it has a picture would make the paste twice
  // as long with another program that answers slowly.
  if (Store && Store->Picture(Width, Height, Pixels) && Width > 0 && Height > 0) {
    // What another program put there becomes our copy.
    auto Made = std::make_unique<TBitmap>();
    Made->SetPixelFormat(pf32bit);
    Made->SetSize(Width, Height);
    for (int Y = 0; Y < Height; ++Y) {
      auto* Row = static_cast<uint32_t*>(Made->ScanLine(Y));
      // The store's pixels are read row-major, top row first, at index Y * Width + X.
      for (int X = 0; X < Width; ++X) Row[X] = Pixels[size_t(Y) * size_t(Width) + size_t(X)];
    }
    FBitmap = std::move(Made);
  }
  return FBitmap.get();
}

void TClipboard::BeginChange() {
  // Open comes first, so a lone setter outside any Open gets its own Open..Close and replaces the
  // whole content.
  Open();
  // The first change inside one Open..Close replaces the old content; later ones add to it.
  if (!FClearedInOpen) {
    FFormats.clear();
    FText.clear();
    FData.clear();
    FBitmap.reset();
    FClearedInOpen = true;
  }
}

void TClipboard::EndChange() {
  Close();
}

void TClipboard::Clear() {
  // Clear always publishes because it sets the cleared flag. Inside an outer Open it also drops
  // what earlier setters added, and later setters then add to the empty content without clearing
  // it again.
  Open();
  FFormats.clear();
  FText.clear();
  FData.clear();
  FBitmap.reset();
  FClearedInOpen = true;
  Close();
}

void TClipboard::AddFormat(UINT Format) {
  // Formats keep the order of their first addition and never appear twice; FormatCount and Formats
  // read this list.
  if (std::find(FFormats.begin(), FFormats.end(), Format) == FFormats.end()) FFormats.push_back(Format);
}

bool TClipboard::HasFormat(UINT Format) const {
  // Data formats defer to AsFormat, so they follow the same store-and-text rule as reading the
  // bytes.
  if (IsDataFormat(Format)) return AsFormat(Format).has_value();
  if (TClipboardStore* Store = GetClipboardStore()) {
    // While a store is installed, text and picture questions are answered by it alone; other
    // standard formats fall through to the local list.
    if (Format == CF_TEXT || Format == CF_UNICODETEXT) return Store->HasText();
    if (Format == CF_BITMAP || Format == CF_DIB) return Store->HasPicture();
  }
  // Text is offered in both text formats, a picture as a bitmap and as a DIB.
  for (UINT Have : FFormats) {
    if (Have == Format) return true;
    if (Have == CF_TEXT && Format == CF_UNICODETEXT) return true;
    if (Have == CF_BITMAP && Format == CF_DIB) return true;
  }
  return false;
}

void TClipboard::SetAsText(const std::string& Value) {
  BeginChange();
  FText = Value;
  AddFormat(CF_TEXT);
  EndChange();
}

void TClipboard::SetAsFormat(UINT Format, const std::string& Bytes) {
  // Text and picture formats are ignored here without any change or publish.
  if (!IsDataFormat(Format)) return;
  BeginChange();
  auto Found =
      std::find_if(FData.begin(), FData.end(), [Format](const auto& Entry) { return Entry.first == Format; });
  // Setting the same format twice in one Open..Close overwrites its bytes. In a later Open..Close,
  // BeginChange has already dropped the old entry.
  if (Found != FData.end())
    Found->second = Bytes;
  else
    FData.emplace_back(Format, Bytes);
  AddFormat(Format);
  EndChange();
}

std::optional<std::string> TClipboard::AsFormat(UINT Format) const {
  if (TClipboardStore* Store = GetClipboardStore()) {
    // The store is asked first, under the format's name.
    if (std::optional<std::string> Bytes = Store->Data(FormatName(Format))) return Bytes;
    // Ours only while the desktop still holds the text that went with it.
    std::optional<std::string> Text = Store->Text();
    // For example, after SetAsText("x") with a blob beside it, once the store holds "y" the blob
    // is no longer reported.
    if (!Text || *Text != FText) return std::nullopt;
  }
  for (const auto& [Have, Bytes] : FData)
    if (Have == Format) return Bytes;
  return std::nullopt;
}

void TClipboard::Assign(TPersistent* Source) {
  auto Copy = std::make_unique<TBitmap>();
  // A picture is unwrapped to its graphic; a picture without a graphic empties the clipboard.
  if (auto* Picture = dynamic_cast<TPicture*>(Source)) {
    if (!Picture->Graphic()) {
      Clear();
      return;
    }
    Source = Picture->Graphic();
  }
  if (auto* Graphic = dynamic_cast<TGraphic*>(Source)) {
    // A bitmap is copied as it is. Any other graphic is drawn at (0,0) onto a bitmap of the same
    // size.
    if (auto* Bitmap = dynamic_cast<TBitmap*>(Graphic)) {
      Copy->Assign(Bitmap);
    } else {
      Copy->SetSize(Graphic->Width(), Graphic->Height());
      Copy->Canvas()->Draw(0, 0, Graphic);
    }
    BeginChange();
    FBitmap = std::move(Copy);
    AddFormat(CF_BITMAP);
    EndChange();
    return;
  }
  // Sources that are neither pictures nor graphics are left to TPersistent::Assign, and the
  // clipboard is not touched.
  TPersistent::Assign(Source);
}

void TClipboard::AssignTo(TPersistent* Dest) {
  // Bitmap() is called first, so a picture that another program put in the store is picked up
  // before copying.
  TBitmap* Source = Bitmap();
  if (auto* Target = dynamic_cast<TBitmap*>(Dest)) {
    // An empty clipboard leaves a target bitmap sized 0 by 0 rather than unchanged.
    if (Source)
      Target->Assign(Source);
    else
      Target->SetSize(0, 0);
    return;
  }
  if (auto* Picture = dynamic_cast<TPicture*>(Dest)) {
    Picture->SetGraphic(Source);
    return;
  }
  TPersistent::AssignTo(Dest);
}
