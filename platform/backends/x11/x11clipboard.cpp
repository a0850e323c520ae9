// The X selections: answering other programs' requests for our content, and asking for theirs.

#include "platform/backends/x11/x11clipboard.h"

#include <poll.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>

#include "platform/gdi/imagefile/bmpfile.h"
#include "platform/gdi/imagefile/imagefile.h"
#include "platform/gdi/imagefile/pngfile.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/unicode.h"
#include "platform/user/message.h"

// Xlib last: its macros (None, Status, KeyPress...) would rename the class library's names.
#include "platform/backends/x11/x11parts.h"
#include "platform/backends/x11/x11selections.h"

namespace X11Impl {

namespace {

constexpr unsigned ReplyTimeout = 2000;
// A requestor that has not asked for the next piece for this long has given up.
constexpr uint64_t StalledTransfer = 10000;
// What another program may hand us through a selection. Bigger content is refused, however it
// comes: in one reply or in pieces, of which an owner could send without end.
constexpr size_t DefaultIncomingLimit = size_t(128) << 20;
// A paste ends within this time, however slowly the owner answers or sends its pieces.
constexpr uint64_t DefaultPasteTime = 30000;
// Messages processed between two looks at the X connection while a paste waits.
constexpr int MessagesPerLook = 64;
// Pictures taken from other programs: at most 32 million pixels (an 8K screen's worth), so a
// small compressed file cannot unpack into gigabytes.
constexpr TImageLimits PastedPictureLimits{16384, 16384, int64_t(1) << 25};
// What a paste of content beyond these limits raises.
constexpr const char* STextTooLarge = "The text on the clipboard is too large to paste";
constexpr const char* SPictureTooLarge = "The picture on the clipboard is too large to paste";

// The program's windows end lines with CR LF, as its own clipboard keeps them; the programs of
// this desktop expect LF alone and would show the CR (or paste it into a terminal).
std::string WithLineFeeds(const std::string& Text) {
  std::string Result;
  Result.reserve(Text.size());
  for (size_t Index = 0; Index < Text.size(); ++Index)
    if (!(Text[Index] == '\r' && Index + 1 < Text.size() && Text[Index + 1] == '\n')) Result += Text[Index];
  return Result;
}

struct TNotifyMatch {
  ::Window Requestor;
  Atom Selection;
};

bool IsSelectionNotify(const XEvent& Event, const void* Context) {
  const TNotifyMatch* Match = static_cast<const TNotifyMatch*>(Context);
  return Event.type == SelectionNotify && Event.xselection.requestor == Match->Requestor &&
         Event.xselection.selection == Match->Selection;
}

struct TPieceMatch {
  ::Window Requestor;
  Atom Property;
};

bool IsNewPiece(const XEvent& Event, const void* Context) {
  const TPieceMatch* Match = static_cast<const TPieceMatch*>(Context);
  return Event.type == PropertyNotify && Event.xproperty.window == Match->Requestor &&
         Event.xproperty.atom == Match->Property && Event.xproperty.state == PropertyNewValue;
}

}  // namespace

class TX11Selections::TPasteScope {
 public:
  explicit TPasteScope(TX11Selections& Selections) : FSelections(Selections), FAllowed(!Selections.FWait) {
    if (!FAllowed || FSelections.FPasteDepth++ > 0) return;
    FSelections.FPasteDeadline =
        Clock().TickCount() + (FSelections.FPasteTime ? FSelections.FPasteTime : DefaultPasteTime);
    FSelections.FOwnerSilent = false;
  }
  ~TPasteScope() {
    if (FAllowed) --FSelections.FPasteDepth;
  }
  TPasteScope(const TPasteScope&) = delete;
  TPasteScope& operator=(const TPasteScope&) = delete;
  bool Allowed() const { return FAllowed; }

 private:
  TX11Selections& FSelections;
  bool FAllowed;
};

TX11Selections::TX11Selections(TX11Connection& Connection) : FConnection(Connection) {}

TX11Selections::~TX11Selections() = default;

TX11Selections::TContent* TX11Selections::ContentOf(Atom Selection) {
  if (Selection == FConnection.Atoms().Clipboard) return &FClipboard;
  if (Selection == XA_PRIMARY) return &FPrimary;
  return nullptr;
}

bool TX11Selections::Own(Atom Selection, TContent Content) {
  TContent* Slot = ContentOf(Selection);
  if (!Slot || FConnection.Lost()) return false;
  Display* Server = FConnection.Get();
  Time Now = FConnection.ServerTime();
  XSetSelectionOwner(Server, Selection, FConnection.HelperWindow(), Now);
  if (XGetSelectionOwner(Server, Selection) != FConnection.HelperWindow()) {
    // The server ignores a claim older than the current owner's: another program took the
    // selection after our last event (a copy made by the program, not by a key). Claim it with
    // the server's time now.
    Now = FConnection.FreshServerTime();
    XSetSelectionOwner(Server, Selection, FConnection.HelperWindow(), Now);
  }
  if (XGetSelectionOwner(Server, Selection) != FConnection.HelperWindow()) {
    *Slot = TContent{};
    return false;
  }
  Content.Owned = true;
  Content.Since = Now;
  *Slot = std::move(Content);
  return true;
}

bool TX11Selections::SetText(Atom Selection, const std::string& Text) {
  return SetContent(Selection, &Text, nullptr);
}

bool TX11Selections::SetImage(Atom Selection, const TBgraImage& Image) {
  return SetContent(Selection, nullptr, &Image);
}

bool TX11Selections::SetContent(Atom Selection, const std::string* Text, const TBgraImage* Image) {
  if (Image && Image->Empty()) Image = nullptr;
  if (!Text && !Image) return false;
  TContent Content;
  if (Text) {
    Content.HasText = true;
    Content.Text = *Text;
  }
  if (Image) {
    Content.HasImage = true;
    Content.Image = *Image;
  }
  return Own(Selection, std::move(Content));
}

void TX11Selections::Clear(Atom Selection) {
  TContent* Slot = ContentOf(Selection);
  if (!Slot || !Slot->Owned) return;
  if (!FConnection.Lost()) XSetSelectionOwner(FConnection.Get(), Selection, 0, FConnection.ServerTime());
  *Slot = TContent{};
}

std::vector<Atom> TX11Selections::OfferedTargets(const TContent& Content) const {
  const TAtoms& Atoms = FConnection.Atoms();
  std::vector<Atom> Targets{Atoms.Targets, Atoms.Timestamp, Atoms.Multiple};
  if (Content.HasText) {
    Targets.insert(Targets.end(),
                   {Atoms.Utf8String, Atoms.TextPlainUtf8, Atoms.Text, Atom(XA_STRING), Atoms.TextPlain});
  }
  // PNG keeps the alpha; BMP is there for programs that take pictures only in the form this
  // desktop's toolkits also offer them (a picture copied as a bitmap elsewhere).
  if (Content.HasImage) Targets.insert(Targets.end(), {Atoms.ImagePng, Atoms.ImageBmp});
  for (const auto& [Target, Bytes] : Content.Data) Targets.push_back(Target);
  return Targets;
}

bool TX11Selections::AddData(Atom Selection, const std::vector<Atom>& Targets, const std::string& Bytes) {
  TContent* Slot = ContentOf(Selection);
  if (!Slot || !Slot->Owned) return false;
  for (Atom Target : Targets) {
    auto Found = std::find_if(Slot->Data.begin(), Slot->Data.end(),
                              [Target](const auto& Entry) { return Entry.first == Target; });
    if (Found != Slot->Data.end())
      Found->second = Bytes;
    else
      Slot->Data.emplace_back(Target, Bytes);
  }
  return true;
}

bool TX11Selections::HandleEvent(XEvent& Event) {
  if (FWait && !FWait->Got && FWait->Match(Event, FWait->Context)) {
    FWait->Event = Event;
    FWait->Got = true;
    return true;
  }
  if (Event.type == PropertyNotify || Event.type == DestroyNotify) {
    // Only what concerns a transfer is taken; the rest stays for the window's other listeners
    // (a requestor may be any window, even the root).
    ::Window Target = Event.type == PropertyNotify ? Event.xproperty.window : Event.xdestroywindow.window;
    bool Taken = false;
    for (size_t Index = 0; Index < FOutgoing.size();) {
      TOutgoing& Transfer = FOutgoing[Index];
      if (Transfer.Requestor != Target) {
        ++Index;
        continue;
      }
      if (Event.type == DestroyNotify) {
        // The requestor went away: nobody reads the rest.
        FOutgoing.erase(FOutgoing.begin() + ptrdiff_t(Index));
        continue;
      }
      if (Event.xproperty.atom != Transfer.Property) {
        ++Index;
        continue;
      }
      // Deleting the property asks for the next piece; our own writes notify too and are ignored.
      Taken = true;
      if (Event.xproperty.state == PropertyDelete && SendPiece(Transfer)) {
        EndTransfer(Index);
        continue;
      }
      ++Index;
    }
    DropStalled();
    if (Taken) return true;
  }
  if (Event.type == SelectionRequest) {
    if (Event.xselectionrequest.owner != FConnection.HelperWindow()) return false;
    Answer(Event.xselectionrequest);
    return true;
  }
  if (Event.type == SelectionClear) {
    if (Event.xselectionclear.window != FConnection.HelperWindow()) return false;
    // Another program took the selection over: our copy is no longer what it holds.
    TContent* Slot = ContentOf(Event.xselectionclear.selection);
    if (Slot && Slot->Owned && Event.xselectionclear.time >= Slot->Since) *Slot = TContent{};
    return true;
  }
  return false;
}

void TX11Selections::Answer(const XSelectionRequestEvent& Request) {
  XEvent Notice{};
  Notice.xselection.type = SelectionNotify;
  Notice.xselection.requestor = Request.requestor;
  Notice.xselection.selection = Request.selection;
  Notice.xselection.target = Request.target;
  Notice.xselection.time = Request.time;
  Notice.xselection.property = 0;
  // Old clients name no property: the target's name is used then.
  Atom Property = Request.property ? Request.property : Request.target;
  TContent* Content = ContentOf(Request.selection);
  bool Answered = false;
  if (Content && Content->Owned && (Request.time == CurrentTime || Request.time >= Content->Since)) {
    if (Request.target == FConnection.Atoms().Multiple)
      Answered = Request.property && AnswerMultiple(*Content, Request.requestor, Property);
    else
      Answered = Put(*Content, Request.target, Request.requestor, Property);
  }
  if (Answered) Notice.xselection.property = Property;
  XSendEvent(FConnection.Get(), Request.requestor, False, NoEventMask, &Notice);
}

bool TX11Selections::Put(TContent& Content, Atom Target, ::Window Requestor, Atom Property) {
  Display* Server = FConnection.Get();
  const TAtoms& Atoms = FConnection.Atoms();
  auto Write = [&](Atom Type, const void* Data, size_t Bytes) {
    Reply(Requestor, Property, Type, std::string(static_cast<const char*>(Data), Bytes));
    return true;
  };
  if (Target == Atoms.Targets) {
    std::vector<Atom> Offered = OfferedTargets(Content);
    std::vector<long> Items(Offered.begin(), Offered.end());
    XChangeProperty(Server, Requestor, Property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(Items.data()), int(Items.size()));
    return true;
  }
  if (Target == Atoms.Timestamp) {
    long Since = long(Content.Since);
    XChangeProperty(Server, Requestor, Property, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&Since), 1);
    return true;
  }
  if (Content.HasText && (Target == Atoms.Utf8String || Target == Atoms.Text)) {
    const std::string Text = WithLineFeeds(Content.Text);
    return Write(Atoms.Utf8String, Text.data(), Text.size());
  }
  if (Content.HasText && Target == Atoms.TextPlainUtf8) {
    const std::string Text = WithLineFeeds(Content.Text);
    return Write(Atoms.TextPlainUtf8, Text.data(), Text.size());
  }
  if (Content.HasText && (Target == XA_STRING || Target == Atoms.TextPlain)) {
    std::string Latin = Utf8ToLatin1(WithLineFeeds(Content.Text));
    return Write(Target, Latin.data(), Latin.size());
  }
  if (auto Extra = std::find_if(Content.Data.begin(), Content.Data.end(),
                                [Target](const auto& Entry) { return Entry.first == Target; });
      Extra != Content.Data.end())
    return Write(Target, Extra->second.data(), Extra->second.size());
  if (Content.HasImage && Target == Atoms.ImagePng) {
    if (Content.Png.empty()) {
      try {
        TPixelView View = Content.Image.View();
        if (!Content.Image.HasAlpha) View.Format = TPixelLayout::Bgrx32;
        Content.Png = EncodePng(View);
      } catch (const std::exception&) {
        Content.Png.clear();
      }
    }
    if (!Content.Png.empty()) return Write(Atoms.ImagePng, Content.Png.data(), Content.Png.size());
  }
  if (Content.HasImage && Target == Atoms.ImageBmp) {
    if (Content.Bmp.empty()) {
      try {
        TPixelView View = Content.Image.View();
        View.Format = TPixelLayout::Bgrx32;
        Content.Bmp = EncodeBmp(View);
      } catch (const std::exception&) {
        Content.Bmp.clear();
      }
    }
    if (!Content.Bmp.empty()) return Write(Atoms.ImageBmp, Content.Bmp.data(), Content.Bmp.size());
  }
  return false;
}

bool TX11Selections::AnswerMultiple(TContent& Content, ::Window Requestor, Atom Property) {
  Display* Server = FConnection.Get();
  const TAtoms& Atoms = FConnection.Atoms();
  // The requestor lists (target, property) pairs in the property it named; each is converted
  // into its own property, and a pair we cannot give gets its target set to None.
  Atom Type = 0;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  std::vector<long> Pairs;
  {
    TErrorTrap Trap(Server);
    if (XGetWindowProperty(Server, Requestor, Property, 0, 1 << 16, False, AnyPropertyType, &Type, &Format,
                           &Count, &After, &Data) == Success &&
        Data && Format == 32 && Count % 2 == 0) {
      const long* Items = reinterpret_cast<const long*>(Data);
      Pairs.assign(Items, Items + Count);
    }
    if (Data) XFree(Data);
    Trap.Sync();
  }
  if (Pairs.empty()) return false;
  for (size_t Index = 0; Index < Pairs.size(); Index += 2) {
    const Atom Target = Atom(Pairs[Index]), Into = Atom(Pairs[Index + 1]);
    if (Target == Atoms.Multiple || !Into || !Put(Content, Target, Requestor, Into)) Pairs[Index] = 0;
  }
  XChangeProperty(Server, Requestor, Property, Type ? Type : Atoms.AtomPair, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(Pairs.data()), int(Pairs.size()));
  return true;
}

void TX11Selections::HandOverClipboard() {
  if (!FClipboard.Owned || !FConnection.Alive()) return;
  Display* Server = FConnection.Get();
  const TAtoms& Atoms = FConnection.Atoms();
  if (XGetSelectionOwner(Server, Atoms.ClipboardManager) == 0) return;
  const ::Window Helper = FConnection.HelperWindow();
  XConvertSelection(Server, Atoms.ClipboardManager, Atoms.SaveTargets, Atoms.Transfer, Helper,
                    FConnection.ServerTime());
  XFlush(Server);
  // The manager now asks us for our targets and their content (in pieces when big), which the
  // selection handling answers; everything else that comes is of no use any more. The clock
  // service may be a manual one nobody advances: the count of looks bounds the wait too.
  const uint64_t Deadline = Clock().TickCount() + ReplyTimeout;
  for (unsigned Looks = ReplyTimeout / 10; Looks > 0 && Clock().TickCount() < Deadline; --Looks) {
    while (FConnection.Alive() && XPending(Server) > 0) {
      XEvent Event;
      XNextEvent(Server, &Event);
      if (Event.type == SelectionNotify && Event.xselection.requestor == Helper &&
          Event.xselection.selection == Atoms.ClipboardManager)
        return;
      HandleEvent(Event);
    }
    if (!FConnection.Alive()) return;
    XFlush(Server);
    pollfd Watch{XConnectionNumber(Server), POLLIN, 0};
    poll(&Watch, 1, 10);
  }
}

size_t TX11Selections::IncomingLimit() const {
  return FIncomingLimit ? FIncomingLimit : DefaultIncomingLimit;
}

size_t TX11Selections::PieceBytes() const {
  if (FPieceBytes) return FPieceBytes;
  // The biggest property one request can carry, less room for the request's own fields.
  Display* Server = FConnection.Get();
  long MaxRequest = XExtendedMaxRequestSize(Server);
  if (MaxRequest == 0) MaxRequest = XMaxRequestSize(Server);
  return size_t(MaxRequest) * 4 - 1024;
}

void TX11Selections::Reply(::Window Requestor, Atom Property, Atom Type, std::string Data) {
  Display* Server = FConnection.Get();
  if (Data.size() <= PieceBytes()) {
    XChangeProperty(Server, Requestor, Property, Type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(Data.data()), int(Data.size()));
    return;
  }
  // A second request into the same property replaces the transfer that ran there.
  for (size_t Index = 0; Index < FOutgoing.size(); ++Index)
    if (FOutgoing[Index].Requestor == Requestor && FOutgoing[Index].Property == Property) {
      FOutgoing.erase(FOutgoing.begin() + ptrdiff_t(Index));
      break;
    }
  DropStalled();
  // Watch the requestor's properties before announcing the transfer, so that its first deletion
  // (which starts the transfer) cannot come before we listen; its end drops the transfer. What
  // we listened to on that window before comes back when the last transfer to it ends.
  long PreviousMask = -1;
  for (const TOutgoing& Other : FOutgoing)
    if (Other.Requestor == Requestor) PreviousMask = Other.PreviousMask;
  if (PreviousMask < 0) {
    XWindowAttributes Attributes{};
    TErrorTrap Trap(Server);
    PreviousMask =
        XGetWindowAttributes(Server, Requestor, &Attributes) ? Attributes.your_event_mask : NoEventMask;
    Trap.Sync();
  }
  XSelectInput(Server, Requestor, PreviousMask | PropertyChangeMask | StructureNotifyMask);
  // The announcement carries a lower bound of the size.
  long Size = long(std::min<size_t>(Data.size(), LONG_MAX));
  XChangeProperty(Server, Requestor, Property, FConnection.Atoms().Incr, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&Size), 1);
  TOutgoing Transfer;
  Transfer.Requestor = Requestor;
  Transfer.Property = Property;
  Transfer.Type = Type;
  Transfer.PreviousMask = PreviousMask;
  Transfer.Data = std::move(Data);
  Transfer.LastProgress = Clock().TickCount();
  FOutgoing.push_back(std::move(Transfer));
}

bool TX11Selections::SendPiece(TOutgoing& Transfer) {
  size_t Count = std::min(PieceBytes(), Transfer.Data.size() - Transfer.Sent);
  XChangeProperty(FConnection.Get(), Transfer.Requestor, Transfer.Property, Transfer.Type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(Transfer.Data.data() + Transfer.Sent), int(Count));
  Transfer.Sent += Count;
  Transfer.LastProgress = Clock().TickCount();
  // The empty piece after the last one ends the transfer.
  return Count == 0;
}

void TX11Selections::EndTransfer(size_t Index) {
  ::Window Requestor = FOutgoing[Index].Requestor;
  long PreviousMask = FOutgoing[Index].PreviousMask;
  FOutgoing.erase(FOutgoing.begin() + ptrdiff_t(Index));
  for (const TOutgoing& Other : FOutgoing)
    if (Other.Requestor == Requestor) return;
  // The requestor may be gone by now: errors of untrapped requests are dropped.
  if (!FConnection.Lost()) XSelectInput(FConnection.Get(), Requestor, PreviousMask);
}

void TX11Selections::DropStalled() {
  uint64_t Now = Clock().TickCount();
  for (size_t Index = 0; Index < FOutgoing.size();) {
    if (Now - FOutgoing[Index].LastProgress > StalledTransfer)
      EndTransfer(Index);
    else
      ++Index;
  }
}

TIncomingTransfer::TStep TX11Selections::ReadPiece(TIncomingTransfer& Transfer) {
  Display* Server = FConnection.Get();
  const Atom Property = FConnection.Atoms().Transfer;
  Atom Type = 0;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  // Read with delete: taking a piece (or the announcement) asks the owner for the next one.
  if (XGetWindowProperty(Server, FConnection.HelperWindow(), Property, 0, Transfer.ReadLength(), True,
                         AnyPropertyType, &Type, &Format, &Count, &After, &Data) != Success)
    return TIncomingTransfer::TStep::Failed;
  const TIncomingTransfer::TStep Step = Transfer.Take(Type, Format, Data, Count, After);
  if (Data) XFree(Data);
  // Not deleted by the read when something is left: the owner must not take that as a request
  // for more.
  if (After > 0) XDeleteProperty(Server, FConnection.HelperWindow(), Property);
  return Step;
}

bool TX11Selections::PasteGoesOn() const {
  return !FConnection.Lost() && !FOwnerSilent && Clock().TickCount() < FPasteDeadline;
}

bool TX11Selections::WaitForOwner(TX11Connection::TEventMatch Match, const void* Context, XEvent& Event) {
  TWait Wait{Match, Context, XEvent{}};
  FWait = &Wait;
  const TScopeExit Release([this] { FWait = nullptr; });
  Display* Server = FConnection.Get();
  const uint64_t Deadline = std::min(Clock().TickCount() + ReplyTimeout, FPasteDeadline);
  // The clock service may be a manual one nobody advances; the count of looks bounds the wait too.
  unsigned Looks = ReplyTimeout * 4 + 100;
  for (;;) {
    if (!FConnection.Alive()) return false;
    XFlush(Server);
    if (!Wait.Got) {
      auto Matches = [](Display*, XEvent* Candidate, XPointer Argument) -> Bool {
        const TWait* Waiting = reinterpret_cast<const TWait*>(Argument);
        return Waiting->Match(*Candidate, Waiting->Context) ? True : False;
      };
      Wait.Got = XCheckIfEvent(Server, &Wait.Event, Matches, reinterpret_cast<XPointer>(&Wait));
    }
    if (Wait.Got) {
      Event = Wait.Event;
      return true;
    }
    if (Looks-- == 0 || Clock().TickCount() >= Deadline) {
      FOwnerSilent = true;
      return false;
    }
    // The program goes on meanwhile. Among its messages is the event pump's, which drains the X
    // queue: the owner's event may come that way (HandleEvent takes it).
    MSG Message;
    for (int Count = 0;
         Count < MessagesPerLook && !Wait.Got && PeekMessageA(&Message, nullptr, 0, 0, PM_REMOVE); ++Count) {
      if (Message.message == WM_QUIT) {
        // The program's own loop must see it: the paste ends here.
        PostQuitMessage(int(Message.wParam));
        return false;
      }
      TranslateMessage(&Message);
      DispatchMessageA(&Message);
    }
    if (Wait.Got || !FConnection.Alive()) continue;
    pollfd Watch{FConnection.Descriptor(), POLLIN, 0};
    if (poll(&Watch, 1, 5) > 0) XEventsQueued(Server, QueuedAfterReading);
  }
}

bool TX11Selections::Convert(Atom Selection, Atom Target, TIncomingTransfer& Result) {
  if (!PasteGoesOn()) return false;
  Display* Server = FConnection.Get();
  ::Window Helper = FConnection.HelperWindow();
  Atom Property = FConnection.Atoms().Transfer;
  XDeleteProperty(Server, Helper, Property);
  XConvertSelection(Server, Selection, Target, Property, Helper, FConnection.ServerTime());
  TNotifyMatch Match{Helper, Selection};
  XEvent Event;
  if (!WaitForOwner(IsSelectionNotify, &Match, Event)) return false;
  if (Event.xselection.property == 0) return false;
  // The owner sends the content in pieces, each after we delete the previous one (taking the
  // announcement started it); each piece is announced as a new value of the property.
  TPieceMatch Piece{Helper, Property};
  for (TIncomingTransfer::TStep Step = ReadPiece(Result);; Step = ReadPiece(Result)) {
    if (Step == TIncomingTransfer::TStep::Done) return true;
    if (Step != TIncomingTransfer::TStep::More) return false;
    if (!PasteGoesOn() || !WaitForOwner(IsNewPiece, &Piece, Event)) return false;
  }
}

std::vector<Atom> TX11Selections::Targets(Atom Selection) {
  std::vector<Atom> Result;
  TContent* Ours = ContentOf(Selection);
  if (Ours && Ours->Owned) return OfferedTargets(*Ours);
  TPasteScope Paste(*this);
  if (!Paste.Allowed() || FConnection.Lost() || !XGetSelectionOwner(FConnection.Get(), Selection))
    return Result;
  TIncomingTransfer Received(IncomingLimit(), FConnection.Atoms().Incr);
  if (Convert(Selection, FConnection.Atoms().Targets, Received) && Received.Format == 32)
    for (unsigned long Item : Received.Items) Result.push_back(Atom(Item));
  return Result;
}

std::optional<std::string> TX11Selections::GetText(Atom Selection) {
  TContent* Ours = ContentOf(Selection);
  if (Ours && Ours->Owned) {
    if (Ours->HasText) return Ours->Text;
    return std::nullopt;
  }
  TPasteScope Paste(*this);
  if (!Paste.Allowed() || FConnection.Lost() || !XGetSelectionOwner(FConnection.Get(), Selection))
    return std::nullopt;
  const TAtoms& Atoms = FConnection.Atoms();
  for (Atom Target : {Atoms.Utf8String, Atoms.TextPlainUtf8, Atom(XA_STRING)}) {
    TIncomingTransfer Received(IncomingLimit(), FConnection.Atoms().Incr);
    const bool Converted = Convert(Selection, Target, Received);
    if (Received.TooLarge) throw EInvalidOperation(STextTooLarge);
    if (!Converted || Received.Format != 8) continue;
    return SelectionText(Received.Type, Received.Bytes);
  }
  return std::nullopt;
}

std::optional<std::string> TX11Selections::GetData(Atom Selection, const std::vector<Atom>& Targets) {
  TContent* Ours = ContentOf(Selection);
  if (Ours && Ours->Owned) {
    for (Atom Target : Targets)
      for (const auto& [Have, Bytes] : Ours->Data)
        if (Have == Target) return Bytes;
    return std::nullopt;
  }
  TPasteScope Paste(*this);
  if (!Paste.Allowed()) return std::nullopt;
  const std::vector<Atom> Offered = this->Targets(Selection);
  for (Atom Target : Targets) {
    if (std::find(Offered.begin(), Offered.end(), Target) == Offered.end()) continue;
    TIncomingTransfer Received(IncomingLimit(), FConnection.Atoms().Incr);
    const bool Converted = Convert(Selection, Target, Received);
    if (Received.TooLarge) throw EInvalidOperation(STextTooLarge);
    if (!Converted || Received.Format != 8) continue;
    return std::string(Received.Bytes.begin(), Received.Bytes.end());
  }
  return std::nullopt;
}

std::optional<TBgraImage> TX11Selections::GetImage(Atom Selection) {
  TContent* Ours = ContentOf(Selection);
  if (Ours && Ours->Owned) {
    if (Ours->HasImage) return Ours->Image;
    return std::nullopt;
  }
  TPasteScope Paste(*this);
  if (!Paste.Allowed()) return std::nullopt;
  std::vector<Atom> Offered = Targets(Selection);
  Display* Server = FConnection.Get();
  // In order of preference: lossless with alpha first. A picture too large in one format is too
  // large in every other.
  for (const char* Name :
       {"image/png", "image/bmp", "image/x-bmp", "image/jpeg", "image/gif", "image/tiff"}) {
    Atom Target = XInternAtom(Server, Name, False);
    if (std::find(Offered.begin(), Offered.end(), Target) == Offered.end()) continue;
    TIncomingTransfer Received(IncomingLimit(), FConnection.Atoms().Incr);
    const bool Converted = Convert(Selection, Target, Received);
    if (Received.TooLarge) throw EGraphicTooLarge(SPictureTooLarge);
    if (!Converted || Received.Bytes.empty()) continue;
    try {
      return DecodeImage(Received.Bytes, TImageFileFormat::Unknown, PastedPictureLimits);
    } catch (const EGraphicTooLarge&) {
      throw EGraphicTooLarge(SPictureTooLarge);
    } catch (const std::exception&) {
      continue;
    }
  }
  return std::nullopt;
}

}  // namespace X11Impl

// ---- the public functions --------------------------------------------------------------------

using namespace X11Impl;

namespace {

Atom SelectionAtom(const TX11Parts& Parts, TX11Selection Selection) {
  return Selection == TX11Selection::Clipboard ? Parts.Connection->Atoms().Clipboard : Atom(XA_PRIMARY);
}

}  // namespace

bool X11SetSelectionText(TX11Selection Selection, const std::string& Text) {
  const TX11Parts* Parts = RunningParts();
  return Parts && Parts->Selections->SetText(SelectionAtom(*Parts, Selection), Text);
}

bool X11SetSelectionImage(TX11Selection Selection, const TBgraImage& Image) {
  const TX11Parts* Parts = RunningParts();
  return Parts && Parts->Selections->SetImage(SelectionAtom(*Parts, Selection), Image);
}

bool X11SetSelectionContent(TX11Selection Selection, const std::string* Text, const TBgraImage* Image) {
  const TX11Parts* Parts = RunningParts();
  return Parts && Parts->Selections->SetContent(SelectionAtom(*Parts, Selection), Text, Image);
}

void X11ClearSelection(TX11Selection Selection) {
  if (const TX11Parts* Parts = RunningParts()) Parts->Selections->Clear(SelectionAtom(*Parts, Selection));
}

std::optional<std::string> X11GetSelectionText(TX11Selection Selection) {
  const TX11Parts* Parts = RunningParts();
  if (!Parts) return std::nullopt;
  return Parts->Selections->GetText(SelectionAtom(*Parts, Selection));
}

std::optional<TBgraImage> X11GetSelectionImage(TX11Selection Selection) {
  const TX11Parts* Parts = RunningParts();
  if (!Parts) return std::nullopt;
  return Parts->Selections->GetImage(SelectionAtom(*Parts, Selection));
}

namespace {

std::vector<Atom> TargetAtoms(const TX11Parts& Parts, const std::vector<std::string>& Names) {
  std::vector<Atom> Atoms;
  for (const std::string& Name : Names)
    Atoms.push_back(XInternAtom(Parts.Connection->Get(), Name.c_str(), False));
  return Atoms;
}

}  // namespace

bool X11SetSelectionData(TX11Selection Selection, const std::vector<std::string>& Targets,
                         const std::string& Bytes) {
  const TX11Parts* Parts = RunningParts();
  return Parts &&
         Parts->Selections->AddData(SelectionAtom(*Parts, Selection), TargetAtoms(*Parts, Targets), Bytes);
}

std::optional<std::string> X11GetSelectionData(TX11Selection Selection,
                                               const std::vector<std::string>& Targets) {
  const TX11Parts* Parts = RunningParts();
  if (!Parts) return std::nullopt;
  return Parts->Selections->GetData(SelectionAtom(*Parts, Selection), TargetAtoms(*Parts, Targets));
}

std::vector<std::string> X11SelectionFormats(TX11Selection Selection) {
  std::vector<std::string> Names;
  const TX11Parts* Parts = RunningParts();
  if (!Parts) return Names;
  for (Atom Target : Parts->Selections->Targets(SelectionAtom(*Parts, Selection))) {
    if (char* Name = XGetAtomName(Parts->Connection->Get(), Target)) {
      Names.emplace_back(Name);
      XFree(Name);
    }
  }
  return Names;
}

bool X11SelectionHasText(TX11Selection Selection) {
  for (const std::string& Name : X11SelectionFormats(Selection))
    if (Name == "UTF8_STRING" || Name == "STRING" || Name == "text/plain;charset=utf-8") return true;
  return false;
}

bool X11SelectionHasImage(TX11Selection Selection) {
  for (const std::string& Name : X11SelectionFormats(Selection))
    if (Name.rfind("image/", 0) == 0) return true;
  return false;
}
