#pragma once
// Other programs' side of the X selections, for tests: an owner that answers on a thread of its
// own (in pieces when its content is big), and a reader that takes a selection step by step.

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/backends/x11/x11fixture.h"

namespace X11Test {

// How an owner of the tests answers besides its content: slow owners and silent ones.
struct TOwnerHabits {
  // Between a request for the next piece and the piece.
  unsigned PieceDelay = 0;
  // Names its targets but answers no request for one of them.
  bool AnswersOnlyTargets = false;
};

// Another program that owns a selection, answering requests on a thread of its own (ours blocks
// in the request meanwhile). Content above PieceSize goes in INCR pieces, as big clipboards do;
// an owner that Understates announces them as a single byte, whatever follows.
class TOtherOwner {
 public:
  TOtherOwner(const std::string& DisplayName, const char* Selection,
              std::map<std::string, std::string> Content, size_t PieceSize = 65536, bool Understates = false,
              TOwnerHabits Habits = {})
      : FContent(std::move(Content)), FPieceSize(PieceSize), FUnderstates(Understates), FHabits(Habits) {
    FDisplay = XOpenDisplay(DisplayName.c_str());
    FSelection = XInternAtom(FDisplay, Selection, False);
    FWindow = XCreateSimpleWindow(FDisplay, DefaultRootWindow(FDisplay), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(FDisplay, FSelection, FWindow, CurrentTime);
    XSync(FDisplay, False);
    FThread = std::thread([this] { Serve(); });
  }
  ~TOtherOwner() {
    FStop = true;
    FThread.join();
    XDestroyWindow(FDisplay, FWindow);
    XCloseDisplay(FDisplay);
  }

 private:
  struct TTransfer {
    ::Window Requestor;
    Atom Property;
    Atom Type;
    std::string Data;
    size_t Sent = 0;
    bool Done = false;
  };

  void Serve() {
    while (!FStop) {
      pollfd Watch{XConnectionNumber(FDisplay), POLLIN, 0};
      poll(&Watch, 1, 10);
      while (XPending(FDisplay) > 0) {
        XEvent Event;
        XNextEvent(FDisplay, &Event);
        if (Event.type == SelectionRequest) Answer(Event.xselectionrequest);
        if (Event.type == PropertyNotify && Event.xproperty.state == PropertyDelete) {
          if (FHabits.PieceDelay) {
            FDue.push_back({Event.xproperty, std::chrono::steady_clock::now() +
                                                 std::chrono::milliseconds(FHabits.PieceDelay)});
          } else {
            NextPiece(Event.xproperty);
          }
        }
      }
      while (!FDue.empty() && FDue.front().second <= std::chrono::steady_clock::now()) {
        NextPiece(FDue.front().first);
        FDue.erase(FDue.begin());
      }
    }
  }

  void Answer(const XSelectionRequestEvent& Request) {
    XEvent Reply{};
    Reply.xselection.type = SelectionNotify;
    Reply.xselection.requestor = Request.requestor;
    Reply.xselection.selection = Request.selection;
    Reply.xselection.target = Request.target;
    Reply.xselection.time = Request.time;
    char* Name = XGetAtomName(FDisplay, Request.target);
    std::string Target = Name;
    XFree(Name);
    if (Target == "TARGETS") {
      std::vector<long> Atoms;
      for (const auto& Entry : FContent)
        Atoms.push_back(long(XInternAtom(FDisplay, Entry.first.c_str(), False)));
      XChangeProperty(FDisplay, Request.requestor, Request.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(Atoms.data()), int(Atoms.size()));
      Reply.xselection.property = Request.property;
    } else if (FHabits.AnswersOnlyTargets) {
      return;
    } else if (FContent.count(Target)) {
      const std::string& Data = FContent[Target];
      Reply.xselection.property = Request.property;
      if (Data.size() > FPieceSize) {
        XSelectInput(FDisplay, Request.requestor, PropertyChangeMask);
        long Size = FUnderstates ? 1 : long(Data.size());
        XChangeProperty(FDisplay, Request.requestor, Request.property, XInternAtom(FDisplay, "INCR", False),
                        32, PropModeReplace, reinterpret_cast<unsigned char*>(&Size), 1);
        FTransfers.push_back(TTransfer{Request.requestor, Request.property, Request.target, Data});
      } else {
        XChangeProperty(FDisplay, Request.requestor, Request.property, Request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(Data.data()), int(Data.size()));
      }
    }
    XSendEvent(FDisplay, Request.requestor, False, NoEventMask, &Reply);
    XFlush(FDisplay);
  }

  void NextPiece(const XPropertyEvent& Event) {
    for (TTransfer& Transfer : FTransfers) {
      if (Transfer.Done || Transfer.Requestor != Event.window || Transfer.Property != Event.atom) continue;
      size_t Count = std::min(FPieceSize, Transfer.Data.size() - Transfer.Sent);
      XChangeProperty(FDisplay, Transfer.Requestor, Transfer.Property, Transfer.Type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(Transfer.Data.data() + Transfer.Sent),
                      int(Count));
      Transfer.Sent += Count;
      // The empty piece after the last one ends the transfer.
      if (Count == 0) Transfer.Done = true;
      XFlush(FDisplay);
    }
  }

  Display* FDisplay = nullptr;
  Atom FSelection = 0;
  ::Window FWindow = 0;
  std::map<std::string, std::string> FContent;
  size_t FPieceSize;
  bool FUnderstates;
  TOwnerHabits FHabits;
  // Requests for pieces that a slow owner answers later, with the time it does.
  std::vector<std::pair<XPropertyEvent, std::chrono::steady_clock::time_point>> FDue;
  std::vector<TTransfer> FTransfers;
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

// Another program reading a selection that may come in pieces, one step at a time, so that
// several readers can run at once while our message loop answers them.
class TPieceReader {
 public:
  // The requestor is a window of its own, or the one given (which it leaves alone at the end).
  TPieceReader(TOtherClient& Other, const char* Selection, const char* Target, ::Window Requestor = 0)
      : FOther(Other), FBorrowed(Requestor != 0) {
    Display* Server = FOther.Get();
    FWindow = Requestor ? Requestor : XCreateSimpleWindow(Server, FOther.Root(), 0, 0, 1, 1, 0, 0, 0);
    // Listening before asking: the pieces are announced as property changes.
    XSelectInput(Server, FWindow, PropertyChangeMask);
    FProperty = FOther.Intern("TEST_PIECES");
    XConvertSelection(Server, FOther.Intern(Selection), FOther.Intern(Target), FProperty, FWindow,
                      CurrentTime);
    XFlush(Server);
  }
  ~TPieceReader() { GoAway(); }
  // The requestor window goes, as when the other program quits in the middle.
  void GoAway() {
    if (!FWindow) return;
    if (!FBorrowed) XDestroyWindow(FOther.Get(), FWindow);
    XSync(FOther.Get(), False);
    FWindow = 0;
  }

  // Takes what has arrived; true once the content is complete or refused.
  bool Poll() {
    Display* Server = FOther.Get();
    XEvent Event;
    if (!FNotified) {
      if (!XCheckTypedWindowEvent(Server, FWindow, SelectionNotify, &Event)) return false;
      FNotified = true;
      if (!Event.xselection.property) return Finished = true;
      std::string Type;
      std::string Bytes = Take(&Type);
      if (Type != "INCR") {
        Data = Bytes;
        TypeName = Type;
        return Finished = true;
      }
      // Taking the announcement (reading it with delete) started the transfer.
      Incremental = true;
      return false;
    }
    while (!Finished && XCheckTypedWindowEvent(Server, FWindow, PropertyNotify, &Event)) {
      if (Event.xproperty.atom != FProperty || Event.xproperty.state != PropertyNewValue) continue;
      std::string Type;
      std::string Piece = Take(&Type);
      // The notice of the announcement itself comes first: the property is gone by now.
      if (Type.empty()) continue;
      TypeName = Type;
      if (Piece.empty()) {
        Finished = true;
      } else {
        Data += Piece;
        ++Pieces;
      }
    }
    return Finished;
  }

  std::string Data;
  std::string TypeName;
  bool Incremental = false;
  bool Finished = false;
  int Pieces = 0;

 private:
  std::string Take(std::string* Type) {
    Atom Actual = 0;
    int Format = 0;
    unsigned long Count = 0, After = 0;
    unsigned char* Bytes = nullptr;
    std::string Result;
    XGetWindowProperty(FOther.Get(), FWindow, FProperty, 0, 1 << 24, True, AnyPropertyType, &Actual, &Format,
                       &Count, &After, &Bytes);
    if (Bytes) {
      if (Format == 8) Result.assign(reinterpret_cast<char*>(Bytes), Count);
      XFree(Bytes);
    }
    if (Actual) {
      char* Name = XGetAtomName(FOther.Get(), Actual);
      *Type = Name;
      XFree(Name);
    }
    return Result;
  }

  TOtherClient& FOther;
  ::Window FWindow = 0;
  Atom FProperty = 0;
  bool FNotified = false;
  bool FBorrowed = false;
};

// A clipboard manager, on a thread and a connection of its own: asked to save the clipboard
// (SAVE_TARGETS), it reads the owner's targets, then the text and a picture in one MULTIPLE
// request, keeps what came and tells the owner it is done. Its selection goes when it is
// destroyed.
class TClipboardManagerPeer {
 public:
  explicit TClipboardManagerPeer(const std::string& DisplayName) {
    FDisplay = XOpenDisplay(DisplayName.c_str());
    FWindow = XCreateSimpleWindow(FDisplay, DefaultRootWindow(FDisplay), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(FDisplay, Intern("CLIPBOARD_MANAGER"), FWindow, CurrentTime);
    XSync(FDisplay, False);
    FThread = std::thread([this] { Serve(); });
  }
  ~TClipboardManagerPeer() {
    FStop = true;
    FThread.join();
    XDestroyWindow(FDisplay, FWindow);
    XCloseDisplay(FDisplay);
  }
  // The owner's targets, the text it gave, and whether it refused the picture (its target set
  // to None in the answer): read once the owner's end has returned.
  std::string Targets() {
    std::lock_guard<std::mutex> Lock(FMutex);
    return FTargets;
  }
  std::string Text() {
    std::lock_guard<std::mutex> Lock(FMutex);
    return FText;
  }
  bool PictureRefused() {
    std::lock_guard<std::mutex> Lock(FMutex);
    return FPictureRefused;
  }

 private:
  Atom Intern(const char* Name) { return XInternAtom(FDisplay, Name, False); }

  void Serve() {
    while (!FStop) {
      pollfd Watch{XConnectionNumber(FDisplay), POLLIN, 0};
      poll(&Watch, 1, 10);
      while (XPending(FDisplay) > 0) {
        XEvent Event;
        XNextEvent(FDisplay, &Event);
        if (Event.type == SelectionRequest && Event.xselectionrequest.target == Intern("SAVE_TARGETS"))
          Save(Event.xselectionrequest);
      }
    }
  }

  // Asks the clipboard's owner for Target into Property and waits for its answer.
  bool Ask(Atom Target, Atom Property) {
    XConvertSelection(FDisplay, Intern("CLIPBOARD"), Target, Property, FWindow, CurrentTime);
    XFlush(FDisplay);
    const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    XEvent Event;
    while (std::chrono::steady_clock::now() < Until) {
      if (XCheckTypedWindowEvent(FDisplay, FWindow, SelectionNotify, &Event))
        return Event.xselection.property == Property;
      pollfd Watch{XConnectionNumber(FDisplay), POLLIN, 0};
      poll(&Watch, 1, 10);
    }
    return false;
  }

  std::vector<unsigned char> Read(Atom Property, int& Format) {
    Atom Type = 0;
    unsigned long Count = 0, After = 0;
    unsigned char* Data = nullptr;
    std::vector<unsigned char> Result;
    XGetWindowProperty(FDisplay, FWindow, Property, 0, 1 << 16, True, AnyPropertyType, &Type, &Format, &Count,
                       &After, &Data);
    if (Data) {
      const size_t Unit = Format == 32 ? sizeof(long) : size_t(Format / 8);
      Result.assign(Data, Data + Count * Unit);
      XFree(Data);
    }
    return Result;
  }

  void Save(const XSelectionRequestEvent& Request) {
    std::string Targets, Text;
    bool Refused = false;
    int Format = 0;
    if (Ask(Intern("TARGETS"), Intern("MANAGER_TARGETS"))) {
      const std::vector<unsigned char> Bytes = Read(Intern("MANAGER_TARGETS"), Format);
      const long* Atoms = reinterpret_cast<const long*>(Bytes.data());
      for (size_t Index = 0; Format == 32 && Index < Bytes.size() / sizeof(long); ++Index) {
        char* Name = XGetAtomName(FDisplay, Atom(Atoms[Index]));
        Targets += std::string(Name) + " ";
        XFree(Name);
      }
    }
    const Atom TextInto = Intern("MANAGER_TEXT"), PictureInto = Intern("MANAGER_PICTURE");
    long Pairs[] = {long(Intern("UTF8_STRING")), long(TextInto), long(Intern("image/png")),
                    long(PictureInto)};
    XChangeProperty(FDisplay, FWindow, Intern("MANAGER_PAIRS"), Intern("ATOM_PAIR"), 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(Pairs), 4);
    if (Ask(Intern("MULTIPLE"), Intern("MANAGER_PAIRS"))) {
      const std::vector<unsigned char> Answer = Read(Intern("MANAGER_PAIRS"), Format);
      if (Format == 32 && Answer.size() == 4 * sizeof(long))
        Refused = reinterpret_cast<const long*>(Answer.data())[2] == 0;
      const std::vector<unsigned char> Bytes = Read(TextInto, Format);
      Text.assign(Bytes.begin(), Bytes.end());
    }
    {
      std::lock_guard<std::mutex> Lock(FMutex);
      FTargets = Targets;
      FText = Text;
      FPictureRefused = Refused;
    }
    XEvent Done{};
    Done.xselection.type = SelectionNotify;
    Done.xselection.requestor = Request.requestor;
    Done.xselection.selection = Request.selection;
    Done.xselection.target = Request.target;
    Done.xselection.property = Request.property;
    Done.xselection.time = Request.time;
    XSendEvent(FDisplay, Request.requestor, False, NoEventMask, &Done);
    XFlush(FDisplay);
  }

  Display* FDisplay = nullptr;
  ::Window FWindow = 0;
  std::mutex FMutex;
  std::string FTargets;
  std::string FText;
  bool FPictureRefused = false;
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

}  // namespace X11Test
