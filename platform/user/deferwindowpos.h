#pragma once
// Deferred window positioning: a batch of window moves collected with DeferWindowPos and carried
// out together by EndDeferWindowPos, so a control that lays out many children (a radio group
// placing its buttons) moves them as one step.
//
// A batch handle stays valid from BeginDeferWindowPos to EndDeferWindowPos. DeferWindowPos
// answers the handle to go on with, or null when it failed (a window that does not exist, a
// handle that is not a live batch): the batch is then dropped and nothing of it is carried out.
// EndDeferWindowPos applies the moves in the order they were collected (a later entry for the
// same window wins, as it is applied last) and frees the batch whatever happens.

#include "platform/rtl/wintypes.h"

KORCAM_DECLARE_HANDLE(HDWP);

// A new batch with room for Count entries (a hint; the batch grows). Null for a negative Count.
HDWP BeginDeferWindowPos(int Count);
// Adds SetWindowPos(Window, InsertAfter, X, Y, Width, Height, Flags) to the batch.
HDWP DeferWindowPos(HDWP Batch, HWND Window, HWND InsertAfter, int X, int Y, int Width, int Height,
                    UINT Flags);
// Carries out the batch; FALSE when the handle is not a live batch or a move failed.
BOOL EndDeferWindowPos(HDWP Batch);
