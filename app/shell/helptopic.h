#pragma once
// The program's help: its start page, shown by the help viewer (F1 and the help action).

// Opens the start page of the help file in the current folder; nothing shows when there is no
// help file or no viewer.
void ShowHelpTopic();
