// The editor window's components, the colour menu's drawing, and the rich edit's ExecuteEditor,
// which opens the window on a copy of the control's content and takes the result back.

#include "kvcontrols/grid/kvrichform.h"

#include <algorithm>

#include "kvcontrols/editors/combos/kvcombobox.h"
#include "kvcontrols/grid/kvrichedit.h"
#include "kvcontrols/grid/kvrichruler.h"
#include "platform/db/blobfields.h"
#include "platform/forms/core/application.h"
#include "platform/forms/core/screen.h"
#include "platform/gdi/colors.h"
#include "platform/gdi/rect.h"
#include "platform/gdi/sysmetrics.h"
#include "platform/gdi/text.h"
#include "platform/rtl/scopeexit.h"
#include "platform/user/monitor.h"
#include "platform/user/user.h"

KORCAM_REGISTER_CLASS(TkvRichEditForm)

namespace {

// Size of a bar's speed button.
constexpr int ButtonWidth = 23;
constexpr int ButtonHeight = 22;

// One colour-menu item: its component name, its caption and its colour. The colour values are in
// blue-green-red byte order, so 0x0000FF is the entry captioned Red and 0x000080 the one captioned
// Maroon.
struct TColorEntry {
  const char* Name;
  const char* Caption;
  TColor Color;
};

// The colour menu: its items carry their colour in Tag.
constexpr TColorEntry ColorEntries[] = {
    {"Black1", "Black", 0x000000}, {"Green1", "Maroon", 0x000080},    {"Red1", "Green", 0x008000},
    {"Blue1", "Olive", 0x008080},  {"Yellow1", "Navy", 0x800000},     {"Purple1", "Purple", 0x800080},
    {"Teal1", "Teal", 0x808000},   {"Gray1", "Gray", 0x808080},       {"Silver1", "Silver", 0xC0C0C0},
    {"Red2", "Red", 0x0000FF},     {"Lime1", "Lime", 0x00FF00},       {"Yellow2", "Yellow", 0x00FFFF},
    {"Blue2", "Blue", 0xFF0000},   {"Fuchsia1", "Fuchsia", 0xFF00FF}, {"Aqua1", "Aqua", 0xFFFF00},
    {"White1", "White", 0xFFFFFF},
};

// The menu pictures, in ImageList1's order.
constexpr const char* MenuImages[] = {"kvrichspell",    "kvrichload", "kvrichsaveas", "kvrichprint",
                                      "kvrichundo",     "kvrichredo", "kvrichpaste",  "kvrichcut",
                                      "kvrichcopy",     "kvrichfind", "kvrichbullet", "kvrichfont",
                                      "kvrichparagraph"};

TSpeedButton* MakeButton(TkvRichEditForm* Form, TPanel* Bar, const char* Name, const char* Glyph, int Left,
                         int Top, void (TkvRichEditForm::*Handler)(TObject*)) {
  auto* Button = new TSpeedButton(Form);
  Button->SetName(Name);
  Button->SetParent(Bar);
  Button->SetBounds(Left, Top, ButtonWidth, ButtonHeight);
  Button->SetFlat(true);
  // A margin of -1 centres the glyph on the button instead of setting it a fixed distance from the
  // edge.
  Button->SetMargin(-1);
  // A glyph that fails to load is caught here, so one absent resource cannot stop the form from
  // being built.
  try {
    Button->Glyph()->LoadFromResourceName(nullptr, Glyph);
  } catch (const Exception&) {
    // A missing picture leaves a plain button; the hint still says what it does.
  }
  // A null Handler leaves OnClick unset, so the button does nothing until other code assigns a
  // handler.
  if (Handler) Button->OnClick = TNotifyEvent(Form, Handler);
  return Button;
}

// Creates a bevel owned by Form but parented to Parent, so a bar can hold its own separators while
// the form still owns them.
TBevel* MakeBevel(TkvRichEditForm* Form, TWinControl* Parent, const char* Name, TBevelShape Shape, int Left,
                  int Top, int Width, int Height) {
  auto* Bevel = new TBevel(Form);
  Bevel->SetName(Name);
  Bevel->SetParent(Parent);
  Bevel->SetShape(Shape);
  Bevel->SetBounds(Left, Top, Width, Height);
  return Bevel;
}

}  // namespace

// Builds every component in code. The menu canvas comes last; DrawColorItem uses it.
TkvRichEditForm::TkvRichEditForm(TComponent* AOwner) : TForm(AOwner, 0) {
  SetName("kvRichEditForm");
  SetCaption("Edit Rich Text");
  SetBounds(0, 0, 610, 455);
  // With key preview on, FormKeyDown, FormKeyPress and FormKeyUp see each key before the focused
  // control does.
  SetKeyPreview(true);
  // The bars must exist before the menu, because BuildBars fills ImageList1, whose indexes
  // BuildMenu assigns to the menu items.
  BuildBars();
  BuildMenu();
  BuildColorMenu();
  OpenDialog1 = new TOpenDialog(this);
  OpenDialog1->SetName("OpenDialog1");
  SaveDialog1 = new TSaveDialog(this);
  SaveDialog1->SetName("SaveDialog1");
  // The save dialog is cast to its base type so that one list can hold both dialogs and give them
  // the same filter.
  for (TOpenDialog* Dialog : {OpenDialog1, static_cast<TOpenDialog*>(SaveDialog1)})
    Dialog->SetFilter("Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT");
  // A name typed without an extension is saved with .rtf added.
  SaveDialog1->SetDefaultExt("rtf");
  PrintDialog1 = new TPrintDialog(this);
  PrintDialog1->SetName("PrintDialog1");
  OnShow = TNotifyEvent(this, &TkvRichEditForm::FormShow);
  OnClose = TCloseEvent(this, &TkvRichEditForm::FormClose);
  OnCloseQuery = TCloseQueryEvent(this, &TkvRichEditForm::FormCloseQuery);
  OnResize = TNotifyEvent(this, &TkvRichEditForm::FormResize);
  OnKeyDown = TKeyEvent(this, &TkvRichEditForm::FormKeyDown);
  OnKeyPress = TKeyPressEvent(this, &TkvRichEditForm::FormKeyPress);
  OnKeyUp = TKeyEvent(this, &TkvRichEditForm::FormKeyUp);
  // The canvas the colour menu is measured with.
  FMenuCanvas = std::make_unique<TCanvas>();
}

// The menu canvas goes with its unique_ptr. The components created with this form as owner are
// left to the form to free.
TkvRichEditForm::~TkvRichEditForm() = default;

// Lays out the top-aligned bevels and bars by their Top values (0, 2, 28, 30), then the buttons on
// each bar, the status bar and the menu image list.
void TkvRichEditForm::BuildBars() {
  ToolBarBevel = MakeBevel(this, this, "ToolBarBevel", bsTopLine, 0, 0, 602, 2);
  ToolBarBevel->SetAlign(alTop);
  Toolbar = new TPanel(this);
  Toolbar->SetName("Toolbar");
  Toolbar->SetParent(this);
  Toolbar->SetBounds(0, 2, 602, 26);
  Toolbar->SetAlign(alTop);
  Toolbar->SetBevelOuter(bvNone);
  Toolbar->SetCaption("");
  FormatBarBevel = MakeBevel(this, this, "FormatBarBevel", bsTopLine, 0, 28, 602, 2);
  FormatBarBevel->SetAlign(alTop);
  FormatBar = new TPanel(this);
  FormatBar->SetName("FormatBar");
  FormatBar->SetParent(this);
  FormatBar->SetBounds(0, 30, 602, 28);
  FormatBar->SetAlign(alTop);
  FormatBar->SetBevelOuter(bvNone);
  FormatBar->SetCaption("");
  RulerBevel = MakeBevel(this, this, "RulerBevel", bsTopLine, 0, 58, 602, 2);

  // The tool bar; FormShow lays out what its options leave visible.
  NewButton = MakeButton(this, Toolbar, "NewButton", "kvrichnew", 4, 2, &TkvRichEditForm::NewButtonClick);
  LoadButton1 =
      MakeButton(this, Toolbar, "LoadButton1", "kvrichload", 27, 2, &TkvRichEditForm::LoadButton1Click);
  LoadButton1->SetVisible(false);
  SaveAsButton =
      MakeButton(this, Toolbar, "SaveAsButton", "kvrichsaveas", 50, 2, &TkvRichEditForm::SaveAsButtonClick);
  SaveAsButton->SetVisible(false);
  // PrintButton starts at Left 27, the place LoadButton1 would take, because Load and Save As both
  // begin hidden.
  PrintButton =
      MakeButton(this, Toolbar, "PrintButton", "kvrichprint", 27, 2, &TkvRichEditForm::PrintButtonClick);
  // Each 2-pixel left-line bevel separates one group of buttons from the next.
  Bevel1 = MakeBevel(this, Toolbar, "Bevel1", bsLeftLine, 53, 2, 2, ButtonHeight);
  FindButton =
      MakeButton(this, Toolbar, "FindButton", "kvrichfind", 58, 2, &TkvRichEditForm::FindButtonClick);
  SpellButton =
      MakeButton(this, Toolbar, "SpellButton", "kvrichspell", 81, 2, &TkvRichEditForm::SpellButtonClick);
  ToolbarBevel1 = MakeBevel(this, Toolbar, "ToolbarBevel1", bsLeftLine, 107, 2, 2, ButtonHeight);
  CutButton = MakeButton(this, Toolbar, "CutButton", "kvrichcut", 112, 2, &TkvRichEditForm::CutButtonClick);
  CopyButton =
      MakeButton(this, Toolbar, "CopyButton", "kvrichcopy", 135, 2, &TkvRichEditForm::CopyButtonClick);
  PasteButton =
      MakeButton(this, Toolbar, "PasteButton", "kvrichpaste", 158, 2, &TkvRichEditForm::PasteButtonClick);
  Bevel2 = MakeBevel(this, Toolbar, "Bevel2", bsLeftLine, 184, 2, 2, ButtonHeight);
  UndoButton =
      MakeButton(this, Toolbar, "UndoButton", "kvrichundo", 189, 2, &TkvRichEditForm::UndoButtonClick);
  RedoButton =
      MakeButton(this, Toolbar, "RedoButton", "kvrichredo", 212, 2, &TkvRichEditForm::RedoButtonClick);
  // Hidden until there are user buttons to separate from the built-in ones.
  UserButtonBevel = MakeBevel(this, Toolbar, "UserButtonBevel", bsLeftLine, 238, 2, 2, ButtonHeight);
  UserButtonBevel->SetVisible(false);

  // The format bar.
  FontNameCombo = new TkvDBComboBox(this);
  FontNameCombo->SetName("FontNameCombo");
  FontNameCombo->SetParent(FormatBar);
  FontNameCombo->SetBounds(4, 3, 200, 21);
  FontNameCombo->SetStyle(csDropDown);
  FontNameCombo->SetSorted(true);
  // Twenty entries show at once; the list is sorted so a typed name lands among names that begin
  // alike.
  FontNameCombo->SetDropDownCount(20);
  FontNameCombo->SetTabOrder(0);
  FontNameCombo->OnCloseUp = TkvComboCloseUpEvent(this, &TkvRichEditForm::FontNameComboCloseUp);
  FontNameCombo->OnDropDown = TNotifyEvent(this, &TkvRichEditForm::FontNameComboDropDown);
  FontSizeCombo = new TkvDBComboBox(this);
  FontSizeCombo->SetName("FontSizeCombo");
  FontSizeCombo->SetParent(FormatBar);
  FontSizeCombo->SetBounds(208, 3, 48, 21);
  FontSizeCombo->SetStyle(csDropDown);
  FontSizeCombo->SetDropDownCount(8);
  FontSizeCombo->SetTabOrder(1);
  // The fixed point sizes offered. The combo's style is csDropDown, so the user can also type a
  // size that is not in the list.
  for (const char* Size :
       {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"})
    FontSizeCombo->Items()->Add(Size);
  FontSizeCombo->OnCloseUp = TkvComboCloseUpEvent(this, &TkvRichEditForm::FontSizeComboCloseUp);
  Bevel3 = MakeBevel(this, FormatBar, "Bevel3", bsLeftLine, 262, 3, 2, ButtonHeight);
  BoldButton =
      MakeButton(this, FormatBar, "BoldButton", "kvrichbold", 268, 3, &TkvRichEditForm::BoldButtonClick);
  ItalicButton = MakeButton(this, FormatBar, "ItalicButton", "kvrichitalic", 291, 3,
                            &TkvRichEditForm::ItalicButtonClick);
  UnderlineButton = MakeButton(this, FormatBar, "UnderlineButton", "kvrichunderline", 314, 3,
                               &TkvRichEditForm::UnderlineButtonClick);
  // Each of the three is a group of its own that may be up: a click toggles it.
  int Group = 1;
  // The groups are 1, 2 and 3, one per button, with AllowAllUp set. Each button therefore toggles
  // on its own and never pushes another up. The shared mouse-down handler records the state before
  // the click.
  for (TSpeedButton* Button : {BoldButton, ItalicButton, UnderlineButton}) {
    Button->SetGroupIndex(Group++);
    Button->SetAllowAllUp(true);
    Button->OnMouseDown = TMouseEvent(this, &TkvRichEditForm::BoldButtonMouseDown);
  }
  ColorButton =
      MakeButton(this, FormatBar, "ColorButton", "kvrichcolor", 340, 3, &TkvRichEditForm::ColorButtonClick);
  LeftButton =
      MakeButton(this, FormatBar, "LeftButton", "kvrichleft", 413, 3, &TkvRichEditForm::LeftButtonClick);
  CenterButton = MakeButton(this, FormatBar, "CenterButton", "kvrichcenter", 436, 3,
                            &TkvRichEditForm::CenterButtonClick);
  RightButton =
      MakeButton(this, FormatBar, "RightButton", "kvrichright", 459, 3, &TkvRichEditForm::RightButtonClick);
  JustifyButton = MakeButton(this, FormatBar, "JustifyButton", "kvrichjustify", 485, 3,
                             &TkvRichEditForm::JustifyButtonClick);
  // Group 4 has no AllowAllUp, so exactly one alignment button stays down; pressing one releases
  // the others.
  for (TSpeedButton* Button : {LeftButton, CenterButton, RightButton, JustifyButton})
    Button->SetGroupIndex(4);
  // Left is down at the start to match the default paragraph alignment until UpdateControls reads
  // the selection.
  LeftButton->SetDown(true);
  Bevel4 = MakeBevel(this, FormatBar, "Bevel4", bsLeftLine, 511, 3, 2, ButtonHeight);
  BulletButton = MakeButton(this, FormatBar, "BulletButton", "kvrichbullet", 516, 3,
                            &TkvRichEditForm::BulletButtonClick);
  HighlightButton = MakeButton(this, FormatBar, "HighlightButton", "kvrichhighlight", 540, 3,
                               &TkvRichEditForm::HighlightButtonClick);
  // Bullet and Highlight share group 5 with AllowAllUp: at most one of the two is down, and both
  // may be up.
  for (TSpeedButton* Button : {BulletButton, HighlightButton}) {
    Button->SetGroupIndex(5);
    Button->SetAllowAllUp(true);
  }
  // Only Bullet, of the group-5 pair, records its state before the click.
  BulletButton->OnMouseDown = TMouseEvent(this, &TkvRichEditForm::BoldButtonMouseDown);

  StatusBar = new TStatusBar(this);
  StatusBar->SetName("StatusBar");
  StatusBar->SetParent(this);
  // Panel 0 (300 pixels) takes the hint, panels 1 and 2 the Caps Lock and Num Lock marks, and the
  // last panel is 18 pixels without a bevel.
  const struct {
    int Width;
    TStatusPanelBevel Bevel;
  } Panels[] = {{300, pbNone}, {32, pbLowered}, {32, pbLowered}, {18, pbNone}};
  for (const auto& Panel : Panels) {
    TStatusPanel* Added = StatusBar->Panels()->Add();
    Added->SetWidth(Panel.Width);
    Added->SetBevel(Panel.Bevel);
  }

  ImageList1 = new TImageList(this);
  ImageList1->SetName("ImageList1");
  // One image per MenuImages entry, in order, so that each index in BuildMenu's table picks the
  // right picture.
  for (const char* Name : MenuImages) {
    TBitmap Picture;
    try {
      Picture.LoadFromResourceName(nullptr, Name);
    } catch (const Exception&) {
      // A picture that fails to load is replaced by a blank 16x16 bitmap, keeping every later
      // image at its expected index.
      Picture.SetSize(16, 16);
    }
    ImageList1->AddMasked(&Picture, clDefault);
  }
}

void TkvRichEditForm::BuildMenu() {
  MainMenu1 = new TMainMenu(this);
  MainMenu1->SetName("MainMenu1");
  // Creates an item owned by the form and appends it to Parent, or to the menu bar when Parent is
  // null. The handler is wired only when one is given.
  const auto Add = [this](TMenuItem* Parent, const char* Name, const char* Caption, TShortCut Keys,
                          void (TkvRichEditForm::*Handler)(TObject*)) {
    auto* Item = new TMenuItem(this);
    Item->SetName(Name);
    Item->SetCaption(Caption);
    Item->SetShortCut(Keys);
    if (Handler) Item->OnClick = TNotifyEvent(this, Handler);
    (Parent ? Parent : MainMenu1->Items())->Add(Item);
    return Item;
  };
  using F = TkvRichEditForm;
  // Top-level entries have a null parent; a separator is an item captioned "-".
  File1 = Add(nullptr, "File1", "&File", scNone, nullptr);
  Load1 = Add(File1, "Load1", "&Load", scNone, &F::Load1Click);
  SaveAs1 = Add(File1, "SaveAs1", "Save &As", scNone, &F::SaveAs1Click);
  SaveExit1 = Add(File1, "SaveExit1", "&Save and Exit", scCtrl | 'S', &F::SaveExit1Click);
  FileSep1 = Add(File1, "FileSep1", "-", scNone, nullptr);
  Print1 = Add(File1, "Print1", "&Print", scCtrl | 'P', &F::Print1Click);
  PageSetup1 = Add(File1, "PageSetup1", "Page Set&up", scNone, &F::PageSetup1Click);
  FileSep2 = Add(File1, "FileSep2", "-", scNone, nullptr);
  Exit1 = Add(File1, "Exit1", "E&xit", scNone, &F::Exit1Click);
  Edit1 = Add(nullptr, "Edit1", "&Edit", scNone, &F::Edit1Click);
  Undo1 = Add(Edit1, "Undo1", "&Undo", scCtrl | 'Z', &F::Undo1Click);
  Redo1 = Add(Edit1, "Redo1", "&Redo", scCtrl | 'Y', &F::Redo1Click);
  EditSep1 = Add(Edit1, "EditSep1", "-", scNone, nullptr);
  Cut1 = Add(Edit1, "Cut1", "Cu&t", scCtrl | 'X', &F::Cut1Click);
  Copy1 = Add(Edit1, "Copy1", "&Copy", scCtrl | 'C', &F::Copy1Click);
  Paste1 = Add(Edit1, "Paste1", "&Paste", scCtrl | 'V', &F::Paste1Click);
  Clear1 = Add(Edit1, "Clear1", "Cle&ar", scNone, &F::Clear1Click);
  SelectAll1 = Add(Edit1, "SelectAll1", "Select A&ll", scCtrl | 'A', &F::SelectAll1Click);
  EditSep2 = Add(Edit1, "EditSep2", "-", scNone, nullptr);
  Find1 = Add(Edit1, "Find1", "&Find", scCtrl | 'F', &F::Find1Click);
  // F3 alone, with no modifier, repeats the last search.
  FindNext1 = Add(Edit1, "FindNext1", "Find &Next", VK_F3, &F::FindNext1Click);
  Replace1 = Add(Edit1, "Replace1", "R&eplace", scCtrl | 'H', &F::Replace1Click);
  View1 = Add(nullptr, "View1", "&View", scNone, nullptr);
  Toolbar1 = Add(View1, "Toolbar1", "&Toolbar", scNone, &F::Toolbar1Click);
  FormatBar1 = Add(View1, "FormatBar1", "&Format Bar", scNone, &F::FormatBar1Click);
  StatusBar1 = Add(View1, "StatusBar1", "&Status Bar", scNone, &F::StatusBar1Click);
  Ruler1 = Add(View1, "Ruler1", "&Ruler", scNone, &F::Ruler1Click);
  // The view items start checked because every bar starts visible; ToggleBar keeps each item in
  // step with its bar.
  for (TMenuItem* Item : {Toolbar1, FormatBar1, StatusBar1, Ruler1}) Item->SetChecked(true);
  OptionsSep = Add(View1, "OptionsSep", "-", scNone, nullptr);
  // Options, Date and Time, and Help start hidden, left for FormShow or a program to reveal.
  OptionsSep->SetVisible(false);
  Options1 = Add(View1, "Options1", "&Options", scNone, nullptr);
  Options1->SetVisible(false);
  Insert1 = Add(nullptr, "Insert1", "&Insert", scNone, nullptr);
  DateandTime1 = Add(Insert1, "DateandTime1", "&Date and Time", scNone, nullptr);
  DateandTime1->SetVisible(false);
  InsertObject1 = Add(Insert1, "InsertObject1", "&Object...", scNone, &F::InsertObject1Click);
  Format1 = Add(nullptr, "Format1", "F&ormat", scNone, nullptr);
  Font1 = Add(Format1, "Font1", "&Font", scNone, &F::Font1Click);
  BulletStyle1 = Add(Format1, "BulletStyle1", "&Bullet Style", scNone, &F::BulletStyle1Click);
  Paragraph1 = Add(Format1, "Paragraph1", "&Paragraph", scNone, &F::Paragraph1Click);
  Tabs1 = Add(Format1, "Tabs1", "&Tabs", scNone, &F::Tabs1Click);
  Help1 = Add(nullptr, "Help1", "Help", scNone, nullptr);
  Help1->SetVisible(false);
  Tools1 = Add(nullptr, "Tools1", "&Tools", scNone, nullptr);
  Spelling1 = Add(Tools1, "Spelling1", "Check &Spelling", scNone, &F::Spelling1Click);
  // Pairs each item with its picture's index in ImageList1: 0 is kvrichspell for Spelling1, 12 is
  // kvrichparagraph for Paragraph1, following MenuImages.
  const std::pair<TMenuItem*, int> Images[] = {
      {Spelling1, 0}, {Load1, 1}, {SaveAs1, 2}, {Print1, 3},        {Undo1, 4},  {Redo1, 5},      {Paste1, 6},
      {Cut1, 7},      {Copy1, 8}, {Find1, 9},   {BulletStyle1, 10}, {Font1, 11}, {Paragraph1, 12}};
  for (const auto& [Item, Index] : Images) Item->SetImageIndex(Index);
  // Attaching the menu is the last step, after every item and image index is in place.
  SetMenu(MainMenu1);
}

// Fills the popup colour menu with one item per ColorEntries row, then adds Automatic1 at the end.
void TkvRichEditForm::BuildColorMenu() {
  PopupMenu1 = new TPopupMenu(this);
  PopupMenu1->SetName("PopupMenu1");
  for (const TColorEntry& Entry : ColorEntries) {
    auto* Item = new TMenuItem(this);
    Item->SetName(Entry.Name);
    Item->SetCaption(Entry.Caption);
    // Tag holds the colour, which DrawColorItem reads to paint the swatch. Automatic1 gets no Tag
    // here.
    Item->SetTag(Entry.Color);
    PopupMenu1->Items()->Add(Item);
  }
  Automatic1 = new TMenuItem(this);
  Automatic1->SetName("Automatic1");
  Automatic1->SetCaption("Automatic");
  PopupMenu1->Items()->Add(Automatic1);
}

// ---- the colour menu's items, drawn by the form --------------------------------------------------

namespace {

// The font menus are written in.
HFONT MenuFont() {
  // A stock font belongs to the system and is never deleted. MeasureColorItem and DrawColorItem
  // select it without freeing it.
  return HFONT(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace

// Sizes an owner-drawn colour item from its caption in the menu font. For a caption 30x13 pixels,
// the item is 75 wide (30 + 45, room for the swatch at 3 to 43 and the text from 46) and 15 high
// (13 + 2).
void TkvRichEditForm::MeasureColorItem(MEASUREITEMSTRUCT& Item) {
  auto* Entry = reinterpret_cast<TMenuItem*>(Item.itemData);
  if (!Entry) return;
  // A memory DC compatible with the screen measures the text as it will appear; the old font is
  // put back before the DC is deleted.
  HDC DC = CreateCompatibleDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, MenuFont());
  const std::string Caption = Entry->Caption();
  SIZE Size{};
  GetTextExtentPoint32A(DC, Caption.c_str(), int(Caption.size()), &Size);
  SelectObject(DC, Old);
  DeleteDC(DC);
  Item.itemHeight = UINT(Size.cy + 2);
  Item.itemWidth = UINT(Size.cx + 45);
}

void TkvRichEditForm::DrawColorItem(const DRAWITEMSTRUCT& Item) {
  auto* Entry = reinterpret_cast<TMenuItem*>(Item.itemData);
  if (!Entry) return;
  // The canvas borrows the menu's DC only for this call. The scope exit detaches it on every
  // return, so the canvas never keeps a handle the system reclaims after the message.
  FMenuCanvas->SetHandle(Item.hDC);
  const TScopeExit Release([this] { FMenuCanvas->SetHandle(nullptr); });
  const bool Selected = (Item.itemState & ODS_SELECTED) != 0;
  FMenuCanvas->Brush()->SetStyle(bsSolid);
  // A selected item is filled in the highlight colour, any other item in the button face colour,
  // across its whole rectangle.
  FMenuCanvas->Brush()->SetColor(Selected ? clHighlight : clBtnFace);
  FMenuCanvas->FillRect(Item.rcItem);
  // The swatch of the item's colour, outlined.
  FMenuCanvas->Brush()->SetColor(TColor(Entry->Tag()));
  FMenuCanvas->Pen()->SetColor(clBlack);
  // A 40-pixel swatch, 2 pixels in from the top and bottom, filled with the item's Tag colour and
  // outlined in black.
  FMenuCanvas->Rectangle(Item.rcItem.left + 3, Item.rcItem.top + 2, Item.rcItem.left + 43,
                         Item.rcItem.bottom - 2);
  // The text goes straight to the DC in the menu font with a transparent background, so the fill
  // above shows through.
  SelectObject(Item.hDC, MenuFont());
  SetBkMode(Item.hDC, TRANSPARENT);
  SetTextColor(Item.hDC, COLORREF(ColorToRGB(Selected ? clHighlightText : clWindowText)));
  RECT Text{Item.rcItem.left + 46, Item.rcItem.top, Item.rcItem.right, Item.rcItem.bottom};
  const std::string Caption = Entry->Caption();
  // DT_NOPREFIX prints an ampersand as written instead of underlining the next letter.
  DrawTextA(Item.hDC, Caption.c_str(), int(Caption.size()), &Text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// Answers WM_MEASUREITEM and WM_DRAWITEM only for menu items, returning TRUE without passing them
// on. Any other owner-drawn control goes to TForm::Dispatch.
void TkvRichEditForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MEASUREITEM: {
      auto* Item = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
      if (Item && Item->CtlType == ODT_MENU) {
        MeasureColorItem(*Item);
        Message.Result = TRUE;
        return;
      }
      break;
    }
    case WM_DRAWITEM: {
      auto* Item = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
      if (Item && Item->CtlType == ODT_MENU) {
        DrawColorItem(*Item);
        Message.Result = TRUE;
        return;
      }
      break;
    }
    case WM_COMMAND:
      // The form handles the command first. Then a command with notification code 0 and no control
      // handle, which is a menu pick, is looked up among PopupMenu1's items and that item is
      // clicked.
      TForm::Dispatch(Message);
      // A pick in the colour menu comes back as its item's command.
      if (HIWORD(Message.WParam) == 0 && Message.LParam == 0)
        if (TMenuItem* Item = PopupMenu1->FindItem(LOWORD(Message.WParam))) Item->Click();
      return;
    default:
      break;
  }
  TForm::Dispatch(Message);
}

// ---- ExecuteEditor -------------------------------------------------------------------------------

bool TkvCustomRichEdit::ExecuteEditor() {
  // Opens the editor window on a copy of this control's content and returns true only when the
  // window closes with OK.
  auto* Form = new TkvRichEditForm(Application);
  FEditorForm = Form;
  const TCursor SavedCursor = Screen->Cursor();
  Screen->SetCursor(crHourGlass);
  // Runs on every way out, exceptions included. It clears FEditorForm, restores the cursor,
  // empties RichEdit1 before freeing the form, and frees the form so it is not left with the
  // application.
  const TScopeExit Done([&] {
    FEditorForm = nullptr;
    Screen->SetCursor(SavedCursor);
    if (Form->RichEdit1) Form->RichEdit1->Lines()->Clear();
    Form->Free();
  });
  LoadMemo();
  Form->EditedControl = this;

  // The ruler, below the bars.
  Form->Ruler = new TkvRulerPanel(Form);
  Form->Ruler->SetName("Ruler");
  Form->Ruler->SetParent(Form);
  // Placed 10 pixels below the format bar's bottom edge.
  Form->Ruler->SetTop(Form->FormatBar->Top() + Form->FormatBar->Height() + 10);
  Form->Ruler->SetAlign(alTop);
  // Aligning to the top stretches the ruler across the form and stacks it under the top-aligned
  // bars. Setting alNone then keeps those bounds without further realignment.
  Form->Ruler->SetAlign(alNone);

  // The editing control: a new one of this control's class.
  auto* Edit = static_cast<TkvCustomRichEdit*>(ClassType().CreateComponent(Form));
  // Created through the class reference, so the window's editor is an instance of the same class
  // as this control.
  Form->RichEdit1 = Edit;
  Edit->SetOleOptions(OleOptions());
  Edit->SetScrollBars(ssVertical);
  Edit->SetWordWrap(WordWrap());
  Edit->SetParent(Form);
  // Starts below the ruler plus the 62 pixels of bars and bevels; FormResize is wired in the
  // constructor.
  Edit->SetBounds(0, Form->Ruler->Height() + 62, 595, 330);
  // The selection stays visible while focus is on the bars or combos, so format commands show what
  // they act on.
  Edit->SetHideSelection(false);
  Edit->SetTabOrder(3);
  Edit->SetWantTabs(true);
  Edit->SetWantReturns(true);
  Edit->OnSelectionChange = TNotifyEvent(Form, &TkvRichEditForm::RichEdit1SelectionChange);
  // The editing control's own popup menu changes the format where the caret stands (font,
  // bullet, paragraph) without moving it, so no selection change tells the bars: they are
  // brought up to date once the menu has done its command, as after the same command from the
  // main menu.
  Edit->WindowProc = [Form, Inner = Edit->WindowProc](TMessage& Message) {
    Inner(Message);
    if (Message.Msg == WM_CONTEXTMENU) Form->UpdateControls();
  };
  Edit->SetPopupOptions(TkvRichEditPopupOptions{rpoPopupCut, rpoPopupCopy, rpoPopupPaste, rpoPopupFont,
                                                rpoPopupBullet, rpoPopupParagraph});
  Edit->SetEditorCaption("Edit Rich Text");
  Edit->SetMeasurementUnits(MeasurementUnits());
  Edit->PrintMargins()->Assign(PrintMargins());
  Edit->SetName("RichEdit1");
  Form->SetActiveControl(Edit);
  Form->Ruler->SetRichEdit(Edit);

  Form->SetCaption(EditorCaption());
  Edit->Font()->Assign(Font());
  // The default attributes take the font's name, style, colour, size and pitch, so new text typed
  // into empty content looks like the control's font.
  TTextAttributes* Defaults = Edit->DefAttributes();
  Defaults->SetName(Font()->Name());
  Defaults->SetStyle(Font()->Style());
  Defaults->SetColor(Font()->Color());
  Defaults->SetSize(Font()->Size());
  Defaults->SetPitch(Font()->Pitch());

  // The control's dialog and URL handlers are shared with the window's editor, so they fire for
  // edits made there.
  Edit->OnInitDialog = OnInitDialog;
  Edit->SetEditWidth(EditWidth());
  Edit->SetPrintPageSize(PrintPageSize());
  Edit->SetHighlightColor(HighlightColor());
  Edit->SetMaxLength(MaxLength());
  Edit->SetAutoURLDetect(AutoURLDetect());
  Edit->OnURLOpen = OnURLOpen;
  if (EditorOptions().Contains(reoUseBackColor)) Edit->SetColor(Color());
  // With print layout the scale is as wide as the printed line; else the window's width.
  if (Edit->IsPrintLayout()) Form->Ruler->SizeToPage(Edit);
  // At design time every option from reoShowLoad to reoShowJustifyButton is turned on and editing
  // is allowed. This relies on those options being contiguous in the enumeration.
  if (ComponentState().Contains(csDesigning)) {
    TkvRichEditOptions All;
    for (int Option = reoShowLoad; Option <= reoShowJustifyButton; ++Option)
      All.Include(TkvRichEditOption(Option));
    Edit->SetEditorOptions(All);
    Edit->SetReadOnly(false);
  } else {
    Edit->SetEditorOptions(EditorOptions());
    Edit->SetReadOnly(EditorReadOnly());
  }

  // Where the window goes: as it was left, else centred in the work area.
  // A stored size beyond what the window system lets a window be dragged to (a damaged or foreign
  // value) is taken at that largest size: the window could not be shown any larger.
  const TkvFormPosition* Position = EditorPosition();
  // A stored size of 0 keeps the form's own size. A stored width of 50000 is cut to the largest
  // width a window can be dragged to.
  if (Position->Width() > 0) Form->SetWidth(std::min(Position->Width(), GetSystemMetrics(SM_CXMAXTRACK)));
  if (Position->Height() > 0) Form->SetHeight(std::min(Position->Height(), GetSystemMetrics(SM_CYMAXTRACK)));
  // The window is modal: stored where no monitor's work area reaches (a smaller screen since, a
  // monitor taken away, the corner that two monitors of different sizes leave, or a damaged value)
  // it would open out of sight and hold the program, so it is centred instead, on the monitor of
  // the window the control is on.
  const POINT Corner{Position->Left(), Position->Top()};
  MONITORINFO Stored;
  // Shown is true only when some monitor contains the stored corner and the corner also lies
  // inside that monitor's work area, which leaves out a taskbar's strip.
  const bool Shown = GetMonitorInfoA(MonitorFromPoint(Corner, MONITOR_DEFAULTTONULL), &Stored) &&
                     PtInRect(&Stored.rcWork, Corner);
  // The parent form's window picks the monitor when its handle exists; otherwise the active window
  // does.
  TCustomForm* Owner = GetParentForm(this);
  const RECT Work =
      MonitorWorkAreaFromWindow(Owner && Owner->HandleAllocated() ? Owner->Handle() : GetActiveWindow());
  // A stored Left or Top below 1 is taken as never saved and also leads to centring.
  if (Position->Left() >= 1 && Position->Top() >= 1 && Shown) {
    Form->SetLeft(Position->Left());
    Form->SetTop(Position->Top());
  } else {
    // The form's size is scaled from 96 dpi. At 144 dpi a 610-pixel width counts as 915, and in a
    // work area from 0 to 1920 the left edge becomes (1920 - 915) / 2 = 502.
    const int Scale = Screen->PixelsPerInch();
    const int Width = MulDiv(Form->Width(), Scale, 96), Height = MulDiv(Form->Height(), Scale, 96);
    Form->SetLeft(Work.left + (Work.right - Work.left - Width) / 2);
    Form->SetTop(Work.top + (Work.bottom - Work.top - Height) / 2);
  }

  // Called after all the setup above, so what the handler changes is what the user sees.
  DoCreateDialog(Form);
  const TModalResult Result = Form->ShowModal();
  if (Result == mrOk) {
    // With OK but no change, nothing is written back and the control's modified flag is left as it
    // was.
    if (Edit->Modified()) {
      BeginFieldEdit();
      TField* Field = GetField();
      // A blob field takes the streamed content, any other field the plain text, and with no field
      // the rich text is copied straight into this control.
      if (auto* Blob = dynamic_cast<TBlobField*>(Field)) {
        TkvRichMemoryStream Stream;
        // The field takes what this control posts itself: the words alone from a plain-text one,
        // which would read rich text back as its source.
        const bool WindowPlain = Edit->PlainText();
        // The plain-text mode is switched only for the save and restored right after, so the
        // window's editor is left as it was.
        Edit->SetPlainText(PlainText());
        Edit->BaseLines()->SaveToStream(Stream);
        Edit->SetPlainText(WindowPlain);
        // The stream is rewound because the save left its position at the end, and the blob reads
        // from the current position.
        Stream.SetPosition(0);
        Blob->LoadFromStream(Stream);
      } else if (Field) {
        // A field that holds no rich text takes the plain text, so that the edits are not lost
        // while the record counts as changed.
        Field->SetAsString(Edit->Text());
      } else {
        // With no field, the content goes straight back into this control.
        CopyRichText(Edit, this);
      }
      // DoCloseDialog runs before SetModified, so its handler sees the content already written
      // back but the control not yet marked changed.
      DoCloseDialog(Form);
      SetModified(true);
    } else {
      DoCloseDialog(Form);
    }
    // The page set-up made in the window stays with the control.
    PrintMargins()->Assign(Edit->PrintMargins());
    // Taken back only on OK, after the content is handled, whether or not the text changed.
    SetPrintPageSize(Edit->PrintPageSize());
  } else {
    DoCloseDialog(Form);
  }
  // Cancel or any other close reports false, and the scope exit then frees the window.
  return Result == mrOk;
}
