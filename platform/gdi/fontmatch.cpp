/*
 * Resolves logical font requests to installed font files through a private fontconfig
 * configuration. MatchFont tries the requested face, then its substitute from the table, then a
 * Liberation family picked from the pitch and family bits, then DejaVu Sans, and finally
 * fontconfig's own sans-serif choice; each result is cached under its request. FindInstalledFont
 * asks for one family with no fallbacks. ListFontFamilies groups every installed file by folded
 * family name, sorts and dedupes the styles, and adds listed table names as aliases of installed
 * substitutes. All three public calls hold one mutex, which serialises use of the shared
 * configuration and the match cache.
 */
#include "platform/gdi/fontmatch.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/rtl/sysutils.h"
#include "platform/rtl/unicode.h"

namespace {

struct TSubstitute {
  const char* Name;
  const char* Substitute;
  bool Listed;  // enumerated as a family of its own when the substitute is installed
};

// The faces users name in settings and forms, and the free faces that keep their metrics (or,
// for the dialog faces, at least their look).
constexpr TSubstitute Substitutes[] = {
    {"Arial", "Liberation Sans", true},
    {"Helvetica", "Liberation Sans", false},
    {"MS Sans Serif", "Liberation Sans", false},
    {"MS Shell Dlg", "Liberation Sans", false},
    {"MS Shell Dlg 2", "Liberation Sans", false},
    {"Tahoma", "Liberation Sans", true},
    {"Segoe UI", "Liberation Sans", false},
    {"System", "Liberation Sans", false},
    {"Small Fonts", "Liberation Sans", false},
    {"Verdana", "DejaVu Sans", true},
    {"Times New Roman", "Liberation Serif", true},
    {"Times", "Liberation Serif", false},
    {"MS Serif", "Liberation Serif", false},
    {"Courier New", "Liberation Mono", true},
    {"Courier", "Liberation Mono", false},
    {"Fixedsys", "Liberation Mono", false},
    {"Terminal", "Liberation Mono", false},
    {"Lucida Console", "Liberation Mono", false},
};

constexpr const char* LastResortFamily = "DejaVu Sans";
// InfoFromPattern cuts family names to this many bytes with Utf8TruncateBytes, so a long name is
// reported shortened.
constexpr size_t MaxFaceNameBytes = 31;

// The one lock taken by MatchFont, FindInstalledFont and ListFontFamilies.
std::mutex& MatchMutex() {
  static std::mutex Mutex;
  return Mutex;
}

// Our own fontconfig configuration: the usual font folders and font caches, and none of the
// host's alias and preference rules, so a face name resolves the same way on every machine
// (the substitution table above is the only aliasing). It lives for the whole run.
constexpr const char* ConfigXml =
    "<?xml version=\"1.0\"?>"
    "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">"
    "<fontconfig>"
    "<dir>/usr/share/fonts</dir>"
    "<dir>/usr/local/share/fonts</dir>"
    "<dir prefix=\"xdg\">fonts</dir>"
    "<dir>~/.fonts</dir>"
    "<cachedir>/var/cache/fontconfig</cachedir>"
    "<cachedir prefix=\"xdg\">fontconfig</cachedir>"
    "</fontconfig>";

// Built once, on the first call. If creating, parsing or building fails, the static stays null for
// the rest of the run and is never retried, so EnsureFontconfig keeps failing.
FcConfig* Config() {
  static FcConfig* const Instance = [] {
    FcConfig* Created = FcConfigCreate();
    if (Created == nullptr) return Created;
    if (!FcConfigParseAndLoadFromMemory(Created, reinterpret_cast<const FcChar8*>(ConfigXml), FcFalse) ||
        !FcConfigBuildFonts(Created)) {
      FcConfigDestroy(Created);
      return static_cast<FcConfig*>(nullptr);
    }
    return Created;
  }();
  return Instance;
}

bool EnsureFontconfig() {
  return Config() != nullptr;
}

// Fontconfig may store the weight as an integer or a double; either is converted to the OpenType
// scale (400 regular, 700 bold). A pattern without a weight counts as 400.
int PatternWeight(FcPattern* Pattern) {
  int FcWeight = 0;
  double FcWeightDouble = 0;
  if (FcPatternGetInteger(Pattern, FC_WEIGHT, 0, &FcWeight) == FcResultMatch)
    return FcWeightToOpenType(FcWeight);
  if (FcPatternGetDouble(Pattern, FC_WEIGHT, 0, &FcWeightDouble) == FcResultMatch)
    return int(FcWeightToOpenTypeDouble(FcWeightDouble));
  return 400;
}

// Gives an empty string when the property is absent or null, so callers test empty() instead of
// handling errors.
std::string PatternString(FcPattern* Pattern, const char* Object, int Index = 0) {
  FcChar8* Value = nullptr;
  if (FcPatternGetString(Pattern, Object, Index, &Value) != FcResultMatch || Value == nullptr) return {};
  return reinterpret_cast<const char*>(Value);
}

// Lookups whose result is ignored keep the value set beforehand: slant defaults to roman and
// spacing to proportional. Outline is assigned only when the pattern has it. Only FC_MONO and
// FC_CHARCELL count as fixed pitch.
TFontFileInfo InfoFromPattern(FcPattern* Pattern) {
  TFontFileInfo Info;
  Info.Path = PatternString(Pattern, FC_FILE);
  FcPatternGetInteger(Pattern, FC_INDEX, 0, &Info.Index);
  Info.Family = std::string(Utf8TruncateBytes(PatternString(Pattern, FC_FAMILY), MaxFaceNameBytes));
  Info.Style = PatternString(Pattern, FC_STYLE);
  Info.Weight = PatternWeight(Pattern);
  int Slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(Pattern, FC_SLANT, 0, &Slant);
  Info.Italic = Slant != FC_SLANT_ROMAN;
  FcBool Outline = FcTrue;
  if (FcPatternGetBool(Pattern, FC_OUTLINE, 0, &Outline) == FcResultMatch) Info.Outline = Outline == FcTrue;
  int Spacing = FC_PROPORTIONAL;
  FcPatternGetInteger(Pattern, FC_SPACING, 0, &Spacing);
  Info.FixedPitch = Spacing == FC_MONO || Spacing == FC_CHARCELL;
  return Info;
}

// A pattern can carry several family names; each one is compared case-insensitively, and the loop
// ends at the first index without a value.
bool PatternHasFamily(FcPattern* Pattern, std::string_view Family) {
  for (int Index = 0;; ++Index) {
    FcChar8* Value = nullptr;
    if (FcPatternGetString(Pattern, FC_FAMILY, Index, &Value) != FcResultMatch) return false;
    if (SameText(reinterpret_cast<const char*>(Value), std::string(Family))) return true;
  }
}

// The best file of Family for the weight and slant, or nothing when fontconfig's best match is of
// another family (fontconfig always answers something; we want to know whether Family exists).
std::optional<TFontFileInfo> MatchFamily(std::string_view Family, int Weight, bool Italic, bool OutlineOnly,
                                         bool AnyFamily = false) {
  // The pattern goes through this configuration's substitutions and fontconfig's defaults before
  // matching. The match is then accepted only if it carries Family (unless AnyFamily is set), has
  // a path, and, under OutlineOnly, is an outline face.
  FcPattern* Pattern = FcPatternCreate();
  if (Pattern == nullptr) return std::nullopt;
  std::string FamilyText(Family);
  FcPatternAddString(Pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(FamilyText.c_str()));
  FcPatternAddInteger(Pattern, FC_WEIGHT, FcWeightFromOpenType(Weight));
  FcPatternAddInteger(Pattern, FC_SLANT, Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  if (OutlineOnly) FcPatternAddBool(Pattern, FC_OUTLINE, FcTrue);
  FcConfigSubstitute(Config(), Pattern, FcMatchPattern);
  FcDefaultSubstitute(Pattern);
  FcResult Result = FcResultNoMatch;
  FcPattern* Matched = FcFontMatch(Config(), Pattern, &Result);
  FcPatternDestroy(Pattern);
  if (Matched == nullptr) return std::nullopt;
  std::optional<TFontFileInfo> Info;
  if (AnyFamily || PatternHasFamily(Matched, Family)) {
    Info = InfoFromPattern(Matched);
    if (Info->Path.empty() || (OutlineOnly && !Info->Outline)) Info.reset();
  }
  FcPatternDestroy(Matched);
  return Info;
}

// Bold is synthesised only when the request reaches 600 and the file is lighter. A request of 700
// on a 400 file synthesises bold; 600 on a 600 file does not.
TFontMatch MakeMatch(const TFontFileInfo& File, int Weight, bool Italic) {
  TFontMatch Match;
  Match.File = File;
  Match.Found = true;
  Match.SynthesizeBold = Weight >= 600 && File.Weight < 600;
  Match.SynthesizeItalic = Italic && !File.Italic;
  return Match;
}

// Pitch and family bits of a logical font.
constexpr uint8_t FixedPitchBit = 1;
constexpr uint8_t FamilyMask = 0xF0;
constexpr uint8_t RomanFamily = 0x10;
constexpr uint8_t ModernFamily = 0x30;

// The low two bits hold the pitch, and value 1 means fixed. For example, 0x31 gives Mono, 0x12
// gives Serif, and 0x00 gives Sans.
const char* FamilyForPitch(uint8_t PitchAndFamily) {
  if ((PitchAndFamily & 3) == FixedPitchBit || (PitchAndFamily & FamilyMask) == ModernFamily)
    return "Liberation Mono";
  if ((PitchAndFamily & FamilyMask) == RomanFamily) return "Liberation Serif";
  return "Liberation Sans";
}

TFontMatch MatchUncached(const TFontRequest& Request) {
  // A weight of 0 means the default 400; any other is clamped to 1..1000, so 1500 becomes 1000.
  const int Weight = Request.Weight == 0 ? 400 : std::clamp(Request.Weight, 1, 1000);
  const bool Outline = Request.OutlineOnly;
  std::vector<std::string> Candidates;
  if (!Request.FaceName.empty()) {
    Candidates.push_back(Request.FaceName);
    std::string_view Substitute = SubstituteFaceName(Request.FaceName);
    if (!Substitute.empty()) Candidates.emplace_back(Substitute);
  }
  Candidates.emplace_back(FamilyForPitch(Request.PitchAndFamily));
  Candidates.emplace_back(LastResortFamily);
  // The first candidate that matches as itself wins, so a requested face beats its substitute, and
  // both beat the pitch-based default.
  for (const std::string& Family : Candidates) {
    if (auto File = MatchFamily(Family, Weight, Request.Italic, Outline))
      return MakeMatch(*File, Weight, Request.Italic);
  }
  // Not one of the expected faces is installed: take fontconfig's own choice.
  if (auto File = MatchFamily("sans-serif", Weight, Request.Italic, Outline, true))
    return MakeMatch(*File, Weight, Request.Italic);
  if (auto File = MatchFamily("sans-serif", Weight, Request.Italic, false, true))
    return MakeMatch(*File, Weight, Request.Italic);
  // When nothing at all matched, the default-constructed match is returned, and MakeMatch's Found
  // is never set.
  return {};
}

// Ranks upright before italic, then by distance from 400, then lighter first, then by style name.
// Upright weights 700, 300 and 400 sort as 400, 300, 700; 300 precedes 500 at equal distance.
bool StyleBefore(const TFontFileInfo& A, const TFontFileInfo& B) {
  auto Rank = [](const TFontFileInfo& Info) {
    return std::make_tuple(Info.Italic, std::abs(Info.Weight - 400), Info.Weight, Info.Style);
  };
  return Rank(A) < Rank(B);
}

}  // namespace

// The comparison is case-insensitive and the first table entry wins. The view refers to a string
// literal, so it stays valid for the whole run; the result is empty when the name has no entry.
std::string_view SubstituteFaceName(std::string_view FaceName) {
  for (const TSubstitute& Entry : Substitutes) {
    if (SameText(Entry.Name, std::string(FaceName))) return Entry.Substitute;
  }
  return {};
}

TFontMatch MatchFont(const TFontRequest& Request) {
  std::lock_guard Lock(MatchMutex());
  static std::unordered_map<std::string, TFontMatch> Cache;
  // The 0x1F separators keep fields from running together. The weight is used raw, so 0 and 400
  // are cached apart even though they resolve alike. Entries are never evicted, and a failed
  // fontconfig setup caches an empty match too.
  std::string Key = LowerCase(Request.FaceName) + '\x1F' + std::to_string(Request.Weight) + '\x1F' +
                    char('0' + Request.Italic) + char('0' + Request.OutlineOnly) + '\x1F' +
                    std::to_string(Request.PitchAndFamily);
  auto Found = Cache.find(Key);
  if (Found != Cache.end()) return Found->second;
  TFontMatch Match;
  if (EnsureFontconfig()) Match = MatchUncached(Request);
  Cache.emplace(std::move(Key), Match);
  return Match;
}

TFontMatch FindInstalledFont(std::string_view Family, int Weight, bool Italic) {
  std::lock_guard Lock(MatchMutex());
  if (!EnsureFontconfig()) return {};
  // No substitutes or fallbacks are tried and bitmap faces are allowed; a family that is not
  // installed yields an empty match.
  auto File = MatchFamily(Family, Weight, Italic, false);
  if (!File) return {};
  return MakeMatch(*File, Weight, Italic);
}

std::vector<TFontFamilyInfo> ListFontFamilies() {
  std::lock_guard Lock(MatchMutex());
  std::vector<TFontFamilyInfo> Families;
  if (!EnsureFontconfig()) return Families;
  FcPattern* Pattern = FcPatternCreate();
  FcObjectSet* Objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT,
                                          FC_OUTLINE, FC_SPACING, nullptr);
  // An empty pattern lists every font. If building the pattern or object set failed, Set stays
  // null and the result is an empty list.
  FcFontSet* Set = (Pattern && Objects) ? FcFontList(Config(), Pattern, Objects) : nullptr;
  // Grouped by the ASCII-folded name so two spellings of one family make one entry.
  std::map<std::string, TFontFamilyInfo> ByName;
  for (int Index = 0; Set != nullptr && Index < Set->nfont; ++Index) {
    TFontFileInfo Info = InfoFromPattern(Set->fonts[Index]);
    if (Info.Family.empty() || Info.Path.empty()) continue;
    // The first file seen for a folded name decides the family's displayed name, outline flag and
    // pitch.
    TFontFamilyInfo& Family = ByName[LowerCase(Info.Family)];
    if (Family.Styles.empty()) {
      Family.Name = Info.Family;
      Family.Outline = Info.Outline;
      Family.FixedPitch = Info.FixedPitch;
    }
    Family.Styles.push_back(std::move(Info));
  }
  if (Set) FcFontSetDestroy(Set);
  if (Objects) FcObjectSetDestroy(Objects);
  if (Pattern) FcPatternDestroy(Pattern);
  for (auto& [Key, Family] : ByName) {
    std::sort(Family.Styles.begin(), Family.Styles.end(), StyleBefore);
    // The same file may be listed twice (two configured folders): keep one of each.
    auto Same = [](const TFontFileInfo& A, const TFontFileInfo& B) {
      return A.Path == B.Path && A.Index == B.Index;
    };
    // std::unique removes only neighbouring entries with the same path and face index.
    Family.Styles.erase(std::unique(Family.Styles.begin(), Family.Styles.end(), Same), Family.Styles.end());
  }
  // Only entries marked Listed are considered, and only when no real family of that name is
  // installed. For example, with Arial missing but Liberation Sans present, an "Arial" entry is
  // added that copies Liberation Sans's styles and is flagged Alias.
  for (const TSubstitute& Entry : Substitutes) {
    if (!Entry.Listed || ByName.count(LowerCase(Entry.Name))) continue;
    auto Substitute = ByName.find(LowerCase(Entry.Substitute));
    if (Substitute == ByName.end()) continue;
    TFontFamilyInfo Alias = Substitute->second;
    Alias.Name = Entry.Name;
    Alias.Alias = true;
    ByName.emplace(LowerCase(Entry.Name), std::move(Alias));
  }
  // The families come out ordered by folded name, since ByName is a std::map, so aliases sit among
  // real families.
  for (auto& [Key, Family] : ByName) Families.push_back(std::move(Family));
  return Families;
}
