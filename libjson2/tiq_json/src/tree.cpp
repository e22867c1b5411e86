#include "tree.h"

#include <algorithm>
#include <utility>

#include "allocation.h"
#include "assertion.h"
#include "internals.h"
#include "qev/json/byte_string.h"

namespace qev::Json {
namespace {

using enum TreeNode::Colour;

// Every rebalancing case has a mirror image, so each is written once, for either side. On the
// header, a side selects the tree's smallest or largest node.
using Side = TreeNode* TreeNode::*;
constexpr Side kLeft = &TreeNode::left;
constexpr Side kRight = &TreeNode::right;

Side opposite(Side side) { return side == kLeft ? kRight : kLeft; }

Side sideOf(const TreeNode* node, const TreeNode* above) {
  return node == above->left ? kLeft : kRight;
}

TreeNode* outermost(TreeNode* node, Side side) {
  while (!(node->*side)->nil) {
    node = node->*side;
  }
  return node;
}

// The header's parent link names the root, so it must survive the header's use as a nil child.
void attach(TreeNode* parent, Side side, TreeNode* child) {
  parent->*side = child;
  if (!child->nil) {
    child->parent = parent;
  }
}

// Hangs `replacement` where `node` hangs.
void transplant(TreeNode* node, TreeNode* replacement) {
  TreeNode* parent = node->parent;
  attach(parent, parent->nil ? &TreeNode::parent : sideOf(node, parent), replacement);
}

// Moves `node` down towards `side` and lifts its other child.
void rotate(TreeNode* node, Side side) {
  TreeNode* lifted = node->*opposite(side);
  require(!lifted->nil, kTreeSource, __LINE__, side == kLeft ? "rotate_left" : "rotate_right",
          side == kLeft ? "!x->right->nil" : "!x->left->nil");
  attach(node, opposite(side), lifted->*side);
  transplant(node, lifted);
  attach(lifted, side, node);
}

void rebalanceAfterInsertion(TreeNode& header, TreeNode* node) {
  while (node->parent->colour == kRed) {
    TreeNode* parent = node->parent;
    TreeNode* grandparent = parent->parent;
    const Side side = sideOf(parent, grandparent);
    TreeNode* uncle = grandparent->*opposite(side);
    grandparent->colour = kRed;
    if (uncle->colour == kRed) {
      parent->colour = kBlack;
      uncle->colour = kBlack;
      node = grandparent;
      continue;
    }
    if (node == parent->*opposite(side)) {
      rotate(parent, side);
      parent = node;
    }
    parent->colour = kBlack;
    rotate(grandparent, opposite(side));
    break;
  }
  header.parent->colour = kBlack;
}

// The paths through `node`, which may be nil, are one black node short.
void rebalanceAfterRemoval(TreeNode* node, TreeNode* parent) {
  while (!parent->nil && node->colour == kBlack) {
    const Side near = sideOf(node, parent);
    const Side far = opposite(near);
    if ((parent->*far)->colour == kRed) {
      std::swap(parent->colour, (parent->*far)->colour);
      rotate(parent, near);
    }
    TreeNode* sibling = parent->*far;
    if (sibling->left->colour == kBlack && sibling->right->colour == kBlack) {
      sibling->colour = kRed;
      node = parent;
      parent = node->parent;
      continue;
    }
    if ((sibling->*far)->colour == kBlack) {
      std::swap(sibling->colour, (sibling->*near)->colour);
      rotate(sibling, far);
      sibling = parent->*far;
    }
    sibling->colour = std::exchange(parent->colour, kBlack);
    (sibling->*far)->colour = kBlack;
    rotate(parent, near);
    return;
  }
  node->colour = kBlack;
}

void link(TreeNode& header, TreeNode* node, TreeNode* parent, Side side) {
  node->parent = parent;
  node->left = &header;
  node->right = &header;
  node->colour = kRed;
  if (parent->nil) {
    header.parent = node;
    header.left = node;
    header.right = node;
  } else {
    parent->*side = node;
    if (parent == header.*side) {
      header.*side = node;
    }
  }
  rebalanceAfterInsertion(header, node);
}

// A node with two children hands its place and colour to its successor. Members never move between
// nodes, because iterators and parent links point at them.
void unlink(TreeNode* node) {
  TreeNode* leaving = node->left->nil || node->right->nil ? node : outermost(node->right, kLeft);
  TreeNode* child = leaving->left->nil ? leaving->right : leaving->left;
  TreeNode* childParent = leaving->parent == node ? leaving : leaving->parent;
  const TreeNode::Colour lostColour = leaving->colour;

  transplant(leaving, child);
  if (leaving != node) {
    attach(leaving, kLeft, node->left);
    attach(leaving, kRight, node->right);
    transplant(node, leaving);
    leaving->colour = node->colour;
  }
  if (lostColour == kBlack) {
    rebalanceAfterRemoval(child, childParent);
  }
}

// Where a key is, or else the empty link where it belongs.
struct Place {
  TreeNode* node;
  TreeNode* parent;
  Side side;
};

Place search(TreeNode& header, const char* key) {
  Place place{header.parent, &header, kLeft};
  while (!place.node->nil) {
    const int32_t order = strcmp(key, place.node->comparisonKey.data);
    if (order == 0) {
      break;
    }
    place.side = order < 0 ? kLeft : kRight;
    place.parent = place.node;
    place.node = place.parent->*place.side;
  }
  return place;
}

// The bytes of the comparison key follow the node in the same block.
TreeNode* createNode(const String& key) {
  const auto length = static_cast<uint32_t>(key.length());
  void* block = memAlloc(sizeof(TreeNode) + length + 1);
  if (!block) {
    return nullptr;
  }
  auto* node = new (block) TreeNode{.nil = false};
  node->comparisonKey = {static_cast<char*>(block) + sizeof(TreeNode), length, length + 1};
  std::copy_n(key.c_str(), length + 1, node->comparisonKey.data);

  String memberKey(key);
  if (!memberKey.hasStorage() || memberKey.length() != length) {
    destroy(node);
    return nullptr;
  }
  Internals::swapStorage(node->member.key, memberKey);
  return node;
}

}  // namespace

KeyValue& TreeNode::placeholder() { return shared.object.nullMember; }

TreeNode* TreeNode::successor() const {
  require(!nil, kTreeSource, __LINE__, "getnext", "!nil");
  if (!right->nil) {
    return outermost(right, kLeft);
  }
  const TreeNode* node = this;
  while (!node->parent->nil && node == node->parent->right) {
    node = node->parent;
  }
  return node->parent;
}

TreeNode* Object::Body::find(const char* key) { return search(header, key).node; }

TreeNode* Object::Body::findOrInsert(const String& key) {
  if (!key.hasStorage()) {
    return nullptr;
  }
  const Place place = search(header, key.c_str());
  if (!place.node->nil) {
    return place.node;
  }
  TreeNode* node = createNode(key);
  if (node) {
    Internals::adopt(owner, node->member.value);
    link(header, node, place.parent, place.side);
    ++count;
  }
  return node;
}

void Object::Body::remove(TreeNode* node) {
  unlink(node);
  TreeNode* root = header.parent;
  for (const Side side : {kLeft, kRight}) {
    if (header.*side == node) {
      header.*side = root->nil ? root : outermost(root, side);
    }
  }
  --count;
  destroy(node);
}

void Object::Body::clear() {
  while (Value* nested = dismantle()) {
    nested->clear();
  }
}

// Each node goes after its children, and the header's left link remembers where to resume.
Value* Object::Body::dismantle() {
  TreeNode* node = header.left;
  while (!node->nil) {
    if (!node->left->nil) {
      node = node->left;
    } else if (!node->right->nil) {
      node = node->right;
    } else if (isContainer(node->member.value)) {
      header.left = node;
      return &node->member.value;
    } else {
      transplant(node, &header);
      destroy(std::exchange(node, node->parent));
    }
  }
  header.left = &header;
  header.right = &header;
  count = 0;
  return nullptr;
}

void Object::Body::setOwner(Value* newOwner) {
  owner = newOwner;
  for (TreeNode* node = header.left; !node->nil; node = node->successor()) {
    Internals::adopt(owner, node->member.value);
  }
}

}  // namespace qev::Json
