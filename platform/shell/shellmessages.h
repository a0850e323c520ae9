#pragma once
// The messages the shell's folder controls post to their own windows from other threads: the
// thumbnails made, and the changes of a watched folder. Registered once by name.

#include "platform/rtl/wintypes.h"

UINT ShellThumbnailMessage();
UINT ShellFolderChangedMessage();
