#include "kvcontrols/grid/kvricheditdb.h"

#include <cstring>
#include <string_view>

#include "kvcontrols/editors/common/kvdrawing.h"
#include "kvcontrols/editors/common/kvhelpers.h"
#include "kvcontrols/grid/kvcursorguard.h"
#include "platform/db/blobfields.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/forms/core/screen.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/gdiobj.h"
#include "platform/gdi/shapes.h"
#include "platform/rtl/format.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TRichProtectClass)
KORCAM_REGISTER_CLASS(TkvDBRichEdit)

namespace {

struct TSkipChange {
  bool& Flag;
  bool Saved;
  explicit TSkipChange(bool& Value) : Flag(Value), Saved(Value) { Flag = true; }
  ~TSkipChange() { Flag = Saved; }
};

// Whether the bytes begin as rich text does: "{\rtf", after blanks and line ends.
bool BeginsAsRichText(TMemoryStream& Stream) {
  const std::string_view Bytes(static_cast<const char*>(Stream.Memory()), size_t(Stream.Size()));
  const size_t Start = Bytes.find_first_not_of(" \t\r\n");
  return Start != std::string_view::npos && Bytes.substr(Start, 5) == "{\\rtf";
}

}  // namespace

void TRichProtectClass::AllowChange(TObject*, int, int, bool& AllowChange) {
  AllowChange = true;
}

TkvDBRichEdit::TkvDBRichEdit(TComponent* AOwner) : TkvCustomRichEdit(AOwner) {
  FControlStyle.Include(csReplicatable);
  FAutoDisplay = true;
  FDataLink = std::make_unique<TFieldDataLink>();
  FDataLink->SetControl(this);
  FDataLink->OnDataChange = TNotifyEvent(this, &TkvDBRichEdit::DataChange);
  FDataLink->OnEditingChange = TNotifyEvent(this, &TkvDBRichEdit::EditingChange);
  FDataLink->OnUpdateData = TNotifyEvent(this, &TkvDBRichEdit::UpdateData);
  CopyMethod = 0;
  SetOleOptions({reoAdjustPopupMenu});
  SetGutterWidth(3);
  ExtensionValues = {false, false, false, false, false, int32_t(0), false};
}

TkvDBRichEdit::~TkvDBRichEdit() {
  FDataLink->SetControl(nullptr);
  FDataLink.reset();
}

// ---- binding -----------------------------------------------------------------------------------

TDataSource* TkvDBRichEdit::DataSource() const {
  return FDataLink->DataSource();
}

void TkvDBRichEdit::SetDataSource(TDataSource* Value) {
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

const std::string& TkvDBRichEdit::DataField() const {
  return FDataLink->FieldName();
}

void TkvDBRichEdit::SetDataField(const std::string& Value) {
  if (!Value.empty() && Value != FDataLink->FieldName()) {
    TCustomEdit::SetReadOnly(true);
    FBoundMode = true;
  } else if (Value.empty()) {
    TCustomEdit::SetReadOnly(GetReadOnly());
    FBoundMode = false;
  }
  FDataLink->SetFieldName(Value);
}

void TkvDBRichEdit::SetAutoDisplay(bool Value) {
  // Stored also while no field is bound (a form sets it before the binding is complete).
  if (FAutoDisplay == Value) return;
  FAutoDisplay = Value;
  if (Value && GetField()) LoadMemo();
}

bool TkvDBRichEdit::ReadOnly() const {
  return const_cast<TkvDBRichEdit*>(this)->GetReadOnly();
}

void TkvDBRichEdit::SetReadOnly(bool Value) {
  if (!GetField()) TCustomEdit::SetReadOnly(Value);
  FDataLink->SetReadOnly(Value);
}

bool TkvDBRichEdit::GetReadOnly() {
  if (!GetField() && FDataLink->FieldName().empty()) return TCustomEdit::ReadOnly();
  if (FDataLink->ReadOnly()) return true;
  TField* Field = GetField();
  TDataSet* DataSet = FDataLink->DataSet();
  if (kvIsDesigning(this) || !Field || !DataSet) return false;
  return DataSet->CanModify() ? Field->ReadOnly() : true;
}

bool TkvDBRichEdit::EditorReadOnly() {
  if (GetReadOnly()) return true;
  // Without AutoEdit the control takes no typing until the record is put in edit mode, and the
  // window's content could not be stored at OK either.
  TDataSource* Source = FDataLink->DataSource();
  return GetField() && Source && !Source->AutoEdit() && !FDataLink->Editing();
}

TField* TkvDBRichEdit::GetField() {
  return FDataLink ? FDataLink->Field() : nullptr;
}

bool TkvDBRichEdit::BlobBound() {
  TField* Field = GetField();
  return Field && Field->IsBlob();
}

void TkvDBRichEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TkvCustomRichEdit::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource()) SetDataSource(nullptr);
}

// ---- the field's content -----------------------------------------------------------------------

void TkvDBRichEdit::DataChange(TObject*) {
  TField* Field = GetField();
  if (!Field) {
    FMemoLoaded = false;
    SetText(kvIsDesigning(this) ? Name() : std::string());
    return;
  }
  if (!Field->IsBlob()) {
    FMemoLoaded = false;
    LoadPlainField(Field);
    FMemoLoaded = true;
    return;
  }
  if (FAutoDisplay || (FDataLink->Editing() && FMemoLoaded)) {
    // The change that came from this control starting an edit brings nothing new.
    if (!FDataSave.empty() && FDataSave == Field->AsString()) return;
    FMemoLoaded = false;
    if (Visible()) LoadMemo();
    return;
  }
  FMemoLoaded = false;
  SetText(Format("(%s)", Field->DisplayLabel()));
}

void TkvDBRichEdit::EditingChange(TObject*) {
  if (GetField()) TCustomEdit::SetReadOnly(!(FDataLink->Editing() && FMemoLoaded));
}

void TkvDBRichEdit::LoadFromBlob(TField* Field) {
  auto* Blob = dynamic_cast<TBlobField*>(Field);
  TkvRichMemoryStream Stream;
  if (Blob) Blob->SaveToStream(Stream);
  Stream.SetPosition(0);
  TSkipChange Skip(SkipChange);
  const int32_t Limit = MaxLength();
  if (Limit > 0) SetMaxLength(Limit + 1);
  const TScopeExit Restore([this, Limit] {
    if (Limit > 0) SetMaxLength(Limit);
  });
  BaseLines()->Clear();
  BaseLines()->LoadFromStream(Stream);
}

void TkvDBRichEdit::LoadPlainField(TField* Field) {
  // The hidden copy that paints a cell is never focused, so it shows the display text as an
  // unfocused control does.
  SetText(Focused() && FDataLink->CanModify() ? Field->EditText() : Field->DisplayText());
}

void TkvDBRichEdit::LoadMemo() {
  TField* Field = GetField();
  if (!Field || !Field->IsBlob() || FMemoLoaded) return;
  TSkipChange Skip(SkipChange);
  const TCursor Cursor = Screen ? Screen->Cursor() : crDefault;
  const TRichEditProtectChange SavedHandler = OnProtectChange;
  try {
    TRichProtectClass Protect;
    OnProtectChange = TRichEditProtectChange(&Protect, &TRichProtectClass::AllowChange);
    const TScopeExit Restore([this, &SavedHandler] { OnProtectChange = SavedHandler; });
    FMemoLoaded = true;
    LoadFromBlob(Field);
    if (!ControlState().Contains(csPaintCopy) && Field->AsString().empty()) {
      Paragraph()->SetNumbering(nsNone);
      Paragraph()->SetAlignment(taLeftJustify);
      DefAttributes()->SetColor(Font()->Color());
    }
  } catch (const EOutOfResources& Error) {
    BaseLines()->SetText(Format("(%s)", Error.Message()));
  }
  if (Screen) Screen->SetCursor(Cursor);
  EditingChange(this);
  SetModified(false);
}

void TkvDBRichEdit::LoadFieldPreview(TField* Field, int Limit) {
  TDataSet* DataSet = Field ? Field->DataSet() : nullptr;
  if (!DataSet) return;
  std::unique_ptr<TStream> Blob = DataSet->CreateBlobStream(Field, bmRead);
  if (!Blob) return;
  if (PlainText()) {
    StreamIn(*Blob, false, Limit);
  } else {
    // The first chunks of the stored rich text, as they are, then read as (cut) rich text.
    SetPlainText(true);
    StreamIn(*Blob, false, Limit);
    TkvRichMemoryStream Text;
    BaseLines()->SaveToStream(Text);
    SetPlainText(false);
    // A blob of plain words, not rich text, is shown as it was read: read again as rich text it
    // would give nothing, and the cell would stay empty although the control shows the words.
    if (!BeginsAsRichText(Text)) {
      FMemoLoaded = false;
      return;
    }
    BaseLines()->Clear();
    Text.SetPosition(0);
    StreamIn(Text, true, 0);
  }
  FMemoLoaded = false;
}

void TkvDBRichEdit::BeginFieldEdit() {
  TField* Field = GetField();
  if (!Field) return;
  if (!FDataLink->Editing()) {
    if (Field->IsBlob()) FDataSave = Field->AsString();
    TDataSource* Source = FDataLink->DataSource();
    if (Source && Source->DataSet() && Source->DataSet()->State() == dsBrowse && Source->AutoEdit())
      FDataLink->Edit();
    FDataSave.clear();
  }
  if (InGrid() && !GetReadOnly() && FDataLink->Editing()) FDataLink->Modified();
}

void TkvDBRichEdit::UpdateField() {
  TField* Field = GetField();
  if (!Field || !Modified() || !FMemoLoaded) return;
  if (auto* Blob = dynamic_cast<TBlobField*>(Field)) {
    TkvRichMemoryStream Stream;
    BaseLines()->SaveToStream(Stream);
    Stream.SetPosition(0);
    Blob->LoadFromStream(Stream);
  } else {
    Field->SetAsString(Text());
  }
}

void TkvDBRichEdit::UpdateData(TObject*) {
  UpdateField();
}

// ---- focus, keys, changes ----------------------------------------------------------------------

void TkvDBRichEdit::SetFocused(bool Value) {
  if (HasFocus == Value) return;
  HasFocus = Value;
  // A plain field shows its edit text while focused and its display text otherwise.
  if (GetField() && !GetField()->IsBlob()) FDataLink->Reset();
}

void TkvDBRichEdit::CMEnter(TMessage& Message) {
  SetFocused(true);
  TkvCustomRichEdit::Dispatch(Message);
  if (IsTransparent() && HandleAllocated()) {
    SetWindowLongA(Handle(), GWL_EXSTYLE, GetWindowLongA(Handle(), GWL_EXSTYLE) & ~LONG(WS_EX_TRANSPARENT));
    LayoutEditRect();
    Invalidate();
  }
  if (Frame()->Enabled() && !IsTransparent() && !kvIsPaintCopyInGrid(this) &&
      Frame()->NonFocusColor() != clNone && LastColor != kvRichNoColor && !kvIsDesigning(this))
    SetColor(LastColor);
  if (Frame()->Enabled() && IsTransparent()) kvInvalidateParentsBehind(this, false);
  Repaint();
  if (AutoSelect()) SelectAll();
}

void TkvDBRichEdit::CMExit(TMessage& Message) {
  if (GetField()) {
    // The content cannot go into the record: the control keeps the focus.
    TScopeExit KeepFocus([this] { SetFocus(); });
    FDataLink->UpdateRecord();
    KeepFocus.Dismiss();
  }
  SetFocused(false);
  TkvCustomRichEdit::Dispatch(Message);
  if (!IsTransparent() && !kvIsPaintCopyInGrid(this) && Frame()->Enabled() &&
      Frame()->NonFocusColor() != clNone) {
    LastColor = Color();
    SetColor(Frame()->NonFocusColor());
  }
  if (IsTransparent() && HandleAllocated()) {
    SetWindowLongA(Handle(), GWL_EXSTYLE, GetWindowLongA(Handle(), GWL_EXSTYLE) | LONG(WS_EX_TRANSPARENT));
    Frame()->RefreshTransparentBackground(true, false);
  }
  if (Frame()->Enabled()) Repaint();
}

void TkvDBRichEdit::KeyDown(WORD& Key, TShiftState Shift) {
  TWinControl* Grid = Parent();
  if (Grid && kvInheritsFromClassName(&Grid->ClassType(), "TCustomGrid")) {
    const bool Leaves =
        (Key == VK_ESCAPE && !Modified()) ||
        ((Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN) && !Shift.Contains(ssAlt)) ||
        ((Key == VK_HOME || Key == VK_END) && Shift.Contains(ssCtrl));
    if (Leaves) {
      Grid->SetFocus();
      if (Grid->Focused()) Grid->Perform(WM_KEYDOWN, Key, 0);
      Key = 0;
      return;
    }
  }
  TkvCustomRichEdit::KeyDown(Key, Shift);
  if (Key == VK_F2 && PopupOptions().Contains(rpoPopupEdit)) {
    ExecuteEditor();
    Key = 0;
  }
  const bool PasteKey =
      (Key == VK_INSERT && Shift.Contains(ssShift)) || (Key == 'V' && Shift.Contains(ssCtrl));
  if (PasteKey && !CanPaste()) Key = 0;
  if (GetField() && FMemoLoaded) {
    // The window's own format keys (bold, italic, underline, the alignments) change the content
    // as typing does: without the edit started first the window stays read-only and refuses them.
    const bool FormatKey = Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt) && Key < 0x80 &&
                           std::strchr("BIULERJ", static_cast<int>(Key)) != nullptr;
    const bool Editing =
        Key == VK_DELETE || Key == VK_BACK || PasteKey || (Key == 'X' && Shift.Contains(ssCtrl)) || FormatKey;
    if (Editing) BeginFieldEdit();
    if (Key == VK_RETURN) {
      if (WantReturns()) {
        BeginFieldEdit();
      } else {
        SetSelStart(0);
        SetSelLength(0);
        Key = 0;
      }
    }
  }
  if (PasteKey && Key != 0) {
    // Asking the clipboard may wait for another program while the program's messages go on, the
    // release of Ctrl or Shift among them; the window would then read the keys as released and
    // take the V or Insert for a plain key. The paste is made here, where they were held.
    PasteFromClipboard();
    Key = 0;
  }
}

void TkvDBRichEdit::KeyPress(char32_t& Key) {
  if (Key == U'\t' && !WantTabs()) {
    Key = 0;
    return;
  }
  TkvCustomRichEdit::KeyPress(Key);
  TField* Field = GetField();
  if (!Field || Key == 0) return;
  if (FMemoLoaded) {
    if (Key >= 32 && !Field->IsValidChar(Key)) {
      MessageBeep(0);
      Key = 0;
      return;
    }
    if ((Key >= 8 && Key <= 10) || Key == 13 || Key == 22 || Key == 24 || Key >= 32) BeginFieldEdit();
    if (Key == 27) FDataLink->Reset();
  } else {
    if (Key == 13) LoadMemo();
    Key = 0;
  }
}

void TkvDBRichEdit::Change() {
  if (IsTransparent() && !Focused()) {
    Frame()->RefreshTransparentBackground(false, true);
    if (Parent() && !kvIsParentTransparent(this)) Parent()->Update();
  }
  if (GetField() && FMemoLoaded && !SkipChange && !InParentChanging && !GetReadOnly()) {
    BeginFieldEdit();
    FDataLink->Modified();
  }
  TkvCustomRichEdit::Change();
}

void TkvDBRichEdit::SetParent(TWinControl* AParent) {
  if (AParent == Parent()) {
    TkvCustomRichEdit::SetParent(AParent);
    return;
  }
  // The window made under the new parent loads the field again when it is needed.
  InParentChanging = true;
  const TScopeExit Reset([this] { InParentChanging = false; });
  TkvCustomRichEdit::SetParent(AParent);
  FMemoLoaded = false;
  // A blob field loads again when it is painted or asked for; a plain field has nothing that
  // would bring it back, so its text is shown again now.
  TField* Field = GetField();
  if (AParent && Field && !Field->IsBlob() && !ComponentState().Contains(csDestroying)) DataChange(this);
}

// ---- painting ----------------------------------------------------------------------------------

void TkvDBRichEdit::PaintCopy(HDC DC) {
  if (!FPaintControl) {
    FPaintControl = std::make_unique<TkvDBRichEdit>(nullptr);
    FPaintControl->SetVisible(false);
    FPaintControl->SetParentWindow(Handle());
  }
  TkvCustomRichEdit* Source = this;
  if (TField* Field = GetField()) {
    FPaintControl->SetGutterWidth(GutterWidth());
    FPaintControl->SetBounds(0, 0, Width(), Height());
    FPaintControl->Font()->Assign(Font());
    FPaintControl->HandleNeeded();
    SetWindowLongA(FPaintControl->Handle(), GWL_EXSTYLE,
                   GetWindowLongA(FPaintControl->Handle(), GWL_EXSTYLE) | LONG(WS_EX_TRANSPARENT));
    // Only a blob field holds rich text; any other field paints its text as the control shows it.
    if (Field->IsBlob())
      FPaintControl->LoadFromBlob(Field);
    else
      FPaintControl->LoadPlainField(Field);
    Source = FPaintControl.get();
  }
  RECT Format{};
  SendMessageA(Handle(), EM_GETRECT, 0, LPARAM(&Format));
  const int PixelsPerInch = std::max(ScreenPixelsPerInch(), 1);
  auto Twips = [&](int Pixels) { return LONG(int64_t(Pixels) * 1440 / PixelsPerInch); };
  POINT Origin{0, 0};
  FORMATRANGE Range{};
  Range.hdc = DC;
  Range.hdcTarget = DC;
  Range.rc = RECT{Twips(Format.left), Twips(Format.top),
                  Twips(WordWrap() ? Format.right - 1 : Format.right + 50), Twips(ClientHeight() + 25)};
  Range.rcPage = Range.rc;
  Range.chrg = CHARRANGE{LONG(SendMessageA(Source->Handle(), EM_CHARFROMPOS, 0, LPARAM(&Origin))), -1};
  SendMessageA(Source->Handle(), EM_FORMATRANGE, 0, 0);
  SendMessageA(Source->Handle(), EM_FORMATRANGE, 1, LPARAM(&Range));
  SendMessageA(Source->Handle(), EM_FORMATRANGE, 0, 0);
  if (Frame()->IsFrameEffective()) kvPaintEditFrameOnDC(this, Frame(), DC, false);
}

void TkvDBRichEdit::WMPaint(TMessage& Message) {
  if (ControlState().Contains(csPaintCopy) && Message.DC()) {
    PaintCopy(Message.DC());
    return;
  }
  // A field left unloaded while the control was hidden loads when it is painted; without
  // AutoDisplay it waits for Enter or a double click (it shows its label until then).
  if (GetField() && !FMemoLoaded && FAutoDisplay) {
    TkvCursorGuard Cursor(crHourGlass);
    LoadMemo();
  }
  if (PaintSuppressed) {
    ValidateRect(Handle(), nullptr);
    return;
  }
  {
    TSkipChange Painting(InPaint);
    TkvCustomRichEdit::Dispatch(Message);
  }
  if (Parent() && kvInheritsFromClassName(&Parent()->ClassType(), "TkvDBGrid") && Parent()->Focused()) {
    HDC DC = GetDC(Handle());
    RECT Client = ClientRect();
    HBRUSH Frame = CreateSolidBrush(COLORREF(ColorToRGB(clHighlight)));
    FrameRect(DC, &Client, Frame);
    DeleteObject(Frame);
    DrawFocusRect(DC, &Client);
    ReleaseDC(Handle(), DC);
  }
  if (Frame()->IsFrameEffective()) Frame()->PaintWindowFrame(HasFocus, false, nullptr);
}

void TkvDBRichEdit::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_GETDATALINK:
      Message.Result = GetField() ? LRESULT(FDataLink.get()) : 0;
      return;
    case CM_ENTER:
      CMEnter(Message);
      return;
    case CM_EXIT:
      CMExit(Message);
      return;
    case WM_CUT:
    case WM_PASTE:
      if (GetField()) BeginFieldEdit();
      break;
    case WM_LBUTTONDBLCLK:
      // A bound blob not yet loaded loads; nothing else happens to that click.
      if (GetField() && !FMemoLoaded) {
        LoadMemo();
        return;
      }
      break;
    case WM_PAINT:
      WMPaint(Message);
      return;
    default:
      break;
  }
  TkvCustomRichEdit::Dispatch(Message);
}
