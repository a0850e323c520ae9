#pragma once
// The shell's folder controls: a folder box, a folder tree and a file list over the file system,
// which move together when they are linked.

#include "platform/shell/shellcombobox.h"
#include "platform/shell/shelllistview.h"
#include "platform/shell/shelltreeview.h"
