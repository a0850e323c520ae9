/*
 * Helpers for the tree view tests. SetUp places one view on a shown form, and the other helpers
 * act on that view, so SetUp must run first. Build turns indented lines into nodes, and Shape
 * writes the tree back in the same form joined by "|". PointOf and ClickNode turn a node part into
 * a mouse click with optional modifier keys. RecordEvents appends each handled event to Events as
 * text.
 */
#include <gtest/gtest.h>

#include "platform/user/input.h"
#include "tests/platform/forms/widgets/widgettest.h"
#include "tests/vcontrols/treeview/treetest.h"

namespace TreeTest {

void TTreeViewTest::SetUp() {
  TFormsTest::SetUp();
  Form = NewForm<TForm>(nullptr);
  Form->SetBounds(50, 50, 300, 260);
  View = new TvcTreeView(Form);
  View->SetName("Tree");
  View->SetParent(Form);
  View->SetBounds(8, 8, 220, 200);
  Form->Show();
  Pump();
}

void TTreeViewTest::TearDown() {
  Form->Free();
  TFormsTest::TearDown();
}

// Leading spaces give the level. Parents keeps the last node added at each level, so resizing it
// to Level drops deeper branches. For {"a", " a1", "b"}, a1 has level 1 and gets Parents[0] = a as
// its parent. b has level 0, which empties Parents and makes b a root.
std::vector<TvcTreeNode*> TTreeViewTest::Build(const std::vector<std::string>& Lines) {
  std::vector<TvcTreeNode*> Result;
  std::vector<TvcTreeNode*> Parents;
  for (const std::string& Line : Lines) {
    const size_t Level = Line.find_first_not_of(' ');
    Parents.resize(Level);
    TvcTreeNode* Parent = Level ? Parents[Level - 1] : nullptr;
    TvcTreeNode* Node = View->Items()->AddChild(Parent, Line.substr(Level));
    Parents.push_back(Node);
    Result.push_back(Node);
  }
  return Result;
}

// Walks the nodes in display order and indents each by its level, the inverse of Build: the tree
// from {"a", " a1"} gives "a| a1".
std::string TTreeViewTest::Shape() const {
  std::string Result;
  for (TvcTreeNode* Node = View->Items()->GetFirstNode(); Node; Node = Node->GetNext()) {
    if (!Result.empty()) Result += "|";
    Result += std::string(size_t(Node->Level()), ' ') + Node->Text();
  }
  return Result;
}

POINT TTreeViewTest::PointOf(TvcTreeNode* Node, TPart Part) const {
  // Every point lies at the vertical middle of the text rectangle; only x depends on the part.
  const RECT Text = Node->DisplayRect(true);
  const int Y = (Text.top + Text.bottom) / 2;
  switch (Part) {
    case TPart::Label:
      return POINT{Text.left + 3, Y};
    case TPart::Right:
      return POINT{Text.right + 5, Y};
    case TPart::Button:
      return POINT{View->GetButtonX(Node), Y};
    case TPart::StateIcon: {
      const RECT Button = View->GetButtonRect(Node);
      // 6 pixels right of the expand button, where the state icon sits.
      return POINT{Button.right + 6, Y};
    }
  }
  return POINT{};
}

void TTreeViewTest::ClickNode(TvcTreeNode* Node, TPart Part, bool Shift, bool Ctrl) {
  const POINT P = PointOf(Node, Part);
  // Modifiers go down before the click and come up after it, with pumps between, so the view reads
  // them as held during the click.
  if (Shift) InjectKey(VK_SHIFT, true);
  if (Ctrl) InjectKey(VK_CONTROL, true);
  Pump();
  FormsTest::ClickAt(View, P.x, P.y);
  Pump();
  if (Shift) InjectKey(VK_SHIFT, false);
  if (Ctrl) InjectKey(VK_CONTROL, false);
  Pump();
  // Far apart in time: the next click is not a double click.
  Advance(1000, 1000);
}

void TTreeViewTest::DoubleClickNode(TvcTreeNode* Node) {
  const POINT P = PointOf(Node, TPart::Label);
  // No Advance between the clicks, so the second one counts as a double click.
  FormsTest::ClickAt(View, P.x, P.y);
  FormsTest::ClickAt(View, P.x, P.y);
  Pump();
  Advance(1000, 1000);
}

void TTreeViewTest::RecordEvents() {
  // A null node is logged as "nil", so entries read like "Change nil".
  auto Name = [](TvcTreeNode* Node) { return Node ? Node->Text() : std::string("nil"); };
  View->OnChange = TvcTVChangedEvent(
      [this, Name](TvcCustomTreeView*, TvcTreeNode* Node) { Events.push_back("Change " + Name(Node)); });
  View->OnChanging = TvcTVChangingEvent([this, Name](TvcCustomTreeView*, TvcTreeNode* Node, bool&) {
    Events.push_back("Changing " + Name(Node));
  });
  View->OnToggleCheckbox = TvcToggleCheckboxEvent(
      [this, Name](TvcCustomTreeView*, TvcTreeNode* Node) { Events.push_back("Toggle " + Name(Node)); });
  View->OnDeletion = TvcTVExpandedEvent(
      [this, Name](TvcCustomTreeView*, TvcTreeNode* Node) { Events.push_back("Deletion " + Name(Node)); });
  View->OnExpanded = TvcTVExpandedEvent(
      [this, Name](TvcCustomTreeView*, TvcTreeNode* Node) { Events.push_back("Expanded " + Name(Node)); });
  View->OnCollapsed = TvcTVExpandedEvent(
      [this, Name](TvcCustomTreeView*, TvcTreeNode* Node) { Events.push_back("Collapsed " + Name(Node)); });
}

// Joins node texts with commas and no spaces, writing "nil" for a null entry.
std::string Texts(const std::vector<TvcTreeNode*>& Nodes) {
  std::string Result;
  for (TvcTreeNode* Node : Nodes) Result += (Result.empty() ? "" : ",") + (Node ? Node->Text() : "nil");
  return Result;
}

}  // namespace TreeTest
