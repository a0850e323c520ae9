#pragma once
// Selected entries: the column list that every grid-like control of the library keeps (the grids,
// the lookup controls, the field-list routines). One line per column, parts separated by TAB:
//   0 field name (matched against fields with a-z folded)
//   1 display width in characters (a decimal integer)
//   2 title; a "~" inside it separates title lines
//   3 read-only flag, "T" or "F" (only exactly "T" is read-only); optional, absent reads "F"
//   4 group name; optional, absent reads empty; neighbouring columns of one group share a header
// A line with the first three parts is complete.
//
// A column list also comes from outside (form texts, stored layouts), so a grid checks a list
// before it lays its columns out by it (kvCheckSelectedList): a list that fails is not used at all
// and the grid shows the data set's own fields instead, keeping the list as it is.

#include <string>

class TDataSet;
class TStrings;

inline constexpr int kvSelectedName = 0;
inline constexpr int kvSelectedWidth = 1;
inline constexpr int kvSelectedTitle = 2;
inline constexpr int kvSelectedReadOnly = 3;
inline constexpr int kvSelectedGroup = 4;

// The widest column a list may ask for, in characters.
inline constexpr int kvMaxSelectedWidth = 4096;

// Part Part of one line: the empty text for an absent part, except "F" for the read-only flag.
std::string kvSelectedLinePart(const std::string& Line, int Part);
// Part Part of FieldName's entry; Text is left as it was when no entry matches.
void GetSelectedEntryPart(const TStrings* Selected, const std::string& FieldName, int Part,
                          std::string& Text);
// Writes part Part (1 width, 2 title, 3 flag, 4 group) of a line: Index -1 searches FieldName's
// entry, any other Index addresses that line. The line becomes name TAB width TAB title TAB flag
// ("F" for an absent flag), with TAB group appended only for a non-empty group. Nothing happens
// when no such line exists or Part is not one of those four.
void SetSelectedEntryPart(TStrings* Selected, const std::string& FieldName, const std::string& Text,
                          int Index, int Part);
// The width part as a number: a decimal integer 0 .. kvMaxSelectedWidth; false otherwise.
bool kvSelectedWidthOf(const std::string& Line, int& Width);
// Why the list cannot lay columns out (empty when it can): a line with fewer than three parts or
// an empty name, a width that is not a number or out of range, or (with DataSet open) a name the
// data set has no field for. The text names the line (1-based) and what is wrong with it.
std::string kvCheckSelectedList(const TStrings& Selected, TDataSet* DataSet);
