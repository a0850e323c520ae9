#pragma once
// The text of a profile (INI) file as lines, with the reading and editing rules of the profile
// functions:
// - "[Name]" starts a section; "key=value" lines belong to the section above them; a line
//   without "=" is a key with an empty value; a line starting with ";" is a comment; lines before
//   the first section belong to none. NUL bytes (a damaged file) count as blanks around a line's
//   content, its names and its value; one inside a value ends it.
// - Section and key names match without regard to ASCII case and without their surrounding
//   blanks. Sections of the same name act as one section: a key is found in the first of them
//   that has it.
// - A value is read without its surrounding blanks, then without one pair of matching quotes
//   ("..." or '...') around it.
// - Editing touches only the lines it changes: comments, blank lines, unknown lines, a UTF-8
//   byte-order mark, the line ends and every other byte stay as they were. A changed key keeps
//   its place (and its spelling); a new key goes after the last non-blank line of its section; a
//   new section goes to the end of the file, after a blank line. New lines take the file's line
//   end (the first one in it; CR LF for a new file, and for a file whose first line ends in
//   CR CR LF, which counts as one line end).
//
// A settings file may be big (a million lines of another program's keys), and the program reads
// its options one by one: sections and keys are found through an index by folded name, built at
// the first look after the text was read, kept up to date by the writes, and built again after a
// deletion. A read or a write of one key then costs the same whatever the file holds.

#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TProfileDocument {
 public:
  TProfileDocument() = default;
  explicit TProfileDocument(std::string_view Text) { Parse(Text); }

  void Parse(std::string_view Text);
  // The file's bytes; a document that was parsed and not changed gives back its text exactly.
  std::string Text() const;

  // The value of Key in Section; false when the section or the key is missing.
  bool ReadValue(std::string_view Section, std::string_view Key, std::string& Value) const;
  // Section names in file order, each once (in its first spelling).
  std::vector<std::string> SectionNames() const;
  // The keys of Section in file order, each once.
  std::vector<std::string> KeyNames(std::string_view Section) const;
  bool SectionExists(std::string_view Section) const;

  // The editors return whether the text changed. Names must be storable (CanStore...).
  bool WriteValue(std::string_view Section, std::string_view Key, std::string_view Value);
  bool DeleteKey(std::string_view Section, std::string_view Key);
  bool DeleteSection(std::string_view Section);

  // Whether a name or value can be written so that it reads back the same: no line ends, no "]"
  // in a section name, no "=" in a key and no key that would read as a section or a comment.
  static bool CanStoreSection(std::string_view Section);
  static bool CanStoreKey(std::string_view Key);
  static bool CanStoreValue(std::string_view Value);

  // Blanks around names and values, as the file's reader drops them.
  static std::string_view TrimBlanks(std::string_view Text);
  static bool SameName(std::string_view Left, std::string_view Right);

 private:
  enum class TLineKind { Blank, Comment, Section, Key, Other };
  struct TLine {
    std::string Text;  // without the line end
    std::string End;  // "\r\n", "\n", "\r", "\r\r\n" or "" (the last line of a file without a final line end)
    TLineKind Kind = TLineKind::Other;
    std::string Name;  // the section's or the key's name, trimmed
  };
  // Lines stay where they are in memory while others come and go, so the index can hold them.
  using TLines = std::list<TLine>;
  using TLineRef = TLines::iterator;

  // Sections and keys by folded name. Headers: every header of a section name, in file order;
  // Keys: the first line of a key (by KeyIndexName) in the sections of its name, which is the
  // one the reader finds; Last: for a section name, the last non-blank line of its first
  // section, where a new key goes (filled as needed).
  struct TIndex {
    bool Built = false;
    std::unordered_map<std::string, std::vector<TLineRef>> Headers;
    std::unordered_map<std::string, TLineRef> Keys;
    std::unordered_map<std::string, TLineRef> Last;
  };

  std::string FByteOrderMark;
  TLines FLines;
  std::string FLineEnd = "\r\n";
  // Built by the first look after a change that the writes do not keep up with.
  mutable TIndex FIndex;

  static TLine MakeLine(std::string Text, std::string End);
  static std::string FoldedName(std::string_view Name);
  static std::string KeyIndexName(const std::string& FoldedSection, std::string_view Key);
  TIndex& Index() const;
  // The headers of the sections named Section (folded), in file order; nullptr when none.
  const std::vector<TLineRef>* Headers(const std::string& FoldedSection) const;
  // The first line of Key in the sections named Section, or FLines.end().
  TLineRef FindKey(std::string_view Section, std::string_view Key) const;
  // The line after which a new key of the section goes.
  TLineRef InsertionPoint(const std::string& FoldedSection) const;
  void EnsureLastLineEnded();
};
