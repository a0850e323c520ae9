// Sending, posting, retrieving and dispatching messages; registered messages.

#include "platform/user/message.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/clock.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/input.h"
#include "platform/user/internal.h"
#include "platform/user/queueinput.h"
#include "platform/user/window.h"

using namespace UserImpl;

namespace {

// What the innermost window procedure call on this thread came from.
enum class TCallKind { None, Sent, CrossThread, Dispatched };
// The value is per thread, so InSendMessage and ReplyMessage on one thread are not affected by
// calls running on others.
thread_local TCallKind CurrentCall = TCallKind::None;

// Sets the call kind for a scope and restores the outer kind on exit, even when an exception
// leaves, so nested calls report the innermost kind. Copying is deleted so the restore happens
// exactly once.
struct TCallScope {
  TCallKind Saved;
  explicit TCallScope(TCallKind Kind) : Saved(CurrentCall) { CurrentCall = Kind; }
  ~TCallScope() { CurrentCall = Saved; }
  TCallScope(const TCallScope&) = delete;
  TCallScope& operator=(const TCallScope&) = delete;
};

LRESULT CallProc(WNDPROC Proc, HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  // A window without a procedure falls back to DefWindowProcA.
  return Proc ? Proc(Window, Message, WParam, LParam) : DefWindowProcA(Window, Message, WParam, LParam);
}

// With the lock held: releases a send and wakes its sender.
void ReleaseLocked(const TSentPointer& Sent) {
  Sent->State = TSentMessage::Released;
  if (TMessageQueue* Sender = QueueOfThreadLocked(Sent->SenderThread)) WakeQueueLocked(*Sender);
}

POINT CursorLocked() {
  return InputLocked().CursorPos;
}

}  // namespace

namespace UserImpl {

// 0 and 0 match every message. When Min exceeds Max the range wraps around: Min 0x200 with Max
// 0x100 matches 0x200 and above, or 0x100 and below.
bool MatchesRange(UINT Message, UINT Min, UINT Max) {
  if (Min == 0 && Max == 0) return true;
  if (Min <= Max) return Message >= Min && Message <= Max;
  return Message >= Min || Message <= Max;
}

// A null filter matches everything. A filter of -1 matches only thread messages, whose window is
// null. Any other filter matches its own handle, or a target that IsDescendantLocked places under
// it, provided both handles name live windows.
bool MatchesWindowLocked(HWND Filter, HWND Target) {
  if (!Filter) return true;
  if (Filter == reinterpret_cast<HWND>(intptr_t(-1))) return Target == nullptr;
  if (Target == Filter) return true;
  TWindow* Scope = FindLocked(Filter);
  TWindow* Window = FindLocked(Target);
  return Scope && Window && IsDescendantLocked(Scope, Window);
}

// Runs the oldest message another thread sent to this one. False when there was none.
bool ProcessIncomingSend(TMessageQueue& Queue) {
  // The message is taken from Incoming and its procedure is read under the lock, but the procedure
  // runs unlocked, so it can send, post or reply itself.
  TSentPointer Sent;
  WNDPROC Proc = nullptr;
  bool Exists;
  {
    TGuard Lock(Mutex());
    if (Queue.Incoming.empty()) return false;
    Sent = Queue.Incoming.front();
    Queue.Incoming.pop_front();
    // Adding the message to the end of Receiving makes it the innermost message, the one
    // ReplyMessage and InSendMessageEx look at.
    Sent->State = TSentMessage::Processing;
    Queue.Receiving.push_back(Sent);
    TWindow* Window = FindLocked(Sent->Window);
    Exists = Window != nullptr;
    if (Window) Proc = Window->Proc;
  }
  LRESULT Result = 0;
  // Replies even when the procedure throws, so the sender is never left waiting.
  TScopeExit Finish([&Queue, &Sent, &Result] {
    TDeferredWake Later;
    TGuard Lock(Mutex());
    // The result is stored only if the message is still Processing. An earlier ReplyMessage
    // (Replied) or a release (Released) keeps its outcome, and this late result is dropped.
    if (Sent->State == TSentMessage::Processing) {
      Sent->Result = Result;
      Sent->State = TSentMessage::Replied;
      if (TMessageQueue* Sender = QueueOfThreadLocked(Sent->SenderThread)) Later.MarkLocked(*Sender);
    }
    auto& Receiving = Queue.Receiving;
    // The message is removed from Receiving whatever its state, so that list only holds sends
    // whose procedures are still running.
    Receiving.erase(std::find(Receiving.begin(), Receiving.end(), Sent));
  });
  // When the window has gone, no procedure runs and the sender receives 0.
  if (Exists) {
    TCallScope Scope(TCallKind::CrossThread);
    Result = CallProc(Proc, Sent->Window, Sent->Message, Sent->WParam, Sent->LParam);
  }
  return true;
}

}  // namespace UserImpl

DWORD GetCurrentThreadId() {
  // CurrentQueue is called before the id is read, the same step PostThreadMessageA takes before
  // posting to the current thread.
  CurrentQueue();
  return CurrentThreadId();
}

LRESULT CallWindowProcA(WNDPROC Proc, HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  return CallProc(Proc, Window, Message, WParam, LParam);
}

// ---- sending ---------------------------------------------------------------------------------

namespace {

// Returns true when Result holds a reply. It returns false, with Result 0, for a missing window, a
// blocked sender, a receiver without a queue, a released send or an expired timeout.
bool SendCore(HWND Handle, UINT Message, WPARAM WParam, LPARAM LParam, bool HasTimeout, UINT Timeout,
              LRESULT& Result) {
  Result = 0;
  TSentPointer Sent;
  TMessageQueue* Own;
  TSentPointer PreviousWait;
  {
    TDeferredWake Later;
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Handle);
    if (!Window) return false;
    // A window without a parent goes straight to DefWindowProcA, with no procedure and no queue
    // involved.
    if (!Window->Parent) {
      Lock.unlock();
      TCallScope Scope(TCallKind::Sent);
      Result = DefWindowProcA(Handle, Message, WParam, LParam);
      return true;
    }
    Own = &CurrentQueueLocked();
    // Same-thread sends call the procedure directly, after dropping the lock, and never pass
    // through a queue.
    if (Window->ThreadId == Own->ThreadId) {
      WNDPROC Proc = Window->Proc;
      Lock.unlock();
      TCallScope Scope(TCallKind::Sent);
      Result = CallProc(Proc, Handle, Message, WParam, LParam);
      return true;
    }
    if (Own->SendsBlocked) return false;
    TMessageQueue* Receiver = QueueOfThreadLocked(Window->ThreadId);
    if (!Receiver) return false;
    Sent = std::make_shared<TSentMessage>();
    Sent->Window = Handle;
    Sent->Message = Message;
    Sent->WParam = WParam;
    Sent->LParam = LParam;
    Sent->SenderThread = Own->ThreadId;
    Sent->ReceiverThread = Receiver->ThreadId;
    Receiver->Incoming.push_back(Sent);
    Later.MarkLocked(*Receiver);
    // The previous Waiting is kept so that a send made from inside a nested message restores the
    // outer send's wait when it finishes.
    PreviousWait = Own->Waiting;
    Own->Waiting = Sent;
  }
  // Whatever happens (a message sent to us may throw while we wait), the send is not left
  // behind as waiting.
  TScopeExit Restore([Own, &Sent, &PreviousWait] {
    TGuard Lock(Mutex());
    Own->Waiting = PreviousWait;
    // A send that the receiver never started is taken out of its Incoming list, so it cannot run
    // after the sender has given up.
    if (Sent->State == TSentMessage::Queued) {
      if (TMessageQueue* Receiver = QueueOfThreadLocked(Sent->ReceiverThread)) {
        auto& Incoming = Receiver->Incoming;
        Incoming.erase(std::remove(Incoming.begin(), Incoming.end(), Sent), Incoming.end());
      }
    }
    // Marking an unfinished send Released makes the receiver's later result be dropped by
    // ProcessIncomingSend.
    if (Sent->State == TSentMessage::Queued || Sent->State == TSentMessage::Processing)
      Sent->State = TSentMessage::Released;
  });
  // A deadline of 0 means no timeout. A timeout of 500 sent at tick 1000 gives a deadline of 1500.
  uint64_t Deadline = HasTimeout ? Clock().TickCount() + Timeout : 0;
  for (;;) {
    TGuard Lock(Mutex());
    // Wake is cleared before the state is checked, so a reply or a send that arrives after the
    // check still ends the wait below.
    Own->Wake.store(false);
    if (Sent->State == TSentMessage::Replied) {
      Result = Sent->Result;
      return true;
    }
    if (Sent->State == TSentMessage::Released) return false;
    // Sends to this thread are handled while it waits, so a receiver that sends back to this
    // thread can make progress instead of both threads waiting on each other.
    if (!Own->Incoming.empty()) {
      Lock.unlock();
      ProcessIncomingSend(*Own);
      continue;
    }
    uint64_t Now = Clock().TickCount();
    if (HasTimeout && Now >= Deadline) return false;
    Lock.unlock();
    // Without a timeout the thread waits in slices of 60000 ticks and then checks the state again.
    Clock().WaitUntilTick(HasTimeout ? Deadline : Now + 60000, Own->Wake);
  }
}

}  // namespace

LRESULT SendMessageA(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  LRESULT Result;
  // Failure returns 0, because SendCore clears Result first.
  SendCore(Window, Message, WParam, LParam, false, 0, Result);
  return Result;
}

LRESULT SendMessageTimeoutA(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam, UINT Flags, UINT Timeout,
                            DWORD_PTR* Result) {
  LRESULT Value;
  bool Done = SendCore(Window, Message, WParam, LParam, true, Timeout, Value);
  // On failure the stored value is 0.
  if (Result) *Result = DWORD_PTR(Value);
  return Done ? TRUE : FALSE;
}

UINT BlockThreadSends(DWORD SenderThreadId, BOOL Block) {
  TGuard Lock(Mutex());
  TMessageQueue* Sender = QueueOfThreadLocked(SenderThreadId);
  auto& Pending = PendingSendBlocksLocked();
  // A thread without a queue is only recorded in the pending list, without duplicates, and removed
  // from it when unblocked; 0 is returned either way.
  if (!Sender) {
    Pending.erase(std::remove(Pending.begin(), Pending.end(), SenderThreadId), Pending.end());
    if (Block) Pending.push_back(SenderThreadId);
    return 0;
  }
  Sender->SendsBlocked = Block != FALSE;
  if (!Block) return 0;
  UINT Count = 0;
  // Blocking releases every send from that thread still queued anywhere, so each of those senders
  // returns false.
  for (TMessageQueue* Queue : AllQueuesLocked()) {
    auto& Incoming = Queue->Incoming;
    for (auto It = Incoming.begin(); It != Incoming.end();) {
      if ((*It)->SenderThread == SenderThreadId) {
        ReleaseLocked(*It);
        ++Count;
        It = Incoming.erase(It);
      } else {
        ++It;
      }
    }
  }
  // The sender's current wait is also released when a receiver is already running it, so the
  // sender stops waiting without a result.
  if (Sender->Waiting && Sender->Waiting->State == TSentMessage::Processing) {
    ReleaseLocked(Sender->Waiting);
    ++Count;
  }
  // Counts queued releases plus the released in-progress wait.
  return Count;
}

UINT ReleaseSentMessages(HWND Window, DWORD SenderThreadId) {
  TGuard Lock(Mutex());
  UINT Count = 0;
  // A null window or a zero thread id matches every send.
  auto Matches = [&](const TSentPointer& Sent) {
    return (!Window || Sent->Window == Window) && (!SenderThreadId || Sent->SenderThread == SenderThreadId);
  };
  for (TMessageQueue* Queue : AllQueuesLocked()) {
    auto& Incoming = Queue->Incoming;
    for (auto It = Incoming.begin(); It != Incoming.end();) {
      if (Matches(*It)) {
        ReleaseLocked(*It);
        ++Count;
        It = Incoming.erase(It);
      } else {
        ++It;
      }
    }
    // In-progress sends stay in Receiving until their procedure returns; releasing them only frees
    // the sender and drops their result.
    for (auto& Sent : Queue->Receiving) {
      if (Sent->State == TSentMessage::Processing && Matches(Sent)) {
        ReleaseLocked(Sent);
        ++Count;
      }
    }
  }
  return Count;
}

BOOL InSendMessage() {
  return CurrentCall == TCallKind::CrossThread ? TRUE : FALSE;
}

DWORD InSendMessageEx(LPVOID) {
  if (CurrentCall != TCallKind::CrossThread) return ISMEX_NOSEND;
  TMessageQueue& Queue = CurrentQueue();
  TGuard Lock(Mutex());
  DWORD Result = ISMEX_SEND;
  // REPLIED is added once the innermost received send is no longer Processing, whether it was
  // answered early or released.
  if (!Queue.Receiving.empty() && Queue.Receiving.back()->State != TSentMessage::Processing)
    Result |= ISMEX_REPLIED;
  return Result;
}

BOOL ReplyMessage(LRESULT Result) {
  if (CurrentCall != TCallKind::CrossThread) return FALSE;
  TMessageQueue& Queue = CurrentQueue();
  TGuard Lock(Mutex());
  if (Queue.Receiving.empty()) return FALSE;
  TSentPointer Sent = Queue.Receiving.back();
  // A send already replied to or released cannot be answered again.
  if (Sent->State != TSentMessage::Processing) return FALSE;
  Sent->Result = Result;
  Sent->State = TSentMessage::Replied;
  // The sender can continue now while the procedure keeps running; ProcessIncomingSend then keeps
  // this result rather than the return value.
  if (TMessageQueue* Sender = QueueOfThreadLocked(Sent->SenderThread)) WakeQueueLocked(*Sender);
  return TRUE;
}

BOOL InDispatchedMessage() {
  return CurrentCall == TCallKind::Dispatched ? TRUE : FALSE;
}

// ---- posting ---------------------------------------------------------------------------------

namespace {

void PostToLocked(TMessageQueue& Queue, HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  // Each post is stamped with the tick count and the cursor position, which GetMessageTime and
  // GetMessagePos report after retrieval.
  Queue.Posted.push_back(MSG{Window, Message, WParam, LParam, GetTickCount(), CursorLocked()});
  WakeQueueLocked(Queue);
}

}  // namespace

BOOL PostMessageA(HWND Handle, UINT Message, WPARAM WParam, LPARAM LParam) {
  // A null window posts a thread message to the calling thread.
  if (!Handle) return PostThreadMessageA(GetCurrentThreadId(), Message, WParam, LParam);
  TGuard Lock(Mutex());
  // A broadcast goes to each top-level window, meaning each child of the desktop, whose thread has
  // a queue; it reports TRUE even if none does.
  if (Handle == HWND_BROADCAST) {
    for (TWindow* Window : DesktopLocked()->Children)
      if (TMessageQueue* Queue = QueueOfThreadLocked(Window->ThreadId))
        PostToLocked(*Queue, Window->Handle, Message, WParam, LParam);
    return TRUE;
  }
  TWindow* Window = FindLocked(Handle);
  // Posting to the desktop, the only window shown without a parent, fails.
  if (!Window || !Window->Parent) return FALSE;
  TMessageQueue* Queue = QueueOfThreadLocked(Window->ThreadId);
  if (!Queue) return FALSE;
  PostToLocked(*Queue, Handle, Message, WParam, LParam);
  return TRUE;
}

BOOL PostThreadMessageA(DWORD ThreadId, UINT Message, WPARAM WParam, LPARAM LParam) {
  if (ThreadId == CurrentThreadId()) CurrentQueue();
  TGuard Lock(Mutex());
  TMessageQueue* Queue = QueueOfThreadLocked(ThreadId);
  if (!Queue) return FALSE;
  PostToLocked(*Queue, nullptr, Message, WParam, LParam);
  return TRUE;
}

void PostQuitMessage(int ExitCode) {
  TMessageQueue& Queue = CurrentQueue();
  TGuard Lock(Mutex());
  // Quit is a flag, not a posted entry, so PeekCore returns it only after every matching posted
  // message, and a second call before it is retrieved only replaces the code.
  Queue.QuitPosted = true;
  Queue.QuitCode = ExitCode;
  WakeQueueLocked(Queue);
}

// ---- retrieving ------------------------------------------------------------------------------

namespace {

// Checks the queue in a fixed order: incoming sends, posted messages, quit, input, paint, a due
// scroll repeat, then timers. The first match wins and false means nothing matched.
bool PeekCore(TMessageQueue& Queue, MSG* Out, HWND Filter, UINT Min, UINT Max, UINT Flags) {
  bool Remove = (Flags & PM_REMOVE) != 0;
  for (;;) {
    TGuard Lock(Mutex());
    // Wake is cleared before the queue is examined, so work that arrives after this look wakes the
    // caller's next wait.
    Queue.Wake.store(false);
    if (!Queue.Incoming.empty()) {
      Lock.unlock();
      ProcessIncomingSend(Queue);
      continue;
    }
    auto Deliver = [&](const MSG& Message) {
      *Out = Message;
      Queue.MessageTime = Message.time;
      Queue.MessagePos = Message.pt;
      return true;
    };
    for (auto It = Queue.Posted.begin(); It != Queue.Posted.end(); ++It) {
      if (!MatchesRange(It->message, Min, Max) || !MatchesWindowLocked(Filter, It->hwnd)) continue;
      MSG Message = *It;
      // The iterator is not used after the erase, because the function returns at once.
      if (Remove) Queue.Posted.erase(It);
      return Deliver(Message);
    }
    if (Queue.QuitPosted && MatchesRange(WM_QUIT, Min, Max)) {
      MSG Message{nullptr, WM_QUIT, WPARAM(Queue.QuitCode), 0, GetTickCount(), CursorLocked()};
      if (Remove) Queue.QuitPosted = false;
      return Deliver(Message);
    }
    if (!Queue.Input.empty()) {
      TInputEvent Event = Queue.Input.front();
      // While scroll tracking is active, mouse input is consumed by the tracker and never
      // delivered as a message, whatever the filter.
      if (Queue.Track.Active && Event.Kind == TInputEvent::Mouse) {
        Queue.Input.pop_front();
        Lock.unlock();
        TrackScrollInput(Queue, Event);
        continue;
      }
      if (InputMatchesFilterLocked(Queue, Event, Filter, Min, Max)) {
        // The event is popped before the lock is released, so when removing, no other look at the
        // queue can take it again.
        if (Remove) Queue.Input.pop_front();
        Lock.unlock();
        MSG Message{};
        if (TakeInputMessage(Queue, Event, Message, Remove)) {
          TGuard Relock(Mutex());
          return Deliver(Message);
        }
        if (!Remove) {
          // A discarded message that was only peeked at leaves the queue now.
          TGuard Relock(Mutex());
          if (!Queue.Input.empty()) Queue.Input.pop_front();
        }
        continue;
      }
    }
    if (MatchesRange(WM_PAINT, Min, Max)) {
      TWindow* Scope =
          Filter && Filter != reinterpret_cast<HWND>(intptr_t(-1)) ? FindLocked(Filter) : DesktopLocked();
      TWindow* Paint = nullptr;
      if (Scope) {
        if (Scope->Parent && Scope->ThreadId == Queue.ThreadId && IsVisibleLocked(Scope) &&
            WindowNeedsPaintLocked(Scope))
          Paint = Scope;
        else if (!Filter || Scope->Parent)
          Paint = FindWindowToPaintLocked(Scope, Queue.ThreadId);
      }
      // WM_PAINT is not removed here; it keeps being returned until the window no longer needs
      // painting. With a filter of -1 the scope is the desktop, which has no parent, so no paint
      // message is returned.
      if (Paint) return Deliver(MSG{Paint->Handle, WM_PAINT, 0, 0, GetTickCount(), CursorLocked()});
    }
    uint64_t Now = Clock().TickCount();
    if (Queue.Track.Active && Queue.Track.Repeating && Now >= Queue.Track.RepeatDue) {
      Lock.unlock();
      ScrollTrackRepeat(Queue);
      continue;
    }
    if (MatchesRange(WM_TIMER, Min, Max)) {
      TTimer* Due = nullptr;
      for (TTimer& Timer : Queue.Timers) {
        if (Timer.Due > Now || !MatchesWindowLocked(Filter, Timer.Window)) continue;
        // The earliest due timer wins; at equal due ticks the lower Order wins.
        if (!Due || Timer.Due < Due->Due || (Timer.Due == Due->Due && Timer.Order < Due->Order)) Due = &Timer;
      }
      if (Due) {
        // lParam carries the timer's procedure, which DispatchMessageA checks and calls.
        MSG Message{Due->Window, WM_TIMER,      Due->Id, reinterpret_cast<LPARAM>(Due->Proc),
                    DWORD(Now),  CursorLocked()};
        // Only removal moves the timer to its next due tick; a peek leaves it due, so the same
        // timer comes back next time.
        if (Remove) Due->Due = NextTimerDue(Due->Due, Due->Interval, Now);
        // A timer is only handed out when nothing else waits (no post, no input, nothing to
        // paint), so what was painted is complete: show it now. A loop whose timers always come
        // due again before it finishes with the last one never waits, and would otherwise never
        // show a picture again.
        Lock.unlock();
        NotifyDriverFlush();
        TGuard Relock(Mutex());
        return Deliver(Message);
      }
    }
    return false;
  }
}

// Blocks until something may have arrived for the thread or a timer of the filter comes due.
void WaitForWork(TMessageQueue& Queue, HWND Filter) {
  // What was painted is shown before the thread blocks.
  NotifyDriverFlush();
  uint64_t Deadline;
  {
    TGuard Lock(Mutex());
    uint64_t Now = Clock().TickCount();
    // The wait is capped at 60000 ticks and shortened to the earliest timer matching the filter,
    // or to a pending scroll repeat.
    Deadline = Now + 60000;
    for (const TTimer& Timer : Queue.Timers)
      if (MatchesWindowLocked(Filter, Timer.Window)) Deadline = std::min(Deadline, Timer.Due);
    if (Queue.Track.Active && Queue.Track.Repeating) Deadline = std::min(Deadline, Queue.Track.RepeatDue);
  }
  // Wake cuts the wait short when a post, send or input arrives.
  Clock().WaitUntilTick(Deadline, Queue.Wake);
}

}  // namespace

BOOL GetMessageA(LPMSG Message, HWND Window, UINT FilterMin, UINT FilterMax) {
  // A null message or an invalid window filter returns -1; a WM_QUIT returns FALSE, after filling
  // in the message.
  if (!Message) return -1;
  if (Window && Window != reinterpret_cast<HWND>(intptr_t(-1)) && !IsWindow(Window)) return -1;
  TMessageQueue& Queue = CurrentQueue();
  for (;;) {
    if (PeekCore(Queue, Message, Window, FilterMin, FilterMax, PM_REMOVE))
      return Message->message == WM_QUIT ? FALSE : TRUE;
    WaitForWork(Queue, Window);
  }
}

BOOL PeekMessageA(LPMSG Message, HWND Window, UINT FilterMin, UINT FilterMax, UINT RemoveFlags) {
  if (!Message) return FALSE;
  TMessageQueue& Queue = CurrentQueue();
  if (PeekCore(Queue, Message, Window, FilterMin, FilterMax, RemoveFlags)) return TRUE;
  // Nothing left to do: a loop that only peeks (ProcessMessages inside a long step) must still
  // show what it painted, as a wait would.
  NotifyDriverFlush();
  return FALSE;
}

BOOL WaitMessage() {
  TMessageQueue& Queue = CurrentQueue();
  for (;;) {
    MSG Message;
    // Nothing is removed, but sends to this thread are processed while looking.
    if (PeekCore(Queue, &Message, nullptr, 0, 0, PM_NOREMOVE)) return TRUE;
    WaitForWork(Queue, nullptr);
  }
}

namespace {

// The QS_ kinds of what waits in the queue.
UINT QueueBitsLocked(TMessageQueue& Queue) {
  UINT Bits = 0;
  // A pending quit counts as a posted message.
  if (!Queue.Posted.empty() || Queue.QuitPosted) Bits |= QS_POSTMESSAGE;
  if (!Queue.Incoming.empty()) Bits |= QS_SENDMESSAGE;
  for (const TInputEvent& Event : Queue.Input) {
    if (Event.Kind == TInputEvent::Key)
      Bits |= QS_KEY;
    else if (Event.MouseMessage == WM_MOUSEMOVE)
      Bits |= QS_MOUSEMOVE;
    else
      Bits |= QS_MOUSEBUTTON;
  }
  // Paint is looked for across every window of this thread, not only one window.
  if (FindWindowToPaintLocked(DesktopLocked(), Queue.ThreadId)) Bits |= QS_PAINT;
  uint64_t Now = Clock().TickCount();
  for (const TTimer& Timer : Queue.Timers)
    if (Timer.Due <= Now) Bits |= QS_TIMER;
  return Bits;
}

}  // namespace

BOOL WaitMessageMask(UINT WakeMask) {
  TMessageQueue& Queue = CurrentQueue();
  for (;;) {
    {
      TGuard Lock(Mutex());
      // Cleared before looking, so that whatever arrives after the look wakes the wait below.
      Queue.Wake.store(false);
      if (!Queue.Incoming.empty()) {
        Lock.unlock();
        ProcessIncomingSend(Queue);
        continue;
      }
      if (QueueBitsLocked(Queue) & WakeMask) return TRUE;
      // A scroll repeat that is due is worked off by the next look at the queue, not by a wait.
      if (Queue.Track.Active && Queue.Track.Repeating && Clock().TickCount() >= Queue.Track.RepeatDue)
        return TRUE;
    }
    WaitForWork(Queue, nullptr);
  }
}

DWORD GetQueueStatus(UINT Flags) {
  TMessageQueue& Queue = CurrentQueue();
  TGuard Lock(Mutex());
  // Both halves of the result carry the same masked bits.
  const UINT Bits = QueueBitsLocked(Queue) & Flags;
  return MAKELONG(WORD(Bits), WORD(Bits));
}

BOOL GetInputState() {
  // Only the low word is tested for QS_INPUT bits.
  return (GetQueueStatus(QS_INPUT) & 0xFFFF) != 0;
}

LRESULT DispatchMessageA(const MSG* Message) {
  if (!Message) return 0;
  if (Message->message == WM_TIMER && Message->lParam) {
    TIMERPROC Proc = reinterpret_cast<TIMERPROC>(Message->lParam);
    {
      TMessageQueue& Queue = CurrentQueue();
      TGuard Lock(Mutex());
      // The procedure in lParam is called only while this queue still has a timer with that
      // window, id and procedure, so a message for a timer that is gone calls nothing.
      bool Valid = std::any_of(Queue.Timers.begin(), Queue.Timers.end(), [&](const TTimer& T) {
        return T.Window == Message->hwnd && T.Id == Message->wParam && T.Proc == Proc;
      });
      if (!Valid) return 0;
    }
    TCallScope Scope(TCallKind::Dispatched);
    // The fourth argument is the tick count at dispatch time.
    Proc(Message->hwnd, WM_TIMER, Message->wParam, GetTickCount());
    return 0;
  }
  if (!Message->hwnd) return 0;
  WNDPROC Proc;
  {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Message->hwnd);
    // Messages for missing windows, or for windows of other threads, are dropped and return 0.
    if (!Window || Window->ThreadId != CurrentThreadId()) return 0;
    Proc = Window->Proc;
    // PaintStarted is cleared before the call so that the check below can see whether the
    // procedure started painting.
    if (Message->message == WM_PAINT) Window->PaintStarted = false;
  }
  LRESULT Result;
  {
    TCallScope Scope(TCallKind::Dispatched);
    Result = CallProc(Proc, Message->hwnd, Message->message, Message->wParam, Message->lParam);
  }
  if (Message->message == WM_PAINT) {
    TGuard Lock(Mutex());
    TWindow* Window = FindLocked(Message->hwnd);
    // A procedure that did not start painting has its pending paint state cleared, otherwise
    // PeekCore would return WM_PAINT for this window again and again.
    if (Window && !Window->PaintStarted && WindowNeedsPaintLocked(Window)) {
      Window->Update.Clear();
      Window->EraseNeeded = false;
      Window->FrameNeeded = false;
      Window->InternalPaint = false;
    }
  }
  return Result;
}

LONG GetMessageTime() {
  TMessageQueue& Queue = CurrentQueue();
  TGuard Lock(Mutex());
  return LONG(Queue.MessageTime);
}

DWORD GetMessagePos() {
  TMessageQueue& Queue = CurrentQueue();
  TGuard Lock(Mutex());
  // Each coordinate is cut to 16 bits: x in the low word and y in the high word.
  return DWORD(MAKELONG(WORD(Queue.MessagePos.x), WORD(Queue.MessagePos.y)));
}

// ---- registered messages ---------------------------------------------------------------------

UINT RegisterWindowMessageA(LPCSTR Name) {
  if (!Name || !*Name) return 0;
  static std::mutex Lock;
  static std::map<std::string, UINT> Registered;
  std::string Key(Name);
  // Names are lowercased in ASCII, so names differing only in case share one id.
  for (char& C : Key)
    if (C >= 'A' && C <= 'Z') C = char(C - 'A' + 'a');
  std::lock_guard<std::mutex> Guard(Lock);
  auto Found = Registered.find(Key);
  if (Found != Registered.end()) return Found->second;
  // Ids are handed out from 0xC000 in order of first registration; the third distinct name gets
  // 0xC002, and ids above 0xFFFF return 0, which caps the table at 16384 names.
  UINT Id = 0xC000 + UINT(Registered.size());
  if (Id > 0xFFFF) return 0;
  Registered[Key] = Id;
  return Id;
}
