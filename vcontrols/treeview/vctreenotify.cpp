// What the tree-view window tells the view (CN_NOTIFY): selection changes (refusable, and
// delayed by ChangeDelay), expansion, deletion of items (which frees their nodes), label
// editing, the start of a drag, the display information of the nodes' callback texts and
// images, right clicks and custom draw (vctreepaint.cpp); and the subclass of the label editor.

#include <algorithm>
#include <cstring>

#include "platform/forms/core/application.h"
#include "platform/forms/core/timer.h"
#include "platform/rtl/unicode.h"
#include "platform/user/user.h"
#include "vcontrols/treeview/vctreeview.h"

namespace {

// Name of the window property on the label editor that holds the view; StartEditSubclass sets it,
// TreeEditSubclass reads it to find its view, and WM_NCDESTROY removes it.
constexpr const char* EditViewProperty = "KorcamTreeViewOfEdit";

// One branch of CNNotify serves both the ANSI and the wide form of a notification code.
bool IsCode(UINT Code, UINT Ansi, UINT Wide) {
  return Code == Ansi || Code == Wide;
}

}  // namespace

// Window procedure of the label editor. Key messages go first to the view's DoKeyDown, DoKeyUp or
// DoKeyPress, and one the view reports handled ends there with 0. CN_ key messages go to the view
// alone. Size and position changes keep the editor in place. Everything else reaches the procedure
// that was saved in FEditDefProc.
LRESULT TreeEditSubclass(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
  auto* View = static_cast<TvcCustomTreeView*>(GetPropA(Window, EditViewProperty));
  // A window that is not the view's current editor, or has no saved procedure, gets default
  // processing instead of a call through a null procedure.
  if (!View || View->FEditWindow != Window || !View->FEditDefProc)
    return DefWindowProcA(Window, Message, WParam, LParam);
  // Copied before dispatch, because WM_NCDESTROY clears FEditDefProc and still needs the original
  // afterwards.
  const WNDPROC Original = View->FEditDefProc;
  try {
    switch (Message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        TMessage Key{Message, WParam, LParam, 0};
        if (View->DoKeyDown(Key)) return 0;
        break;
      }
      case WM_KEYUP:
      case WM_SYSKEYUP: {
        TMessage Key{Message, WParam, LParam, 0};
        if (View->DoKeyUp(Key)) return 0;
        break;
      }
      case WM_CHAR: {
        TMessage Key{Message, WParam, LParam, 0};
        if (View->DoKeyPress(Key)) return 0;
        // The editor receives the character as Key holds it after DoKeyPress, so a change a
        // handler makes to it takes effect.
        WParam = Key.WParam;
        break;
      }
      case CN_KEYDOWN:
      case CN_CHAR:
      case CN_SYSKEYDOWN:
      case CN_SYSCHAR:
        // The view's result is returned and the editor never sees these messages.
        return View->Perform(Message, WParam, LParam);
      // The first WM_SIZE after TVN_BEGINLABELEDIT finds FEditStarted set and only clears it, so
      // that first sizing still repaints the tree. Every later size change drops the tree's
      // pending repaint.
      case WM_SIZE:
      case WM_WINDOWPOSCHANGED: {
        TvcTreeNode* Node = View->FEditNode;
        if (Node && View->Images() && Node->ImageIndex() == -2) {
          // A node without an image edits its text where the image would be.
          static bool Moving = false;
          // SetWindowPos sends WM_WINDOWPOSCHANGED back into this procedure, and the flag stops
          // that nested call from moving the editor again; being static, it is shared by every
          // editor.
          if (!Moving) {
            Moving = true;
            const RECT Text = Node->DisplayRect(true);
            SetWindowPos(Window, nullptr, std::max<LONG>(0, Text.left), Text.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            Moving = false;
          }
          ValidateRect(View->HandleIfAllocated(), nullptr);
        } else if (Message == WM_SIZE) {
          // The tree is not repainted while the editor grows.
          if (View->FEditStarted)
            View->FEditStarted = false;
          else
            ValidateRect(View->HandleIfAllocated(), nullptr);
        }
        break;
      }
      case WM_NCDESTROY:
        // The property and the original procedure are restored first. The view's fields are
        // cleared only if they still name this window, so a newer editor's fields are left alone.
        RemovePropA(Window, EditViewProperty);
        SetWindowLongPtrA(Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Original));
        if (View->FEditWindow == Window) {
          View->FEditWindow = nullptr;
          View->FEditDefProc = nullptr;
        }
        return CallWindowProcA(Original, Window, Message, WParam, LParam);
      default:
        break;
    }
    return CallWindowProcA(Original, Window, Message, WParam, LParam);
  } catch (const Exception&) {
    // An exception from a view handler does not leave the window procedure: Application reports it
    // and the message returns 0.
    if (Application) Application->HandleException(View);
    return 0;
  }
}

// Called at TVN_BEGINLABELEDIT. A null or destroyed handle leaves the fields as they were. The old
// procedure is saved and the property is set before the editor is subclassed, so the first message
// already finds its view and a procedure to pass on to.
void TvcCustomTreeView::StartEditSubclass(HWND Edit) {
  if (!Edit || !IsWindow(Edit)) return;
  FEditWindow = Edit;
  FEditDefProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(Edit, GWLP_WNDPROC));
  SetPropA(Edit, EditViewProperty, this);
  SetWindowLongPtrA(Edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TreeEditSubclass));
}

// A null pszText (edit cancelled) skips OnEdited and SetText; FEditNode is cleared in every case.
// The node is taken from lParam, or looked up by its handle when lParam is null.
void TvcCustomTreeView::Edit(const TVITEMA& Item) {
  TvcTreeNode* Node = reinterpret_cast<TvcTreeNode*>(Item.lParam);
  if (!Node) Node = NodeOfItem(Item.hItem);
  if (Item.pszText && Node) {
    // OnEdited gets this copy, and whatever it holds afterwards is what SetText stores.
    std::string Text = Item.pszText;
    // The handler may free the node (a label cleared removes it): then there is no text to set.
    const auto Life = Node->LifeToken();
    OnEdited(this, Node, Text);
    if (Life->Alive) Node->SetText(Text);
  }
  FEditNode = nullptr;
}

// The timer is only disabled, so it can be reused. Clearing FChangeNode keeps a later tick from
// reporting a node that may be gone.
void TvcCustomTreeView::StopChangeTimer() {
  if (FChangeTimer) FChangeTimer->SetEnabled(false);
  FChangeNode = nullptr;
}

// The node is taken before StopChangeTimer clears it, and the timer stops before Change, so each
// pending change fires once.
void TvcCustomTreeView::ChangeTimerTick(TObject*) {
  TvcTreeNode* Node = FChangeNode;
  StopChangeTimer();
  Change(Node);
}

// Result starts at 0, which lets the window proceed. The branches set TRUE to refuse a selection
// change, a label edit, an expansion or a collapse. Tree and Info are two views of the same
// header, and each branch reads the one that matches its code.
void TvcCustomTreeView::CNNotify(TMessage& Message) {
  auto* Header = reinterpret_cast<NMHDR*>(Message.LParam);
  Message.Result = 0;
  if (!Header) return;
  const UINT Code = Header->code;
  auto* Tree = reinterpret_cast<NMTREEVIEWA*>(Header);
  auto* Info = reinterpret_cast<NMTVDISPINFOA*>(Header);
  if (Code == NM_CUSTOMDRAW) {
    CustomDraw(Message);
  } else if (IsCode(Code, TVN_SELCHANGINGA, TVN_SELCHANGINGW)) {
    // While FClearing is set, every selection change is allowed and TVN_SELCHANGED is ignored.
    if (!FClearing && !CanChange(NodeOfItem(Tree->itemNew.hItem))) Message.Result = TRUE;
  } else if (IsCode(Code, TVN_SELCHANGEDA, TVN_SELCHANGEDW)) {
    if (FClearing) return;
    TvcTreeNode* Node = NodeOfItem(Tree->itemNew.hItem);
    // A ChangeDelay of 0 or less reports the change at once. With 300, three arrow presses 100 ms
    // apart each restart the timer, and one Change for the third node comes 300 ms after the last
    // press.
    if (FChangeDelay <= 0) {
      Change(Node);
      return;
    }
    // Quick changes (arrow keys held) end in one OnChange for the last node.
    StopChangeTimer();
    // Made on the first delayed change, and disabled before the handler is attached so it cannot
    // tick early.
    if (!FChangeTimer) {
      FChangeTimer = new TTimer(nullptr);
      FChangeTimer->SetEnabled(false);
      FChangeTimer->OnTimer = TNotifyEvent(this, &TvcCustomTreeView::ChangeTimerTick);
    }
    FChangeTimer->SetInterval(uint32_t(FChangeDelay));
    FChangeNode = Node;
    FChangeTimer->SetEnabled(true);
  } else if (IsCode(Code, TVN_BEGINLABELEDITA, TVN_BEGINLABELEDITW)) {
    TvcTreeNode* Node = NodeOfItem(Info->item.hItem);
    // Editing is refused while dragging, for an item without a node, or when CanEdit says no.
    if (Dragging() || !Node || !CanEdit(Node)) {
      Message.Result = TRUE;
      return;
    }
    StartEditSubclass(HWND(SendMessageA(HandleIfAllocated(), TVM_GETEDITCONTROL, 0, 0)));
    FEditNode = Node;
    FEditStarted = true;
  } else if (IsCode(Code, TVN_ENDLABELEDITA, TVN_ENDLABELEDITW)) {
    Edit(Info->item);
  } else if (IsCode(Code, TVN_DELETEITEMA, TVN_DELETEITEMW)) {
    // The node comes from lParam because the item is being removed. Its FItemId is cleared so it
    // keeps no handle to the freed item, and the timer stops because the pending node may be this
    // one.
    auto* Node = reinterpret_cast<TvcTreeNode*>(Tree->itemOld.lParam);
    if (!Node) return;
    Node->FItemId = nullptr;
    StopChangeTimer();
    if (FDestroyingWindow) {
      // The window goes (a re-creation): the nodes go with it, without events; the node hook
      // still hears of it, as what it keeps follows the node objects, which come back as new ones.
      if (NodeChangeHook) NodeChangeHook(this, Node, TValue(), 1);
      // A node already inside its own deletion is not freed a second time.
      if (!Node->Deleting()) Node->Free();
    } else {
      // Outside a re-creation, the node leaves the collection through FItems, which frees it.
      FItems->Delete(Node);
    }
  } else if (IsCode(Code, TVN_BEGINDRAGA, TVN_BEGINDRAGW)) {
    FWindowStartedDrag = true;
    FDragNode = NodeOfItem(Tree->itemNew.hItem);
  } else if (IsCode(Code, TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDINGW)) {
    // While FManualNotify is set, expansion notifications neither ask nor report.
    if (FManualNotify) return;
    TvcTreeNode* Node = NodeOfItem(Tree->itemNew.hItem);
    if (!Node) return;
    // An action carrying both the expand and the collapse bit is asked as a collapse.
    if ((Tree->action & TVE_EXPAND) && !(Tree->action & TVE_COLLAPSE)) {
      if (!CanExpand(Node)) Message.Result = TRUE;
    } else if (Tree->action & TVE_COLLAPSE) {
      if (!CanCollapse(Node)) Message.Result = TRUE;
    }
  } else if (IsCode(Code, TVN_ITEMEXPANDEDA, TVN_ITEMEXPANDEDW)) {
    if (FManualNotify) return;
    TvcTreeNode* Node = NodeOfItem(Tree->itemNew.hItem);
    if (!Node) return;
    // Expand and Collapse run only for these exact actions; an action with any other bit raises
    // neither.
    if (Tree->action == TVE_EXPAND)
      Expand(Node);
    else if (Tree->action == TVE_COLLAPSE)
      Collapse(Node);
  } else if (Code == TVN_GETDISPINFOA) {
    auto* Node = reinterpret_cast<TvcTreeNode*>(Info->item.lParam);
    if (!Node) return;
    if ((Info->item.mask & TVIF_TEXT) && Info->item.pszText && Info->item.cchTextMax > 0) {
      // As much of the text as the buffer holds, never half a character.
      const std::string_view Text = Utf8TruncateBytes(Node->Text(), size_t(Info->item.cchTextMax - 1));
      // The text is cut at cchTextMax - 1 bytes, which leaves room for the terminator. Example:
      // with cchTextMax 5, "abcé" (5 bytes, é taking 2) becomes "abc" followed by 0.
      std::memcpy(Info->item.pszText, Text.data(), Text.size());
      Info->item.pszText[Text.size()] = 0;
    }
    if (Info->item.mask & TVIF_IMAGE) {
      // GetImageIndex runs first, and the index copied is the one it leaves on the node; the same
      // holds for GetSelectedIndex below.
      GetImageIndex(Node);
      Info->item.iImage = Node->ImageIndex();
    }
    if (Info->item.mask & TVIF_SELECTEDIMAGE) {
      GetSelectedIndex(Node);
      Info->item.iSelectedImage = Node->SelectedIndex();
    }
  } else if (Code == TVN_SETDISPINFOA) {
    auto* Node = reinterpret_cast<TvcTreeNode*>(Info->item.lParam);
    // Only the text is taken from a set-display-info notification.
    if (Node && (Info->item.mask & TVIF_TEXT) && Info->item.pszText) Node->SetText(Info->item.pszText);
  } else if (Code == NM_RCLICK) {
    // NM_RCLICK carries no point, so the cursor position is read and converted to client
    // coordinates.
    POINT Point{};
    GetCursorPos(&Point);
    Point = ScreenToClient(Point);
    FRightClickedNode = GetNodeAt(Point.x, Point.y);
    if (FRightClickedNode) {
      if (FRightClickSelects)
        FRightClickedNode->SetSelected(true);
      else
        FRightClickedNode->Invalidate();
    }
    Invalidate();
    // The view's own right-button-up handling runs at the clicked point.
    Perform(WM_RBUTTONUP, 0, PointToLParam(Point));
    // A nonzero result stops the window's default right-click handling.
    Message.Result = 1;
  }
}
