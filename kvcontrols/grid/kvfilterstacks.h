#pragma once
// The parse tree and the two stacks of the filter compiler: a tree node (a comparison, a logical
// or arithmetic operator, or an operand), the stack of nodes the parser builds the tree on, and the
// stack of grammar symbols it reduces as it recognises each rule.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/object.h"

// What a node stands for.
enum TkvNodeKind : uint8_t { nkComparison = 0, nkLogical = 1, nkArithmetic = 2, nkOperand = 3 };

// How a constant operand is written into the block; set from the field it is compared with.
enum TkvLiteralType : uint8_t {
  ltNone = 0,
  ltString = 1,
  ltFloat = 2,
  ltDateTime = 3,
  ltDate = 4,
  ltTime = 5,
  ltBoolean = 6,
  ltInteger = 7,
  ltBCD = 8,
  ltSmallInt = 9,
};

class TNode : public TObject {
  KORCAM_CLASS(TNode, TObject)

 public:
  TNode() = default;
  TNode(TkvNodeKind Kind, std::string Text) : Kind(Kind), Text(std::move(Text)) {}
  ~TNode() override;

  TkvNodeKind Kind = nkOperand;
  TkvLiteralType LiteralType = ltNone;
  // For a BCD constant: the decimals of the field it is compared with.
  int32_t Decimals = 0;
  // An operand that names a field of the table (decided by the parser).
  bool IsField = false;
  std::string Text;
  // Place of the node within the node area of the emitted block.
  uint32_t Offset = 0;
  // Owned: destroying a node destroys both children.
  std::unique_ptr<TNode> Left;
  std::unique_ptr<TNode> Right;
};

class TStackPtr : public TObject {
  KORCAM_CLASS(TStackPtr, TObject)

 public:
  ~TStackPtr() override;
  int Count() const { return static_cast<int>(FList.size()); }
  void Push(std::unique_ptr<TNode> Node);
  // The top node; nullptr when the stack is empty.
  std::unique_ptr<TNode> Pop();

 private:
  std::vector<std::unique_ptr<TNode>> FList;
};

class TStackStr : public TObject {
  KORCAM_CLASS(TStackStr, TObject)

 public:
  int Count() const { return static_cast<int>(FList.size()); }
  void Push(const std::string& Text);
  // The top entry; empty text (and False) when the stack is empty.
  bool Pop(std::string& Text);

 private:
  std::vector<std::string> FList;
};
