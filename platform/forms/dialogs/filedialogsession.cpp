/*
 * Holds one file or folder dialog's state: the shown folder, its filtered and sorted listing, the
 * selected entry, the name field and any typed pattern, with the operations that a user's keys and
 * clicks map to. The constructor resolves the starting folder; ChangeFolder, Up, Refresh,
 * NewFolder and SetFilterIndex reload the listing through List and report through Changed to
 * OnChange. Accept dispatches to AcceptFile or AcceptFolder, which check the name, warn through
 * message boxes and, on success, set FResult and mark the session done and accepted. Cancel marks
 * it done and refused, after which Accept only repeats the outcome.
 */
#include "platform/forms/dialogs/filedialogsession.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/forms/dialogs/messagebox.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/sysutils.h"
#include "platform/user/user.h"

namespace fs = std::filesystem;

namespace {

// Normalised, without a "/" at the end (the root keeps its own).
std::string Normal(const fs::path& Path) {
  // For example "/home/user/./docs/" becomes "/home/user/docs"; "/" keeps its single slash, and an
  // empty result becomes "/".
  std::string Text = Path.lexically_normal().string();
  while (Text.size() > 1 && Text.back() == '/') Text.pop_back();
  return Text.empty() ? std::string("/") : Text;
}

bool IsFolder(const std::string& Path) {
  std::error_code Error;
  return fs::is_directory(Path, Error);
}

bool Exists(const std::string& Path) {
  std::error_code Error;
  // symlink_status does not follow links, so a link whose target is gone still counts as present.
  return fs::exists(fs::symlink_status(Path, Error));
}

std::string LastPart(const std::string& Path) {
  size_t Slash = Path.find_last_of('/');
  return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

std::string ParentOf(const std::string& Path) {
  size_t Slash = Path.find_last_of('/');
  // "/home/user" gives "/home", "/home" gives "/", and a name with no slash gives an empty string.
  if (Slash == std::string::npos) return std::string();
  return Slash == 0 ? std::string("/") : Path.substr(0, Slash);
}

// Names compared as a user reads a list: ASCII case folded first, bytes to break ties.
bool Before(const TFileDialogEntry& A, const TFileDialogEntry& B) {
  // Folders always sort before files. Example: "apple" comes before "Banana" because 'a' < 'b'
  // once folded, and "Readme" before "readme" because the folded names tie and the byte 'R' is
  // below 'r'.
  if (A.Folder != B.Folder) return A.Folder;
  const size_t Size = std::min(A.Name.size(), B.Name.size());
  for (size_t Index = 0; Index < Size; ++Index) {
    unsigned char X = static_cast<unsigned char>(A.Name[Index]),
                  Y = static_cast<unsigned char>(B.Name[Index]);
    if (X >= 'A' && X <= 'Z') X = X - 'A' + 'a';
    if (Y >= 'A' && Y <= 'Z') Y = Y - 'A' + 'a';
    if (X != Y) return X < Y;
  }
  if (A.Name.size() != B.Name.size()) return A.Name.size() < B.Name.size();
  return A.Name < B.Name;
}

// The extension a bare name takes: that of the chosen file type when its first pattern names
// one ("*.txt"), so that a file saved as text is not named as the default kind; else Default.
std::string ExtensionFor(const std::vector<std::string>& Patterns, const std::string& Default) {
  if (Patterns.empty()) return Default;
  const std::string& First = Patterns.front();
  // Needs "*." and at least one more character: "*.TXT" gives "txt", while "*.*" leaves "*", which
  // has a wildcard, so Default is used.
  if (First.size() < 3 || First.compare(0, 2, "*.") != 0) return Default;
  const std::string Extension = First.substr(2);
  if (HasFileWildcards(Extension)) return Default;
  return LowerCase(Extension);
}

// A typed pattern may list several, as a filter does ("*.jpg;*.png").
std::vector<std::string> SplitPatterns(const std::string& Text) {
  // The leading "|" gives the text an empty description, so all of it is parsed as the pattern
  // half of a single filter.
  std::vector<TFileFilter> Parsed = ParseFileFilter("|" + Text);
  return Parsed.empty() ? std::vector<std::string>{} : Parsed.front().Patterns;
}

}  // namespace

TFileDialogSession::TFileDialogSession(TFileDialogSetup Setup) : FSetup(std::move(Setup)) {
  FTitle = FSetup.Title;
  if (FTitle.empty())
    FTitle = FSetup.Kind == TFileDialogKind::Open   ? "Open"
             : FSetup.Kind == TFileDialogKind::Save ? "Save As"
                                                    : "Select Directory";
  FFilters = ParseFileFilter(FSetup.Filter);
  // With three filters, a requested index of 0 becomes 1 and 7 becomes 3; with no filters
  // FFilterIndex keeps its initial value.
  if (!FFilters.empty()) FFilterIndex = std::clamp<int>(FSetup.FilterIndex, 1, int(FFilters.size()));

  std::string Current = GetCurrentDir();
  // An empty current directory falls back to the root, so Absolute always has a base.
  if (Current.empty()) Current = "/";
  auto Absolute = [&](const std::string& Text) {
    if (Text.empty()) return Current;
    fs::path Path(Text);
    return Normal(Path.is_absolute() ? Path : fs::path(Current) / Path);
  };
  std::string Start;
  if (FSetup.Kind == TFileDialogKind::Folder) {
    const std::string Given = Absolute(FSetup.FileName);
    // A folder that does not exist yet opens its nearest existing ancestor; the name field keeps
    // what was asked for.
    Start = Given;
    while (!IsFolder(Start) && Start != "/") Start = ParentOf(Start);
    FFileName = FSetup.FileName.empty() ? Start : Given;
  } else {
    const std::string& Name = FSetup.FileName;
    size_t Slash = Name.find_last_of('/');
    FFileName = Name;
    // "docs/a.txt" opens "docs" (relative to the current directory) with "a.txt" as the name when
    // that folder exists; otherwise the whole text stays in the name field and the start comes
    // from InitialDir or the current directory.
    if (Slash != std::string::npos) {
      const std::string Folder = Absolute(Slash == 0 ? std::string("/") : Name.substr(0, Slash));
      if (IsFolder(Folder)) {
        Start = Folder;
        FFileName = Name.substr(Slash + 1);
      }
    }
    if (Start.empty() && !FSetup.InitialDir.empty() && IsFolder(Absolute(FSetup.InitialDir)))
      Start = Absolute(FSetup.InitialDir);
    if (Start.empty()) Start = Current;
  }
  FFolder = Start;
  std::string Error;
  // The error is dropped: a start folder that cannot be read shows an empty list.
  List(FFolder, FEntries, Error);
}

std::string TFileDialogSession::PathOf(int Index) const {
  if (Index < 0 || Index >= int(FEntries.size())) return std::string();
  return FFolder == "/" ? "/" + FEntries[size_t(Index)].Name : FFolder + "/" + FEntries[size_t(Index)].Name;
}

std::string TFileDialogSession::Resolve(const std::string& Text) const {
  if (Text.empty()) return FFolder;
  std::string Expanded = Text;
  // Only "~" and "~/..." expand, not "~name"; with HOME unset or empty the tilde stays literal and
  // resolves as a name in the shown folder.
  if (Text == "~" || Text.rfind("~/", 0) == 0) {
    const char* Home = std::getenv("HOME");
    if (Home && *Home) Expanded = std::string(Home) + Text.substr(1);
  }
  fs::path Path(Expanded);
  // Relative text resolves against the dialog's folder, not the process's current directory.
  return Normal(Path.is_absolute() ? Path : fs::path(FFolder) / Path);
}

bool TFileDialogSession::List(const std::string& Folder, std::vector<TFileDialogEntry>& Entries,
                              std::string& Error) const {
  Entries.clear();
  std::error_code Code;
  fs::directory_iterator It(Folder, Code);
  if (Code) {
    Error = Code.message();
    return false;
  }
  const bool FoldersOnly = FSetup.Kind == TFileDialogKind::Folder;
  // A typed pattern wins over the chosen file type; with neither, an empty pattern list is passed
  // on.
  const std::vector<std::string> Patterns = !FTypedPattern.empty() ? SplitPatterns(FTypedPattern)
                                            : FFilterIndex > 0 ? FFilters[size_t(FFilterIndex - 1)].Patterns
                                                               : std::vector<std::string>{};
  for (; It != fs::directory_iterator(); It.increment(Code)) {
    // An error partway through ends the listing with the entries read so far, and the call still
    // returns true.
    if (Code) break;
    std::string Name = It->path().filename().string();
    // Names starting with "." are left out unless ofForceShowHidden is set.
    if (Name.empty() || (Name.front() == '.' && !FSetup.Options.Contains(ofForceShowHidden))) continue;
    std::error_code Ignored;
    // is_directory follows links, so a link to a folder lists as a folder; an error counts as a
    // file.
    const bool Folder = It->is_directory(Ignored);
    // Folders bypass the patterns so the user can always move through them; a folder dialog lists
    // nothing else.
    if (!Folder && (FoldersOnly || !MatchesAnyFilePattern(Name, Patterns))) continue;
    Entries.push_back(TFileDialogEntry{std::move(Name), Folder});
  }
  std::sort(Entries.begin(), Entries.end(), Before);
  return true;
}

void TFileDialogSession::Changed() {
  if (OnChange) OnChange();
}

int TFileDialogSession::Tell(const std::string& Text, unsigned Type) const {
  return MessageBoxA(GetActiveWindow(), Text.c_str(), FTitle.c_str(), Type);
}

bool TFileDialogSession::ChangeFolder(const std::string& Path) {
  const std::string Target = Resolve(Path);
  if (!IsFolder(Target)) {
    Tell("The folder \"" + Target + "\" does not exist.", MB_OK | MB_ICONWARNING);
    return false;
  }
  // The typed pattern is cleared so the new folder is filtered by the chosen file type, and
  // restored if the folder cannot be read, leaving the old listing and its filter intact.
  const std::string SavedPattern = FTypedPattern;
  FTypedPattern.clear();
  std::vector<TFileDialogEntry> Entries;
  std::string Error;
  if (!List(Target, Entries, Error)) {
    FTypedPattern = SavedPattern;
    Tell("The folder \"" + Target + "\" cannot be opened: " + Error + ".", MB_OK | MB_ICONWARNING);
    return false;
  }
  FFolder = Target;
  FEntries = std::move(Entries);
  FSelected = -1;
  // In a folder dialog the name field follows the shown folder, so accepting at once takes it.
  if (FSetup.Kind == TFileDialogKind::Folder) FFileName = FFolder;
  Changed();
  return true;
}

bool TFileDialogSession::Up() {
  if (FFolder == "/") return false;
  const std::string Left = LastPart(FFolder);
  // The folder above may be gone with the one shown (a drive pulled out): the nearest that is
  // still there, rather than a message at every press.
  std::string Above = ParentOf(FFolder);
  while (Above != "/" && !IsFolder(Above)) Above = ParentOf(Above);
  if (!ChangeFolder(Above)) return false;
  // Selects the folder just left so the list shows where the user came from.
  for (size_t Index = 0; Index < FEntries.size(); ++Index)
    if (FEntries[Index].Folder && FEntries[Index].Name == Left) FSelected = int(Index);
  Changed();
  return true;
}

void TFileDialogSession::Refresh() {
  // The selection is kept by name; if that entry is gone after the reload nothing is selected.
  const std::string Kept =
      FSelected >= 0 && FSelected < int(FEntries.size()) ? FEntries[size_t(FSelected)].Name : "";
  std::string Error;
  List(FFolder, FEntries, Error);
  FSelected = -1;
  for (size_t Index = 0; Index < FEntries.size() && !Kept.empty(); ++Index)
    if (FEntries[Index].Name == Kept) FSelected = int(Index);
  Changed();
}

bool TFileDialogSession::NewFolder(const std::string& Name) {
  if (Name.empty() || Name == "." || Name == ".." || Name.find('/') != std::string::npos ||
      Name.find('\0') != std::string::npos) {
    Tell("\"" + Name +
             "\" cannot be a folder name: a name must not be empty, \".\" or \"..\", and must not hold "
             "\"/\".",
         MB_OK | MB_ICONWARNING);
    return false;
  }
  const std::string Path = FFolder == "/" ? "/" + Name : FFolder + "/" + Name;
  // Also catches a file or a broken link of that name, for which create_directory would fail.
  if (Exists(Path)) {
    Tell("\"" + Name + "\" already exists.", MB_OK | MB_ICONWARNING);
    return false;
  }
  std::error_code Error;
  if (!fs::create_directory(Path, Error)) {
    Tell("The folder \"" + Name + "\" cannot be made: " + Error.message() + ".", MB_OK | MB_ICONERROR);
    return false;
  }
  Refresh();
  for (size_t Index = 0; Index < FEntries.size(); ++Index)
    if (FEntries[Index].Folder && FEntries[Index].Name == Name) FSelected = int(Index);
  // In a folder dialog the new folder becomes the answer that Accept will take.
  if (FSetup.Kind == TFileDialogKind::Folder) FFileName = Path;
  Changed();
  return true;
}

void TFileDialogSession::SetFilterIndex(int Index) {
  if (FFilters.empty()) return;
  // Ignored without filters; choosing a type drops a typed pattern so the chosen type filters the
  // list.
  FFilterIndex = std::clamp<int>(Index, 1, int(FFilters.size()));
  FTypedPattern.clear();
  Refresh();
}

void TFileDialogSession::Select(int Index) {
  // An out-of-range index such as -1 clears the selection and leaves the name field as it was.
  if (Index < 0 || Index >= int(FEntries.size())) {
    FSelected = -1;
    Changed();
    return;
  }
  FSelected = Index;
  const TFileDialogEntry& Entry = FEntries[size_t(Index)];
  // A folder dialog puts only folders into the name field and a file dialog only files, so
  // selecting a folder keeps the typed name.
  if (FSetup.Kind == TFileDialogKind::Folder) {
    if (Entry.Folder) FFileName = PathOf(Index);
  } else if (!Entry.Folder) {
    FFileName = Entry.Name;
  }
  Changed();
}

bool TFileDialogSession::Activate(int Index) {
  if (Index < 0 || Index >= int(FEntries.size())) return false;
  // A folder opens and the dialog stays up (false); a file is selected and accepted as if typed.
  if (FEntries[size_t(Index)].Folder) {
    ChangeFolder(PathOf(Index));
    return false;
  }
  Select(Index);
  return Accept();
}

std::string TFileDialogSession::PreviewFile() const {
  if (FSelected >= 0 && FSelected < int(FEntries.size()) && !FEntries[size_t(FSelected)].Folder)
    return PathOf(FSelected);
  return std::string();
}

bool TFileDialogSession::Accept() {
  // Once decided, Accept returns the earlier outcome without checking again.
  if (FDone) return FAccepted;
  return FSetup.Kind == TFileDialogKind::Folder ? AcceptFolder() : AcceptFile();
}

void TFileDialogSession::Cancel() {
  FDone = true;
  FAccepted = false;
}

bool TFileDialogSession::AcceptFile() {
  const std::string Text = FFileName;
  if (Text.empty()) {
    // Enter with an empty name and a folder selected opens that folder.
    if (FSelected >= 0 && FEntries[size_t(FSelected)].Folder) Activate(FSelected);
    return false;
  }
  const size_t Slash = Text.find_last_of('/');
  const std::string Last = Slash == std::string::npos ? Text : Text.substr(Slash + 1);
  // A file that is there under a name with "?" or "*" (a legal name here) is that file, not a
  // pattern.
  const std::string Named = Resolve(Text);
  if (HasFileWildcards(Last) && !(Exists(Named) && !IsFolder(Named))) {
    // A pattern typed as the name: it filters the list, in the folder typed before it.
    if (Slash != std::string::npos && !ChangeFolder(Slash == 0 ? std::string("/") : Text.substr(0, Slash)))
      return false;
    FTypedPattern = Last;
    FFileName = Last;
    Refresh();
    return false;
  }
  std::string Path = Resolve(Text);
  if (IsFolder(Path)) {
    // A typed folder opens and the field clears; a folder that cannot be opened keeps the text.
    if (ChangeFolder(Path)) {
      FFileName.clear();
      Changed();
    }
    return false;
  }
  // A "/" at the end asks for a folder; the path's normal form has lost it, so a folder that is
  // not there would otherwise be taken as a file of that name.
  if (Text.back() == '/') {
    Tell("The folder \"" + Path + "\" does not exist.\nCheck the path and try again.",
         MB_OK | MB_ICONWARNING);
    return false;
  }
  // Completed before the checks below: the file that must exist, or that would be replaced, is
  // the one the program will use.
  if (!FSetup.DefaultExt.empty() && LastPart(Path).find('.') == std::string::npos)
    Path += "." + ExtensionFor(FFilterIndex > 0 ? FFilters[size_t(FFilterIndex - 1)].Patterns
                                                : std::vector<std::string>{},
                               FSetup.DefaultExt);
  const std::string Parent = ParentOf(Path);
  // Checked after the extension is added, on the folder the final path lives in.
  if (!IsFolder(Parent)) {
    Tell("The folder \"" + Parent + "\" does not exist.\nCheck the path and try again.",
         MB_OK | MB_ICONWARNING);
    return false;
  }
  const bool Present = Exists(Path);
  // ofFileMustExist applies only to opening; a save may name a new file.
  if (FSetup.Kind == TFileDialogKind::Open && !Present && FSetup.Options.Contains(ofFileMustExist)) {
    Tell("The file \"" + LastPart(Path) + "\" does not exist.\nCheck the file name and try again.",
         MB_OK | MB_ICONWARNING);
    return false;
  }
  // MB_DEFBUTTON2 makes No the default, so Enter alone does not replace the file.
  if (FSetup.Kind == TFileDialogKind::Save && Present && FSetup.Options.Contains(ofOverwritePrompt) &&
      Tell("\"" + LastPart(Path) + "\" already exists.\nDo you want to replace it?",
           MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
    return false;
  FResult = Path;
  FDone = FAccepted = true;
  // Without ofNoChangeDir the process's current directory moves to the chosen file's folder.
  if (!FSetup.Options.Contains(ofNoChangeDir)) SetCurrentDir(Parent);
  return true;
}

bool TFileDialogSession::AcceptFolder() {
  // An empty name takes the shown folder; a relative name resolves against it.
  const std::string Path = Resolve(FFileName.empty() ? FFolder : FFileName);
  if (!IsFolder(Path)) {
    if (Exists(Path)) {
      Tell("\"" + Path + "\" is not a folder.", MB_OK | MB_ICONWARNING);
      return false;
    }
    // Order matters: an existing non-folder is refused first, then a missing folder unless
    // sdAllowCreate is set, then sdPrompt asks.
    if (!FSetup.FolderOptions.Contains(sdAllowCreate)) {
      Tell("The folder \"" + Path + "\" does not exist.", MB_OK | MB_ICONWARNING);
      return false;
    }
    if (FSetup.FolderOptions.Contains(sdPrompt) &&
        MessageDlg("The folder \"" + Path + "\" does not exist. Create it?", mtConfirmation, {mbYes, mbNo},
                   0) != mrYes)
      return false;
    // ForceDirectories makes any missing parents too; without sdPerformCreate the missing path is
    // still accepted and returned.
    if (FSetup.FolderOptions.Contains(sdPerformCreate) && !ForceDirectories(Path)) {
      Tell("The folder \"" + Path + "\" cannot be made.", MB_OK | MB_ICONERROR);
      return false;
    }
  }
  FResult = Path;
  FDone = FAccepted = true;
  return true;
}
