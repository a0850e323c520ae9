// The tree-view window: the item model (insert positions, relations, deletion order and the
// selection that follows it, sorting), its geometry (row height, indent, item rectangles, hit
// zones), expansion and selection with their notifications and refusals, callback texts and
// images, the custom-draw stages, label editing, drag detection and check boxes, all through
// messages and the real input path; and the window drawn by itself.

#include "platform/forms/commctrl/treeviewwindow.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/forms/commctrl/imagelistapi.h"
#include "platform/forms/edits/edit.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/text.h"
#include "platform/user/input.h"
#include "tests/platform/forms/controltest.h"
#include "tests/platform/forms/widgets/widgettest.h"

namespace FormsTest {
namespace {

// One notification as the host saw it, kept for tests to compare against expected sequences. Old,
// New and Action come from tree notifications. For the display-info notifications, New holds the
// item and Text holds its text. TextGiven separates an empty text from no text at all, which is
// how a cancelled label edit shows up.
struct TNote {
  UINT Code = 0;
  HTREEITEM Old = nullptr, New = nullptr;
  UINT Action = 0;
  std::string Text;  // label editing
  bool TextGiven = false;
};

// Returns the short name used in expected sequences, or nullptr for any code the host does not
// record. WndProc and Names both use the nullptr result as the filter.
const char* CodeName(UINT Code) {
  switch (Code) {
    case TVN_SELCHANGINGA:
      return "SELCHANGING";
    case TVN_SELCHANGEDA:
      return "SELCHANGED";
    case TVN_ITEMEXPANDINGA:
      return "EXPANDING";
    case TVN_ITEMEXPANDEDA:
      return "EXPANDED";
    case TVN_DELETEITEMA:
      return "DELETE";
    case TVN_BEGINDRAGA:
      return "BEGINDRAG";
    case TVN_BEGINLABELEDITA:
      return "BEGINEDIT";
    case TVN_ENDLABELEDITA:
      return "ENDEDIT";
    case TVN_GETDISPINFOA:
      return "GETDISPINFO";
    case TVN_SETDISPINFOA:
      return "SETDISPINFO";
    case NM_CLICK:
      return "CLICK";
    case NM_DBLCLK:
      return "DBLCLK";
    case NM_RCLICK:
      return "RCLICK";
    default:
      return nullptr;
  }
}

// The parent of the tree window: records what it is told and answers as a test asks.
class TTreeHost : public TWinControl {
  KORCAM_CLASS(TTreeHost, TWinControl)

 public:
  explicit TTreeHost(TComponent* AOwner) : TWinControl(AOwner) {}
  // Every recorded notification, in the order it arrived. Tests clear it before the step they
  // check, so earlier notifications don't get in the way.
  std::vector<TNote> Notes;
  std::vector<std::pair<DWORD, UINT>> DrawStages;  // stage, item state
  // Custom-draw replies: PrePaintAnswer answers CDDS_PREPAINT and ItemAnswer answers
  // CDDS_ITEMPREPAINT. Every other stage gets CDRF_DODEFAULT.
  LRESULT PrePaintAnswer = CDRF_DODEFAULT;
  LRESULT ItemAnswer = CDRF_DODEFAULT;
  // Setting either flag makes the matching -ING notification return TRUE, which refuses the
  // change.
  bool RefuseSelection = false;
  bool RefuseExpansion = false;
  // RefuseEdit is returned from TVN_BEGINLABELEDIT, where nonzero refuses the edit. KeepEdit is
  // returned from TVN_ENDLABELEDIT, where TRUE accepts the new text. Its default of true therefore
  // keeps edits.
  bool RefuseEdit = false;
  bool KeepEdit = true;
  // Keyed by the item's lParam. Because operator[] is used, an unknown key inserts and returns an
  // empty text or image 0 instead of failing.
  std::map<LPARAM, std::string> CallbackTexts;
  std::map<LPARAM, int> CallbackImages;

  // Display-info requests are left out unless asked for. This keeps expected sequences independent
  // of how often the window asks the parent for texts while measuring or painting.
  std::vector<std::string> Names(bool WithDisplayInfo = false) const {
    std::vector<std::string> Result;
    for (const TNote& Note : Notes)
      if (const char* Name = CodeName(Note.Code); Name && (WithDisplayInfo || Note.Code != TVN_GETDISPINFOA))
        Result.push_back(Name);
    return Result;
  }

 protected:
  // Only WM_NOTIFY is handled here; every other message goes to the base class. The reply starts
  // at 0, which allows the change, and the switch overrides it per code.
  void WndProc(TMessage& Message) override {
    if (Message.Msg != WM_NOTIFY) {
      TWinControl::WndProc(Message);
      return;
    }
    auto* Header = reinterpret_cast<NMHDR*>(Message.LParam);
    Message.Result = 0;
    TNote Note;
    Note.Code = Header->code;
    switch (Header->code) {
      case TVN_SELCHANGINGA:
      case TVN_SELCHANGEDA:
      case TVN_ITEMEXPANDINGA:
      case TVN_ITEMEXPANDEDA:
      case TVN_DELETEITEMA:
      case TVN_BEGINDRAGA: {
        auto* Tree = reinterpret_cast<NMTREEVIEWA*>(Header);
        Note.Old = Tree->itemOld.hItem;
        Note.New = Tree->itemNew.hItem;
        Note.Action = Tree->action;
        // Returning TRUE here makes TreeView_SelectItem fail and leaves the old caret.
        // TreeView_Expand with TVE_EXPAND likewise leaves TVIS_EXPANDED clear.
        if (Header->code == TVN_SELCHANGINGA && RefuseSelection) Message.Result = TRUE;
        if (Header->code == TVN_ITEMEXPANDINGA && RefuseExpansion) Message.Result = TRUE;
        break;
      }
      case TVN_GETDISPINFOA: {
        auto* Info = reinterpret_cast<NMTVDISPINFOA*>(Header);
        if (Info->item.mask & TVIF_TEXT) {
          // The reply is written into the window's own buffer, truncated to cchTextMax including
          // the terminator.
          const std::string& Text = CallbackTexts[Info->item.lParam];
          snprintf(Info->item.pszText, size_t(Info->item.cchTextMax), "%s", Text.c_str());
        }
        if (Info->item.mask & TVIF_IMAGE) Info->item.iImage = CallbackImages[Info->item.lParam];
        break;
      }
      case TVN_BEGINLABELEDITA:
      case TVN_ENDLABELEDITA:
      case TVN_SETDISPINFOA: {
        auto* Info = reinterpret_cast<NMTVDISPINFOA*>(Header);
        Note.New = Info->item.hItem;
        // On TVN_ENDLABELEDIT, a null pszText marks a cancelled edit, for example after Escape or
        // when the item is deleted mid-edit.
        Note.TextGiven = Info->item.pszText != nullptr;
        if (Note.TextGiven) Note.Text = Info->item.pszText;
        if (Header->code == TVN_BEGINLABELEDITA) Message.Result = RefuseEdit;
        if (Header->code == TVN_ENDLABELEDITA) Message.Result = KeepEdit;
        // Storing the text the window hands over means the next TVN_GETDISPINFO for this lParam
        // answers with it. When no text was given, an empty string is stored.
        if (Header->code == TVN_SETDISPINFOA) CallbackTexts[Info->item.lParam] = Note.Text;
        break;
      }
      case NM_CUSTOMDRAW: {
        auto* Draw = reinterpret_cast<NMTVCUSTOMDRAW*>(Header);
        DrawStages.emplace_back(Draw->nmcd.dwDrawStage, Draw->nmcd.uItemState);
        // The prepaint answer decides whether per-item stages follow. The item answer decides
        // whether item post-paint or a skipped default paint follows.
        Message.Result = Draw->nmcd.dwDrawStage == CDDS_PREPAINT       ? PrePaintAnswer
                         : Draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT ? ItemAnswer
                                                                       : CDRF_DODEFAULT;
        // Returns before recording, so custom draw never reaches Notes and can only be checked
        // through DrawStages.
        return;
      }
      default:
        break;
    }
    // Codes without a name, such as other NM_ codes, are dropped so that sequences only list what
    // tests ask about.
    if (CodeName(Note.Code)) Notes.push_back(Note);
  }
};
KORCAM_REGISTER_CLASS(TTreeHost)

class TreeViewWindowTest : public TFormsTest {
 protected:
  // The tree class must be registered before Make creates a window of it. The host sits at (0,0)
  // in the form, and Make places the tree at (10,10) in the host. Click and the pixel checks rely
  // on that 10-pixel offset.
  void SetUp() override {
    TFormsTest::SetUp();
    InitTreeViewClass();
    Form = NewForm<TForm>(nullptr);
    Form->SetBounds(100, 100, 260, 220);
    Host = new TTreeHost(Form);
    Host->SetParent(Form);
    Host->SetBounds(0, 0, 240, 200);
    Form->Show();
    Make(TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
  }
  void TearDown() override {
    // Some tests destroy the tree themselves, so IsWindow guards against destroying it twice. The
    // form owns and frees the host.
    if (IsWindow(Tree)) DestroyWindow(Tree);
    Form->Free();
    TFormsTest::TearDown();
  }
  void Make(DWORD Style) {
    // Destroying the old tree sends DELETE notifications for its items, and creating a new one may
    // notify as well. Clearing Notes afterwards gives each test a clean record.
    if (Tree && IsWindow(Tree)) DestroyWindow(Tree);
    Tree = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | Style, 10, 10, 200, 160,
                           Host->Handle(), nullptr, nullptr, nullptr);
    ASSERT_NE(Tree, nullptr);
    Host->Notes.clear();
  }
  // Returns the new handle, or nullptr when the window refuses, for example with a deleted parent.
  // Both nullptr and TVI_ROOT as Parent make a root, as the first test shows.
  HTREEITEM Add(HTREEITEM Parent, const char* Text, HTREEITEM After = TVI_LAST, LPARAM Param = 0) {
    TVINSERTSTRUCTA Insert{};
    Insert.hParent = Parent;
    Insert.hInsertAfter = After;
    Insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    Insert.item.pszText = const_cast<char*>(Text);
    Insert.item.lParam = Param;
    return TreeView_InsertItem(Tree, &Insert);
  }
  // Reads at most 63 characters. It returns "?" when the window rejects the handle, so a stale
  // item still gives a comparable string.
  std::string Text(HTREEITEM Item) {
    char Buffer[64] = {};
    TVITEMA Get{};
    Get.mask = TVIF_TEXT;
    Get.hItem = Item;
    Get.pszText = Buffer;
    Get.cchTextMax = sizeof(Buffer);
    return TreeView_GetItem(Tree, &Get) ? Buffer : "?";
  }
  // The texts of the children of Parent (nullptr: the roots), in order.
  std::string Children(HTREEITEM Parent) {
    std::string Result;
    for (HTREEITEM Item = TreeView_GetNextItem(Tree, Parent, TVGN_CHILD); Item;
         Item = TreeView_GetNextItem(Tree, Item, TVGN_NEXT))
      Result += (Result.empty() ? "" : ",") + Text(Item);
    return Result;
  }
  RECT ItemRect(HTREEITEM Item, bool TextOnly) {
    RECT Rect{};
    EXPECT_TRUE(TreeView_GetItemRect(Tree, Item, &Rect, TextOnly));
    return Rect;
  }
  // Gives the hit-test flags. The item found is written only when a pointer is passed, and it
  // stays nullptr for hits outside every item.
  UINT Hit(int X, int Y, HTREEITEM* Item = nullptr) {
    TVHITTESTINFO Info{{X, Y}, 0, nullptr};
    TreeView_HitTest(Tree, &Info);
    if (Item) *Item = Info.hItem;
    return Info.flags;
  }
  TControl* TreeControl() { return Host; }
  // Client point of the tree to a point of the host, for the input helpers.
  void Click(int X, int Y) {
    // Example: tree point (3,3) becomes host point (13,13). Pump then delivers the queued input,
    // so notifications are recorded before the test checks them.
    ClickAt(Host, X + 10, Y + 10);
    Pump();
  }
  TForm* Form = nullptr;
  TTreeHost* Host = nullptr;
  HWND Tree = nullptr;
};

TEST_F(TreeViewWindowTest, InsertPositionsRelationsAndSorting) {
  // b goes in with TVI_ROOT and d with a null parent, and both become roots. The roots are now
  // "b,d".
  HTREEITEM B = Add(TVI_ROOT, "b");
  HTREEITEM D = Add(nullptr, "d");
  struct TCase {
    const char* Name;
    HTREEITEM Parent;
    const char* Text;
    HTREEITEM After;
    const char* Expected;
  };
  // Stray stays nullptr, so the last case inserts after a null handle instead of after one of the
  // parent's children.
  HTREEITEM Stray = nullptr;
  // The cases run in order on the same tree. Each expected list therefore includes every root
  // added before it.
  const TCase Cases[] = {
      {"TVI_FIRST goes first", TVI_ROOT, "a", TVI_FIRST, "a,b,d"},
      {"after a sibling", TVI_ROOT, "c", B, "a,b,c,d"},
      {"TVI_LAST goes last", TVI_ROOT, "f", TVI_LAST, "a,b,c,d,f"},
      {"TVI_SORT finds its place", TVI_ROOT, "E", TVI_SORT, "a,b,c,d,E,f"},
      {"an item that is no sibling puts it last", TVI_ROOT, "g", Stray, "a,b,c,d,E,f,g"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    ASSERT_NE(Add(Case.Parent, Case.Text, Case.After), nullptr);
    EXPECT_EQ(Children(nullptr), Case.Expected);
  }
  HTREEITEM D1 = Add(D, "d1");
  HTREEITEM D2 = Add(D, "d2");
  HTREEITEM D21 = Add(D2, "d21");
  // 10 items: the seven roots a..g plus d1, d2 and d21.
  EXPECT_EQ(TreeView_GetCount(Tree), 10u);
  EXPECT_EQ(TreeView_GetNextItem(Tree, D21, TVGN_PARENT), D2);
  EXPECT_EQ(TreeView_GetNextItem(Tree, D, TVGN_PARENT), nullptr);
  EXPECT_EQ(TreeView_GetNextItem(Tree, D2, TVGN_PREVIOUS), D1);
  // TVGN_ROOT and the first child of no parent must give the same item, the first root.
  EXPECT_EQ(TreeView_GetNextItem(Tree, nullptr, TVGN_ROOT), TreeView_GetNextItem(Tree, nullptr, TVGN_CHILD));
  // A parent's child count follows its children.
  TVITEMA Get{};
  Get.mask = TVIF_CHILDREN;
  Get.hItem = D2;
  ASSERT_TRUE(TreeView_GetItem(Tree, &Get));
  EXPECT_EQ(Get.cChildren, 1);
  // Sorting by text, the window's text order (case folded first); with recursion the children
  // too.
  Add(D, "D0", TVI_LAST);
  ASSERT_TRUE(SendMessageA(Tree, TVM_SORTCHILDREN, TRUE, reinterpret_cast<LPARAM>(TVI_ROOT)));
  EXPECT_EQ(Children(nullptr), "a,b,c,d,E,f,g");
  EXPECT_EQ(Children(D), "D0,d1,d2");
  // A sort with a comparison of the application values, descending; not recursive.
  TVITEMA Set{};
  Set.mask = TVIF_PARAM;
  int Value = 0;
  // After the sort, D0, d1 and d2 get lParams 1, 2 and 3 in that order.
  for (HTREEITEM Item = TreeView_GetNextItem(Tree, D, TVGN_CHILD); Item;
       Item = TreeView_GetNextItem(Tree, Item, TVGN_NEXT)) {
    Set.hItem = Item;
    Set.lParam = ++Value;
    TreeView_SetItem(Tree, &Set);
  }
  // Sign is the lParamSort value -1, which negates A-B. Larger values therefore sort first: d2(3),
  // d1(2), D0(1). The lambda captures nothing, so it converts to the callback pointer.
  TVSORTCB Sort{D, [](LPARAM A, LPARAM B, LPARAM Sign) { return int(Sign * (A - B)); }, -1};
  ASSERT_TRUE(SendMessageA(Tree, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&Sort)));
  EXPECT_EQ(Children(D), "d2,d1,D0");
  // Stale and foreign handles are refused, never followed.
  ASSERT_TRUE(TreeView_DeleteItem(Tree, D21));
  Get.hItem = D21;
  EXPECT_FALSE(TreeView_GetItem(Tree, &Get));
  EXPECT_EQ(TreeView_GetNextItem(Tree, D21, TVGN_NEXT), nullptr);
  EXPECT_FALSE(TreeView_DeleteItem(Tree, D21));
  EXPECT_EQ(Add(D21, "orphan"), nullptr);
  Get.hItem = D2;
  ASSERT_TRUE(TreeView_GetItem(Tree, &Get));
  // With d21 gone, D2 reports no children.
  EXPECT_EQ(Get.cChildren, 0);
}

TEST_F(TreeViewWindowTest, DeletionOrderAndTheSelectionThatFollows) {
  HTREEITEM A = Add(TVI_ROOT, "a");
  HTREEITEM B = Add(TVI_ROOT, "b");
  HTREEITEM B1 = Add(B, "b1");
  HTREEITEM B11 = Add(B1, "b11");
  HTREEITEM C = Add(TVI_ROOT, "c");
  // The caret sits on B11, two levels inside B, so deleting B takes the selection with it.
  ASSERT_TRUE(TreeView_SelectItem(Tree, B11));
  Host->Notes.clear();
  // Children before their parent; the selection inside moves to the next sibling.
  ASSERT_TRUE(TreeView_DeleteItem(Tree, B));
  ASSERT_EQ(Host->Notes.size(), 5u);
  EXPECT_EQ(Host->Notes[0].Old, B11);
  EXPECT_EQ(Host->Notes[1].Old, B1);
  EXPECT_EQ(Host->Notes[2].Old, B);
  EXPECT_EQ(Host->Names(),
            (std::vector<std::string>{"DELETE", "DELETE", "DELETE", "SELCHANGING", "SELCHANGED"}));
  EXPECT_EQ(Host->Notes[4].New, C);
  EXPECT_EQ(Host->Notes[4].Old, nullptr);
  // No next sibling: the previous one.
  Host->Notes.clear();
  ASSERT_TRUE(TreeView_DeleteItem(Tree, C));
  // With C deleted and no next sibling left, the caret falls back to A.
  EXPECT_EQ(TreeView_GetNextItem(Tree, nullptr, TVGN_CARET), A);
  // Everything: no selection, nothing told but the deletions.
  Add(A, "a1");
  Host->Notes.clear();
  // TVI_ROOT deletes every item, here A and a1. With nothing left to select, no selection
  // notifications follow.
  ASSERT_TRUE(TreeView_DeleteItem(Tree, TVI_ROOT));
  EXPECT_EQ(Host->Names(), (std::vector<std::string>{"DELETE", "DELETE"}));
  EXPECT_EQ(TreeView_GetNextItem(Tree, nullptr, TVGN_CARET), nullptr);
  EXPECT_EQ(TreeView_GetCount(Tree), 0u);
  // Destroying the window announces the items it still holds.
  Add(TVI_ROOT, "x");
  Host->Notes.clear();
  // The tree is destroyed here, which is why TearDown checks IsWindow first.
  DestroyWindow(Tree);
  EXPECT_EQ(Host->Names(), (std::vector<std::string>{"DELETE"}));
}

TEST_F(TreeViewWindowTest, GeometryOfRowsItemsAndHitZones) {
  HTREEITEM Root = Add(TVI_ROOT, "Root");
  HTREEITEM Child = Add(Root, "Child item");
  HTREEITEM Leaf = Add(TVI_ROOT, "Leaf");
  const int Height = int(SendMessageA(Tree, TVM_GETITEMHEIGHT, 0, 0));
  // The default row height is even and at least 16. The rows below are stacked at multiples of it.
  EXPECT_EQ(Height % 2, 0);
  EXPECT_GE(Height, 16);
  const int Indent = int(SendMessageA(Tree, TVM_GETINDENT, 0, 0));
  EXPECT_EQ(Indent, 19);
  // Collapsed: the child has no rectangle.
  RECT Rect{};
  // Child is inside collapsed Root and isn't visible, so the window reports no rectangle.
  EXPECT_FALSE(TreeView_GetItemRect(Tree, Child, &Rect, TRUE));
  ASSERT_TRUE(TreeView_Expand(Tree, Root, TVE_EXPAND));
  // Rows in order; the whole row spans the client width; the text starts after the button
  // column (lines at root) and one indent per level.
  EXPECT_EQ(ItemRect(Root, false).top, 0);
  EXPECT_EQ(ItemRect(Child, false).top, Height);
  EXPECT_EQ(ItemRect(Leaf, false).top, 2 * Height);
  RECT Client{};
  GetClientRect(Tree, &Client);
  EXPECT_EQ(ItemRect(Root, false).right, Client.right);
  const RECT RootText = ItemRect(Root, true), ChildText = ItemRect(Child, true);
  // With TVS_LINESATROOT the roots get one indent column for their button, so Root's text starts
  // at 19. Child, one level deeper, starts at 38.
  EXPECT_EQ(RootText.left, Indent);
  EXPECT_EQ(ChildText.left, 2 * Indent);
  EXPECT_EQ(RootText.bottom - RootText.top, Height);
  // The text rectangle is the text's width + 4.
  HDC DC = GetDC(Tree);
  SelectObject(DC, GetStockObject(DEFAULT_GUI_FONT));
  SIZE Size{};
  GetTextExtentPoint32A(DC, "Child item", 10, &Size);
  ReleaseDC(Tree, DC);
  // Measured with DEFAULT_GUI_FONT, the same font the checks assume the tree draws with. The 4
  // pixels of padding come on top of the text width.
  EXPECT_EQ(ChildText.right - ChildText.left, Size.cx + 4);

  // Mid is the vertical middle of row 0. Adding multiples of Height reaches the middle of the
  // later rows.
  const int Mid = Height / 2;
  struct TCase {
    const char* Name;
    int X, Y;
    UINT Flags;
    HTREEITEM Item;
  };
  // Each case gives a point in tree client coordinates, the flags expected and the item expected.
  // Leaf has no children, so its button column counts as indent. For Child, x = Indent/2 lies in
  // its parent's level column.
  const TCase Cases[] = {
      {"root's button column", Indent / 2, Mid, TVHT_ONITEMBUTTON, Root},
      {"a leaf's button column is indent", Indent / 2, 2 * Height + Mid, TVHT_ONITEMINDENT, Leaf},
      {"left of the child's button column", Indent / 2, Height + Mid, TVHT_ONITEMINDENT, Child},
      {"child's label, first pixel", 2 * Indent, Height + Mid, TVHT_ONITEMLABEL, Child},
      {"child's label, last pixel", int(ChildText.right) - 1, Height + Mid, TVHT_ONITEMLABEL, Child},
      {"right of the label", int(ChildText.right), Height + Mid, TVHT_ONITEMRIGHT, Child},
      {"below the last item", 30, 3 * Height + 1, TVHT_NOWHERE, nullptr},
      {"above the window", 30, -1, TVHT_ABOVE, nullptr},
      {"below and right of the window", int(Client.right), int(Client.bottom), TVHT_BELOW | TVHT_TORIGHT,
       nullptr},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    HTREEITEM Item = nullptr;
    EXPECT_EQ(Hit(Case.X, Case.Y, &Item), Case.Flags);
    EXPECT_EQ(Item, Case.Item);
  }
  // Without lines at the root, roots start at 0 and show no button.
  Make(TVS_HASLINES | TVS_HASBUTTONS);
  Root = Add(TVI_ROOT, "Root");
  Add(Root, "Child");
  EXPECT_EQ(ItemRect(Root, true).left, 0);
  // x=1 already falls on the root's label, because roots now start at 0.
  EXPECT_EQ(Hit(1, Mid), TVHT_ONITEMLABEL);
  // An image list reserves its width and a 1-pixel gap; a state image its width.
  HIMAGELIST Images = ImageList_Create(20, 22, ILC_COLOR24, 1, 1);
  SendMessageA(Tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(Images));
  EXPECT_EQ(SendMessageA(Tree, TVM_GETITEMHEIGHT, 0, 0), 22);
  EXPECT_EQ(ItemRect(Root, true).left, 21);
  EXPECT_EQ(Hit(20, 5), TVHT_ONITEMICON);
  SendMessageA(Tree, TVM_SETINDENT, 2, 0);
  // An indent of 2 is requested, and the window reports 5 afterwards.
  EXPECT_EQ(SendMessageA(Tree, TVM_GETINDENT, 0, 0), 5);
  SendMessageA(Tree, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
  ImageList_Destroy(Images);
  // TVM_SETITEMHEIGHT returns the previous height. That equals the default Height again, because
  // the image list that raised it was removed. Passing -1 then restores the default.
  EXPECT_EQ(SendMessageA(Tree, TVM_SETITEMHEIGHT, 25, 0), Height);
  EXPECT_EQ(SendMessageA(Tree, TVM_GETITEMHEIGHT, 0, 0), 25);
  SendMessageA(Tree, TVM_SETITEMHEIGHT, WPARAM(-1), 0);
  EXPECT_EQ(SendMessageA(Tree, TVM_GETITEMHEIGHT, 0, 0), Height);
}

TEST_F(TreeViewWindowTest, ExpansionAndSelectionAreToldAndMayBeRefused) {
  HTREEITEM A = Add(TVI_ROOT, "a");
  HTREEITEM A1 = Add(A, "a1");
  HTREEITEM B = Add(TVI_ROOT, "b");
  // B has no children, so the expansion fails without a notification being needed.
  EXPECT_FALSE(TreeView_Expand(Tree, B, TVE_EXPAND));  // nothing to show
  Host->RefuseExpansion = true;
  EXPECT_FALSE(TreeView_Expand(Tree, A, TVE_EXPAND));
  EXPECT_EQ(TreeView_GetItemState(Tree, A, TVIS_EXPANDED), 0u);
  Host->RefuseExpansion = false;
  Host->Notes.clear();
  ASSERT_TRUE(TreeView_Expand(Tree, A, TVE_TOGGLE));
  EXPECT_EQ(Host->Names(), (std::vector<std::string>{"EXPANDING", "EXPANDED"}));
  // TVE_TOGGLE on a collapsed item is reported as TVE_EXPAND, the action actually taken.
  EXPECT_EQ(Host->Notes[0].Action, TVE_EXPAND);
  EXPECT_EQ(TreeView_GetNextItem(Tree, A, TVGN_NEXTVISIBLE), A1);

  // Selecting tells before and after; a refusal keeps the old selection.
  Host->Notes.clear();
  ASSERT_TRUE(TreeView_SelectItem(Tree, A1));
  EXPECT_EQ(Host->Names(), (std::vector<std::string>{"SELCHANGING", "SELCHANGED"}));
  EXPECT_EQ(Host->Notes[1].New, A1);
  // A programmatic selection carries TVC_UNKNOWN. Mouse and keyboard selections carry their own
  // actions, checked below.
  EXPECT_EQ(Host->Notes[1].Action, TVC_UNKNOWN);
  EXPECT_EQ(TreeView_GetItemState(Tree, A1, TVIS_SELECTED), TVIS_SELECTED);
  Host->RefuseSelection = true;
  EXPECT_FALSE(TreeView_SelectItem(Tree, B));
  EXPECT_EQ(TreeView_GetNextItem(Tree, nullptr, TVGN_CARET), A1);
  Host->RefuseSelection = false;
  // Collapsing the selection's parent moves the selection up to it.
  Host->Notes.clear();
  ASSERT_TRUE(TreeView_Expand(Tree, A, TVE_COLLAPSE));
  // The selection moves while collapsing is under way, between EXPANDING and EXPANDED.
  EXPECT_EQ(Host->Names(), (std::vector<std::string>{"EXPANDING", "SELCHANGING", "SELCHANGED", "EXPANDED"}));
  EXPECT_EQ(TreeView_GetNextItem(Tree, nullptr, TVGN_CARET), A);
  // Collapse and reset drops the children.
  ASSERT_TRUE(TreeView_Expand(Tree, A, TVE_EXPAND));
  ASSERT_TRUE(TreeView_Expand(Tree, A, TVE_COLLAPSE | TVE_COLLAPSERESET));
  // TVE_COLLAPSERESET removes A1 as well as hiding it, so A has no first child left.
  EXPECT_EQ(TreeView_GetNextItem(Tree, A, TVGN_CHILD), nullptr);

  // By mouse and keyboard, with the action that says so.
  Host->Notes.clear();
  const RECT BText = ItemRect(B, true);
  Click(BText.left + 3, BText.top + 3);
  // The selection change is told before NM_CLICK.
  EXPECT_EQ(Host->Names(), (std::vector<std::string>{"SELCHANGING", "SELCHANGED", "CLICK"}));
  EXPECT_EQ(Host->Notes[1].Action, TVC_BYMOUSE);
  Host->Notes.clear();
  // A is collapsed and has lost its child, so Up from B lands on A.
  Keys({VK_UP});
  EXPECT_EQ(TreeView_GetNextItem(Tree, nullptr, TVGN_CARET), A);
  ASSERT_EQ(Host->Names(), (std::vector<std::string>{"SELCHANGING", "SELCHANGED"}));
  EXPECT_EQ(Host->Notes[1].Action, TVC_BYKEYBOARD);
}

TEST_F(TreeViewWindowTest, KeysMoveExpandAndFindByTyping) {
  HTREEITEM Apple = Add(TVI_ROOT, "Apple");
  HTREEITEM Seeds = Add(Apple, "Seeds");
  HTREEITEM Banana = Add(TVI_ROOT, "Banana");
  HTREEITEM Berry = Add(TVI_ROOT, "Berry");
  SetFocus(Tree);
  ASSERT_TRUE(TreeView_SelectItem(Tree, Apple));
  struct TCase {
    const char* Name;
    int Key;
    HTREEITEM Selected;
    bool AppleExpanded;
  };
  // The cases share one tree and one caret; each key acts on the state the previous one left.
  // Keypad star expands Apple and everything below it, and Down then enters Seeds.
  const TCase Cases[] = {
      {"Right expands", VK_RIGHT, Apple, true},
      {"Right again goes to the first child", VK_RIGHT, Seeds, true},
      {"Left goes to the parent", VK_LEFT, Apple, true},
      {"Left collapses", VK_LEFT, Apple, false},
      {"End", VK_END, Berry, false},
      {"Up", VK_UP, Banana, false},
      {"Home", VK_HOME, Apple, false},
      {"keypad star expands below", VK_MULTIPLY, Apple, true},
      {"Down into the children", VK_DOWN, Seeds, true},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Keys({Case.Key});
    EXPECT_EQ(TreeView_GetNextItem(Tree, nullptr, TVGN_CARET), Case.Selected);
    EXPECT_EQ(TreeView_GetItemState(Tree, Apple, TVIS_EXPANDED) != 0, Case.AppleExpanded);
  }
  // Typing: "b" finds Banana, "be" within a second refines to Berry, a pause starts anew.
  InjectText(U"b");
  Pump();
  EXPECT_EQ(TreeView_GetNextItem(Tree, nullptr, TVGN_CARET), Banana);
  InjectText(U"e");
  Pump();
  EXPECT_EQ(TreeView_GetNextItem(Tree, nullptr, TVGN_CARET), Berry);
  // 1500 ms passes on the test clock, beyond the typing window, so "a" starts a new search and
  // finds Apple instead of extending "bea".
  Advance(1500);
  InjectText(U"a");
  Pump();
  EXPECT_EQ(TreeView_GetNextItem(Tree, nullptr, TVGN_CARET), Apple);
}

TEST_F(TreeViewWindowTest, CallbackTextsAndImagesComeFromTheParent) {
  HIMAGELIST Images = ImageList_Create(16, 16, ILC_COLOR24, 4, 1);
  // Four images, so index 3, which the parent answers, is a valid image.
  ImageList_SetImageCount(Images, 4);
  SendMessageA(Tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(Images));
  Host->CallbackTexts[7] = "From the parent";
  Host->CallbackImages[7] = 3;
  TVINSERTSTRUCTA Insert{};
  Insert.hParent = TVI_ROOT;
  Insert.hInsertAfter = TVI_LAST;
  Insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM;
  Insert.item.pszText = LPSTR_TEXTCALLBACKA;
  Insert.item.iImage = I_IMAGECALLBACK;
  Insert.item.lParam = 7;
  HTREEITEM Item = TreeView_InsertItem(Tree, &Insert);
  TVITEMA Get{};
  Get.mask = TVIF_TEXT | TVIF_IMAGE;
  Get.hItem = Item;
  ASSERT_TRUE(TreeView_GetItem(Tree, &Get));
  // TVM_GETITEM returns the callback markers as stored. It does not ask the parent.
  EXPECT_EQ(Get.pszText, LPSTR_TEXTCALLBACKA);
  EXPECT_EQ(Get.iImage, I_IMAGECALLBACK);
  // The window measures the parent's text.
  HDC DC = GetDC(Tree);
  SelectObject(DC, GetStockObject(DEFAULT_GUI_FONT));
  SIZE Size{};
  GetTextExtentPoint32A(DC, "From the parent", 15, &Size);
  ReleaseDC(Tree, DC);
  const RECT Text = ItemRect(Item, true);
  // The label width comes from the parent's text, so the window asks the parent for display info
  // while measuring.
  EXPECT_EQ(Text.right - Text.left, Size.cx + 4);
  Host->Notes.clear();
  UpdateWindow(Tree);
  bool AskedImage = false;
  // Any display-info request during the paint counts. The note doesn't record which fields were
  // asked for.
  for (const TNote& Note : Host->Notes) AskedImage |= Note.Code == TVN_GETDISPINFOA;
  EXPECT_TRUE(AskedImage);
  SendMessageA(Tree, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
  ImageList_Destroy(Images);
}

TEST_F(TreeViewWindowTest, CustomDrawStagesAndItemStates) {
  HTREEITEM A = Add(TVI_ROOT, "a");
  Add(TVI_ROOT, "b");
  SetFocus(Tree);
  TreeView_SelectItem(Tree, A);
  struct TCase {
    const char* Name;
    LRESULT PrePaint, Item;
    std::vector<DWORD> Stages;
  };
  // With two visible items, each case expects one ITEMPREPAINT per item. Item post-paint stages
  // come only when the item answer asks for them. The overall post-paint comes only when the
  // prepaint answer asks for it.
  const TCase Cases[] = {
      {"no item notifications", CDRF_DODEFAULT, CDRF_DODEFAULT, {CDDS_PREPAINT}},
      {"items and post-paint",
       CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT,
       CDRF_SKIPDEFAULT,
       {CDDS_PREPAINT, CDDS_ITEMPREPAINT, CDDS_ITEMPREPAINT, CDDS_POSTPAINT}},
      {"item post-paint",
       CDRF_NOTIFYITEMDRAW,
       CDRF_NOTIFYPOSTPAINT,
       {CDDS_PREPAINT, CDDS_ITEMPREPAINT, CDDS_ITEMPOSTPAINT, CDDS_ITEMPREPAINT, CDDS_ITEMPOSTPAINT}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Host->PrePaintAnswer = Case.PrePaint;
    Host->ItemAnswer = Case.Item;
    Host->DrawStages.clear();
    // Invalidating without erasing and then calling UpdateWindow paints at once, so DrawStages is
    // complete when it is read.
    InvalidateRect(Tree, nullptr, FALSE);
    UpdateWindow(Tree);
    std::vector<DWORD> Stages;
    for (const auto& Stage : Host->DrawStages) Stages.push_back(Stage.first);
    EXPECT_EQ(Stages, Case.Stages);
  }
  // The selected item of the focused window is selected and focused; the other neither.
  Host->PrePaintAnswer = CDRF_NOTIFYITEMDRAW;
  Host->ItemAnswer = CDRF_DODEFAULT;
  Host->DrawStages.clear();
  InvalidateRect(Tree, nullptr, FALSE);
  UpdateWindow(Tree);
  // Three stages: prepaint, then a and b in row order. Index 1 is a, the selection; index 2 is b.
  ASSERT_EQ(Host->DrawStages.size(), 3u);
  EXPECT_EQ(Host->DrawStages[1].second, CDIS_SELECTED | CDIS_FOCUS);
  EXPECT_EQ(Host->DrawStages[2].second, 0u);
}

TEST_F(TreeViewWindowTest, LabelEditingKeepsCancelsOrIsRefused) {
  Make(TVS_HASLINES | TVS_EDITLABELS);
  HTREEITEM A = Add(TVI_ROOT, "alpha");
  SetFocus(Tree);
  TreeView_SelectItem(Tree, A);
  Host->Notes.clear();
  // F2 starts editing the caret item. The edit control takes the focus, and typing replaces
  // "alpha".
  Keys({VK_F2});
  HWND Edit = HWND(SendMessageA(Tree, TVM_GETEDITCONTROL, 0, 0));
  ASSERT_NE(Edit, nullptr);
  EXPECT_EQ(GetFocus(), Edit);
  InjectText(U"Gamma");
  Pump();
  Keys({VK_RETURN});
  // Return ends the edit: the edit control is gone and ENDEDIT carries the typed text. KeepEdit is
  // true, so the text is kept and the focus returns to the tree.
  EXPECT_EQ(SendMessageA(Tree, TVM_GETEDITCONTROL, 0, 0), 0);
  ASSERT_EQ(Host->Names(), (std::vector<std::string>{"BEGINEDIT", "ENDEDIT"}));
  EXPECT_EQ(Host->Notes[1].Text, "Gamma");
  EXPECT_EQ(Text(A), "Gamma");
  EXPECT_EQ(GetFocus(), Tree);
  // Escape: the end is told without a text, and nothing changes.
  Host->Notes.clear();
  ASSERT_NE(SendMessageA(Tree, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(A)), 0);
  InjectText(U"x");
  Pump();
  Keys({VK_ESCAPE});
  // Two notes, BEGINEDIT and ENDEDIT, and the end carries a null text.
  ASSERT_EQ(Host->Notes.size(), 2u);
  EXPECT_FALSE(Host->Notes[1].TextGiven);
  EXPECT_EQ(Text(A), "Gamma");
  // The parent refuses the text, or the edit itself.
  Host->KeepEdit = false;
  SendMessageA(Tree, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(A));
  InjectText(U"z");
  Pump();
  // FALSE means the edit ends with its text rather than being cancelled. Because KeepEdit is
  // false, the parent rejects "z" and the label stays "Gamma".
  EXPECT_TRUE(SendMessageA(Tree, TVM_ENDEDITLABELNOW, FALSE, 0));
  EXPECT_EQ(Text(A), "Gamma");
  Host->RefuseEdit = true;
  // With RefuseEdit set, TVM_EDITLABEL returns no edit control.
  EXPECT_EQ(SendMessageA(Tree, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(A)), 0);
  // A second click on the selected item's label edits it after the double-click time.
  Host->RefuseEdit = false;
  Host->KeepEdit = true;
  const RECT Label = ItemRect(A, true);
  Click(Label.left + 4, Label.top + 4);
  // Right after the click there is no editor yet; it appears only once the test clock passes the
  // double-click time.
  EXPECT_EQ(SendMessageA(Tree, TVM_GETEDITCONTROL, 0, 0), 0);
  Advance(GetDoubleClickTime() + 20);
  EXPECT_NE(SendMessageA(Tree, TVM_GETEDITCONTROL, 0, 0), 0);
  // Deleting the item ends the edit without its text.
  Host->Notes.clear();
  TreeView_DeleteItem(Tree, A);
  EXPECT_EQ(SendMessageA(Tree, TVM_GETEDITCONTROL, 0, 0), 0);
  // The edit ends before the item's deletion is told, and it ends without a text.
  EXPECT_EQ(Host->Names().front(), "ENDEDIT");
}

TEST_F(TreeViewWindowTest, DragDetectionAndDragImage) {
  HTREEITEM A = Add(TVI_ROOT, "drag me");
  HTREEITEM B = Add(TVI_ROOT, "other");
  const RECT Label = ItemRect(A, true);
  // Moving 3 pixels is still a click; 4 starts a drag, and the click selects nothing.
  PressAt(Host, Label.left + 12, Label.top + 13);
  MoveTo(Host, Label.left + 15, Label.top + 13);
  ReleaseAt(Host, Label.left + 15, Label.top + 13);
  Pump();
  EXPECT_EQ(Host->Names(), (std::vector<std::string>{"SELCHANGING", "SELCHANGED", "CLICK"}));
  Host->Notes.clear();
  const RECT Other = ItemRect(B, true);
  PressAt(Host, Other.left + 12, Other.top + 13);
  // A 4-pixel vertical move on b starts a drag. Only BEGINDRAG is told, naming b, and the caret
  // stays on a.
  MoveTo(Host, Other.left + 12, Other.top + 17);
  ReleaseAt(Host, Other.left + 12, Other.top + 17);
  Pump();
  ASSERT_EQ(Host->Names(), (std::vector<std::string>{"BEGINDRAG"}));
  EXPECT_EQ(Host->Notes[0].New, B);
  EXPECT_EQ(TreeView_GetNextItem(Tree, nullptr, TVGN_CARET), A);
  // The drag image shows the item's text at the text's size.
  HIMAGELIST Image = HIMAGELIST(SendMessageA(Tree, TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(A)));
  ASSERT_NE(Image, nullptr);
  int Width = 0, Height = 0;
  ImageList_GetIconSize(Image, &Width, &Height);
  // The drag image has the size of a's label rectangle and holds one image.
  EXPECT_EQ(Width, Label.right - Label.left);
  EXPECT_EQ(Height, Label.bottom - Label.top);
  EXPECT_EQ(ImageList_GetImageCount(Image), 1);
  ImageList_Destroy(Image);
  // TVS_DISABLEDRAGDROP: the same gesture is a click.
  SetWindowLongA(Tree, GWL_STYLE, GetWindowLongA(Tree, GWL_STYLE) | TVS_DISABLEDRAGDROP);
  Host->Notes.clear();
  // Waiting past the double-click time stops this press from pairing with the earlier one on b.
  // Even a 7-pixel move then selects b.
  Advance(GetDoubleClickTime() + 10);  // not a double click
  PressAt(Host, Other.left + 12, Other.top + 13);
  MoveTo(Host, Other.left + 12, Other.top + 20);
  ReleaseAt(Host, Other.left + 12, Other.top + 20);
  Pump();
  EXPECT_EQ(TreeView_GetNextItem(Tree, nullptr, TVGN_CARET), B);
}

TEST_F(TreeViewWindowTest, CheckBoxesStepBetweenTwoStateImages) {
  Make(TVS_CHECKBOXES | TVS_HASLINES);
  HTREEITEM A = Add(TVI_ROOT, "a");
  // With TVS_CHECKBOXES, a new item starts on state image 1.
  EXPECT_EQ(STATEIMAGEMASKTOINDEX(TreeView_GetItemState(Tree, A, TVIS_STATEIMAGEMASK)), 1u);
  HIMAGELIST States = HIMAGELIST(SendMessageA(Tree, TVM_GETIMAGELIST, TVSIL_STATE, 0));
  ASSERT_NE(States, nullptr);
  // The window builds its own state list of 3 images. The check box of root a sits at the left of
  // row 0, where (3,3) hits it.
  EXPECT_EQ(ImageList_GetImageCount(States), 3);
  EXPECT_EQ(Hit(3, 3), TVHT_ONITEMSTATEICON);
  Click(3, 3);
  // A click on the box moves the item from image 1 to 2. Space on the focused selection moves it
  // back to 1.
  EXPECT_EQ(STATEIMAGEMASKTOINDEX(TreeView_GetItemState(Tree, A, TVIS_STATEIMAGEMASK)), 2u);
  TreeView_SelectItem(Tree, A);
  SetFocus(Tree);
  Keys({VK_SPACE});
  EXPECT_EQ(STATEIMAGEMASKTOINDEX(TreeView_GetItemState(Tree, A, TVIS_STATEIMAGEMASK)), 1u);
  // State image 0 reserves no room.
  TVITEMA Set{};
  Set.mask = TVIF_STATE;
  Set.hItem = A;
  Set.stateMask = TVIS_STATEIMAGEMASK;
  Set.state = 0;
  TreeView_SetItem(Tree, &Set);
  // Without TVS_LINESATROOT and with state image 0, nothing precedes the label, so it starts at 0.
  EXPECT_EQ(ItemRect(A, true).left, 0);
}

TEST_F(TreeViewWindowTest, ScrollsToTheSelection) {
  std::vector<HTREEITEM> Items;
  for (int Index = 0; Index < 40; ++Index)
    Items.push_back(Add(TVI_ROOT, ("item " + std::to_string(Index)).c_str()));
  // Items[30] lies below the visible rows, so selecting it must scroll it into view.
  ASSERT_TRUE(TreeView_SelectItem(Tree, Items[30]));
  const RECT Row = ItemRect(Items[30], false);
  RECT Client{};
  GetClientRect(Tree, &Client);
  EXPECT_GE(Row.top, 0);
  EXPECT_LE(Row.bottom, Client.bottom);
  SCROLLINFO Info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(Tree, SB_VERT, &Info));
  // The vertical range counts rows: 40 items give 0..39. The scroll position is the index of the
  // top row.
  EXPECT_EQ(Info.nMax, 39);
  EXPECT_EQ(TreeView_GetNextItem(Tree, nullptr, TVGN_FIRSTVISIBLE), Items[size_t(Info.nPos)]);
  // TVGN_FIRSTVISIBLE scrolls without selecting and puts Items[5] at the top. SB_LINEDOWN then
  // advances one row.
  SendMessageA(Tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(Items[5]));
  EXPECT_EQ(TreeView_GetNextItem(Tree, nullptr, TVGN_FIRSTVISIBLE), Items[5]);
  EXPECT_EQ(ItemRect(Items[5], false).top, 0);
  SendMessageA(Tree, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(TreeView_GetNextItem(Tree, nullptr, TVGN_FIRSTVISIBLE), Items[6]);
}

// A selection deep in the tree brings its label into sight sideways too, and a selection back at
// the top scrolls back; a label in sight already leaves the view where it is.
TEST_F(TreeViewWindowTest, ScrollsSidewaysToADeepSelection) {
  // Thirty levels, each the only child of the previous one. Selecting the deepest expands every
  // level so its label can be shown.
  std::vector<HTREEITEM> Chain{Add(TVI_ROOT, "level 0")};
  for (int Level = 1; Level < 30; ++Level)
    Chain.push_back(Add(Chain.back(), ("level " + std::to_string(Level)).c_str()));
  RECT Client{};
  GetClientRect(Tree, &Client);
  const auto LabelInSight = [&](HTREEITEM Item) {
    const RECT Label = ItemRect(Item, true);
    return Label.left >= 0 && Label.right <= Client.right;
  };
  const auto Sideways = [&] {
    SCROLLINFO Info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(Tree, SB_HORZ, &Info);
    return Info.nPos;
  };
  ASSERT_TRUE(TreeView_SelectItem(Tree, Chain.back()));
  EXPECT_TRUE(LabelInSight(Chain.back()));
  EXPECT_GT(Sideways(), 0);
  ASSERT_TRUE(TreeView_SelectItem(Tree, Chain[27]));
  EXPECT_TRUE(LabelInSight(Chain[27]));
  ASSERT_TRUE(TreeView_SelectItem(Tree, Chain[0]));
  EXPECT_TRUE(LabelInSight(Chain[0]));
  EXPECT_EQ(Sideways(), 0);
  ASSERT_TRUE(TreeView_SelectItem(Tree, Chain[1]));
  // Chain[1] is only one indent in and already fits at position 0, so the view stays.
  EXPECT_EQ(Sideways(), 0) << "in sight already";
}

// The first visible item stays first while items are added or removed above it, and while a
// branch above it opens or closes; one inside a branch that closes gives the top to the branch.
TEST_F(TreeViewWindowTest, TheTopItemStaysWhileRowsChangeAboveIt) {
  std::vector<HTREEITEM> Items;
  for (int Index = 0; Index < 40; ++Index)
    Items.push_back(Add(TVI_ROOT, ("item " + std::to_string(Index)).c_str()));
  // Items[2] gets a child but stays collapsed, so the child takes no row yet.
  const HTREEITEM Child = Add(Items[2], "child of 2");
  const auto First = [&] { return TreeView_GetNextItem(Tree, nullptr, TVGN_FIRSTVISIBLE); };
  const auto Position = [&] {
    SCROLLINFO Info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(Tree, SB_VERT, &Info);
    return Info.nPos;
  };
  SendMessageA(Tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(Items[10]));
  ASSERT_EQ(First(), Items[10]);

  // Two rows are added above the top item, which moves it from row 10 to row 12, and the scroll
  // position follows.
  Add(TVI_ROOT, "new first", TVI_FIRST);
  Add(TVI_ROOT, "after 3", Items[3]);
  EXPECT_EQ(First(), Items[10]) << "added above";
  EXPECT_EQ(ItemRect(Items[10], false).top, 0);
  EXPECT_EQ(Position(), 12);
  // Opening Items[2] adds a row above the top, and deleting Items[1] removes one. The position
  // returns to 12.
  TreeView_Expand(Tree, Items[2], TVE_EXPAND);
  EXPECT_EQ(First(), Items[10]) << "opened above";
  TreeView_DeleteItem(Tree, Items[1]);
  EXPECT_EQ(First(), Items[10]) << "removed above";
  EXPECT_EQ(Position(), 12);

  // The top item goes: the row number stays, and the next item moves up into it.
  TreeView_DeleteItem(Tree, Items[10]);
  EXPECT_EQ(First(), Items[11]);

  // The top inside a branch that closes.
  SendMessageA(Tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(Child));
  ASSERT_EQ(First(), Child);
  TreeView_Expand(Tree, Items[2], TVE_COLLAPSE);
  EXPECT_EQ(First(), Items[2]);
}

TEST_F(TreeViewWindowTest, DrawnByItself) {
  HTREEITEM Fruit = Add(TVI_ROOT, "Fruit");
  Add(Fruit, "Apple");
  HTREEITEM Pear = Add(Fruit, "Pear");
  HTREEITEM Veg = Add(TVI_ROOT, "Vegetables");
  Add(Veg, "Leek");
  // Only Fruit is expanded, so Vegetables shows a collapsed button with a plus.
  TreeView_Expand(Tree, Fruit, TVE_EXPAND);
  SetFocus(Tree);
  TreeView_SelectItem(Tree, Pear);
  UpdateWindow(Tree);
  // The selection is filled with the highlight colour; the collapsed item's button shows a plus.
  const RECT Text = ItemRect(Pear, true);
  // Host coordinates are tree coordinates plus the 10-pixel offset. One pixel inside Pear's label
  // lies in the highlight fill.
  EXPECT_EQ(ColorToRGB(PixelAt(Host, 10 + Text.left + 1, 10 + Text.top + 1)), ColorToRGB(clHighlight));
  const RECT VegRow = ItemRect(Veg, false);
  const int Indent = int(SendMessageA(Tree, TVM_GETINDENT, 0, 0));
  // With the default indent of 19, CX = 19 - 9 - 1 = 9, the button's middle column; CY is the
  // middle of the Vegetables row.
  const int CX = Indent - Indent / 2 - 1, CY = (VegRow.top + VegRow.bottom) / 2;
  // Two pixels above the centre is black, part of the plus's vertical stroke. Four pixels left of
  // the centre is the box edge, drawn in the button-shadow colour.
  EXPECT_EQ(ColorToRGB(PixelAt(Host, 10 + CX, 10 + CY - 2)), 0);  // the plus's vertical stroke
  EXPECT_EQ(ColorToRGB(PixelAt(Host, 10 + CX - 4, 10 + CY)), ColorToRGB(clBtnShadow));  // the box
  // Saves an image of the whole host, tree included, under the name "treeviewwindow".
  SaveWindowPng(Host, "treeviewwindow");
}

}  // namespace
}  // namespace FormsTest
