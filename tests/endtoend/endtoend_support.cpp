/*
 * Starts and ends the programs the end-to-end tests run, and finds the program's window on an X
 * display. Capture runs a tool with posix_spawnp and reads its standard output through a pipe
 * until end of file, then reaps it. The Xvfb, the display clients and the program under test are
 * started through SpawnTiedChild. TXvfb and TDisplayClient send SIGTERM and reap their child in
 * their destructors. FindProgramWindow searches the window tree below the root by title and passes
 * over tray icons.
 */
#include "tests/endtoend/endtoend_support.h"

#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/childprocess.h"

extern char** environ;

namespace EndToEnd {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& Path) {
  std::ifstream File(Path, std::ios::binary);
  std::stringstream Text;
  Text << File.rdbuf();
  return Text.str();
}

// Runs a program with the given arguments (no shell) and answers its standard output; nullopt
// when it cannot be started or does not end well.
std::optional<std::string> Capture(const std::vector<std::string>& Arguments) {
  int Pipe[2];
  // Both ends are close-on-exec; the child still gets the write end as its descriptor 1, because
  // dup2 leaves the new descriptor open across exec.
  if (pipe2(Pipe, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 1);
  posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> Pointers;
  for (const std::string& Argument : Arguments) Pointers.push_back(const_cast<char*>(Argument.c_str()));
  Pointers.push_back(nullptr);
  pid_t Pid = -1;
  // Arguments must hold at least the program name, since Arguments[0] is read unchecked.
  const int Error = posix_spawnp(&Pid, Arguments[0].c_str(), &Actions, nullptr, Pointers.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  // The parent must drop its write end, or the read loop below would never see end of file.
  close(Pipe[1]);
  std::string Output;
  if (Error == 0) {
    char Buffer[4096];
    ssize_t Count;
    while ((Count = read(Pipe[0], Buffer, sizeof Buffer)) > 0) Output.append(Buffer, size_t(Count));
  }
  close(Pipe[0]);
  if (Error != 0) return std::nullopt;
  int ExitStatus = 0;
  // The output is read to its end before the wait, so a child with more output than the pipe holds
  // is not left blocked.
  waitpid(Pid, &ExitStatus, 0);
  if (!WIFEXITED(ExitStatus) || WEXITSTATUS(ExitStatus) != 0) return std::nullopt;
  return Output;
}

bool TXvfb::Start() {
  int Pipe[2];
  // Xvfb writes its display number to the write end, which it receives as its descriptor 3.
  if (pipe2(Pipe, O_CLOEXEC) != 0) return false;
  TChildSpawn Spawn;
  Spawn.Arguments = {"Xvfb",        "-displayfd", "3",   "-screen", "0",
                     "1024x768x24", "-nolisten",  "tcp", "-noreset"};
  Spawn.Descriptors = {{Pipe[1], 3}};
  Spawn.Files = {{1, "/dev/null"}, {2, "/dev/null"}};
  FPid = SpawnTiedChild(Spawn);
  // Once the parent's copy is closed, reading returns 0 if Xvfb exits without writing, and Number
  // stays empty.
  close(Pipe[1]);
  if (FPid < 0) {
    close(Pipe[0]);
    return false;
  }
  // The server writes its display number once it takes connections.
  std::string Number;
  char Character;
  while (read(Pipe[0], &Character, 1) == 1 && Character != '\n') Number += Character;
  close(Pipe[0]);
  // FPid is still set here, so the destructor ends the server even when Start fails. If Xvfb
  // writes "1\n", the name is ":1".
  if (Number.empty()) return false;
  FName = ":" + Number;
  return true;
}

TXvfb::~TXvfb() {
  if (FPid > 0) {
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
  }
}

bool ProgramOnPath(const char* Name) {
  const char* Path = std::getenv("PATH");
  // If PATH is unset, these two folders are searched instead; empty entries are skipped.
  std::istringstream Folders(Path ? Path : "/usr/bin:/bin");
  std::string Folder;
  while (std::getline(Folders, Folder, ':'))
    if (!Folder.empty() && access((Folder + "/" + Name).c_str(), X_OK) == 0) return true;
  return false;
}

TDisplayClient::TDisplayClient(const std::string& Display, const std::vector<std::string>& Arguments) {
  TChildSpawn Spawn;
  Spawn.Arguments = Arguments;
  for (char** Entry = environ; *Entry; ++Entry)
    if (std::string(*Entry).rfind("DISPLAY=", 0) != 0) Spawn.Environment.push_back(*Entry);
  Spawn.Environment.push_back("DISPLAY=" + Display);
  Spawn.Files = {{0, "/dev/null"}, {1, "/dev/null"}, {2, "/dev/null"}};
  FPid = SpawnTiedChild(Spawn);
}

TDisplayClient::~TDisplayClient() {
  if (FPid > 0) {
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
  }
}

pid_t LaunchProgram(const fs::path& Folder, const std::string& Backend, const std::string& Display,
                    const std::vector<std::string>& Extra) {
  std::vector<std::string> Environment;
  // Each inherited variable the test sets itself is dropped, with the name taken as the text
  // before the first '='. Extra is appended last.
  for (char** Entry = environ; *Entry; ++Entry) {
    const std::string Text = *Entry;
    const std::string Name = Text.substr(0, Text.find('='));
    if (Name == "DISPLAY" || Name == "KORCAM_HOME" || Name == "KORCAM_BACKEND" || Name == "SDL_AUDIODRIVER" ||
        Name.rfind("KORCAM_SYNTHETIC_", 0) == 0)
      continue;
    Environment.push_back(Text);
  }
  Environment.push_back("KORCAM_HOME=" + Folder.string() + "/");
  Environment.push_back("KORCAM_BACKEND=" + Backend);
  if (!Display.empty()) Environment.push_back("DISPLAY=" + Display);
  Environment.push_back("SDL_AUDIODRIVER=dummy");
  Environment.insert(Environment.end(), Extra.begin(), Extra.end());
  TChildSpawn Spawn;
  Spawn.Arguments = {KORCAM_PROGRAM};
  Spawn.Environment = std::move(Environment);
  Spawn.Files = {
      {0, "/dev/null"}, {1, (Folder / "stdout.txt").string()}, {2, (Folder / "stderr.txt").string()}};
  const pid_t Pid = SpawnTiedChild(Spawn);
  return Pid;
}

namespace {

// Whether Candidate is an icon embedded in a tray: it carries the program's name as well (its tip),
// and on a loaded machine it can be docked before the main window is mapped.
bool IsTrayIcon(Display* Connection, Window Candidate) {
  // If the atom was never interned on the server, no window can carry the property; passing True
  // avoids creating the atom just to look.
  const Atom Info = XInternAtom(Connection, "_XEMBED_INFO", True);
  if (Info == None) return false;
  Atom Type = None;
  int Format = 0;
  unsigned long Items = 0, After = 0;
  unsigned char* Data = nullptr;
  // The property counts as present only when the call succeeds and returns a type other than None.
  const bool Has = XGetWindowProperty(Connection, Candidate, Info, 0, 2, False, AnyPropertyType, &Type,
                                      &Format, &Items, &After, &Data) == Success &&
                   Type != None;
  if (Data) XFree(Data);
  return Has;
}

// The first window at or under Parent whose name names the program (not its tray icon).
Window FindNamed(Display* Connection, Window Parent, int Depth) {
  XTextProperty Name{};
  Window Found = 0;
  // The name is UTF-8 text, which XFetchName does not hand out.
  if (!IsTrayIcon(Connection, Parent) && XGetWMName(Connection, Parent, &Name) && Name.value) {
    const std::string Text(reinterpret_cast<const char*>(Name.value), Name.nitems);
    if (Text.find("Korvane Webcam") != std::string::npos) Found = Parent;
    XFree(Name.value);
  }
  // Depth limits the descent: with 3 from the root, the search reaches the root's
  // great-grandchildren and no further.
  if (Found || Depth == 0) return Found;
  Window Root = 0, ParentOfIt = 0, *Children = nullptr;
  unsigned Count = 0;
  if (!XQueryTree(Connection, Parent, &Root, &ParentOfIt, &Children, &Count)) return 0;
  // The search is depth first, and the first match in the order XQueryTree lists the children
  // wins.
  for (unsigned Index = 0; Index < Count && !Found; ++Index)
    Found = FindNamed(Connection, Children[Index], Depth - 1);
  if (Children) XFree(Children);
  return Found;
}

}  // namespace

Window FindProgramWindow(Display* Connection) {
  // A window manager's frame holds the program's window a level or two down.
  return FindNamed(Connection, DefaultRootWindow(Connection), 3);
}

}  // namespace EndToEnd
