#pragma once
// Internal to the X11 back end: owning and reading the X selections (see x11clipboard.h for what
// the program sees). Text travels as UTF-8 (UTF8_STRING, text/plain;charset=utf-8), or Latin-1
// for the old STRING target; pictures as PNG and BMP files (image/png, image/bmp), read back from PNG, BMP,
// JPEG, GIF or TIFF, whichever the owner offers first. Further formats (rich text) go beside the text under
// their own targets, as the bytes they are.
//
// Content bigger than the server's largest request cannot be written into a requestor's property
// at once; it goes out in pieces (INCR): the reply names the size, and each time the requestor
// deletes the property the next piece is written, until an empty piece ends the transfer.
// Several transfers may run at once; each follows its requestor's pace through the event pump,
// and one whose requestor goes away or stops reading is dropped. A requestor may ask for several
// targets in one request (MULTIPLE), as clipboard managers do when they keep a copy of ours at
// the program's end.
//
// A paste (the owner's list of targets and every conversion it takes, in one reply or in pieces)
// ends by one deadline, and an owner that leaves a request unanswered for two seconds is asked
// nothing more in that paste. While a paste waits for the owner, the program's messages are
// processed, as a cross-thread send processes them while it waits: windows repaint, timers run,
// input is handled and other programs' requests are answered. A paste asked for meanwhile (from
// a handler the wait runs) finds nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/imagefile/bgraimage.h"

// Xlib last: its macros (None, Status, KeyPress...) would rename the class library's names.
#include "platform/backends/x11/x11connection.h"
#include "platform/backends/x11/x11transfer.h"

namespace X11Impl {

class TX11Selections {
 public:
  explicit TX11Selections(TX11Connection& Connection);
  ~TX11Selections();
  TX11Selections(const TX11Selections&) = delete;
  TX11Selections& operator=(const TX11Selections&) = delete;

  bool SetText(Atom Selection, const std::string& Text);
  bool SetImage(Atom Selection, const TBgraImage& Image);
  // Text and a picture offered together (either may be missing; with neither, nothing is owned).
  bool SetContent(Atom Selection, const std::string* Text, const TBgraImage* Image);
  void Clear(Atom Selection);
  std::optional<std::string> GetText(Atom Selection);
  std::optional<TBgraImage> GetImage(Atom Selection);
  std::vector<Atom> Targets(Atom Selection);
  // Offers Bytes under Targets beside the text of a selection we own (false when we own none).
  bool AddData(Atom Selection, const std::vector<Atom>& Targets, const std::string& Bytes);
  // The bytes of the first of Targets the owner offers; nothing when it offers none.
  std::optional<std::string> GetData(Atom Selection, const std::vector<Atom>& Targets);

  // Requests for our content, the loss of a selection and the progress of transfers in pieces;
  // false for other events.
  bool HandleEvent(XEvent& Event);

  // The size of the pieces of a transfer (0, the default: the server's largest request less a
  // margin for the request's own header). Content above it goes in pieces.
  void SetPieceBytes(size_t Bytes) { FPieceBytes = Bytes; }
  size_t PieceBytes() const;
  // Transfers in pieces still running.
  size_t OutgoingCount() const { return FOutgoing.size(); }
  // The most another program may hand us in one transfer (0, the default: 128 MB). More is
  // refused: getting then raises (see x11clipboard.h).
  void SetIncomingLimit(size_t Bytes) { FIncomingLimit = Bytes; }
  size_t IncomingLimit() const;
  // At the program's end, while the connection is still open: when we own the clipboard and a
  // clipboard manager runs, asks it to keep a copy (SAVE_TARGETS) and answers its requests until
  // it says it is done, for at most a reply's time. Without a manager it returns at once and the
  // copy ends with the program, as it always does on this desktop.
  void HandOverClipboard();
  // The time a whole paste may take (0, the default: 30 seconds).
  void SetPasteTime(uint64_t Milliseconds) { FPasteTime = Milliseconds; }

 private:
  struct TContent {
    bool Owned = false;
    Time Since = 0;
    bool HasText = false;
    std::string Text;
    bool HasImage = false;
    TBgraImage Image;
    std::vector<uint8_t> Png;                        // encoded on the first request
    std::vector<uint8_t> Bmp;                        // likewise, 24 bits without the alpha
    std::vector<std::pair<Atom, std::string>> Data;  // further formats, by target
  };

  // A transfer in pieces to one requestor's property.
  struct TOutgoing {
    ::Window Requestor = 0;
    Atom Property = 0;
    Atom Type = 0;
    long PreviousMask = 0;  // what we listened to on the requestor before
    std::string Data;
    size_t Sent = 0;
    uint64_t LastProgress = 0;  // tick of the last piece, to drop a requestor that stopped reading
  };

  // One paste: the outermost sets its deadline; none may start while a paste waits.
  class TPasteScope;
  // An event a paste waits for, taken by HandleEvent when the messages processed during the
  // wait drain the X queue.
  struct TWait {
    TX11Connection::TEventMatch Match;
    const void* Context;
    XEvent Event;
    bool Got = false;
  };

  TContent* ContentOf(Atom Selection);
  // Waits for the owner's event, processing the program's messages meanwhile, at most a reply's
  // time and never past the paste's deadline; false when it did not come (the owner is then
  // taken for silent, or the program is quitting).
  bool WaitForOwner(TX11Connection::TEventMatch Match, const void* Context, XEvent& Event);
  // Whether the paste may still ask the owner.
  bool PasteGoesOn() const;
  bool Own(Atom Selection, TContent Content);
  std::vector<Atom> OfferedTargets(const TContent& Content) const;
  void Answer(const XSelectionRequestEvent& Request);
  // Writes Content as Target into the requestor's Property; false when it cannot be had so.
  bool Put(TContent& Content, Atom Target, ::Window Requestor, Atom Property);
  // A request for several targets at once (MULTIPLE), as clipboard managers ask.
  bool AnswerMultiple(TContent& Content, ::Window Requestor, Atom Property);
  // Asks the owner for the selection as Target; false when nothing came (or too much: TooLarge).
  bool Convert(Atom Selection, Atom Target, TIncomingTransfer& Result);
  // Takes the transfer property into the transfer.
  TIncomingTransfer::TStep ReadPiece(TIncomingTransfer& Transfer);
  // Writes Data as the answer: at once, or as the start of a transfer in pieces.
  void Reply(::Window Requestor, Atom Property, Atom Type, std::string Data);
  // The next piece after the requestor deleted the last one; true when the transfer is over.
  bool SendPiece(TOutgoing& Transfer);
  void EndTransfer(size_t Index);
  void DropStalled();

  TX11Connection& FConnection;
  TContent FClipboard;
  TContent FPrimary;
  std::vector<TOutgoing> FOutgoing;
  size_t FPieceBytes = 0;
  size_t FIncomingLimit = 0;
  uint64_t FPasteTime = 0;
  int FPasteDepth = 0;
  uint64_t FPasteDeadline = 0;
  bool FOwnerSilent = false;
  TWait* FWait = nullptr;
};

}  // namespace X11Impl
