// The list-view window: the item model (insert positions, sorted styles, sub-items, callback
// texts, finding, sorting, deletion with the indexes that follow), states with their
// notifications and refusals, the geometry of the four views checked against the hit test, the
// keys of each view, mouse selection with Ctrl and Shift, activation, column titles, label
// editing, a long list that paints only what shows, and handlers that destroy the window.

#include "platform/forms/commctrl/listviewwindow.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/forms/commctrl/imagelistapi.h"
#include "platform/forms/edits/edit.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/user/input.h"
#include "tests/platform/forms/controltest.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace FormsTest {
namespace {

struct TListNote {
  UINT Code = 0;
  int Item = -1;
  int SubItem = 0;
  UINT OldState = 0, NewState = 0;
  std::string Text;
  bool TextGiven = false;
};

const char* ListCodeName(UINT Code) {
  switch (Code) {
    case LVN_ITEMCHANGING:
      return "CHANGING";
    case LVN_ITEMCHANGED:
      return "CHANGED";
    case LVN_INSERTITEM:
      return "INSERT";
    case LVN_DELETEITEM:
      return "DELETE";
    case LVN_DELETEALLITEMS:
      return "DELETEALL";
    case LVN_COLUMNCLICK:
      return "COLUMNCLICK";
    case LVN_BEGINDRAG:
      return "BEGINDRAG";
    case LVN_BEGINRDRAG:
      return "BEGINRDRAG";
    case LVN_ITEMACTIVATE:
      return "ACTIVATE";
    case LVN_BEGINLABELEDITA:
      return "BEGINEDIT";
    case LVN_ENDLABELEDITA:
      return "ENDEDIT";
    case LVN_SETDISPINFOA:
      return "SETDISPINFO";
    case NM_CLICK:
      return "CLICK";
    case NM_DBLCLK:
      return "DBLCLK";
    case NM_RCLICK:
      return "RCLICK";
    case NM_RETURN:
      return "RETURN";
    default:
      return nullptr;
  }
}

// The parent of the list window: records what it is told and answers as a test asks.
class TListHost : public TWinControl {
  KORCAM_CLASS(TListHost, TWinControl)

 public:
  explicit TListHost(TComponent* AOwner) : TWinControl(AOwner) {}
  std::vector<TListNote> Notes;
  int DisplayRequests = 0;
  bool RefuseChange = false;
  bool SkipEachDeletion = false;
  bool KeepEdit = true;
  // A handler that destroys the list when told this code.
  UINT DestroyOn = 0;
  std::map<LPARAM, std::string> CallbackTexts;

  std::vector<std::string> Names(bool WithChanges = true) const {
    std::vector<std::string> Result;
    for (const TListNote& Note : Notes)
      if (const char* Name = ListCodeName(Note.Code);
          Name && (WithChanges || (Note.Code != LVN_ITEMCHANGING && Note.Code != LVN_ITEMCHANGED)))
        Result.push_back(Name);
    return Result;
  }

 protected:
  void WndProc(TMessage& Message) override {
    // The keys' pre-pass asks the nearest control, the host: it wants what the list wants, as a
    // control wrapping the list window would.
    if (Message.Msg == WM_GETDLGCODE) {
      Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    }
    if (Message.Msg != WM_NOTIFY) {
      TWinControl::WndProc(Message);
      return;
    }
    auto* Header = reinterpret_cast<NMHDR*>(Message.LParam);
    Message.Result = 0;
    TListNote Note;
    Note.Code = Header->code;
    switch (Header->code) {
      case LVN_ITEMCHANGING:
      case LVN_ITEMCHANGED:
      case LVN_INSERTITEM:
      case LVN_DELETEITEM:
      case LVN_DELETEALLITEMS:
      case LVN_COLUMNCLICK:
      case LVN_BEGINDRAG:
      case LVN_BEGINRDRAG: {
        auto* List = reinterpret_cast<NMLISTVIEW*>(Header);
        Note.Item = List->iItem;
        Note.SubItem = List->iSubItem;
        Note.OldState = List->uOldState;
        Note.NewState = List->uNewState;
        if (Header->code == LVN_ITEMCHANGING && RefuseChange) Message.Result = TRUE;
        if (Header->code == LVN_DELETEALLITEMS) Message.Result = SkipEachDeletion;
        break;
      }
      case NM_CLICK:
      case NM_DBLCLK:
      case NM_RCLICK:
      case LVN_ITEMACTIVATE:
        Note.Item = reinterpret_cast<NMITEMACTIVATE*>(Header)->iItem;
        break;
      case LVN_GETDISPINFOA: {
        ++DisplayRequests;
        auto* Info = reinterpret_cast<NMLVDISPINFOA*>(Header);
        if (Info->item.mask & LVIF_TEXT) {
          const std::string& Text = CallbackTexts[Info->item.lParam];
          snprintf(Info->item.pszText, size_t(Info->item.cchTextMax), "%s%s", Text.c_str(),
                   Info->item.iSubItem ? "/sub" : "");
        }
        break;
      }
      case LVN_BEGINLABELEDITA:
      case LVN_ENDLABELEDITA:
      case LVN_SETDISPINFOA: {
        auto* Info = reinterpret_cast<NMLVDISPINFOA*>(Header);
        Note.Item = Info->item.iItem;
        Note.TextGiven = Info->item.pszText != nullptr;
        if (Note.TextGiven) Note.Text = Info->item.pszText;
        if (Header->code == LVN_ENDLABELEDITA) Message.Result = KeepEdit;
        if (Header->code == LVN_SETDISPINFOA) CallbackTexts[Info->item.lParam] = Note.Text;
        break;
      }
      default:
        break;
    }
    if (ListCodeName(Note.Code)) Notes.push_back(Note);
    if (DestroyOn && Header->code == DestroyOn) {
      DestroyOn = 0;
      DestroyWindow(Header->hwndFrom);
    }
  }
};
KORCAM_REGISTER_CLASS(TListHost)

class ListViewWindowTest : public TFormsTest {
 protected:
  void SetUp() override {
    TFormsTest::SetUp();
    InitListViewClass();
    Form = NewForm<TForm>(nullptr);
    Form->SetBounds(100, 100, 300, 240);
    Host = new TListHost(Form);
    Host->SetParent(Form);
    Host->SetBounds(0, 0, 280, 220);
    Form->Show();
    Make(LVS_REPORT | LVS_SHOWSELALWAYS);
  }
  void TearDown() override {
    if (IsWindow(List)) DestroyWindow(List);
    Form->Free();
    TFormsTest::TearDown();
  }
  void Make(DWORD Style, int Width = 240, int Height = 180) {
    if (List && IsWindow(List)) DestroyWindow(List);
    List = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | Style, 10, 10, Width, Height,
                           Host->Handle(), nullptr, nullptr, nullptr);
    ASSERT_NE(List, nullptr);
    Host->Notes.clear();
  }
  void AddColumns() {
    for (const char* Title : {"Name", "Size"}) {
      LVCOLUMNA Column{};
      Column.mask = LVCF_TEXT | LVCF_WIDTH;
      Column.pszText = const_cast<char*>(Title);
      Column.cx = 100;
      ListView_InsertColumn(List, 99, &Column);
    }
  }
  int Add(const char* Text, int At = 1 << 20, LPARAM Param = 0) {
    LVITEMA Item{};
    Item.mask = LVIF_TEXT | LVIF_PARAM;
    Item.iItem = At;
    Item.pszText = const_cast<char*>(Text);
    Item.lParam = Param;
    return ListView_InsertItem(List, &Item);
  }
  std::string Text(int Index, int SubItem = 0) {
    char Buffer[64] = {};
    LVITEMA Get{};
    Get.iSubItem = SubItem;
    Get.pszText = Buffer;
    Get.cchTextMax = sizeof(Buffer);
    SendMessageA(List, LVM_GETITEMTEXTA, WPARAM(Index), reinterpret_cast<LPARAM>(&Get));
    return Buffer;
  }
  std::string All() {
    std::string Result;
    for (int Index = 0; Index < ListView_GetItemCount(List); ++Index)
      Result += (Index ? "," : "") + Text(Index);
    return Result;
  }
  std::string Selected() {
    std::string Result;
    for (int Index = ListView_GetNextItem(List, -1, LVNI_SELECTED); Index >= 0;
         Index = ListView_GetNextItem(List, Index, LVNI_SELECTED))
      Result += (Result.empty() ? "" : ",") + Text(Index);
    return Result;
  }
  int Focused() { return ListView_GetNextItem(List, -1, LVNI_FOCUSED); }
  RECT Rect(int Index, int Part) {
    RECT Result{};
    EXPECT_TRUE(ListView_GetItemRect(List, Index, &Result, Part));
    return Result;
  }
  UINT Hit(int X, int Y, int* Index = nullptr) {
    LVHITTESTINFO Info{{X, Y}, 0, -1, 0};
    ListView_HitTest(List, &Info);
    if (Index) *Index = Info.iItem;
    return Info.flags;
  }
  // A client point of the list, through the real input path.
  void Click(int X, int Y) {
    ClickAt(Host, X + 10, Y + 10);
    Pump();
  }
  void ClickWith(int Key, int X, int Y) {
    InjectKey(Key, true);
    Pump();
    Click(X, Y);
    InjectKey(Key, false);
    Pump();
  }
  POINT Centre(const RECT& Rect) { return POINT{(Rect.left + Rect.right) / 2, (Rect.top + Rect.bottom) / 2}; }
  void SetStyle(DWORD View) {
    SetWindowLongA(List, GWL_STYLE, LONG((GetWindowLongA(List, GWL_STYLE) & ~LVS_TYPEMASK) | View));
  }

  TForm* Form = nullptr;
  TListHost* Host = nullptr;
  HWND List = nullptr;
};

TEST_F(ListViewWindowTest, InsertPositionsSubItemsFindingAndSorting) {
  EXPECT_EQ(Add("b"), 0);
  EXPECT_EQ(Add("d"), 1);
  EXPECT_EQ(Add("a", 0), 0);
  EXPECT_EQ(Add("c", 2), 2);
  EXPECT_EQ(Add("e", -5), 0);  // an index below the list is its start
  EXPECT_EQ(All(), "e,a,b,c,d");
  EXPECT_EQ(Host->Names(), (std::vector<std::string>{"INSERT", "INSERT", "INSERT", "INSERT", "INSERT"}));
  // Sub-item texts, and an index outside the list refused.
  ASSERT_TRUE(ListView_SetItemText(List, 1, 2, "second column"));
  EXPECT_EQ(Text(1, 2), "second column");
  EXPECT_EQ(Text(1, 1), "");
  EXPECT_FALSE(ListView_SetItemText(List, 7, 0, "x"));
  LVITEMA Get{};
  Get.mask = LVIF_TEXT;
  Get.iItem = 9;
  EXPECT_FALSE(ListView_GetItem(List, &Get));

  struct TFind {
    const char* Name;
    UINT Flags;
    const char* Text;
    int Start;
    int Expected;
  };
  const TFind Finds[] = {
      {"exact, any case", LVFI_STRING, "C", -1, 3},
      {"a prefix", LVFI_PARTIAL | LVFI_STRING, "B", -1, 2},
      {"after the start only", LVFI_STRING, "a", 1, -1},
      {"wrapping round", LVFI_STRING | LVFI_WRAP, "a", 1, 1},
      {"no such text", LVFI_STRING, "zz", -1, -1},
  };
  for (const TFind& Case : Finds) {
    SCOPED_TRACE(Case.Name);
    LVFINDINFOA Find{Case.Flags, Case.Text, 0, {}, 0};
    EXPECT_EQ(SendMessageA(List, LVM_FINDITEMA, WPARAM(Case.Start), reinterpret_cast<LPARAM>(&Find)),
              Case.Expected);
  }
  // Sorting by a comparison of the application values keeps the focus and selection on their
  // items; by index (before the sort) reverses.
  for (int Index = 0; Index < 5; ++Index) {
    LVITEMA Set{};
    Set.mask = LVIF_PARAM;
    Set.iItem = Index;
    Set.lParam = LPARAM(Text(Index)[0]);
    ListView_SetItem(List, &Set);
  }
  ListView_SetItemState(List, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ASSERT_TRUE(ListView_SortItems(
      List, [](LPARAM A, LPARAM B, LPARAM) { return int(A - B); }, 0));
  EXPECT_EQ(All(), "a,b,c,d,e");
  EXPECT_EQ(Selected(), "e");
  EXPECT_EQ(Focused(), 4);
  ASSERT_TRUE(SendMessageA(List, LVM_SORTITEMSEX, 0,
                           reinterpret_cast<LPARAM>(+[](LPARAM A, LPARAM B, LPARAM) { return int(B - A); })));
  EXPECT_EQ(All(), "e,d,c,b,a");
  LVFINDINFOA ByParam{LVFI_PARAM, nullptr, LPARAM('c'), {}, 0};
  EXPECT_EQ(SendMessageA(List, LVM_FINDITEMA, WPARAM(-1), reinterpret_cast<LPARAM>(&ByParam)), 2);

  // A sorted style finds the place of each new item by its text; descending likewise.
  Make(LVS_REPORT | LVS_SORTASCENDING);
  for (const char* Name : {"pear", "Apple", "fig", "banana"}) Add(Name, 0);
  EXPECT_EQ(All(), "Apple,banana,fig,pear");
  Make(LVS_REPORT | LVS_SORTDESCENDING);
  for (const char* Name : {"pear", "Apple", "fig"}) Add(Name);
  EXPECT_EQ(All(), "pear,fig,Apple");
}

TEST_F(ListViewWindowTest, DeletionTellsTheParentAndHeldIndexesFollow) {
  for (const char* Name : {"a", "b", "c", "d"}) Add(Name);
  ListView_SetItemState(List, 2, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  Host->Notes.clear();
  // Deleting before the focused item moves its index; deleting it leaves no focus.
  ASSERT_TRUE(ListView_DeleteItem(List, 0));
  EXPECT_EQ(Host->Names(), (std::vector<std::string>{"DELETE"}));
  EXPECT_EQ(Host->Notes[0].Item, 0);
  EXPECT_EQ(Focused(), 1);
  EXPECT_EQ(Selected(), "c");
  ASSERT_TRUE(ListView_DeleteItem(List, 1));
  EXPECT_EQ(Focused(), -1);
  EXPECT_FALSE(ListView_DeleteItem(List, 5));
  // Everything: each item told from the end, unless the parent answers that it needs no more.
  Add("e");
  Host->Notes.clear();
  ASSERT_TRUE(ListView_DeleteAllItems(List));
  EXPECT_EQ(Host->Names(), (std::vector<std::string>{"DELETEALL", "DELETE", "DELETE", "DELETE"}));
  EXPECT_EQ(Host->Notes[1].Item, 2);
  for (const char* Name : {"a", "b"}) Add(Name);
  Host->SkipEachDeletion = true;
  Host->Notes.clear();
  ASSERT_TRUE(ListView_DeleteAllItems(List));
  EXPECT_EQ(Host->Names(), (std::vector<std::string>{"DELETEALL"}));
  EXPECT_EQ(ListView_GetItemCount(List), 0);
  // Destroying the window announces the items it still holds.
  Host->SkipEachDeletion = false;
  Add("x");
  Host->Notes.clear();
  DestroyWindow(List);
  EXPECT_EQ(Host->Names(), (std::vector<std::string>{"DELETEALL", "DELETE"}));
}

TEST_F(ListViewWindowTest, StatesAreToldMayBeRefusedAndKeepOneFocus) {
  for (const char* Name : {"a", "b", "c"}) Add(Name);
  Host->Notes.clear();
  ASSERT_TRUE(ListView_SetItemState(List, 1, LVIS_SELECTED, LVIS_SELECTED));
  ASSERT_EQ(Host->Names(), (std::vector<std::string>{"CHANGING", "CHANGED"}));
  EXPECT_EQ(Host->Notes[1].Item, 1);
  EXPECT_EQ(Host->Notes[1].OldState, 0u);
  EXPECT_EQ(Host->Notes[1].NewState, LVIS_SELECTED);
  // The same state again tells nothing.
  Host->Notes.clear();
  ListView_SetItemState(List, 1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_TRUE(Host->Notes.empty());
  // A refusal keeps the item as it was.
  Host->RefuseChange = true;
  EXPECT_FALSE(ListView_SetItemState(List, 0, LVIS_SELECTED, LVIS_SELECTED));
  EXPECT_EQ(Selected(), "b");
  Host->RefuseChange = false;
  // One focused item: focusing another takes it from the first, which is told first.
  ListView_SetItemState(List, 0, LVIS_FOCUSED, LVIS_FOCUSED);
  Host->Notes.clear();
  ListView_SetItemState(List, 2, LVIS_FOCUSED, LVIS_FOCUSED);
  ASSERT_EQ(Host->Notes.size(), 4u);
  EXPECT_EQ(Host->Notes[1].Item, 0);
  EXPECT_EQ(Host->Notes[3].Item, 2);
  EXPECT_EQ(Focused(), 2);
  // Every item at once (-1), and the count of the selection.
  ListView_SetItemState(List, -1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(SendMessageA(List, LVM_GETSELECTEDCOUNT, 0, 0), 3);
  ListView_SetItemState(List, -1, 0, LVIS_SELECTED);
  EXPECT_EQ(Selected(), "");
  // A single-selection list gives up the old selection when another item is selected.
  Make(LVS_REPORT | LVS_SINGLESEL);
  for (const char* Name : {"a", "b"}) Add(Name);
  ListView_SetItemState(List, 0, LVIS_SELECTED, LVIS_SELECTED);
  ListView_SetItemState(List, 1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(Selected(), "b");
}

TEST_F(ListViewWindowTest, CallbackTextsComeFromTheParent) {
  AddColumns();
  Host->CallbackTexts[7] = "From the parent";
  LVITEMA Item{};
  Item.mask = LVIF_TEXT | LVIF_PARAM;
  Item.pszText = LPSTR_TEXTCALLBACKA;
  Item.lParam = 7;
  ASSERT_EQ(ListView_InsertItem(List, &Item), 0);
  ListView_SetItemText(List, 0, 1, LPSTR_TEXTCALLBACKA);
  LVITEMA Get{};
  Get.mask = LVIF_TEXT;
  ASSERT_TRUE(ListView_GetItem(List, &Get));
  EXPECT_EQ(Get.pszText, LPSTR_TEXTCALLBACKA);
  EXPECT_EQ(Text(0), "From the parent");
  EXPECT_EQ(Text(0, 1), "From the parent/sub");
  // The label is measured from the parent's text.
  HDC DC = GetDC(List);
  SelectObject(DC, GetStockObject(DEFAULT_GUI_FONT));
  SIZE Size{};
  GetTextExtentPoint32A(DC, "From the parent", 15, &Size);
  ReleaseDC(List, DC);
  RECT Label{};
  LVHITTESTINFO Info{};
  const RECT Icon = Rect(0, LVIR_ICON);
  Label = Rect(0, LVIR_LABEL);
  EXPECT_EQ(Label.left, Icon.left);  // no small image list: no image space
  Info.pt = POINT{Label.left + Size.cx + 3, (Label.top + Label.bottom) / 2};
  EXPECT_EQ(ListView_HitTest(List, &Info), 0);
  Info.pt.x = Label.left + Size.cx + 5;
  EXPECT_EQ(ListView_HitTest(List, &Info), -1);  // past the text's width + 4
}

// Every view: the item rectangles and the hit test agree, items follow one another as the
// view lays them out, and the keys move as the layout does.
TEST_F(ListViewWindowTest, EachViewLaysOutItsItemsAsItsHitTestAndKeysSee) {
  HIMAGELIST Large = ImageList_Create(32, 32, ILC_COLOR24, 1, 1);
  HIMAGELIST Small = ImageList_Create(16, 16, ILC_COLOR24, 1, 1);
  ImageList_SetImageCount(Large, 1);
  ImageList_SetImageCount(Small, 1);
  struct TCase {
    const char* Name;
    DWORD View;
    bool NextIsRight;  // item 1 stands right of item 0 (else below it)
  };
  const TCase Cases[] = {
      {"report", LVS_REPORT, false},
      {"list", LVS_LIST, false},
      {"small icons", LVS_SMALLICON, true},
      {"icons", LVS_ICON, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Make(Case.View | LVS_SHAREIMAGELISTS);
    ListView_SetImageList(List, Large, LVSIL_NORMAL);
    ListView_SetImageList(List, Small, LVSIL_SMALL);
    if (Case.View == LVS_REPORT) AddColumns();
    for (int Index = 0; Index < 40; ++Index) Add(("item " + std::to_string(Index)).c_str());
    const RECT First = Rect(0, LVIR_BOUNDS), Second = Rect(1, LVIR_BOUNDS);
    if (Case.NextIsRight) {
      EXPECT_EQ(Second.top, First.top);
      EXPECT_GT(Second.left, First.left);
    } else {
      EXPECT_EQ(Second.left, First.left);
      EXPECT_GT(Second.top, First.top);
    }
    // How many items the first row and the first column hold.
    int PerRow = 0, PerColumn = 0;
    while (PerRow < 40 && Rect(PerRow, LVIR_BOUNDS).top == First.top) ++PerRow;
    while (PerColumn < 40 && Rect(PerColumn, LVIR_BOUNDS).left == First.left) ++PerColumn;
    // Image and label of a few items hit as themselves.
    for (int Index : {0, 1, 4}) {
      int Found = -1;
      // Near the label's left end: a report label counts only as far as its text.
      const POINT Label{Rect(Index, LVIR_LABEL).left + 3, Centre(Rect(Index, LVIR_LABEL)).y};
      EXPECT_EQ(Hit(Label.x, Label.y, &Found), LVHT_ONITEMLABEL);
      EXPECT_EQ(Found, Index);
      const POINT Icon = Centre(Rect(Index, LVIR_ICON));
      EXPECT_EQ(Hit(Icon.x, Icon.y, &Found), LVHT_ONITEMICON);
      EXPECT_EQ(Found, Index);
    }
    EXPECT_EQ(Hit(-1, 5), LVHT_TOLEFT);
    // Down goes to the next row, Right to the next column (the report view scrolls instead).
    SetFocus(List);
    ListView_SetItemState(List, 0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    Keys({VK_DOWN});
    EXPECT_EQ(Focused(), Case.NextIsRight ? PerRow : 1);
    ListView_SetItemState(List, 0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    Keys({VK_RIGHT});
    EXPECT_EQ(Focused(), Case.View == LVS_REPORT ? 0 : Case.NextIsRight ? 1 : PerColumn);
    Keys({VK_END});
    EXPECT_EQ(Focused(), 39);
    EXPECT_EQ(Selected(), "item 39");
    // The last item is scrolled into sight.
    RECT Client{};
    GetClientRect(List, &Client);
    const RECT Last = Rect(39, LVIR_SELECTBOUNDS);
    EXPECT_LE(Last.bottom, Client.bottom);
    EXPECT_LE(Last.right, Client.right);
    Keys({VK_HOME});
    EXPECT_EQ(Focused(), 0);
  }
  ImageList_Destroy(Large);
  ImageList_Destroy(Small);
}

TEST_F(ListViewWindowTest, MouseSelectionWithControlAndShiftAndActivation) {
  AddColumns();
  for (const char* Name : {"a", "b", "c", "d", "e"}) Add(Name);
  auto At = [&](int Index) { return Centre(Rect(Index, LVIR_LABEL)); };
  auto ClickItem = [&](int Index) {
    const POINT Point{Rect(Index, LVIR_LABEL).left + 3, At(Index).y};
    Click(Point.x, Point.y);
  };
  ClickItem(1);
  EXPECT_EQ(Selected(), "b");
  EXPECT_EQ(Focused(), 1);
  EXPECT_EQ(GetFocus(), List);
  ClickWith(VK_SHIFT, Rect(3, LVIR_LABEL).left + 3, At(3).y);
  EXPECT_EQ(Selected(), "b,c,d");
  ClickWith(VK_CONTROL, Rect(2, LVIR_LABEL).left + 3, At(2).y);
  EXPECT_EQ(Selected(), "b,d");
  // A plain click on one of several selected items leaves it alone selected.
  ClickItem(3);
  EXPECT_EQ(Selected(), "d");
  // Beside every item: the selection goes, the click is told without an item.
  Host->Notes.clear();
  Click(200, 170);
  EXPECT_EQ(Selected(), "");
  EXPECT_EQ(Host->Names(false), (std::vector<std::string>{"CLICK"}));
  EXPECT_EQ(Host->Notes.back().Item, -1);
  // A double click activates.
  const POINT C{Rect(2, LVIR_LABEL).left + 3, At(2).y};
  Host->Notes.clear();
  Click(C.x, C.y);
  Click(C.x, C.y);
  EXPECT_EQ(Host->Names(false), (std::vector<std::string>{"CLICK", "DBLCLK", "ACTIVATE"}));
  EXPECT_EQ(Host->Notes.back().Item, 2);
  // Enter activates the focused item too.
  Host->Notes.clear();
  Keys({VK_RETURN});
  EXPECT_EQ(Host->Names(false), (std::vector<std::string>{"RETURN", "ACTIVATE"}));
  // A press that moves 4 pixels starts a drag instead of a click.
  Host->Notes.clear();
  const POINT Start = ScreenPointOf(Host, C.x + 10, C.y + 10);
  InjectMouseButton(VK_LBUTTON, true, Start.x, Start.y);
  InjectMouseMove(Start.x + 6, Start.y);
  InjectMouseButton(VK_LBUTTON, false, Start.x + 6, Start.y);
  Pump();
  EXPECT_EQ(Host->Names(false), (std::vector<std::string>{"BEGINDRAG"}));
  // The right button: the item is selected, then the click told.
  Host->Notes.clear();
  const POINT Right = ScreenPointOf(Host, Rect(4, LVIR_LABEL).left + 13, At(4).y + 10);
  InjectMouseClick(VK_RBUTTON, Right.x, Right.y);
  Pump();
  EXPECT_EQ(Selected(), "e");
  EXPECT_EQ(Host->Names(false), (std::vector<std::string>{"RCLICK"}));
}

TEST_F(ListViewWindowTest, ColumnTitlesAreClickedAndSized) {
  AddColumns();
  Add("a");
  const RECT Label = Rect(0, LVIR_LABEL);
  ASSERT_GT(Label.top, 10);  // the titles lie above the first row
  Host->Notes.clear();
  Click(150, 5);
  ASSERT_EQ(Host->Names(false), (std::vector<std::string>{"COLUMNCLICK"}));
  EXPECT_EQ(Host->Notes[0].SubItem, 1);
  // Dragging the edge right of the first title sizes that column.
  const POINT Edge = ScreenPointOf(Host, 100 + 10, 5 + 10);
  InjectMouseButton(VK_LBUTTON, true, Edge.x, Edge.y);
  InjectMouseMove(Edge.x + 30, Edge.y);
  InjectMouseButton(VK_LBUTTON, false, Edge.x + 30, Edge.y);
  Pump();
  EXPECT_EQ(ListView_GetColumnWidth(List, 0), 130);
  // Without sortable titles a click tells nothing.
  Make(LVS_REPORT | LVS_NOSORTHEADER);
  AddColumns();
  Click(150, 5);
  EXPECT_TRUE(Host->Names(false).empty());
  // Automatic width: the widest text of the column.
  EXPECT_EQ(ListView_InsertItem(List, nullptr), -1);
  Add("a rather long name indeed");
  ASSERT_TRUE(ListView_SetColumnWidth(List, 0, LVSCW_AUTOSIZE));
  EXPECT_GT(ListView_GetColumnWidth(List, 0), 100);
}

TEST_F(ListViewWindowTest, TypingFindsAndLabelsAreEdited) {
  Make(LVS_REPORT | LVS_EDITLABELS);
  AddColumns();
  for (const char* Name : {"Apple", "Banana", "Berry", "Cherry"}) Add(Name);
  SetFocus(List);
  InjectText(U"b");
  Pump();
  EXPECT_EQ(Selected(), "Banana");
  InjectText(U"e");
  Pump();
  EXPECT_EQ(Selected(), "Berry");
  Advance(1500);
  InjectText(U"c");
  Pump();
  EXPECT_EQ(Selected(), "Cherry");
  // F2 edits the focused label; Enter keeps the text when the parent agrees.
  Host->Notes.clear();
  Keys({VK_F2});
  HWND Edit = reinterpret_cast<HWND>(SendMessageA(List, LVM_GETEDITCONTROL, 0, 0));
  ASSERT_NE(Edit, nullptr);
  EXPECT_EQ(GetFocus(), Edit);
  InjectText(U"Date");
  Keys({VK_RETURN});
  EXPECT_EQ(Text(3), "Date");
  EXPECT_EQ(Host->Names(false), (std::vector<std::string>{"BEGINEDIT", "ENDEDIT"}));
  EXPECT_EQ(Host->Notes.back().Text, "Date");
  EXPECT_EQ(GetFocus(), List);
  // Escape drops the edit; the parent is told without a text.
  Keys({VK_F2});
  InjectText(U"Elder");
  Keys({VK_ESCAPE});
  EXPECT_EQ(Text(3), "Date");
  EXPECT_FALSE(Host->Notes.back().TextGiven);
  // A click on the only selected item's label edits after the double-click time.
  const RECT Label = Rect(3, LVIR_LABEL);
  Click(Label.left + 3, (Label.top + Label.bottom) / 2);
  EXPECT_EQ(SendMessageA(List, LVM_GETEDITCONTROL, 0, 0), 0);
  Advance(GetDoubleClickTime() + 20);
  EXPECT_NE(SendMessageA(List, LVM_GETEDITCONTROL, 0, 0), 0);
  Keys({VK_ESCAPE});
}

// Ten thousand items: the first paint asks only for the rows it shows, and the last one is
// reached by its key.
TEST_F(ListViewWindowTest, ALongListPaintsOnlyWhatShows) {
  AddColumns();
  LVITEMA Item{};
  Item.mask = LVIF_TEXT | LVIF_PARAM;
  Item.pszText = LPSTR_TEXTCALLBACKA;
  for (int Index = 0; Index < 10000; ++Index) {
    Item.iItem = Index;
    Item.lParam = Index;
    ListView_InsertItem(List, &Item);
    ListView_SetItemText(List, Index, 1, LPSTR_TEXTCALLBACKA);
  }
  Host->DisplayRequests = 0;
  UpdateWindow(List);
  const int PerPage = int(SendMessageA(List, LVM_GETCOUNTPERPAGE, 0, 0));
  EXPECT_GT(PerPage, 5);
  EXPECT_LE(Host->DisplayRequests, 2 * 2 * (PerPage + 1));
  SetFocus(List);
  Keys({VK_END});
  EXPECT_EQ(Focused(), 9999);
  EXPECT_EQ(ListView_GetTopIndex(List), 10000 - PerPage);
  SCROLLINFO Info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(List, SB_VERT, &Info);
  EXPECT_EQ(Info.nMax, 9999);
  EXPECT_EQ(Info.nPos, 10000 - PerPage);
  Keys({VK_PRIOR});
  EXPECT_EQ(Focused(), 9999 - (PerPage - 1));
}

TEST_F(ListViewWindowTest, AHandlerMayDestroyTheWindow) {
  AddColumns();
  for (const char* Name : {"a", "b"}) Add(Name);
  for (UINT Code : {UINT(LVN_ITEMCHANGING), UINT(LVN_ITEMCHANGED), UINT(NM_CLICK), UINT(LVN_DELETEITEM)}) {
    SCOPED_TRACE(ListCodeName(Code));
    if (!IsWindow(List)) {
      Make(LVS_REPORT);
      AddColumns();
      for (const char* Name : {"a", "b"}) Add(Name);
    }
    Host->DestroyOn = Code;
    if (Code == LVN_DELETEITEM) {
      ListView_DeleteItem(List, 0);
    } else {
      const RECT Label = Rect(1, LVIR_LABEL);
      Click(Label.left + 3, (Label.top + Label.bottom) / 2);
    }
    EXPECT_FALSE(IsWindow(List));
  }
}

TEST_F(ListViewWindowTest, SelectionIsPaintedInTheHighlightColour) {
  Make(LVS_REPORT | LVS_SHOWSELALWAYS);
  AddColumns();
  for (const char* Name : {"first", "second", "third"}) Add(Name);
  ListView_SetExtendedListViewStyle(List, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  SetFocus(List);
  ListView_SetItemState(List, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  UpdateWindow(List);
  const RECT Row = Rect(1, LVIR_BOUNDS);
  HDC DC = GetDC(List);
  const COLORREF InRow = GetPixel(DC, 180, (Row.top + Row.bottom) / 2);
  const COLORREF Other = GetPixel(DC, 180, (Rect(2, LVIR_BOUNDS).top + Rect(2, LVIR_BOUNDS).bottom) / 2);
  ReleaseDC(List, DC);
  EXPECT_EQ(InRow, GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(Other, GetSysColor(COLOR_WINDOW));
  SaveWindowPng(Host, "listview-report");
}

}  // namespace
}  // namespace FormsTest
