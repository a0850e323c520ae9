#pragma once
// File types by name, as the desktop's file managers tell them: the shared MIME database's glob
// lists ("globs2" under the mime folder of each data folder: weight, type and name pattern per
// line) and its list of generic icons. The types the program's own files have (pictures and
// movies) are known without the database, so a machine without it still shows them right.
//
// The database files come from other packages and the user: the parser takes any bytes, keeps
// the lines it understands and skips the rest.

#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* FolderMimeType = "inode/directory";
inline constexpr const char* UnknownMimeType = "application/octet-stream";

struct TMimeGlob {
  int Weight = 50;
  std::string Type;
  std::string Pattern;  // as written: "*.jpg", "Makefile", "*.[Jj][Pp][Gg]"
  bool CaseSensitive = false;
};

// The lines of a globs2 file ("weight:type:pattern[:flags]"), in file order.
std::vector<TMimeGlob> ParseMimeGlobs(std::string_view Text);
// The lines of a generic-icons file ("type:icon").
std::vector<std::pair<std::string, std::string>> ParseGenericIcons(std::string_view Text);

// The type of a file by its name; UnknownMimeType when nothing matches.
std::string MimeTypeOfName(const std::string& Name);
// The icon names to look up for a type, best first: the type's own ("image-jpeg"), its generic
// icon ("image-x-generic"), and the icon of any file.
std::vector<std::string> IconNamesForMimeType(const std::string& MimeType);
// A short text for the type, for the list's type column ("JPEG picture", "Folder"): the part
// after the "/" in capitals for the types without a name of their own.
std::string MimeTypeDescription(const std::string& MimeType);

// The database is read once; tests that change XDG_DATA_DIRS read it again.
void ForgetMimeDatabase();
