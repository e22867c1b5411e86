// Start-up, allocators, and what happens when memory runs out.
#include <functional>
#include <latch>
#include <thread>

#include "qev/host/kernel.h"
#include "support.h"

namespace qev::Json::test {
namespace {

using testing::AnyOf;
using LibraryTest = JsonTest;

TEST_F(LibraryTest, BelongsToOneInitializerAtATime) {
  const AllocatorConfig config{&allocator_, nullptr, 0};
  Initializer other;
  // The fixture has already initialised library_, so a second call is refused even on the same
  // object.
  EXPECT_EQ(library_.initialize(config), QEV_JSON_ERROR_ALREADY_INITIALIZED);
  EXPECT_EQ(other.initialize(InitParams()), QEV_JSON_ERROR_ALREADY_INITIALIZED);
  EXPECT_EQ(other.initialize(config, /*growthMode=*/0), QEV_JSON_ERROR_ALREADY_INITIALIZED);
  EXPECT_EQ(other.terminate(), QEV_JSON_ERROR_NOT_INITIALIZED);
  EXPECT_EQ(other.setErrorCallback(nullptr, nullptr), QEV_JSON_ERROR_NOT_INITIALIZED);
  // Zero means yes here; the negative answer is an error code.
  EXPECT_EQ(isInitialized(), 0);
  {
    // The block frees the string before the library is terminated below. Its capacity shows
    // whether the refused call with growth mode 0 had any effect.
    String grown;
    grown.append("abc");
    EXPECT_EQ(grown.capacity(), 20u) << "a refused call changed the growth mode";
  }

  EXPECT_EQ(library_.terminate(), 0);
  EXPECT_EQ(library_.terminate(), QEV_JSON_ERROR_NOT_INITIALIZED);
  // The temporary lives until the end of this statement, so the library is already terminated when
  // the next line asks.
  EXPECT_EQ(Initializer().initialize(config), 0);
  EXPECT_EQ(isInitialized(), QEV_JSON_ERROR_NOT_INITIALIZED) << "its destructor terminates";
}

TEST_F(LibraryTest, RefusesBadRecords) {
  library_.terminate();
  // An empty AllocatorConfig counts as lack of memory, whereas InitParams without an allocator is
  // an invalid argument.
  EXPECT_EQ(library_.initialize(AllocatorConfig()), QEV_JSON_ERROR_NOMEM);
  InitParams params;
  EXPECT_EQ(params.getSpecialFloatMode(), SpecialFloatMode{2});
  EXPECT_EQ(library_.initialize(params), QEV_JSON_ERROR_INVALID_ARGUMENT);
  params.setAllocator(&allocator_, nullptr);
  // The allocator is now present, which leaves the mode as the reason for the refusal.
  params.setSpecialFloatMode(SpecialFloatMode{3});
  EXPECT_EQ(library_.initialize(params), QEV_JSON_ERROR_INVALID_ARGUMENT);
}

TEST_F(LibraryTest, IsHarmlessWhileUninitialised) {
  library_.terminate();
  // Without the library there is no allocator for the text, so the value stays null.
  Value value("text");
  String text;
  EXPECT_EQ(value.getType(), ValueType::kNull);
  EXPECT_STREQ(value["a"][0].getString().c_str(), "");
  EXPECT_EQ(value.getArray().begin(), value.getArray().end());
  EXPECT_EQ(value.getObject().size(), 0u);
  // These calls also carry a null reader, an empty path or a null output function. The expected
  // code shows that the missing initialisation is reported ahead of those.
  for (const int32_t result :
       {parse(value, "1"), Parser::parse(value, nullptr, nullptr), Parser::parseFromFile(value, ""),
        value.serialize(text), value.serialize(nullptr, nullptr),
        value.setErrorCallback(nullptr, nullptr), library_.setErrorCallback(nullptr, nullptr)}) {
    EXPECT_EQ(result, QEV_JSON_ERROR_NOT_INITIALIZED);
  }
}

TEST_F(LibraryTest, FailedStartUpGivesEverythingBack) {
  library_.terminate();
  const AllocatorConfig config{&allocator_, nullptr, 0};
  // Fails the first and then the second mutex creation, so the second round has one mutex to give
  // back.
  for (const int nth : {1, 2}) {
    const host::CallFault fault("kernel::createMutex", kernel::kErrorNoMemory, nth);
    EXPECT_EQ(library_.initialize(config), QEV_JSON_ERROR_NOMEM);
  }
  // Fails a later allocation in each round until start-up gets through without meeting the
  // failure. The checks at the top look at what the previous attempt left behind: no blocks, no
  // handles and no initialised library.
  for (int nth = 1;; ++nth) {
    EXPECT_EQ(allocator_.liveBlocks, 0);
    EXPECT_THAT(host::liveHandles(), testing::IsEmpty());
    EXPECT_EQ(isInitialized(), QEV_JSON_ERROR_NOT_INITIALIZED);
    allocator_.failAt(nth);
    const int32_t result = library_.initialize(config);
    if (allocator_.refused == 0) {
      EXPECT_EQ(result, 0);
      break;
    }
    ASSERT_EQ(result, QEV_JSON_ERROR_NOMEM);
    // When the very first allocation fails, the allocator is not notified; for later ones it hears
    // exactly once.
    EXPECT_EQ(allocator_.notified, nth == 1 ? 0 : 1);
  }
}

TEST_F(LibraryTest, AllocatesThroughPlainFunctions) {
  AllocatorFunctions functions{
      [](size_t size, void* self) { return static_cast<Allocator*>(self)->allocate(size, self); },
      [](void* block, void* self) { static_cast<Allocator*>(self)->deallocate(block, self); }};
  // Filled with non-null values first, so that the check below proves makeAllocatorConfig() clears
  // the record when called too late.
  AllocatorConfig config{&allocator_, &allocator_, 1};
  makeAllocatorConfig(&config, &functions, &allocator_, 64);
  EXPECT_THAT(config, testing::FieldsAre(nullptr, nullptr, 0)) << "while initialised";

  library_.terminate();
  InitParams params;
  // The deallocate member is left null, and an incomplete set of functions must not produce an
  // allocator.
  const AllocatorFunctions incomplete{functions.allocate};
  params.setAllocatorFunctions(&incomplete, &allocator_);
  EXPECT_EQ(params.getAllocator(), nullptr);

  params.setAllocatorFunctions(&functions, &allocator_);
  ASSERT_EQ(library_.initialize(params), 0);
  const host::PrintCapture printed;
  // The construction of String() takes the first allocation, so the second, refused one is the
  // reserve() whose size appears in the message.
  allocator_.failAt(2);
  String().reserve(1234);
  params.getAllocator()->notifyError(0x2A, 0, nullptr);
  const std::string defaultTexts =
      "[libQevJson] Allocation Fail. size = 1234\n[libQevJson] unknown notification[0x2a]\n";
  EXPECT_EQ(printed.text(), defaultTexts);

  library_.terminate();
  // With a notifyError function supplied, failures go to it and the default text is no longer
  // printed, which is why the captured output must stay unchanged to the end.
  functions.notifyError = [](int32_t code, size_t size, void* self) {
    static_cast<Allocator*>(self)->notifyError(code, size, self);
  };
  makeAllocatorConfig(&config, &functions, &allocator_, 64);
  EXPECT_EQ(config.fileBufferSize, 64u);
  ASSERT_EQ(library_.initialize(config), 0);
  allocator_.failAt(1);
  EXPECT_FALSE(String().hasStorage());
  EXPECT_EQ(allocator_.notified, 1);
  EXPECT_EQ(printed.text(), defaultTexts);
}

TEST_F(LibraryTest, AFailureOnAnotherThreadFailsAnOpenParseAndIsThenForgotten) {
  const auto read = [](char* byte, void* allocator) {
    // The other thread is joined before the reader returns, so its failed allocation certainly
    // falls within the open parse.
    std::thread([allocator] {
      static_cast<TestAllocator*>(allocator)->failAt(1);
      const String unrelated;
    }).join();
    *byte = '1';
    // The reader reports a parse error of its own, but the memory failure must take precedence in
    // the result.
    return QEV_JSON_ERROR_PARSE;
  };
  Value root;
  EXPECT_EQ(Parser::parse(root, read, &allocator_), QEV_JSON_ERROR_NOMEM);
  // This failure happens while no parse is open, and the parse that follows must not inherit it.
  allocator_.failAt(1);
  EXPECT_FALSE(String().hasStorage());
  EXPECT_EQ(parse(root, "[1]"), 0);
}

TEST_F(LibraryTest, ThreadsWorkSideBySideAndLoseNoCallback) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 200;
  int reports = 0;  // guarded by the library
  library_.setErrorCallback([](int32_t, const String*, const size_t*, const Value*, const Value*,
                               void* count) { ++*static_cast<int*>(count); },
                            &reports);
  std::latch start(kThreads);
  std::vector<std::jthread> threads;
  for (int index = 0; index < kThreads; ++index) {
    threads.emplace_back([&start] {
      // Holds the threads until all have arrived, so that their work overlaps.
      start.arrive_and_wait();
      for (int round = 0; round < kRounds; ++round) {
        const Tree tree(R"({"a":[1,"x"]})");
        EXPECT_EQ(textOf(Value(tree["a"])), R"([1,"x"])");
        // Two lookups fail in this chain but one report is due, because the null returned for
        // "absent" is silent. Over all threads that makes 4 * 200 = 800 reports.
        EXPECT_EQ(tree["absent"]["deeper"].getInteger(), 0);
      }
    });
  }
  // Destroying the jthreads joins them, so the counter is final before it is read.
  threads.clear();
  EXPECT_EQ(reports, kThreads * kRounds);
}

// Written exactly as the serializer writes it, with sorted keys and six decimals, so the tests can
// compare output with this text directly.
constexpr char kDocument[] =
    R"({"":[],"a key longer than the first block":[-1,0.500000,"tab\tbed",{"k":[true,"v"]}],)"
    R"("n":null,"o":{"p":{},"q":""}})";
constexpr char kOldObject[] = R"({"old":[1]})";

class OutOfMemoryTest : public JsonTest {
 protected:
  // Runs `operation` on a fresh tree of `text` with each of its allocations failing in turn, alone
  // and together with all later ones, and at last with none failing. `check` is told which it was.
  void sweep(std::string_view text, const std::function<void(Value&)>& operation,
             const std::function<void(const Value&, bool failed)>& check) {
    const int blocksBefore = allocator_.liveBlocks;
    for (const bool forGood : {false, true}) {
      bool failed = true;
      for (int nth = 1; failed && !HasFailure(); ++nth) {
        SCOPED_TRACE(testing::Message() << "allocation " << nth << (forGood ? " onwards" : ""));
        // The previous round's tree has been destroyed by now, so any extra block is a leak from
        // its operation.
        EXPECT_EQ(allocator_.liveBlocks, blocksBefore);
        Tree tree(text);
        // Armed after the tree is built, so the count starts with the operation's own allocations.
        allocator_.failAt(nth, forGood);
        operation(tree);
        // Memory has to be back before the check, which may allocate for itself, as textOf() does.
        allocator_.recover();
        // A round without a refusal means nth has passed the operation's last allocation, and this
        // ends the inner loop.
        failed = allocator_.refused > 0;
        // Success in the first round would mean that no failure was ever exercised.
        EXPECT_TRUE(failed || nth > 1) << "the operation allocates nothing";
        EXPECT_EQ(allocator_.notified.load(), allocator_.refused.load());
        check(tree, failed);
      }
    }
  }

  // `before` and `after` must be in the serializer's own form, since they are compared with its
  // output.
  void expectAllOrNothing(const std::string& before, const std::string& after,
                          const std::function<void(Value&)>& operation) {
    sweep(before, operation, [&](const Value& tree, bool failed) {
      EXPECT_EQ(textOf(tree), failed ? before : after);
    });
  }
};

TEST_F(OutOfMemoryTest, ParsingNeverReportsAFalseSuccess) {
  // The second text's first token is a long number, so its scratch text is allocated anew.
  for (const std::string_view document :
       {std::string_view(kDocument), std::string_view("-1234567890123456789")}) {
    SCOPED_TRACE(document);
    int32_t result = 0;
    const auto parseIntoNewRoot = [&](Value& tree) {
      // Parses into an element of an existing tree, so a failure must also leave the surrounding
      // array usable.
      result = parse(*tree.elementAt(0), document);
    };
    sweep("[0]", parseIntoNewRoot, [&](const Value& tree, bool failed) {
      EXPECT_EQ(result, failed ? QEV_JSON_ERROR_NOMEM : 0);
      // Lookups have to work even in what a failed parse leaves behind.
      EXPECT_EQ(tree[0]["absent"].getType(), ValueType::kNull);
      EXPECT_TRUE(failed || textOf(tree[0]) == document);
    });
  }
}

TEST_F(OutOfMemoryTest, SerializingStopsAtTheFirstLoss) {
  const auto sweepSerialization = [this](const std::string& document) {
    int32_t result = 0;
    std::string text;
    const auto serialize = [&](Value& tree) {
      String out;
      result = tree.serialize(out);
      // Copied out because the String is gone by the time the check runs.
      text = out.view();
    };
    sweep(document, serialize, [&](const Value&, bool failed) {
      EXPECT_EQ(result, failed ? QEV_JSON_ERROR_NOMEM : 0);
      // After a failure the output must be a prefix of the full text, possibly empty. A piece
      // skipped in the middle, with later ones still written, would break this comparison.
      EXPECT_EQ(text, failed ? document.substr(0, text.size()) : document);
    });
  };
  // Without geometric growth, almost every append to the output allocates.
  restart(/*growthMode=*/0);
  sweepSerialization(kDocument);
  restartInParameterMode(SpecialFloatMode::kDouble);
  sweepSerialization("[-inf]");
}

TEST_F(OutOfMemoryTest, CopiesAndAssignmentsAreAllOrNothing) {
  // The sources are built before any sweep, so their blocks are part of its baseline.
  const Tree source(kDocument);
  const std::string document = kDocument;
  const Tree list("[" + document + "]");
  expectAllOrNothing(kOldObject, document, [&](Value& tree) { tree = source; });
  expectAllOrNothing("7", document, [&](Value& tree) { tree = source; });
  expectAllOrNothing(R"("old")", R"("new")", [](Value& tree) { tree.set("new"); });
  expectAllOrNothing(kOldObject, document,
                     [&](Value& tree) { tree.getObjectPointer()->assign(source.getObject()); });
  expectAllOrNothing("[1]", "[" + document + "]",
                     [&](Value& tree) { tree.getArrayPointer()->assign(list.getArray()); });
  // The temporary copy can fail too. It then has no storage, and set() ignores it, which leaves
  // the 7 in place.
  expectAllOrNothing("7", document, [&](Value& tree) { tree.set(Object(source.getObject())); });
  expectAllOrNothing("[1]", "[1," + document + "]",
                     [&](Value& tree) { tree.getArrayPointer()->push_back(source); });
  expectAllOrNothing("[1]", "[" + document + ",1]",
                     [&](Value& tree) { tree.getArrayPointer()->push_front(source); });
  expectAllOrNothing(R"([["a"],{"b":1}])", R"([{"b":1},["a"]])",
                     [](Value& tree) { tree.elementAt(0)->swap(*tree.elementAt(1)); });
}

TEST_F(OutOfMemoryTest, InsertionsLeaveAtMostANullBehind) {
  const KeyValue member("new", Tree(R"(["x"])"));
  sweep(
      "[1]",
      [&](Value& tree) { tree.getArrayPointer()->insert(tree.getArray().begin(), member.value); },
      [](const Value& tree, bool failed) {
        if (failed) {
          // Inserting is not all or nothing: the failure may strike before the new slot exists or
          // while the value is copied into it, and in the second case a null remains.
          EXPECT_THAT(textOf(tree), AnyOf("[1]", "[null,1]"));
        } else {
          EXPECT_EQ(textOf(tree), R"([["x"],1])");
        }
      });
  sweep(
      kOldObject, [&](Value& tree) { tree.getObjectPointer()->insert(member); },
      [](const Value& tree, bool failed) {
        if (failed) {
          EXPECT_THAT(textOf(tree), AnyOf(kOldObject, R"({"new":null,"old":[1]})"));
        } else {
          EXPECT_EQ(textOf(tree), R"({"new":["x"],"old":[1]})");
        }
      });
  // Assigning true needs no memory, so once the member exists nothing can fail, and this insertion
  // is all or nothing.
  expectAllOrNothing(kOldObject, R"({"new":true,"old":[1]})", [](Value& tree) {
    (*tree.getObjectPointer())["new"] = true;
    // When no member could be made, the assignment had no real target. This lookup checks that the
    // true did not end up in the shared null.
    EXPECT_EQ(Value()["absent"].getType(), ValueType::kNull);
  });
}

TEST_F(OutOfMemoryTest, ReadingAllocatesNothing) {
  const Tree tree(R"({"list":[1,2,3],"map":{"a":10,"b":20}})");
  allocator_.exhaust();
  // The missing chain gives 0 and the second member of the map gives 20. The loops add 1 + 2 + 3 =
  // 6 and 10 + 20 = 30, for a total of 56.
  uint64_t sum = tree["absent"]["deeper"][4].getUInteger() + tree["map"][1].getUInteger();
  for (const Value& element : tree["list"].getArray()) {
    sum += element.getUInteger();
  }
  for (const auto& [key, value] : tree["map"].getObject()) {
    sum += value.getUInteger();
  }
  EXPECT_EQ(sum, 56u);
  // All allocations would have been refused, so a count of zero proves that none was attempted.
  EXPECT_EQ(allocator_.refused, 0);
}

}  // namespace
}  // namespace qev::Json::test
