#include "platform/rtl/profiledocument.h"

#include <algorithm>

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool IsBlankByte(char C) {
  return C == ' ' || C == '\t' || C == '\v' || C == '\f';
}

// A NUL byte is no text: a crash can leave a run of them where blocks of the file were never
// written, and a damaged byte may be one. Around a line's content, its names and its value they
// count as blanks, so that the header or key beside them keeps its meaning; the bytes themselves
// stay in the file.
std::string_view TrimDamage(std::string_view Text) {
  auto Skipped = [](char C) { return C == '\0' || IsBlankByte(C); };
  while (!Text.empty() && Skipped(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && Skipped(Text.back())) Text.remove_suffix(1);
  return Text;
}

char FoldAscii(char C) {
  return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

}  // namespace

std::string_view TProfileDocument::TrimBlanks(std::string_view Text) {
  while (!Text.empty() && IsBlankByte(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsBlankByte(Text.back())) Text.remove_suffix(1);
  return Text;
}

bool TProfileDocument::SameName(std::string_view Left, std::string_view Right) {
  Left = TrimBlanks(Left);
  Right = TrimBlanks(Right);
  if (Left.size() != Right.size()) return false;
  for (size_t Index = 0; Index < Left.size(); ++Index)
    if (FoldAscii(Left[Index]) != FoldAscii(Right[Index])) return false;
  return true;
}

TProfileDocument::TLine TProfileDocument::MakeLine(std::string Text, std::string End) {
  TLine Line;
  Line.Text = std::move(Text);
  Line.End = std::move(End);
  std::string_view Content = TrimDamage(Line.Text);
  if (Content.empty()) {
    Line.Kind = TLineKind::Blank;
  } else if (Content.front() == '[') {
    Line.Kind = TLineKind::Section;
    Content.remove_prefix(1);
    size_t Close = Content.find(']');
    Line.Name = std::string(TrimDamage(Content.substr(0, Close)));
  } else if (Content.front() == ';') {
    Line.Kind = TLineKind::Comment;
  } else {
    Line.Kind = TLineKind::Key;
    Line.Name = std::string(TrimDamage(Content.substr(0, Content.find('='))));
  }
  return Line;
}

std::string TProfileDocument::FoldedName(std::string_view Name) {
  Name = TrimBlanks(Name);
  std::string Folded(Name);
  for (char& C : Folded) C = FoldAscii(C);
  return Folded;
}

std::string TProfileDocument::KeyIndexName(const std::string& FoldedSection, std::string_view Key) {
  // The section's length first: names may hold any byte, so no separator would do.
  return std::to_string(FoldedSection.size()) + ":" + FoldedSection + FoldedName(Key);
}

TProfileDocument::TIndex& TProfileDocument::Index() const {
  if (FIndex.Built) return FIndex;
  FIndex = TIndex();
  FIndex.Built = true;
  // The index hands out lines the writers then change, through a document the readers see as
  // unchanged.
  TLines& Lines = const_cast<TLines&>(FLines);
  const std::string* Section = nullptr;
  for (TLineRef Line = Lines.begin(); Line != Lines.end(); ++Line) {
    if (Line->Kind == TLineKind::Section) {
      auto& Entry = *FIndex.Headers.try_emplace(FoldedName(Line->Name)).first;
      Entry.second.push_back(Line);
      Section = &Entry.first;
    } else if (Line->Kind == TLineKind::Key && Section) {
      FIndex.Keys.try_emplace(KeyIndexName(*Section, Line->Name), Line);
    }
  }
  return FIndex;
}

const std::vector<TProfileDocument::TLineRef>* TProfileDocument::Headers(
    const std::string& FoldedSection) const {
  const TIndex& Found = Index();
  const auto Entry = Found.Headers.find(FoldedSection);
  return Entry == Found.Headers.end() ? nullptr : &Entry->second;
}

TProfileDocument::TLineRef TProfileDocument::FindKey(std::string_view Section, std::string_view Key) const {
  const TIndex& Found = Index();
  const auto Entry = Found.Keys.find(KeyIndexName(FoldedName(Section), Key));
  return Entry == Found.Keys.end() ? const_cast<TLines&>(FLines).end() : Entry->second;
}

TProfileDocument::TLineRef TProfileDocument::InsertionPoint(const std::string& FoldedSection) const {
  TIndex& Found = Index();
  const auto Known = Found.Last.find(FoldedSection);
  if (Known != Found.Last.end()) return Known->second;
  // After the first section's last non-blank line, so the blank lines before the next section
  // stay between the sections.
  TLineRef Last = Found.Headers.at(FoldedSection).front();
  for (TLineRef Line = std::next(Last); Line != FLines.end() && Line->Kind != TLineKind::Section; ++Line)
    if (Line->Kind != TLineKind::Blank) Last = Line;
  Found.Last.emplace(FoldedSection, Last);
  return Last;
}

void TProfileDocument::Parse(std::string_view Text) {
  FLines.clear();
  FIndex = TIndex();
  FByteOrderMark.clear();
  FLineEnd = "\r\n";
  if (Text.substr(0, ByteOrderMark.size()) == ByteOrderMark) {
    FByteOrderMark = ByteOrderMark;
    Text.remove_prefix(ByteOrderMark.size());
  }
  bool LineEndKnown = false;
  size_t At = 0;
  while (At < Text.size()) {
    size_t Stop = Text.find_first_of("\r\n", At);
    if (Stop == std::string_view::npos) {
      FLines.push_back(MakeLine(std::string(Text.substr(At)), std::string()));
      break;
    }
    // CR CR LF is one line end: the mark of a file whose CR LF ends went through a conversion
    // to CR LF once more. Taken as a CR and a blank line, it made CR the file's line end, and the
    // lines a write adds were joined to their neighbours for every other reader of the file.
    const std::string_view Rest = Text.substr(Stop);
    const size_t EndLength = Rest.starts_with("\r\r\n") ? 3 : Rest.starts_with("\r\n") ? 2 : 1;
    std::string End(Text.substr(Stop, EndLength));
    if (!LineEndKnown) {
      FLineEnd = EndLength == 3 ? "\r\n" : End;
      LineEndKnown = true;
    }
    FLines.push_back(MakeLine(std::string(Text.substr(At, Stop - At)), std::move(End)));
    At = Stop + EndLength;
  }
}

std::string TProfileDocument::Text() const {
  std::string Result = FByteOrderMark;
  for (const auto& Line : FLines) {
    Result += Line.Text;
    Result += Line.End;
  }
  return Result;
}

bool TProfileDocument::ReadValue(std::string_view Section, std::string_view Key, std::string& Value) const {
  const TLineRef Line = FindKey(Section, Key);
  if (Line == FLines.end()) return false;
  std::string_view Text = Line->Text;
  size_t Equals = Text.find('=');
  std::string_view Raw = Equals == std::string_view::npos ? std::string_view() : Text.substr(Equals + 1);
  // NUL bytes around the value are blanks; past its first character the value is a C string to
  // every reader of such files: a NUL byte (a damaged or hand-edited file) ends it, so what the
  // program uses is what it writes back.
  Raw = TrimDamage(Raw);
  Raw = TrimBlanks(Raw.substr(0, Raw.find('\0')));
  if (Raw.size() >= 2 && (Raw.front() == '"' || Raw.front() == '\'') && Raw.back() == Raw.front())
    Raw = Raw.substr(1, Raw.size() - 2);
  Value.assign(Raw);
  return true;
}

std::vector<std::string> TProfileDocument::SectionNames() const {
  std::vector<std::string> Names;
  for (const TLine& Line : FLines) {
    if (Line.Kind != TLineKind::Section) continue;
    // Named in its first spelling, where the first header of its name stands.
    const std::vector<TLineRef>& Same = *Headers(FoldedName(Line.Name));
    if (&*Same.front() == &Line) Names.push_back(Line.Name);
  }
  return Names;
}

std::vector<std::string> TProfileDocument::KeyNames(std::string_view Section) const {
  std::vector<std::string> Names;
  const std::string Folded = FoldedName(Section);
  const std::vector<TLineRef>* Same = Headers(Folded);
  if (!Same) return Names;
  const TIndex& Found = Index();
  for (const TLineRef& Header : *Same)
    for (TLineRef Line = std::next(Header); Line != FLines.end() && Line->Kind != TLineKind::Section; ++Line)
      // Each key once: where the reader finds it.
      if (Line->Kind == TLineKind::Key && Found.Keys.at(KeyIndexName(Folded, Line->Name)) == Line)
        Names.push_back(Line->Name);
  return Names;
}

bool TProfileDocument::SectionExists(std::string_view Section) const {
  return Headers(FoldedName(Section)) != nullptr;
}

void TProfileDocument::EnsureLastLineEnded() {
  if (!FLines.empty() && FLines.back().End.empty()) FLines.back().End = FLineEnd;
}

bool TProfileDocument::WriteValue(std::string_view Section, std::string_view Key, std::string_view Value) {
  Section = TrimBlanks(Section);
  Key = TrimBlanks(Key);
  const TLineRef Existing = FindKey(Section, Key);
  if (Existing != FLines.end()) {
    std::string Text = Existing->Name + "=" + std::string(Value);
    if (Text == Existing->Text) return false;
    Existing->Text = std::move(Text);
    return true;
  }
  const std::string Folded = FoldedName(Section);
  const std::string IndexName = KeyIndexName(Folded, Key);
  TLine NewKey = MakeLine(std::string(Key) + "=" + std::string(Value), FLineEnd);
  TIndex& Found = Index();
  if (Headers(Folded)) {
    const TLineRef Last = InsertionPoint(Folded);
    if (Last->End.empty()) Last->End = FLineEnd;
    const TLineRef Added = FLines.insert(std::next(Last), std::move(NewKey));
    Found.Keys.emplace(IndexName, Added);
    Found.Last[Folded] = Added;
    return true;
  }
  EnsureLastLineEnded();
  if (!FLines.empty() && FLines.back().Kind != TLineKind::Blank)
    FLines.push_back(MakeLine(std::string(), FLineEnd));
  const TLineRef Header = FLines.insert(FLines.end(), MakeLine("[" + std::string(Section) + "]", FLineEnd));
  const TLineRef Added = FLines.insert(FLines.end(), std::move(NewKey));
  Found.Headers[Folded].push_back(Header);
  Found.Keys.emplace(IndexName, Added);
  Found.Last[Folded] = Added;
  return true;
}

bool TProfileDocument::DeleteKey(std::string_view Section, std::string_view Key) {
  const std::string Folded = FoldedName(Section);
  const std::vector<TLineRef>* Same = Headers(Folded);
  if (!Same) return false;
  bool Changed = false;
  for (const TLineRef& Header : *Same) {
    for (TLineRef Line = std::next(Header); Line != FLines.end() && Line->Kind != TLineKind::Section;) {
      if (Line->Kind == TLineKind::Key && SameName(Line->Name, Key)) {
        Line = FLines.erase(Line);
        Changed = true;
      } else {
        ++Line;
      }
    }
  }
  if (Changed) FIndex = TIndex();
  return Changed;
}

bool TProfileDocument::DeleteSection(std::string_view Section) {
  const std::vector<TLineRef>* Found = Headers(FoldedName(Section));
  if (!Found) return false;
  const std::vector<TLineRef> Same = *Found;
  for (const TLineRef& Header : Same) {
    TLineRef End = std::next(Header);
    while (End != FLines.end() && End->Kind != TLineKind::Section) ++End;
    FLines.erase(Header, End);
  }
  FIndex = TIndex();
  return true;
}

bool TProfileDocument::CanStoreSection(std::string_view Section) {
  return Section.find_first_of("\r\n]") == std::string_view::npos;
}

bool TProfileDocument::CanStoreKey(std::string_view Key) {
  std::string_view Trimmed = TrimBlanks(Key);
  if (Key.find_first_of("\r\n=") != std::string_view::npos) return false;
  return Trimmed.empty() || (Trimmed.front() != '[' && Trimmed.front() != ';');
}

bool TProfileDocument::CanStoreValue(std::string_view Value) {
  return Value.find_first_of("\r\n") == std::string_view::npos;
}
