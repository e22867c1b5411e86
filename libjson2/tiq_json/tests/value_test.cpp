// Values, their callbacks and their serialization.
#include <cmath>
#include <vector>

#include "support.h"

namespace qev::Json::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using enum ValueType;
using ValueTest = JsonTest;

// The array holds one element for each kind, in enumerator order, so an element's index is also
// its expected type. Each getter is then tried on each element, and a getter of the wrong kind
// must give zero, an empty string or an empty container.
TEST_F(ValueTest, GettersAcceptOnlyTheirOwnKind) {
  const Tree values(R"([null,true,-2,18446744073709551615,2.5,"s",[0],{"a":0,"b":0}])");
  for (size_t index = 0; index < values.count(); ++index) {
    SCOPED_TRACE(index);
    const Value& value = values[index];
    const auto type = static_cast<ValueType>(index);
    // The two integer kinds read each other's 64 bits unchanged. The largest unsigned number
    // therefore comes back as -1 from getInteger, and -2 comes back as 2^64 - 2 from getUInteger.
    const int64_t integer = type == kInteger ? -2 : type == kUInteger ? -1 : 0;
    EXPECT_EQ(value.getType(), type);
    EXPECT_EQ(value.getBoolean(), type == kBoolean);
    EXPECT_EQ(value.getInteger(), integer);
    EXPECT_EQ(value.getUInteger(), static_cast<uint64_t>(integer));
    EXPECT_EQ(value.getReal(), type == kReal ? 2.5 : 0.0);
    EXPECT_TRUE(value.getString() == (type == kString ? "s" : ""));
    EXPECT_EQ(value.getArray().size(), type == kArray ? 1u : 0u);
    EXPECT_EQ(value.getObject().size(), type == kObject ? 2u : 0u);
    EXPECT_EQ(value.count(), value.getArray().size() + value.getObject().size());
    EXPECT_EQ(value.toBoolean(), type != kNull);
    // A value built from a bare type holds that kind's default. False, zero and the empty string
    // count as false, but an array or an object counts as true even when it has no elements.
    EXPECT_EQ(Value(type).toBoolean(), type == kArray || type == kObject);
  }
  EXPECT_TRUE(Value(std::nan("")).toBoolean());
}

TEST_F(ValueTest, SetTypeKeepsThePayloadOnlyForTheSameKind) {
  Value value(int64_t{-5});
  value.setType(kInteger);
  EXPECT_EQ(value.getInteger(), -5);
  // Both kinds are integers and share their bits, as the first test shows, yet a change from one
  // to the other still resets the number to 0.
  value.setType(kUInteger);
  EXPECT_EQ(value.getInteger(), 0);
  // A null pointer gives a value of kind string with no characters, not a null value.
  value.set(static_cast<const char*>(nullptr));
  EXPECT_EQ(textOf(value), R"("")");
}

// The source of an assignment may be owned by the very tree that it replaces. The new content has
// to be complete before the old is freed, or the source would vanish halfway through the copy.
TEST_F(ValueTest, TheSourceMayLieInTheSameTree) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"child":{"a":[1]}})", R"({"a":[1]})"}, {R"({"child":[[1]]})", "[[1]]"},
      {R"({"child":"text"})", R"("text")"},       {R"({"child":7})", "7"},
      {R"({"child":0.5})", "0.500000"},           {"{}", "null"},
  };
  for (const auto& [before, after] : cases) {
    Tree tree(before);
    // The pairs cover each way a payload can be held: object, array, string, integer and double.
    // In the last pair the lookup fails, so the tree takes on the null value that the lookup
    // yields.
    tree = tree["child"];
    EXPECT_EQ(textOf(tree), after);
    // Plain self-assignment must leave the content as it was.
    tree.set(static_cast<const Value&>(tree));
    EXPECT_EQ(textOf(tree), after);
  }

  Tree tree(R"({"child":"text"})");
  // A swap of a tree with its own descendant would make the object contain itself, so it has no
  // effect. The assignment after it then copies a tree that still reads {"child":"text"} into its
  // own child, which gives the two levels expected below.
  tree.swap(*tree.find("child"));
  *tree.find("child") = tree;
  EXPECT_EQ(textOf(tree), R"({"child":{"child":"text"}})");
  // This pointer leads into the middle of a string that the tree owns two levels down, so the
  // characters must be copied before the tree lets go of them.
  tree.set(tree["child"]["child"].getString().c_str() + 1);
  EXPECT_EQ(textOf(tree), R"("ext")");
}

TEST_F(ValueTest, CopiesSwapsAndMovesKeepEachValueInItsOwnTree) {
  Tree first(R"({"a":[{"b":1}]})");
  Tree second("[[2]]");
  first.swap(second);
  // The elements reach their root through parent links, so a swap has to redirect the links of the
  // children as well as exchange the contents. After it, first holds [[2]] and second holds the
  // object.
  EXPECT_EQ(&first[0][0].root(), &first);
  EXPECT_EQ(&second["a"][0]["b"].root(), &second);

  for (const Value* original : {&first, &second}) {
    Value copy(*original);
    // The index works on both trees, because an object can also be indexed by position: for
    // second, [0][0] is the first member and then the first element of its array.
    EXPECT_EQ(&copy[0][0].root(), &copy);
    Value moved("replaced");
    // A move drops the string that the target held, leaves the source null and makes the target
    // the root of all that it took over.
    moved.moveFrom(copy);
    EXPECT_EQ(copy.getType(), kNull);
    EXPECT_EQ(textOf(moved), textOf(*original));
    EXPECT_EQ(&moved[0][0].root(), &moved);
  }

  Value target;
  target.moveFrom(first);
  EXPECT_EQ(target.getType(), kNull) << "a parsed root has a context and stays put";
}

TEST_F(ValueTest, TheSharedNullValueCannotBeChanged) {
  Array empty;
  // The front of an empty array is one shared null value for the whole library. Each attempt below
  // to change it is ignored, since a change would show up in every failed lookup.
  Value& null = empty.front();
  Value text("text");
  null = true;
  null = 0.5;
  null = text;
  null.setType(kArray);
  // A swap is refused as a whole, whichever side the shared value is on. Were it half done, the
  // text would be lost, which the last line of the test would notice.
  null.swap(text);
  text.swap(null);
  null.moveFrom(text);
  null.setParent(&text);
  EXPECT_EQ(parse(null, "1"), QEV_JSON_ERROR_NOMEM);
  // A failed lookup leads to the same object, and that object is still its own root although
  // setParent was called on it.
  EXPECT_EQ(&Value()["absent"].root(), &null);
  EXPECT_EQ(null.getType(), kNull);
  EXPECT_EQ(text.getString().view(), "text");
}

// A callback's user data: it writes down each call and answers with `substitute`.
struct Listener {
  // The callbacks are static functions that find their Listener through the user data pointer, so
  // a Listener has to outlive each registration that may still call it.
  static const Value* onNull(ValueType expected, const Value* parent, void* self) {
    return static_cast<Listener*>(self)->note("null " + kindName(expected), parent);
  }
  static const Value* onMismatch(ValueType expected, const Value* value, const Value* parent,
                                 void* self) {
    value->getArray();  // must not call back again
    return static_cast<Listener*>(self)->note("mismatch " + kindName(expected), parent);
  }
  // The lookup in the body fails on purpose. A failure inside the callback must not be reported,
  // or the callback would call itself without end. Exactly one of key and index is set, depending
  // on how the failed lookup was made.
  static void onError(int32_t code, const String* key, const size_t* index, const Value* parent,
                      const Value* value, void* self) {
    (*value)["must not be reported"];
    EXPECT_NE(key == nullptr, index == nullptr);
    static_cast<Listener*>(self)->note(key ? key->c_str() : std::to_string(*index), parent);
    static_cast<Listener*>(self)->codes.push_back(code);
  }
  // The answer is returned as a value, so substitute must be set before this is registered.
  static Value onSpecialFloat(int32_t operation, const Value* parent, void* self, bool* reject,
                              double number) {
    auto& listener = *static_cast<Listener*>(self);
    // Some calls offer no way to reject and pass null here. Where the flag is given, it has to
    // arrive as false, so that a callback that leaves it alone accepts.
    if (reject) {
      EXPECT_FALSE(std::exchange(*reject, listener.rejects));
    }
    return *listener.note(std::to_string(operation) + " " + std::to_string(number), parent);
  }

  static std::string kindName(ValueType type) { return std::to_string(static_cast<int>(type)); }
  const Value* note(const std::string& call, const Value* parent) {
    calls.push_back(call);
    lastParent = parent;
    return substitute;
  }

  // Null means that the callback has no substitute to offer.
  const Value* substitute = nullptr;
  bool rejects = false;
  std::vector<std::string> calls{};
  std::vector<int32_t> codes{};
  const Value* lastParent = nullptr;
};

TEST_F(ValueTest, SubstitutesComeFromTheTreeFirstAndFromNullAccessFirst) {
  const Tree answers("[1,2,3,4]");
  Listener listeners[4];
  // Listener number i answers with i + 1, so the number that is read tells which callback was
  // asked.
  for (size_t index = 0; index < std::size(listeners); ++index) {
    listeners[index].substitute = &answers[index];
  }
  Tree tree(R"({"inner":{"text":"x"}})");
  const auto readNullAndText = [&] {
    // The first read meets a missing member and so a null access, the second meets a string where
    // an integer is wanted and so a mismatch.
    return std::pair(tree["absent"].getInteger(), tree["inner"]["text"].getInteger());
  };
  using Read = std::pair<int64_t, int64_t>;

  ASSERT_EQ(library_.setTypeMismatchCallback(Listener::onMismatch, &listeners[0]), 0);
  // Without a null access callback, the mismatch callback answers for null values too.
  EXPECT_EQ(readNullAndText(), Read(1, 1));
  ASSERT_EQ(library_.setNullAccessCallback(Listener::onNull, &listeners[1]), 0);
  EXPECT_EQ(readNullAndText(), Read(2, 1));
  ASSERT_EQ(tree.setTypeMismatchCallback(Listener::onMismatch, &listeners[2]), 0);
  // The tree's mismatch callback now wins both reads, even the null access for which the library
  // has a more specific callback. The owner of the callback counts before its kind.
  EXPECT_EQ(readNullAndText(), Read(3, 3));
  ASSERT_EQ(tree.setNullAccessCallback(Listener::onNull, &listeners[3]), 0);
  EXPECT_EQ(readNullAndText(), Read(4, 3));
  // For a missing member the parent is the container that was searched, for a mismatch it is the
  // container that holds the value.
  EXPECT_EQ(listeners[3].lastParent, &tree);
  EXPECT_EQ(listeners[2].lastParent, &tree["inner"]);

  listeners[3].substitute = nullptr;
  // Null removes the tree's mismatch callback, so the text read falls back to the library's and
  // gives 1. The null read stops at the tree's null access callback, which offers nothing, and
  // gives 0 instead of going on to the library's 2.
  ASSERT_EQ(tree.setTypeMismatchCallback(nullptr, nullptr), 0);
  EXPECT_EQ(readNullAndText(), Read(0, 1)) << "the first callback's answer is final";
}

TEST_F(ValueTest, ASubstituteIsAskedForOnceAndMustFit) {
  const Value no(false);
  Listener listener{.substitute = &no};
  // The substitute is a boolean, so it fits toBoolean alone. For the other getters it is turned
  // down without a second question, and they give their defaults.
  Tree tree("[5,null]");
  tree.setTypeMismatchCallback(Listener::onMismatch, &listener);
  tree.setNullAccessCallback(Listener::onNull, &listener);
  EXPECT_EQ(tree[0].getUInteger(), 5u);
  EXPECT_TRUE(tree[0].getString().empty());
  EXPECT_EQ(tree[1].getUInteger(), 0u);
  // Five would count as true, so false proves that the substitute was used.
  EXPECT_FALSE(tree[0].toBoolean());
  // toBoolean asks the mismatch callback even for a null value, so the last call is noted as
  // "mismatch 1" and not as "null 1".
  EXPECT_FALSE(tree[1].toBoolean());
  EXPECT_THAT(listener.calls, ElementsAre("mismatch 5", "null 3", "mismatch 1", "mismatch 1"));
}

TEST_F(ValueTest, FailedLookupsAreReportedOnce) {
  Listener global;
  Listener local;
  ASSERT_EQ(library_.setErrorCallback(Listener::onError, &global), 0);
  Tree tree(R"({"b":[1,2,3],"a":"text"})");
  // The copy is a root of its own without a callback, so its failures go to the library's callback
  // and those of the tree to the local one.
  const Value copy(tree);
  ASSERT_EQ(tree.setErrorCallback(Listener::onError, &local), 0);

  for (const Value* root : {static_cast<const Value*>(&tree), &copy}) {
    // Members are ordered by key and not as they were written, so index 1 is "b".
    EXPECT_EQ((*root)[1][2].getInteger(), 3);
    // find and elementAt answer with a null pointer and report nothing. Of the lookups by operator
    // below, the one with a storage-less key stays silent too, and the chain that starts at "x" is
    // reported for its first step alone.
    EXPECT_EQ(root->find("x"), nullptr);
    EXPECT_EQ(root->elementAt(2), nullptr);
    (*root)[String(NoStorage{})];
    (*root)["x"]["y"][0];
    (*root)["a"][0];
    (*root)["b"][3];
    (*root)["b"][String("z")];
    EXPECT_EQ((*root)[String("a")].getString().view(), "text");
    const Listener& listener = root == &copy ? global : local;
    EXPECT_THAT(listener.calls, ElementsAre("x", "0", "3", "z"));
    EXPECT_THAT(listener.codes,
                ElementsAre(QEV_JSON_ERROR_KEY_NOT_FOUND, QEV_JSON_ERROR_NOT_A_CONTAINER,
                            QEV_JSON_ERROR_INDEX_OUT_OF_RANGE, QEV_JSON_ERROR_NOT_AN_OBJECT));
    // The last failure was the key "z" inside the array "b". The callback gets the parent of the
    // value that was searched, which is the root.
    EXPECT_EQ(listener.lastParent, root);
  }
}

TEST_F(ValueTest, CallbackSettersCheckTheirConditions) {
  Listener first;
  Listener second;
  EXPECT_EQ(library_.setNullAccessCallback(nullptr, nullptr), QEV_JSON_ERROR_INVALID_ARGUMENT);
  // The mode is checked before the function pointer, so this is not reported as an invalid
  // argument.
  EXPECT_EQ(library_.setSpecialFloatCallback(nullptr, nullptr),
            QEV_JSON_ERROR_PARAMETER_MODE_REQUIRED);
  EXPECT_EQ(library_.setNullAccessCallback(Listener::onNull, &first), 0);
  EXPECT_EQ(library_.setNullAccessCallback(Listener::onNull, &second),
            QEV_JSON_ERROR_CALLBACK_ALREADY_SET);
  // This is noted as "null 4". After the restart the callback is gone, so the getArray below adds
  // nothing.
  Value().getReal();
  restart(kGeometricGrowth);
  Value().getArray();
  EXPECT_THAT(first.calls, ElementsAre("null 4"));

  Tree tree("[0]");
  EXPECT_EQ(tree.elementAt(0)->setErrorCallback(nullptr, nullptr), QEV_JSON_ERROR_NOT_ROOT);
  EXPECT_EQ(tree.setSpecialFloatCallback(nullptr, nullptr), QEV_JSON_ERROR_PARAMETER_MODE_REQUIRED);
  // Wherever among these points the memory runs out, the setter has to report it and leave nothing
  // behind.
  for (const int nth : {1, 2, 3}) {
    allocator_.failAt(nth);
    EXPECT_EQ(Value().setErrorCallback(Listener::onError, &second), QEV_JSON_ERROR_NOMEM);
  }

  Value demoted;
  EXPECT_EQ(demoted.setNullAccessCallback(Listener::onNull, &second), 0);
  // A value that gets a parent is no longer a root and loses its callbacks for good. Taking the
  // parent away again does not bring them back.
  demoted.setParent(&tree);
  demoted.setParent(nullptr);
  demoted.getReal();
  EXPECT_THAT(second.calls, IsEmpty());
  // Termination must free the context that this gives the shared null value.
  EXPECT_EQ(Array().front().setErrorCallback(Listener::onError, &second), 0);
}

TEST_F(ValueTest, SpecialFloatsFollowTheMode) {
  const struct {
    SpecialFloatMode mode;
    ValueType stored;
    const char* text;
  } cases[] = {
      {SpecialFloatMode::kString, kString, R"("inf""-inf""nan")"},
      {SpecialFloatMode::kNull, kNull, "nullnullnull"},
      {SpecialFloatMode::kDouble, kReal, "inf-infnan"},
  };
  for (const auto& [mode, stored, text] : cases) {
    // The mode is fixed when the library starts, so each case needs a restart.
    restartInParameterMode(mode);
    std::string whenStored;
    std::string whenWritten;
    std::string whenMoved;
    for (const double number : {HUGE_VAL, -HUGE_VAL, std::nan("")}) {
      // Writing through the pointer goes past the setter and its conversion. The raw number stays
      // in the value until it is serialized, copied or moved, and each of these three has to apply
      // the mode by itself.
      Value value(kReal);
      *value.getRealPointer() = number;
      whenWritten += textOf(value);
      const Value copy(value);
      EXPECT_EQ(copy.getType(), stored);
      whenStored += textOf(copy);
      Value moved;
      moved.moveFrom(value);
      EXPECT_EQ(moved.getType(), stored);
      // The source ends up null even when the number was converted on its way.
      EXPECT_EQ(value.getType(), kNull);
      whenMoved += textOf(moved);
    }
    EXPECT_EQ(whenStored, text);
    EXPECT_EQ(whenWritten, text);
    EXPECT_EQ(whenMoved, text);
  }
}

TEST_F(ValueTest, TheSpecialFloatCallbackReplacesOrRejects) {
  restartInParameterMode(SpecialFloatMode::kDouble);
  Tree tree("[1,inf]");
  const Tree substitute(R"({"was":nan})");
  Listener listener{.substitute = &substitute};
  ASSERT_EQ(library_.setSpecialFloatCallback(Listener::onSpecialFloat, &listener), 0);
  // The NaN inside the substitute is written as it is, without another question. Otherwise a
  // callback that answers with a special float would never come to an end.
  EXPECT_EQ(textOf(tree), R"([1,{"was":nan}])");
  EXPECT_EQ(listener.lastParent, &tree);

  listener.rejects = true;
  String text;
  EXPECT_EQ(tree.serialize(text), QEV_JSON_ERROR_SPECIAL_FLOAT_REJECTED);
  // What was written before the rejection stays in the string. The comma belongs to the refused
  // element and is missing.
  EXPECT_EQ(text.view(), "[1");

  Value value;
  int32_t result = 0;
  value.setReal(-HUGE_VAL, &result);
  EXPECT_EQ(result, QEV_JSON_ERROR_SPECIAL_FLOAT_REJECTED);
  // The rejection is reported through the result, but the substitute is stored all the same.
  EXPECT_TRUE(std::isnan(value["was"].getReal()));
  value.set(HUGE_VAL);
  // Operation 0 stands for serializing and 1 for storing.
  EXPECT_THAT(listener.calls, ElementsAre("0 inf", "0 inf", "1 -inf", "1 inf"));
}

// An insertion stores a copy, which it then moves into place: the callback hears of both.
TEST_F(ValueTest, InsertionsAskTheSpecialFloatCallbackAboutTheValueMovedIn) {
  restartInParameterMode(SpecialFloatMode::kDouble);
  const std::pair<const char*, void (*)(Value&, const Value&)> insertions[] = {
      {"[]", [](Value& list, const Value& value) { list.getArrayPointer()->push_back(value); }},
      {"[]", [](Value& list, const Value& value) { list.getArrayPointer()->push_front(value); }},
      {"[0]",
       [](Value& list, const Value& value) {
         Array& array = *list.getArrayPointer();
         array.insert(array.begin(), value);
       }},
      {"{}",
       [](Value& list, const Value& value) {
         list.getObjectPointer()->insert(KeyValue(String("key"), value));
       }},
  };
  // The answer is itself a special float, so the copy that is moved into place raises a second
  // question, "1 nan" after "1 inf".
  Value notANumber(kReal);
  *notANumber.getRealPointer() = std::nan("");
  const Value infinity(HUGE_VAL);
  for (const auto& [container, insert] : insertions) {
    SCOPED_TRACE(container);
    Tree tree(std::string(R"({"list":)") + container + "}");
    Listener listener{.substitute = &notANumber};
    // The callback belongs to the tree and not to the library, so copies made outside the tree,
    // such as the returned substitute, do not add calls.
    ASSERT_EQ(tree.setSpecialFloatCallback(Listener::onSpecialFloat, &listener), 0);
    Value& list = *tree.find("list");
    insert(list, infinity);
    EXPECT_THAT(listener.calls, ElementsAre("1 inf", "1 nan"));
    EXPECT_EQ(listener.lastParent, &list);
    EXPECT_TRUE(std::isnan(list[0].getReal()));
  }
}

TEST_F(ValueTest, SerializesDoubles) {
  // Whole numbers are written without a fraction, others with six digits. 16777217 is 2^24 + 1,
  // which a 32-bit float cannot hold, and loses its last unit, while 2147483649, beyond the range
  // of int, keeps all its digits. The infinities become plus and minus 2147483647.
  const std::pair<double, const char*> plain[] = {
      {0.5, "0.500000"},
      {2.0, "2"},
      {-1e-9, "-0"},
      {16777217.0, "16777216"},
      {2147483649.0, "2147483649"},
      {1e10, "10000000000"},
      {-1e300, "-1.0000000000000001e+300"},
      {HUGE_VAL, "2147483647"},
      {-HUGE_VAL, "-2147483647"},
      {std::nan(""), "null"},
  };
  for (const auto& [number, text] : plain) {
    EXPECT_EQ(textOf(number), text);
  }
  restartInParameterMode(SpecialFloatMode::kDouble);
  // In parameter mode numbers get up to 17 significant digits, enough to read back the same
  // double.
  const std::pair<double, const char*> exact[] = {
      {0.1, "0.10000000000000001"},
      {2.0, "2"},
      {1e20, "1e+20"},
      {-2.2250738585072014e-308, "-2.2250738585072014e-308"},
  };
  for (const auto& [number, text] : exact) {
    EXPECT_EQ(textOf(number), text);
  }
}

TEST_F(ValueTest, EscapesStringsExceptInToText) {
  String bytes;
  // The length is given because the first byte is a zero, which would end a C string. The byte
  // 0x7F is escaped like a control character, while 0xC3 passes through although it is no complete
  // UTF-8 sequence.
  bytes.append("\0\x01\b\t\n\f\r\x1F \"/\\\x7F\xC3", 14);
  EXPECT_EQ(textOf(bytes), R"("\u0000\u0001\b\t\n\f\r\u001f \"\/\\\u007f)"
                           "\xC3\"");

  String text;
  const Tree values(R"(["a\"b",[1],{},-9223372036854775808,18446744073709551615,false,null])");
  for (const Value& value : values.getArray()) {
    // toText appends, so the texts gather in one string. A string comes without quotes or escapes,
    // and a container is only named.
    value.toText(text);
    text += " ";
  }
  EXPECT_EQ(text.view(), "a\"b array object -9223372036854775808 18446744073709551615 false null ");
}

TEST_F(ValueTest, SerializesPieceByPieceUntilTheSinkRefuses) {
  struct Sink {
    static int32_t receive(String& text, void* self) {
      auto& sink = *static_cast<Sink*>(self);
      sink.seen.emplace_back(text.view());
      // A negative answer stops the serialization. With refuseAt at 0 this never happens, as at
      // least one piece has been seen by then.
      return sink.seen.size() == sink.refuseAt ? -5 : 1;
    }
    size_t refuseAt = 0;
    std::vector<std::string> seen{};
  };
  const Tree tree(R"({"b":[1,true,null],"a":"x/y"})");
  Sink pieces;
  EXPECT_EQ(tree.serialize(Sink::receive, &pieces), 1);
  // A key travels in one piece with its comma and with the value or the bracket that follows it.
  EXPECT_THAT(pieces.seen,
              ElementsAre("{", R"("a":"x\/y")", R"(,"b":[)", "1", ",true", ",null", "]", "}"));
  // Refusing at each piece in turn shows that no further piece is sent after a refusal, closing
  // brackets included.
  for (size_t refuseAt = 1; refuseAt <= pieces.seen.size(); ++refuseAt) {
    Sink refusing{refuseAt};
    EXPECT_EQ(tree.serialize(Sink::receive, &refusing), -5);
    EXPECT_EQ(refusing.seen.size(), refuseAt);
  }

  Sink progress{.refuseAt = 2};
  String out("kept:");
  EXPECT_EQ(tree["b"].serialize(out, Sink::receive, &progress), -5);
  // With an output string the sink sees the whole text so far, including what the string held
  // before, and not the single pieces.
  EXPECT_THAT(progress.seen, ElementsAre("kept:[", "kept:[1"));
  EXPECT_EQ(tree.serialize(nullptr, nullptr), QEV_JSON_ERROR_INVALID_ARGUMENT);
}

}  // namespace
}  // namespace qev::Json::test
