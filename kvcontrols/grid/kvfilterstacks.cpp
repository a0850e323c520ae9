#include "kvcontrols/grid/kvfilterstacks.h"

KORCAM_REGISTER_CLASS(TNode)
KORCAM_REGISTER_CLASS(TStackPtr)
KORCAM_REGISTER_CLASS(TStackStr)

TNode::~TNode() {
  // A long chain of operators ("(A)+(1)+(1)...") makes a deep left spine: taking it apart one
  // level at a time keeps the destructor from recursing once per operator.
  while (Left && Left->Left) {
    std::unique_ptr<TNode> Child = std::move(Left);
    Left = std::move(Child->Left);
  }
}

TStackPtr::~TStackPtr() = default;

void TStackPtr::Push(std::unique_ptr<TNode> Node) {
  FList.push_back(std::move(Node));
}

std::unique_ptr<TNode> TStackPtr::Pop() {
  if (FList.empty()) return nullptr;
  std::unique_ptr<TNode> Node = std::move(FList.back());
  FList.pop_back();
  return Node;
}

void TStackStr::Push(const std::string& Text) {
  FList.push_back(Text);
}

bool TStackStr::Pop(std::string& Text) {
  Text.clear();
  if (FList.empty()) return false;
  Text = std::move(FList.back());
  FList.pop_back();
  return true;
}
