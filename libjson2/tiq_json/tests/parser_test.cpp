#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "qev/platform/kernel.h"
#include "qev/platform/libc.h"
#include "sample_texts.h"
#include "support.h"

namespace qev::Json::test {
namespace {

using namespace std::string_view_literals;
using ParserTest = JsonTest;

struct TextCase {
  std::string_view text;
  std::string_view tree;
};

constexpr TextCase kAccepted[] = {
    {" \t\r\n[ ] ", "[]"},
    {"{ }", "{}"},
    {R"({ "b" : [ true , false , null ] , "a" : { "" : [[]] } })",
     R"({"a":{"":[[]]},"b":[true,false,null]})"},
    {"[1,2]x", "[1,2]"},
    {"1 2", "1"},
    {"nullable", "null"},
    {"1d3", "1"},
    {"[007,-,1e,1-2,--3.,1.e2]", "[7,0,0,1,3,100]"},
    {R"({"a":"x","a":"y"})", R"({"a":"y"})"},
    {R"({"a":[1,2],"a":[3],"b":{"c":1},"b":null})", R"({"a":[3],"b":null})"},
};

// With what had been built when the parser stopped.
constexpr TextCase kRefused[] = {
    {"", "null"},
    {" \n", "null"},
    {"\f1", "null"},
    {"\0 1"sv, "null"},
    {"\xEF\xBB\xBF{}", "null"},
    {"+1", "null"},
    {"tru", "null"},
    {"nan", "null"},
    {"inf", "null"},
    {"[-inf]", "[0]"},
    {"[1,]", "[1,null]"},
    {"[1 2]", "[1]"},
    {"[[]1]", "[[]]"},
    {"[1}", "[1]"},
    {"[1,[2", "[1,[2]]"},
    {"{,}", "{}"},
    {"{a:1}", "{}"},
    {R"({"a" 1})", "{}"},
    {R"({"a":})", R"({"a":null})"},
    {R"({"a":1,})", R"({"a":1})"},
    {R"("ab)", R"("ab")"},
    {"\"a\nb\"", R"("a")"},
    {R"("a\)", R"("a")"},
    {R"("\x41")", R"("")"},
    {R"("\u12g4")", R"("")"},
    {R"("\ude00")", R"("")"},
    {R"("\ud83d")", R"("")"},
    {R"("\ud83d\u0041")", R"("")"},
};

TEST_F(ParserTest, BuildsTreesAndReplacesWhatTheRootHeld) {
  Tree root(R"({"old":["content"]})");
  for (const auto& [text, tree] : kAccepted) {
    EXPECT_EQ(parse(root, text), 0) << text;
    EXPECT_EQ(textOf(root), tree) << text;
  }
  for (const auto& [text, tree] : kRefused) {
    EXPECT_EQ(parse(root, text), QEV_JSON_ERROR_PARSE) << text;
    EXPECT_EQ(textOf(root), tree) << text;
  }
}

TEST_F(ParserTest, DecodesStrings) {
  const TextCase cases[] = {
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u007f\u0080\u00E9\u07ff")", "\x7F\xC2\x80\xC3\xA9\xDF\xBF"},
      {R"("\u0800\ud7ff\ue000\uffff")", "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"},
      {R"("\ud800\udc00\ud83d\ude00\udbff\udfff")",
       "\xF0\x90\x80\x80\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
      {R"("a\u0000z")", "az"},
      {"\"\xFF\xC3\x7F\"", "\xFF\xC3\x7F"},
  };
  for (const auto& [text, bytes] : cases) {
    EXPECT_EQ(Tree(text).getString().view(), bytes) << text;
  }
}

TEST_F(ParserTest, ChoosesTheKindOfANumber) {
  const struct {
    const char* text;
    ValueType type;
    int64_t integer;
    double real;
  } cases[] = {
      {"0", ValueType::kUInteger, 0, 0},
      {"18446744073709551615", ValueType::kUInteger, -1, 0},
      {"-0", ValueType::kInteger, 0, 0},
      {"-", ValueType::kInteger, 0, 0},
      {"-9223372036854775808", ValueType::kInteger, INT64_MIN, 0},
      {"-9223372036854775809", ValueType::kReal, 0, -9223372036854775809.0},
      {"18446744073709551616", ValueType::kReal, 0, 18446744073709551616.0},
      {"30000000000000000000", ValueType::kReal, 0, 3e19},
      {"1.5e2", ValueType::kReal, 0, 150},
      {"2E-1", ValueType::kReal, 0, 0.2},
      {"1e", ValueType::kReal, 0, 0},
  };
  for (const auto& [text, type, integer, real] : cases) {
    const Tree number(text);
    EXPECT_EQ(number.getType(), type) << text;
    EXPECT_EQ(number.getInteger(), integer) << text;
    EXPECT_DOUBLE_EQ(number.getReal(), real) << text;
  }
}

TEST(StringToReal, FollowsItsOwnStepsToTheLastBit) {
  const std::pair<const char*, double> cases[] = {
      {nullptr, 0},
      {" \t\v-+-2.5x", 2.5},
      {"-.5", -0.5},
      {"-.", 0},
      {"1d3", 1000},
      {"5e+", 0},
      {"0.12", 0.12000000000000001},  // 0.1 + 0.02, which is not the double nearest to 0.12
      {"1e25", 9.9999999999999988e24},
      {"-1e99999999999999999999", -INFINITY},
      {"1e-4294967297", 0},
      {"0e2147483647", 0},
  };
  for (const auto& [text, number] : cases) {
    EXPECT_EQ(stringToReal(text), number) << (text ? text : "null");
  }
}

TEST_F(ParserTest, ReadsSpecialWordsInParameterMode) {
  restartInParameterMode(SpecialFloatMode::kString);
  Tree root("[nan,inf,-inf,1e999,null,-]");
  EXPECT_EQ(textOf(root), R"(["nan","inf","-inf","inf",null,0])");
  for (const char* text : {"nux", "nulan", "naull", "in", "-in", "-ix", "[--inf]"}) {
    EXPECT_EQ(parse(root, text), QEV_JSON_ERROR_PARSE) << text;
  }

  const auto reject = [](int32_t, const Value* parent, void* root, bool* rejected, double) {
    EXPECT_EQ(parent, root);
    *rejected = true;
    return Value("refused");
  };
  ASSERT_EQ(root.setSpecialFloatCallback(reject, static_cast<Value*>(&root)), 0);
  for (const char* text : {"[1,nan,2]", "[1,-inf,2]", "[1,1e999,2]"}) {
    EXPECT_EQ(parse(root, text), QEV_JSON_ERROR_SPECIAL_FLOAT_REJECTED) << text;
    EXPECT_EQ(textOf(root), R"([1,"refused"])");
  }
}

TEST_F(ParserTest, ReadsNoFurtherThanItMustAndPassesOnTheReadersStatus) {
  constexpr int32_t kSourceEnded = -77;
  const auto read = [](char* byte, void* source) {
    auto& rest = *static_cast<std::string_view*>(source);
    if (rest.empty()) {
      return kSourceEnded;
    }
    *byte = rest.front();
    rest.remove_prefix(1);
    return 0;
  };
  const struct {
    std::string_view text;
    int32_t result;
    std::string_view unread;
  } cases[] = {
      {"[1] [2]", 0, " [2]"},   {"truex", 0, "x"},
      {"12,3", 0, "3"},         {"12", 0, ""},
      {"[1", kSourceEnded, ""}, {"\"\\u12", kSourceEnded, ""},
      {"", kSourceEnded, ""},   {"[1;2]", QEV_JSON_ERROR_PARSE, "2]"},
  };
  Value root;
  for (auto [text, result, unread] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Parser::parse(root, read, &text), result);
    EXPECT_EQ(text, unread);
  }
  EXPECT_EQ(Parser::parse(root, nullptr, nullptr), QEV_JSON_ERROR_INVALID_ARGUMENT);
}

class FileParserTest : public JsonTest {
 protected:
  ~FileParserTest() override { std::filesystem::remove(path_); }

  int32_t parseAsFile(Value& root, std::string_view text) {
    std::ofstream(path_, std::ios::binary) << text;
    return Parser::parseFromFile(root, path_.c_str());
  }

  const std::string path_ = testing::TempDir() + "qev_json_" + std::to_string(getpid());
};

TEST_F(FileParserTest, AgreesWithMemoryWhateverTheBufferSize) {
  std::vector<TextCase> cases(std::begin(kAccepted), std::end(kAccepted));
  cases.insert(cases.end(), std::begin(kRefused), std::end(kRefused));
  for (const uint64_t bufferSize : {1, 3, 5120}) {
    restart(kGeometricGrowth, bufferSize);
    for (const auto& [text, tree] : cases) {
      Value fromFile;
      Value fromMemory;
      EXPECT_EQ(parseAsFile(fromFile, text), parse(fromMemory, text)) << text;
      EXPECT_EQ(textOf(fromFile), tree) << text;
    }
  }
}

TEST_F(FileParserTest, ReportsWhatKeptItFromTheText) {
  restart(kGeometricGrowth, /*fileBufferSize=*/0);
  Value root;
  EXPECT_EQ(parseAsFile(root, "1"), QEV_JSON_ERROR_NO_FILE_BUFFER);

  restart(kGeometricGrowth, /*fileBufferSize=*/2);
  EXPECT_EQ(Parser::parseFromFile(root, "/no/such/file"), QEV_JSON_ERROR_FILE_NOT_FOUND);
  {
    const host::CallFault fault("kernel::openFile", kernel::kErrorAccess);
    EXPECT_EQ(parseAsFile(root, "1"), kernel::kErrorAccess);
  }
  for (const char* text : {"[1,2]", "1234"}) {
    const host::CallFault fault("kernel::readFile", kernel::kErrorBadHandle, /*nth=*/2);
    EXPECT_EQ(parseAsFile(root, text), kernel::kErrorBadHandle) << text;
  }

  const host::CallLog opens("kernel::openFile");
  allocator_.failAt(1);
  EXPECT_EQ(parseAsFile(root, "1"), QEV_JSON_ERROR_NOMEM);
  EXPECT_THAT(opens.calls(), testing::IsEmpty());
}

// The host gives threads more stack than they ask for, so this measures what is really used. The
// allocator is the deepest call of every operation.
struct StackGauge : TestAllocator {
  void* allocate(size_t size, void* userData) override {
    mark();
    return TestAllocator::allocate(size, userData);
  }
  void deallocate(void* block, void* userData) override {
    mark();
    TestAllocator::deallocate(block, userData);
  }
  [[gnu::noinline]] void mark() {
    const auto frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    lowest = std::min(lowest, frame);
    highest = std::max(highest, frame);
  }
  size_t takeBytesUsed() { return std::exchange(highest, 0) - std::exchange(lowest, UINTPTR_MAX); }

  uintptr_t lowest = UINTPTR_MAX;
  uintptr_t highest = 0;
};

std::string nested(int depth, std::string_view opening, std::string_view closing) {
  std::string text = "1";
  for (; depth > 0; --depth) {
    text.insert(0, opening).append(closing);
  }
  return text;
}

void* useTheDeepestTexts(void*) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  constexpr size_t kRecursionBudget = SIZE_MAX;  // their frames are not those that ship
#else
  constexpr size_t kRecursionBudget = kernel::kMinimumStackSize * 3 / 4;
#endif
  StackGauge stack;
  Initializer library;
  library.initialize({&stack, nullptr, 0}, kGeometricGrowth);
  for (const auto& [opening, closing] : {std::pair("[", "]"), std::pair(R"({"k":)", "}")}) {
    const std::string deepest = nested(128, opening, closing);
    Value root;
    stack.mark();
    EXPECT_EQ(parse(root, std::string(2 << 20, '[')), QEV_JSON_ERROR_PARSE);
    EXPECT_EQ(parse(root, "[" + deepest + "]"), QEV_JSON_ERROR_PARSE);
    EXPECT_EQ(parse(root, deepest), 0);
    EXPECT_LT(stack.takeBytesUsed(), kernel::kMinimumStackSize / 4) << "parsing and destroying";

    stack.mark();
    const Value copy(root);
    EXPECT_LT(stack.takeBytesUsed(), kRecursionBudget) << "copying";
    stack.mark();
    EXPECT_EQ(textOf(copy), deepest);
    EXPECT_LT(stack.takeBytesUsed(), kRecursionBudget) << "serializing";
  }
  return nullptr;
}

TEST(ParserMemory, TheDeepestTextsFitTheSmallestStack) {
  kernel::ThreadId thread = 0;
  ASSERT_EQ(kernel::createThread(&thread, {.stackSize = kernel::kMinimumStackSize},
                                 useTheDeepestTexts, nullptr, "smallest"),
            0);
  EXPECT_EQ(kernel::joinThread(thread), 0);
}

TEST(ParserMemory, AFullPageOfFriendsFitsTheToolkitsDefaultPool) {
  constexpr size_t kPoolSize = 4 << 20;
  std::vector<std::max_align_t> region(kPoolSize / sizeof(std::max_align_t));
  const libc::MspaceHandle pool = libc::createMspace("json", region.data(), kPoolSize);
  const AllocatorFunctions functions{
      [](size_t size, void* mspace) {
        return libc::mspaceAllocate(static_cast<libc::MspaceHandle>(mspace), size);
      },
      [](void* block, void* mspace) {
        libc::mspaceFree(static_cast<libc::MspaceHandle>(mspace), block);
      }};
  AllocatorConfig config;
  makeAllocatorConfig(&config, &functions, pool, 0);
  {
    Initializer library;
    ASSERT_EQ(library.initialize(config, kGeometricGrowth), 0);
    Value reply;
    EXPECT_EQ(parse(reply, friendsReply()), 0);
    EXPECT_EQ(reply["friendList"][499]["user"]["onlineId"].getString().view(), "player_0499");
  }
  libc::MspaceStats stats;
  libc::getMspaceStats(pool, &stats);
  EXPECT_EQ(stats.bytesInUse, 0u);
  RecordProperty("peakBytes", std::to_string(stats.peakBytesInUse));
  libc::destroyMspace(pool);
}

}  // namespace
}  // namespace qev::Json::test
