// The tree view's mouse and keys: presses (3-D expand buttons, label editing by click, check
// boxes, multi-selection), double and right clicks, link nodes, the space bar, and the hint of a
// node text that does not fit.

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/forms/core/application.h"
#include "platform/forms/core/screen.h"
#include "platform/forms/core/timer.h"
#include "platform/forms/graphics/font.h"
#include "platform/gdi/gdi.h"
#include "platform/rtl/scopeexit.h"
#include "platform/shell/shellapi.h"
#include "platform/user/user.h"
#include "vcontrols/treeview/vccanvas.h"
#include "vcontrols/treeview/vctreeview.h"

// ---- presses
// -----------------------------------------------------------------------------------------------

void TvcCustomTreeView::WMLButtonDown(TMessage& Message) {
  // Both nodes are kept from before the window handles the press. MouseDown compares against them
  // to recognise a second click on the selected label and a press on the same node's check box.
  const POINT Point = Message.Pos();
  FSelectedAtMouseDown = Selected();
  FNodeAtMouseDown = GetNodeAt(Point.x, Point.y);
  // With 3-D expand buttons, a press on a button never reaches the window; ExpandButtonClick runs
  // its own message loop until the release.
  if (FOptions.Contains(tvoExpandButtons3D) && GetHitTestInfoAt(Point.x, Point.y).Contains(vchtOnButton)) {
    ExpandButtonClick(Point.x, Point.y);
    return;
  }
  Invalidate();
  // Cleared before the window sees the press, so only a drag seen during this dispatch starts one
  // below, and DragStarting looks up the drag node afresh.
  FWindowStartedDrag = false;
  FDragNode = nullptr;
  TObjectProtector Guard(this);
  // The window's handling of the press may run its drag detection and call handlers that free the
  // control; the guard ends the method if that happened.
  TWinControl::Dispatch(Message);
  if (!Guard.Alive() || !HandleAllocated()) return;
  // Only automatic dragging of the plain drag kind is taken over here; otherwise the press ends
  // with the window's handling.
  if (FDragMode == dmAutomatic && FDragKind == dkDrag) {
    SetFocus();
    if (FWindowStartedDrag) {
      if (TvcTreeNode* Node = GetNodeAt(Point.x, Point.y)) {
        Node->SetFocused(true);
        Node->SetSelected(true);
      }
      // Measured from the press: the window's detection already saw the pointer go.
      const POINT Press = ClientToScreen(Point);
      ::BeginDrag(this, false, -1, &Press);
    } else {
      // The window's drag detection took the release: the control gets it now.
      POINT Cursor{};
      GetCursorPos(&Cursor);
      Perform(WM_LBUTTONUP, 0, PointToLParam(ScreenToClient(Cursor)));
    }
  }
}

void TvcCustomTreeView::WMLButtonDblClk(TMessage& Message) {
  // With tvoExpandOnDblClk the window handles the double click itself.
  if (FOptions.Contains(tvoExpandOnDblClk)) {
    TWinControl::Dispatch(Message);
    return;
  }
  // The window never sees the double click: it would expand or collapse.
  MouseDown(mbLeft, KeysToShiftState(Message.Keys()) + TShiftState{ssDouble}, Message.XPos(), Message.YPos());
}

void TvcCustomTreeView::WMRButtonDown(TMessage& Message) {
  // The whole view is repainted before the window handles the right press.
  Invalidate();
  TWinControl::Dispatch(Message);
}

void TvcCustomTreeView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TWinControl::MouseDown(Button, Shift, X, Y);
  TObjectProtector Guard(this);
  TvcTreeNode* Node = GetNodeAt(X, Y);
  // Handlers get the node under the pointer, which is nullptr over empty space; a double press
  // also raises OnDblClick while the control lives.
  OnMouseDown(this, Node, Button, Shift, X, Y);
  if (Shift.Contains(ssDouble) && Guard.Alive()) OnDblClick(this, Node, Button, Shift, X, Y);
  if (!Guard.Alive() || !HandleAllocated()) return;
  // Looked up again because the handlers may have changed or freed nodes.
  Node = GetNodeAt(X, Y);
  // A press on empty space, a left double click, or a right press while right clicks do not select
  // ends after the handlers.
  if (!Node || (Button == mbLeft && Shift.Contains(ssDouble)) || (Button == mbRight && !FRightClickSelects))
    return;
  const TvcHitTests Hits = GetHitTestInfoAt(X, Y);
  // A second click on the selected node's label edits it.
  if (Node == FSelectedAtMouseDown && Hits.Contains(vchtOnLabel) && FOptions.Contains(tvoEditText)) {
    HideNodeHint();
    if (FImages && Node->ImageIndex() == -2 && !FReadOnly)
      SendMessageA(HandleIfAllocated(), TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(Node->ItemId()));
  }
  // The check box steps only when this node was also under the last left press recorded by
  // WMLButtonDown.
  if (Node == FNodeAtMouseDown && Hits.Contains(vchtOnStateIcon) && HasCheckbox(Node) && !FReadOnly) {
    StepCheckState(Node);
    return;
  }
  if (FMultiSelectAttributes->Enabled()) MultiSelectClick(Node, Shift, X, Y);
}

void TvcCustomTreeView::StepCheckState(TvcTreeNode* Node) {
  const bool Designing = ComponentState().Contains(csDesigning);
  // OnToggleCheckbox may free the node (a ticked item that is done goes away).
  const auto Life = Node->LifeToken();
  // A plain box alternates between unchecked and checked. With tvo3StateCheckbox the order is
  // unchecked, checked, checked and grayed, then unchecked again; the last step goes through the
  // else branch, which also clears the gray. A radio node is only ever checked here.
  if (Node->IsRadioGroup()) {
    Node->SetGrayed(false);
    Node->SetChecked(true);
  } else if (FOptions.Contains(tvo3StateCheckbox) && Node->Checked() && !Node->Grayed()) {
    Node->SetGrayed(true);
  } else {
    Node->SetChecked(!Node->Checked());
    // The life token covers a handler that freed the node; at design time without three states,
    // the gray is left as it was.
    if (Life->Alive && (!Designing || FOptions.Contains(tvo3StateCheckbox))) Node->SetGrayed(false);
  }
}

void TvcCustomTreeView::MultiSelectClick(TvcTreeNode* Node, TShiftState Shift, int32_t X, int32_t Y) {
  const TvcHitTests Hits = GetHitTestInfoAt(X, Y);
  // With row select, a click counts when it lands right of the expand button plus one indent;
  // otherwise the hit test has to report the item or its label.
  const bool Counts = IsRowSelect() ? X > GetButtonRect(Node).left + Indent()
                                    : (Hits.Contains(vchtOnItem) || Hits.Contains(vchtOnLabel));
  if (!Counts) return;
  const bool AutoUnselect = FMultiSelectAttributes->AutoUnselect();
  TvcTreeNode* Anchor = FRangeAnchor;
  // A Shift range needs an anchor under the same parent as the clicked node.
  const bool AnchorIsSibling = Anchor && Anchor->Parent() == Node->Parent();
  // With check boxes every node unselected is told of it (OnToggleCheckbox), and its handler may
  // free nodes: a node freed on the way is passed over, and the click ends with its own node.
  const auto Life = Node->LifeToken();
  if (!Shift.Contains(ssCtrl) && AutoUnselect) {
    // The multi-selection is copied with each member's life token before anything is unselected,
    // so the walk does not depend on FMultiSelectList while handlers run.
    std::vector<std::pair<TvcTreeNode*, std::shared_ptr<const TObjectLife>>> Listed;
    for (TvcTreeNode* Other : FMultiSelectList) Listed.emplace_back(Other, Other->LifeToken());
    const bool KeepAnchor = Shift.Contains(ssShift) && AnchorIsSibling;
    // Clearing happens for a Shift range (which keeps the anchor) or when the clicked node's level
    // allows multi-selection; otherwise the existing selection stays.
    if (KeepAnchor || IsMultiSelectLevel(Node->Level()))
      for (const auto& [Other, OtherLife] : Listed)
        if (OtherLife->Alive && (!KeepAnchor || Other != Anchor)) MultiSelectNode(Other, false, true);
  }
  if (!Life->Alive) return;
  if (!Shift.Contains(ssShift)) {
    // A plain click toggles the node's multi-selection under AutoUnselect or Ctrl, then makes the
    // node the selected one and the new anchor.
    if (AutoUnselect || Shift.Contains(ssCtrl)) MultiSelectNode(Node, !Node->MultiSelected(), true);
    if (!Life->Alive) return;
    if (!Node->Selected()) Node->SetSelected(true);
    if (Life->Alive) FRangeAnchor = Node;
  } else if (AnchorIsSibling && FRangeAnchor == Anchor) {
    // The siblings from the anchor to the node, whichever comes first.
    const int32_t From = Anchor->Index(), To = Node->Index();
    // For example, with the anchor at sibling index 5 and a click at index 2, the walk starts at
    // the clicked node and stops at the anchor, covering indices 2 through 5.
    TvcTreeNode* Walk = From <= To ? Anchor : Node;
    TvcTreeNode* Last = From <= To ? Node : Anchor;
    std::vector<std::pair<TvcTreeNode*, std::shared_ptr<const TObjectLife>>> Range;
    for (; Walk; Walk = Walk->GetNextSibling()) {
      // Under AutoUnselect the anchor kept its selection in the clearing above, so it is left out
      // of the range.
      if (Walk != Anchor || !AutoUnselect) Range.emplace_back(Walk, Walk->LifeToken());
      if (Walk == Last) break;
    }
    for (const auto& [Member, MemberLife] : Range)
      if (MemberLife->Alive) MultiSelectNode(Member, true, true);
    if (Life->Alive) Node->SetSelected(true);
  }
}

void TvcCustomTreeView::ExpandButtonClick(int32_t X, int32_t Y) {
  TvcTreeNode* Node = GetNodeAt(X, Y);
  if (!Node || !HandleAllocated()) return;
  HWND Window = HandleIfAllocated();
  TObjectProtector Guard(this);
  FPressedButtonNode = Node;
  FButtonPushed = true;
  // The pressed look is painted at once, before the loop takes over the messages.
  InvalidateNode(Node);
  Update();
  SetCapture(Window);
  // Runs on every way out: it releases the capture and clears the pressed state and its drawing.
  const TScopeExit Done([this, Window] {
    if (GetCapture() == Window) ReleaseCapture();
    FButtonPushed = false;
    if (FPressedButtonNode) InvalidateNode(FPressedButtonNode);
    FPressedButtonNode = nullptr;
  });
  auto OnButton = [this, Node](POINT Point) {
    return GetNodeAt(Point.x, Point.y) == Node && GetHitTestInfoAt(Point.x, Point.y).Contains(vchtOnButton);
  };
  // The loop ends when the control is freed, when capture is lost, or when something else changes
  // FPressedButtonNode.
  while (Guard.Alive() && GetCapture() == Window && FPressedButtonNode == Node) {
    MSG Message{};
    if (!PeekMessageA(&Message, nullptr, 0, 0, PM_REMOVE)) {
      // A non-negative GetAsyncKeyState value means the left button is up. With no message
      // waiting, the release happened elsewhere and the press ends without a toggle.
      if (GetAsyncKeyState(VK_LBUTTON) >= 0) break;
      WaitMessage();
      continue;
    }
    if (Message.message == WM_QUIT) {
      // WM_QUIT is posted again so the program's main loop still receives it.
      PostQuitMessage(int(Message.wParam));
      break;
    }
    // The coordinates mean something only for mouse messages; the other cases ignore them.
    const POINT Point{GET_X_LPARAM(Message.lParam), GET_Y_LPARAM(Message.lParam)};
    switch (Message.message) {
      case WM_MOUSEMOVE: {
        // The button shows pushed only while the pointer is over this node's button in this
        // window; the node is repainted only when that changes.
        const bool Pushed = Message.hwnd == Window && OnButton(Point);
        if (Pushed != FButtonPushed) {
          FButtonPushed = Pushed;
          InvalidateNode(Node);
          Update();
        }
        break;
      }
      // Further presses are swallowed while the button is held.
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        break;
      case WM_LBUTTONUP: {
        FButtonPushed = false;
        InvalidateNode(Node);
        // A release on the button collapses an expanded node (selecting it first when FAutoExpand
        // is set) or expands a collapsed one. A release elsewhere changes nothing.
        if (Message.hwnd == Window && OnButton(Point)) {
          if (Node->Expanded()) {
            if (FAutoExpand) Node->SetSelected(true);
            Node->Collapse(false);
          } else {
            Node->Expand(false);
          }
        }
        // The expand and collapse handlers may free the control, in which case the release is not
        // dispatched.
        if (!Guard.Alive()) return;
        // The release still goes through normal dispatch so the control sees its mouse up.
        DispatchMessageA(&Message);
        if (GetCapture() == Window) ReleaseCapture();
        return;
      }
      default:
        // Keys, painting and timers are handled normally, so the program keeps responding while
        // the button is held.
        TranslateMessage(&Message);
        DispatchMessageA(&Message);
        break;
    }
  }
}

void TvcCustomTreeView::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TWinControl::MouseUp(Button, Shift, X, Y);
  TObjectProtector Guard(this);
  TvcTreeNode* Node = GetNodeAt(X, Y);
  OnMouseUp(this, Node, Button, Shift, X, Y);
  if (!Guard.Alive() || !HandleAllocated()) return;
  Node = GetNodeAt(X, Y);
  // With tvoAutoURL, a left release on the item of a node that has DataText opens that text
  // through the shell's OPEN verb, with the hourglass cursor shown meanwhile.
  if (FOptions.Contains(tvoAutoURL) && Button == mbLeft && Node && !Node->DataText().empty() &&
      GetHitTestInfoAt(X, Y).Contains(vchtOnItem)) {
    const std::string Link = Node->DataText();
    if (Screen) Screen->SetCursor(crHourGlass);
    ShellExecuteA(HandleIfAllocated(), "OPEN", Link.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    if (Screen) Screen->SetCursor(crDefault);
  }
}

void TvcCustomTreeView::MouseMove(TShiftState Shift, int X, int Y) {
  TWinControl::MouseMove(Shift, X, Y);
  TObjectProtector Guard(this);
  TvcTreeNode* Node = GetNodeAt(X, Y);
  OnMouseMove(this, Node, Shift, X, Y);
  if (!Guard.Alive() || !HandleAllocated()) return;
  Node = GetNodeAt(X, Y);
  const bool OnItem = Node && GetHitTestInfoAt(X, Y).Contains(vchtOnItem);
  // The hand cursor marks a node that carries a link.
  if (FOptions.Contains(tvoAutoURL)) SetCursor(OnItem && !Node->DataText().empty() ? crHandPoint : crDefault);
  // The hint follows the node under the pointer; nullptr hides it.
  if (FOptions.Contains(tvoToolTips)) UpdateNodeHint(OnItem ? Node : nullptr);
}

// ---- keys
// --------------------------------------------------------------------------------------------------

void TvcCustomTreeView::KeyDown(WORD& Key, TShiftState Shift) {
  TWinControl::KeyDown(Key, Shift);
  // Only the space bar outside label editing is handled; other keys keep whatever the base handler
  // did with them.
  if (Key != VK_SPACE || IsEditing()) return;
  TvcTreeNode* Node = Selected();
  if (!Node) return;
  // On a multi-select level without a multi-select check box, the space belongs to
  // multi-selection. Ctrl+space toggles the node; a plain space is not consumed.
  if (FMultiSelectAttributes->Enabled() && !IsMultiSelectCheckbox(Node) &&
      IsMultiSelectLevel(Node->Level())) {
    if (Shift.Contains(ssCtrl)) Node->SetMultiSelected(!Node->MultiSelected());
    return;
  }
  if (!HasCheckbox(Node)) return;
  // The check box steps as in a click; the key is taken even when the view is read-only.
  if (!FReadOnly) {
    // A radio node is checked directly; the gray is cleared only outside design time, and only if
    // the node survived its check handler.
    if (Node->IsRadioGroup()) {
      const auto Life = Node->LifeToken();
      Node->SetChecked(true);
      if (Life->Alive && !ComponentState().Contains(csDesigning)) Node->SetGrayed(false);
    } else {
      StepCheckState(Node);
    }
  }
  // Setting Key to zero consumes the space so the window does not act on it again.
  Key = 0;
}

// ---- the node hint
// -----------------------------------------------------------------------------------------

TvcTreeHintWindow* TvcCustomTreeView::CreateHintWindow(TvcTreeNode* Node) {
  // The hint window has no owner; HideNodeHint frees it.
  auto* Hint = new TvcTreeHintWindow(nullptr);
  Hint->Font()->Assign(Font());
  // Link marks the hint of a node whose DataText would open on click.
  Hint->Link = FOptions.Contains(tvoAutoURL) && !Node->DataText().empty();
  return Hint;
}

void TvcCustomTreeView::HideNodeHint() {
  // The tick count restarts with each hint.
  FHintTicks = 0;
  if (FHintWindow) {
    TvcTreeHintWindow* Hint = FHintWindow;
    // The fields are cleared before Free, so any call reached during the freeing finds nothing to
    // free twice.
    FHintWindow = nullptr;
    Hint->Free();
  }
  if (FHintTimer) {
    TTimer* Timer = FHintTimer;
    FHintTimer = nullptr;
    Timer->Free();
  }
}

void TvcCustomTreeView::UpdateNodeHint(TvcTreeNode* Node) {
  // The node being edited never gets a hint. The node of the current hint returns here too, which
  // keeps a hidden hint from coming back.
  if (Node && Node == FEditNode) return;
  if (Node == FHintNode) return;
  HideNodeHint();
  FHintNode = nullptr;
  if (!Node || !HandleAllocated()) return;
  const RECT Text = Node->DisplayRect(true);
  FCanvas->Font()->Assign(Font());
  const std::string Caption = Node->Text();
  const SIZE Extent = FCanvas->TextExtent(Caption);
  // Only a text that does not fit shows its hint.
  if (ClientWidth() - 4 >= Text.left + Extent.cx) return;
  const POINT Origin = ClientOrigin();
  // Text at (40,10) with origin (100,100) and extent 170 by 16 gives the screen rectangle
  // (139,108)-(315,126): 1 pixel left, 2 up, 6 wider and 2 taller than the text.
  const RECT Where{Text.left + Origin.x - 1, Text.top + Origin.y - 2,
                   Text.left + Origin.x - 1 + Extent.cx + 6, Text.top + Origin.y - 2 + Extent.cy + 2};
  FHintTimer = new TTimer(nullptr);
  // At 250 ms per tick, 17 ticks keep a hint up for about 4.25 seconds.
  FHintTimer->SetInterval(250);
  FHintTimer->SetOnTimer(TNotifyEvent(this, &TvcCustomTreeView::HintTimerTick));
  FHintNode = Node;
  FHintWindow = CreateHintWindow(Node);
  FHintWindow->ActivateHint(Where, Caption);
}

void TvcCustomTreeView::HintTimerTick(TObject*) {
  POINT Cursor{};
  GetCursorPos(&Cursor);
  const POINT Inside = ScreenToClient(Cursor);
  const RECT Client = ClientRect();
  // Leaving the client area also clears FHintNode, so coming back to the same node shows its hint
  // again.
  if (!PtInRect(&Client, Inside)) {
    HideNodeHint();
    FHintNode = nullptr;
    return;
  }
  // The hint goes after its 17th tick; its node keeps it from showing again until the pointer
  // moves to another node.
  if (++FHintTicks >= 17) HideNodeHint();
}
