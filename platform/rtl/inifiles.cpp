/*
 * Provides ini-file access. TCustomIniFile builds integer, boolean, existence and whole-section
 * reads out of ReadString, WriteString and ReadSection, and TIniFile maps those onto the
 * private-profile functions for FileName(). WriteString and EraseSection throw EIniFileException
 * when the profile write fails; DeleteKey and UpdateFile raise nothing.
 */
#include "platform/rtl/inifiles.h"

#include <vector>

#include "platform/rtl/format.h"
#include "platform/rtl/profile.h"
#include "platform/rtl/rtlconsts.h"
#include "platform/rtl/stringlist.h"
#include "platform/rtl/sysutils.h"

// ---------------------------------------------------------------------------------------------
// TCustomIniFile

int32_t TCustomIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int32_t Default) {
  // A missing key reads as an empty string, and StrToIntDef turns that, or any non-numeric text,
  // into Default.
  return StrToIntDef(ReadString(Section, Ident, std::string()), Default);
}

void TCustomIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int32_t Value) {
  WriteString(Section, Ident, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) {
  // Any nonzero integer reads as true, and text such as "yes" falls back to Default.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
  // Written as "1" or "0", which ReadBool reads back through ReadInteger.
  WriteString(Section, Ident, Value ? "1" : "0");
}

// Costs one ReadString per key. The "key=value" lines are collected first and assigned to Strings
// in a single step.
void TCustomIniFile::ReadSectionValues(const std::string& Section, TStrings& Strings) {
  TStringList Keys;
  ReadSection(Section, Keys);
  std::vector<std::string> Entries;
  for (int Index = 0; Index < Keys.Count(); ++Index)
    Entries.push_back(Keys[Index] + "=" + ReadString(Section, Keys[Index], std::string()));
  AssignStrings(Strings, Entries);
}

bool TCustomIniFile::SectionExists(const std::string& Section) {
  TStringList Keys;
  ReadSection(Section, Keys);
  // A section that exists but has no keys counts as absent.
  return Keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const std::string& Section, const std::string& Ident) {
  TStringList Keys;
  ReadSection(Section, Keys);
  return Keys.IndexOf(Ident) >= 0;
}

// ---------------------------------------------------------------------------------------------
// TIniFile

TIniFile::~TIniFile() {
  // Under the profile API convention, an all-null call flushes the file's cached contents to disk.
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, FileName().c_str());
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) {
  return GetPrivateProfileStringA(Section, Ident, Default, FileName());
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  if (!WritePrivateProfileStringA(Section.c_str(), Ident.c_str(), Value.c_str(), FileName().c_str()))
    throw EIniFileException(Format(SIniFileWriteError, FileName()));
}

void TIniFile::ReadSection(const std::string& Section, TStrings& Strings) {
  AssignStrings(Strings, GetProfileKeyNames(Section, FileName()));
}

void TIniFile::ReadSections(TStrings& Strings) {
  AssignStrings(Strings, GetProfileSectionNames(FileName()));
}

void TIniFile::EraseSection(const std::string& Section) {
  // A null key with a null value removes the whole section.
  if (!WritePrivateProfileStringA(Section.c_str(), nullptr, nullptr, FileName().c_str()))
    throw EIniFileException(Format(SIniFileWriteError, FileName()));
}

void TIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  // A null value deletes the key; unlike WriteString, a failure here throws nothing.
  WritePrivateProfileStringA(Section.c_str(), Ident.c_str(), nullptr, FileName().c_str());
}

void TIniFile::UpdateFile() {
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, FileName().c_str());
}

bool TIniFile::ValueExists(const std::string& Section, const std::string& Ident) {
  // Asks the profile layer directly instead of listing the section's keys as
  // TCustomIniFile::ValueExists does.
  return ProfileKeyExists(Section, Ident, FileName());
}
