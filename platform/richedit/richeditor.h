#pragma once
// What a rich-text window does to its content, without the window: the document and its screen
// layout, the selection (an anchor and a caret), the format that typing takes, editing with the
// rules the window keeps (read-only, the length limit, protected text), character and paragraph
// formats of the selection, find, links in the text, and multi-level undo and redo.
//
// Undo: every edit records the piece it replaced and the length it put in, so undoing puts the
// piece back (formats included) and redoing does the same the other way round. Typing at the
// caret groups into one step until the caret moves elsewhere or something else is done. The
// number of steps kept is limited (100 unless set); 0 switches undo off.
//
// Limits: 0 means no limit; a limit counts the text without the final paragraph mark. An edit
// that would pass it is cut to what fits (typing refuses the character), and the window is told
// (its parent hears EN_MAXTEXT).

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/richedit/richdocument.h"
#include "platform/richedit/richlayout.h"

// What an edit changed: paragraphs First .. Last (as they are now), which were OldHeight pixels
// high before; Shifted when the paragraphs after them moved for another reason than a height
// (paragraphs added or removed, several edits at once).
struct TRichDirty {
  int First = 0;
  int Last = 0;
  int32_t OldHeight = 0;
  bool Shifted = false;
};

// Told about what an operation did, once it is done (so a handler may start another one); the
// window turns these into notifications.
class TRichEditorEvents {
 public:
  virtual ~TRichEditorEvents() = default;
  // Before protected text in Start .. End changes; false refuses the change.
  virtual bool AllowProtectedChange(int32_t Start, int32_t End) { return true; }
  // After an edit changed the text or its formats.
  virtual void ContentChanged(const TRichDirty& Dirty) {}
  virtual void SelectionChanged() {}
  // An edit was cut short by the length limit.
  virtual void LimitReached() {}
};

enum class TRichEditKind { Typing, Other };

class TRichEditor {
 public:
  explicit TRichEditor(TRichEditorEvents* Events = nullptr);
  ~TRichEditor();

  TRichDocument& Document() { return FDocument; }
  TRichLayout& Layout() { return *FLayout; }

  // ---- settings ----------------------------------------------------------------------------
  bool ReadOnly = false;
  bool PlainText = false;
  bool AutoUrlDetect = false;
  bool Modified = false;
  int32_t Limit() const { return FLimit; }
  void SetLimit(int32_t Value) { FLimit = std::max(Value, 0); }
  // The format of text in an empty control and of what plain-text loads bring.
  const TRichCharFormat& DefaultFormat() const { return FDefault; }
  void SetDefaultFormat(const TRichCharFormat& Format);

  // ---- selection ---------------------------------------------------------------------------
  int32_t Anchor() const { return FAnchor; }
  int32_t Caret() const { return FCaret; }
  int32_t SelStart() const { return std::min(FAnchor, FCaret); }
  int32_t SelEnd() const { return std::max(FAnchor, FCaret); }
  // Clamped to the text; tells SelectionChanged when it moved.
  void SetSelection(int32_t Anchor, int32_t Caret);
  std::u32string SelectedText() const;
  int32_t TextLength() const { return FDocument.TextLength(); }

  // ---- editing (false: refused) ------------------------------------------------------------
  // Replaces the selection by Text ("\r" ends paragraphs) in the format typing takes there.
  bool ReplaceSelection(std::u32string_view Text, bool CanUndo = true,
                        TRichEditKind Kind = TRichEditKind::Other);
  bool ReplaceSelectionWithPiece(const TRichDocument& Piece, bool CanUndo = true);
  // Backspace and Delete: the selection, or the character (word) before or after the caret.
  bool DeleteBackward(bool Word);
  bool DeleteForward(bool Word);
  // Replaces everything; the undo steps are forgotten and Modified is cleared.
  void Load(TRichDocument&& Document);
  void LoadText(std::u32string_view Text);

  // ---- formats -----------------------------------------------------------------------------
  // SCF_SELECTION (an empty selection sets the format typing takes), SCF_WORD | SCF_SELECTION,
  // SCF_ALL, SCF_DEFAULT. False when refused.
  bool SetCharFormat(WPARAM Scope, const CHARFORMAT2A& Record);
  // The selection's format with the mask of what is the same over it (SCF_DEFAULT: the default).
  void GetCharFormat(WPARAM Scope, CHARFORMAT2A& Record) const;
  bool SetParaFormat(const PARAFORMAT2& Record);
  void GetParaFormat(PARAFORMAT2& Record) const;
  // The format index typing at the caret takes.
  int32_t TypingFormat() const;

  // ---- undo --------------------------------------------------------------------------------
  bool CanUndo() const { return !FUndo.empty(); }
  bool CanRedo() const { return !FRedo.empty(); }
  bool Undo();
  bool Redo();
  void EmptyUndo();
  void SetUndoLimit(int Value);
  int UndoLimit() const { return FUndoLimit; }
  void StopGroupTyping() { FGrouping = false; }

  // ---- search and words --------------------------------------------------------------------
  // The start of a match of What in Min .. Max (Max -1: the end), -1 when none. FR_DOWN searches
  // forward from Min; without it the search goes backward from Min (to Max when that lies before
  // Min, else to the start). FR_MATCHCASE, FR_WHOLEWORD as their names say.
  int32_t Find(std::u32string_view What, int32_t Min, int32_t Max, WPARAM Flags) const;
  int32_t WordStart(int32_t Position) const;
  int32_t WordEnd(int32_t Position) const;
  static bool IsWordChar(char32_t Code);

  // ---- links -------------------------------------------------------------------------------
  // The link holding Position: text formatted as a link, or (with AutoUrlDetect) an address
  // such as "http://...", "www..." or "mailto:...". False when there is none.
  bool LinkAt(int32_t Position, int32_t& Start, int32_t& End) const;
  // The links of a paragraph (paragraph offsets).
  std::vector<std::pair<int32_t, int32_t>> LinksOf(int Paragraph) const;

 private:
  struct TStep {
    bool Paragraphs = false;
    int32_t Start = 0;
    TRichDocument Old;
    int32_t NewLength = 0;
    int First = 0;
    std::vector<TRichParaFormat> Formats;
    // A format of the whole text changes the final mark too, outside Start .. Start + NewLength:
    // its format before the step.
    std::optional<TRichCharFormat> Mark;
    int32_t Anchor = 0, Caret = 0;
  };
  bool Replace(int32_t Start, int32_t End, const TRichDocument* Piece, std::u32string_view Text, bool CanUndo,
               TRichEditKind Kind);
  bool AllowChange(int32_t Start, int32_t End);
  void Remember(TStep&& Step);
  bool Apply(std::deque<TStep>& From, std::deque<TStep>& To);
  void Edited(const TRichChange& Change);
  void Moved() { FSelectionMoved = true; }
  // Tells the events what the operation just done changed.
  void Notify();

  TRichEditorEvents* FEvents;
  TRichCharFormat FDefault;  // before the document, which starts in it
  TRichDocument FDocument;
  std::unique_ptr<TRichLayout> FLayout;
  int32_t FAnchor = 0;
  int32_t FCaret = 0;
  std::optional<int32_t> FTypingFormat;
  int32_t FLimit = 0;
  std::deque<TStep> FUndo;
  std::deque<TStep> FRedo;
  int FUndoLimit = 100;
  bool FGrouping = false;
  bool FContentChanged = false;
  bool FSelectionMoved = false;
  bool FLimitReached = false;
  TRichDirty FDirty;
};
