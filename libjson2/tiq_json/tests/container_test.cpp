/*
 * Drives Object and Array through random operations beside a std::map and a std::list, comparing
 * contents, order and root links after each step. For objects the red-black tree beneath is
 * checked as well. The remaining tests cover aliasing, free-standing copies, containers whose
 * allocation failed, and very deep trees. The random generators have fixed seeds, so a failing
 * sequence can be repeated.
 */
#include <list>
#include <map>
#include <random>

#include "support.h"

namespace qev::Json::test {
namespace {

using ContainerTest = JsonTest;

// Checks the colours and links below `node`, and returns the black nodes on each path from it.
int checkSubtree(const TreeNode* node, const TreeNode* parent) {
  // Paths end in a nil node, which must be black but adds nothing to the height.
  if (node->nil) {
    EXPECT_EQ(node->colour, TreeNode::Colour::kBlack);
    return 0;
  }
  const bool isRed = node->colour == TreeNode::Colour::kRed;
  EXPECT_EQ(node->parent, parent);
  // A red node may have neither a red parent nor a nil one. The second case is the root, whose
  // parent is the header.
  EXPECT_FALSE(isRed && (parent->nil || parent->colour == TreeNode::Colour::kRed));
  const int height = checkSubtree(node->left, node);
  // Both sides must hold equally many black nodes. For a black root with two red leaves, both
  // calls return 0 and the root returns 1.
  EXPECT_EQ(checkSubtree(node->right, node), height);
  return height + (isRed ? 0 : 1);
}

void expectMatches(const Value& owner, const std::map<std::string, int64_t>& model) {
  const Object& object = owner.getObject();
  // The end iterator stands on the header, whose parent link leads to the root of the tree and
  // whose right link leads to the last member.
  const TreeNode* header = object.end().node();
  checkSubtree(header->parent, header);
  ASSERT_EQ(object.size(), model.size());

  // Starting from the header covers the empty object, where header->right must be the header
  // itself.
  const TreeNode* last = header;
  auto member = object.begin();
  for (const auto& [key, number] : model) {
    ASSERT_EQ(member->key.view(), key);
    // Values are one-element arrays, so the number sits one level down and the root check has to
    // climb through two parent links.
    ASSERT_EQ(member->value[0].getInteger(), number);
    ASSERT_EQ(&member->value[0].root(), &owner);
    // The postfix increment yields the old position, so `last` ends on the final member compared.
    last = (member++).node();
  }
  EXPECT_EQ(member, object.end());
  EXPECT_EQ(header->right, last);
}

TEST_F(ContainerTest, ObjectBehavesLikeAnOrderedMapAndStaysBalanced) {
  std::mt19937 random(1);
  Value owner(ValueType::kObject);
  Object& object = *owner.getObjectPointer();
  std::map<std::string, int64_t> model;
  constexpr int kSteps = 3000;
  constexpr int kStepsPerPhase = 500;  // phases alternately grow and shrink the tree

  for (int64_t step = 0; step < kSteps && !HasFailure(); ++step) {
    std::string key;
    // Keys of zero to three letters out of four give 1 + 4 + 16 + 64 = 85 possibilities, so
    // repeated keys and hits on existing members are frequent. The byte \xE9 exposes signed
    // comparison: std::string orders it after "z".
    for (size_t length = random() % 4; length > 0; --length) {
      key += "Baz\xE9"[random() % 4];
    }
    Value value(ValueType::kArray);
    value.getArrayPointer()->push_back(step);
    const bool growing = step / kStepsPerPhase % 2 == 0;
    // Erasing has a chance of 2 in 10 while growing, as in steps 0 to 499, and 9 in 10 while
    // shrinking, as in steps 500 to 999.
    if (random() % 10 < (growing ? 2u : 9u)) {
      object.erase(key.c_str());
      model.erase(key);
    } else if (random() % 2 == 0) {
      object[key.c_str()] = value;
      model[key] = step;
    } else {
      // For a key already present, insert() must keep the old value, as emplace() does in the
      // model, and still return that member.
      EXPECT_EQ(object.insert({key.c_str(), value})->key.view(), key);
      model.emplace(key, step);
    }
    if (random() % 100 == 0) {
      EXPECT_TRUE(object.assign(object));
    }
    EXPECT_EQ(object.find(key.c_str()) != object.end(), model.contains(key));
    expectMatches(owner, model);
  }

  // The copy is compared after the original has been emptied, so any nodes shared between the two
  // would show.
  const Value copy(owner);
  for (const auto& [key, number] : model) {
    object.erase(String(key.c_str()));
  }
  expectMatches(owner, {});
  expectMatches(copy, model);
  object = copy.getObject();
  object.clear();
  object["again"] = Tree("[1]");
  expectMatches(owner, {{"again", 1}});
}

TEST_F(ContainerTest, ArrayBehavesLikeAList) {
  std::mt19937 random(1);
  Value owner(ValueType::kArray);
  Array& array = *owner.getArrayPointer();
  std::list<int64_t> model;

  for (int64_t step = 1; step < 1000; ++step) {
    // The index may equal the size, so the position is sometimes the end: inserting there appends,
    // and erasing there must change nothing.
    const size_t index = random() % (model.size() + 1);
    const Array::iterator position = array.begin().advance(index);
    switch (random() % 7) {
      case 0:
        array.push_back(step);
        model.push_back(step);
        break;
      case 1:
        array.push_front(step);
        model.push_front(step);
        break;
      case 2:
        EXPECT_EQ(array.insert(position, step)->getInteger(), step);
        model.insert(std::next(model.begin(), index), step);
        break;
      case 3:
        array.pop_back();
        model.resize(model.empty() ? 0 : model.size() - 1);
        break;
      case 4:
        array.pop_front();
        model.erase(model.begin(), std::next(model.begin(), model.empty() ? 0 : 1));
        break;
      case 5: {
        const Array::iterator next = array.erase(position);
        // The successor moves into the erased place, so the returned iterator has the same index
        // as before.
        EXPECT_EQ(next, array.begin().advance(index));
        if (index < model.size()) {
          model.erase(std::next(model.begin(), index));
        }
        break;
      }
      default:
        EXPECT_TRUE(array.assign(array));
    }
    std::list<int64_t> seen;
    for (const Value& element : array) {
      seen.push_back(element.getInteger());
      ASSERT_EQ(&element.root(), &owner);
    }
    ASSERT_EQ(seen, model);
    ASSERT_EQ(array.size(), model.size());
    // An empty array still answers front() and back() with something that reads as 0. Steps start
    // at 1, so 0 cannot be mistaken for an element.
    ASSERT_EQ(array.front().getInteger(), model.empty() ? 0 : model.front());
    ASSERT_EQ(array.back().getInteger(), model.empty() ? 0 : model.back());
  }
}

TEST_F(ContainerTest, AContainerCanTakeItsOwnerOrItsOwnItem) {
  Tree list("[[1]]");
  // The argument is the array's own owner, so the copy has to reflect the state before the
  // insertion.
  list.getArrayPointer()->push_back(list);
  EXPECT_EQ(textOf(list), "[[1],[[1]]]");
  // The source lies inside the content being replaced and must be copied before that content is
  // released.
  list.getArrayPointer()->assign(list[0].getArray());
  EXPECT_EQ(textOf(list), "[1]");
  list.getArrayPointer()->clear();
  EXPECT_EQ(textOf(list), "[]");

  Tree map(R"({"a":{"b":1}})");
  map.getObjectPointer()->assign(map["a"].getObject());
  // The key passed belongs to the member being erased, so erase() must not read it after freeing
  // the node.
  map.getObjectPointer()->erase(map.getObject().begin()->key);
  EXPECT_EQ(textOf(map), "{}");
}

TEST_F(ContainerTest, ItemsOfAFreeStandingCopyHaveNoParent) {
  const Tree tree(R"({"list":[[1]]})");
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is under test.
  const Object object(tree.getObject());
  const Array array(tree["list"].getArray());
  EXPECT_EQ(&object.begin()->value[0].root(), &object.begin()->value);
  EXPECT_EQ(&array.front()[0].root(), &array.front());
}

TEST_F(ContainerTest, WithoutStorageEverythingDoesNothing) {
  // Both constructors run without memory. It is available again afterwards, yet the containers
  // must stay unusable rather than allocate late.
  allocator_.exhaust();
  Array array;
  Object object;
  allocator_.recover();

  array.push_back(true);
  array.push_front(true);
  EXPECT_EQ(array.insert(array.begin(), true)->getType(), ValueType::kNull);
  array.erase(array.begin());
  array.pop_back();
  array.pop_front();
  array.clear();
  EXPECT_FALSE(array.assign(Array()));
  EXPECT_TRUE(array.empty());

  object["a"] = true;
  EXPECT_EQ(object.insert({"a", true})->value.getType(), ValueType::kNull);
  object.erase("a");
  object.clear();
  EXPECT_FALSE(object.assign(Object()));
  EXPECT_TRUE(object.empty());

  Tree value("[1]");
  // An iterator without storage can be advanced, and it does not compare unequal even to one of
  // another array.
  EXPECT_FALSE(array.begin().advance(2) != value.getArray().begin());
  // Setting a value from something without storage must leave its old content in place.
  value.set(array);
  value.set(object);
  value.set(String(NoStorage{}));
  EXPECT_EQ(textOf(value), "[1]");
}

TEST_F(ContainerTest, ATreeBuiltByHandCanBeDestroyedAtAnyDepth) {
  Value root;
  Value* innermost = &root;
  // At this depth, destruction that used a stack frame per level could overflow the stack.
  for (int depth = 0; depth < 100000; ++depth) {
    innermost->setType(ValueType::kObject);
    innermost = &(*innermost->getObjectPointer())[""];
  }
  root.clear();
  EXPECT_EQ(root.getType(), ValueType::kNull);
}

}  // namespace
}  // namespace qev::Json::test
