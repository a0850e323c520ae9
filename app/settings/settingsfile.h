#pragma once
// The settings file korcam.ini, which mirrors both option tables row by row.
//
// The file holds section "Image" (the Image page's table) and then "Options" (the live table).
// Every row owns two keys in its section, in tree order: its key with its text, and its key
// followed by " -Expanded" with "true" or "false". A row missing from the file keeps its value; an
// existing file is updated in place, so keys the program does not know survive.

#include <string>

class TErrorLog;
class TkvDataInspector;

// Reads both tables from the file at Path.
void LoadSettingsFile(const std::string& Path, TkvDataInspector* ImageTable, TkvDataInspector* OptionsTable);
// Writes both tables into the file at Path, replacing it whole: a failed write leaves the previous
// file as it was and is logged, as is a value the file format cannot hold.
void SaveSettingsFile(const std::string& Path, TkvDataInspector* ImageTable, TkvDataInspector* OptionsTable,
                      const TErrorLog& Log);
