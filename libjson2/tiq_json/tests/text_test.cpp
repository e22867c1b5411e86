// String, the formatter and the byte-string functions.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <vector>

#include "qev/json/byte_string.h"
#include "qev/json/format.h"
#include "support.h"

namespace qev::Json::test {
namespace {

using namespace std::string_view_literals;
using testing::ElementsAre;
using StringTest = JsonTest;
constexpr size_t npos = String::npos;

TEST_F(StringTest, GrowsAsTheModeSays) {
  const auto capacities = [] {
    String text;
    text.append("", 0);
    text.append('\0');
    std::vector<size_t> seen{text.capacity()};
    for (const size_t count : {3, 16, 14}) {
      text.append(std::string(count, 'x').c_str());
      seen.push_back(text.capacity());
    }
    text = std::string(99, 'x').c_str();
    seen.push_back(text.capacity());
    text += "y";
    seen.push_back(text.capacity());
    text.clear();
    seen.push_back(text.capacity());
    return seen;
  };
  EXPECT_THAT(capacities(), ElementsAre(0, 20, 20, 50, 100, 150, 0));
  restart(/*growthMode=*/2);
  EXPECT_THAT(capacities(), ElementsAre(0, 4, 20, 34, 100, 101, 0));
}

TEST_F(StringTest, OnlyCountedFormsKeepNuls) {
  String text;
  text.append("a\0b", 3);
  text.resize(4);
  EXPECT_EQ(String(text).view(), "a\0b\0"sv);
  EXPECT_EQ(text.substr(0, 3).view(), "a");
  EXPECT_EQ(text.substr(2).view(), "b");
  EXPECT_EQ(text.compare("a"), 0);
  EXPECT_FALSE(text == "a");

  String other;
  other.append(text);
  other.append(nullptr);
  EXPECT_EQ(other.view(), "a");
  other.assign("\0bcde", 5);
  EXPECT_TRUE(other.empty());
}

TEST_F(StringTest, TheSourceMayLieInTheString) {
  restart(/*growthMode=*/0);
  String text("abc");
  text.append(text);
  text.append(text.c_str() + 4, 2);
  EXPECT_EQ(text.view(), "abcabcbc");
  text.assign(text.c_str() + 2, 3);
  text.assign(text);
  text.assign(text.c_str(), 1);
  EXPECT_EQ(text.view(), "cab");
  writeEscapedString(text, text);
  EXPECT_EQ(text.view(), R"(cab"cab")");
}

TEST_F(StringTest, SearchesAndSlicesLikeTheStandardString) {
  for (const std::string model : {"", "ab", "abcabca"}) {
    const String text(model.c_str());
    for (const size_t position : std::initializer_list<size_t>{0, 1, 2, 3, 5, 7, 10, npos}) {
      SCOPED_TRACE(testing::Message() << model << " from " << position);
      for (const char* needle : {"", "a", "bc", "ca", "abcabca", "x"}) {
        EXPECT_EQ(text.find(String(needle), position), model.find(needle, position)) << needle;
        EXPECT_EQ(text.rfind(String(needle), position), model.rfind(needle, position)) << needle;
        EXPECT_EQ(text.find(needle[0], position), model.find(needle[0], position)) << needle;
        EXPECT_EQ(text.rfind(needle[0], position), model.rfind(needle[0], position)) << needle;
      }
      EXPECT_EQ(text.find("bcx", position, 2), model.find("bc", position));
      EXPECT_EQ(text.substr(position, 3).view(), model.substr(std::min(position, model.size()), 3));
      EXPECT_EQ(text.at(position), position < model.size() ? model[position] : '\0');
    }
  }
}

TEST_F(StringTest, ComparesUnsignedBytes) {
  EXPECT_GT(String("a\xE9").compare("az"), 0);
  EXPECT_LT(String("a").compare(String("ab")), 0);
  EXPECT_EQ(String().compare(nullptr), 0);
  EXPECT_FALSE(String() == static_cast<const char*>(nullptr));
}

TEST_F(StringTest, SurvivesLackOfMemory) {
  String text("abc");
  allocator_.exhaust();
  EXPECT_FALSE(text.append('d'));
  text.resize(9);
  EXPECT_EQ(text.view(), "abc");
  EXPECT_FALSE(text.assign("xy", 2));
  EXPECT_TRUE(text.empty());

  String none("abc");
  allocator_.recover();
  none.append("x");
  none.assign("x", 1);
  none.resize(3);
  none.reserve(3);
  EXPECT_EQ(none.capacity(), 0u);
  EXPECT_STREQ(none.c_str(), "");
  EXPECT_FALSE(none.empty() || none == "" || none == text || String(none).hasStorage());
  EXPECT_EQ(none.compare("x"), 0);
  EXPECT_EQ(none.find(""), npos);
  EXPECT_EQ(none.rfind(""), npos);
}

TEST_F(StringTest, BrokenContractsAbortWithAMessage) {
  // Death tests see only the standard error.
  const auto printToStandardError = [] { dup2(STDERR_FILENO, STDOUT_FILENO); };
  char text[8] = "ab";
  EXPECT_DEATH(
      (printToStandardError(), String().reserve(size_t{1} << 32)),
      R"(include\\string:[0-9]+: reserve: Assertion `num <= alloc.max_counter\(\)' failed)");
  EXPECT_DEATH((printToStandardError(), String("a").append(text, npos)), "grow_buffer: Assertion");
  EXPECT_DEATH((printToStandardError(), String().assign(text, UINT32_MAX)), "assign: Assertion");
  EXPECT_DEATH((printToStandardError(), ++Object().end()), "getnext: Assertion `!nil'");
  EXPECT_DEATH((printToStandardError(), Json::strcat(text, text + 1)), "string:28: strcat");
  EXPECT_DEATH((printToStandardError(), Json::strchr(nullptr, 0)), "string:39: strchr");
}

template <typename... Arguments>
std::string formatted(const char* format, Arguments... arguments) {
  char text[128];
  const int32_t length = Json::sprintf(text, format, arguments...);
  EXPECT_EQ(text[length], '\0');
  return std::string(text, length);
}

template <typename... Arguments>
void expectAsInC(const std::string& format, Arguments... arguments) {
  char text[128];
  std::snprintf(text, sizeof(text), format.c_str(), arguments...);
  EXPECT_EQ(formatted(format.c_str(), arguments...), text) << format;
}

TEST(Formatter, AgreesWithTheCLibraryOnFlagsAndWidths) {
  for (const std::string flags : {"", "-", "0", "+", " ", "+ ", " +", "#", "-0", "0#", "0+"}) {
    for (const char* width : {"", "1", "30"}) {
      const std::string start = "<%" + flags + width;
      for (const int64_t value :
           std::initializer_list<int64_t>{0, 8, -42, INT_MIN, INT64_MIN, -1}) {
        for (const char letter : "diuoxX"sv) {
          expectAsInC(start + letter + ">", static_cast<int>(value));
          for (const char* modifier : {"l", "ll", "z"}) {
            expectAsInC(start + modifier + letter + ">", value);
          }
        }
      }
      expectAsInC(start + "f>", -0.5);
      expectAsInC(start + ".2f>", 12.25);
      expectAsInC(start + ".f>", 3.0);
    }
  }
  expectAsInC("%5s|%-5s|%.2s|%.9s|%.s|%3c|%%", "abc", "abc", "abc", "abc", "abc", 0xE9);
  expectAsInC("%*d|%*d|%.*d|%.*s|%08.3d|%.0d|%#.0o", 4, 1, -4, 2, 3, 3, -2, "abc", 4, 0, 0);
}

TEST(Formatter, HasItsOwnWayWithIntegersAndOddFormats) {
  EXPECT_EQ(formatted("%.5d %+.5d %#.5x", -42, 42, 255), "-0042 +0042 0x0ff");
  EXPECT_EQ(formatted("%D %U %O %Ld", -(1L << 32), 1L << 32, 1L << 33, 1LL << 32),
            "-4294967296 4294967296 100000000000 4294967296");
  EXPECT_EQ(formatted("%hd %5-d|", 70000, 1), "70000 1    |");
  EXPECT_EQ(formatted("%#p", reinterpret_cast<void*>(0xABCDEF012345)), "abcdef012345");
  EXPECT_EQ(formatted("%s %-8q %5", static_cast<const char*>(nullptr)), "(null) q ");

  int16_t narrow[2] = {-1, -1};
  int32_t plain[2] = {-1, -1};
  int64_t wide = -1;
  formatted("a%hnb%nc%ln", narrow, plain, &wide);
  EXPECT_THAT(narrow, ElementsAre(1, -1));
  EXPECT_THAT(plain, ElementsAre(2, -1));
  EXPECT_EQ(wide, 3);
}

TEST(Formatter, PrintsRealsInSinglePrecisionCutAndClamped) {
  const std::tuple<const char*, double, const char*> cases[] = {
      {"%f", 3.14159265358979, "3.141592"},
      {"%.0f", 2.7, "2"},
      {"%e", 0.25, "0.250000"},
      {"%g", 2147483648.0, "2147483648.000000"},
      {"%f", 1e12, "2147483647.000000"},
      {"%.1f", -1e300, "-2147483647.0"},
      {"%19.15f", 0.5, "  0.500000000000000"},
      {"%.12f", 0.75, "0.750000000000"},
  };
  for (const auto& [format, number, text] : cases) {
    EXPECT_EQ(formatted(format, number), text);
  }
}

TEST(Formatter, StaysInsideABoundedBuffer) {
  char text[] = "#######";
  EXPECT_EQ(Json::snprintf(text, 0, "%d", 12345), 5);
  EXPECT_EQ(Json::snprintf(text, 4, nullptr), 0);
  EXPECT_STREQ(text, "#######");
  EXPECT_EQ(Json::snprintf(text, 4, "%d", 12345), 5);
  EXPECT_EQ(std::string_view(text, 5), "123\0#"sv);
}

std::vector<int32_t> sentToSink(const char* format, ...) {
  std::vector<int32_t> sent;
  va_list arguments;
  va_start(arguments, format);
  vformat([](void* list, int32_t item) { static_cast<decltype(sent)*>(list)->push_back(item); },
          &sent, format, arguments);
  va_end(arguments);
  return sent;
}

TEST(Formatter, FramesItsOutputForTheSink) {
  EXPECT_THAT(sentToSink("\xFF%c", 0), ElementsAre(512, 255, 0, 513));
  EXPECT_THAT(sentToSink(nullptr), ElementsAre());
}

TEST(ByteStrings, Compare) {
  EXPECT_EQ(Json::strcmp("a\xE9", "az"), 0xE9 - 'z');
  EXPECT_EQ(Json::strcmp("a", "ab"), -'b');
  EXPECT_EQ(Json::strcmp(nullptr, nullptr), 0);
  EXPECT_EQ(Json::strcmp(nullptr, ""), -1);
  EXPECT_EQ(Json::strncasecmp("", nullptr, 1), 1);
  EXPECT_EQ(Json::strncmp("abc", "abd", 2), 0);
  EXPECT_EQ(Json::strncmp("a", "b", -1), 0);
  EXPECT_EQ(Json::strcasecmp("AZ[", "az{"), '[' - '{');
  EXPECT_EQ(Json::strncasecmp("ABx", "aby", 2), 0);
  EXPECT_EQ(Json::toupper('z'), 'Z');
  EXPECT_EQ(Json::toupper(0xE9), 0xE9);
}

TEST(ByteStrings, Copy) {
  char text[] = "########";
  const auto bytes = [&] { return std::string_view(text, 8); };
  Json::strncpy(text, "abc", -1);
  EXPECT_EQ(Json::strlcpy(text, "abc", 0), 3u);
  EXPECT_EQ(Json::strlcat(text, "abc", 4), 7u);
  EXPECT_EQ(bytes(), "########");
  Json::strncpy(text, "abc", 2);
  EXPECT_EQ(bytes(), "ab######");
  Json::strncpy(text, "x", 3);
  EXPECT_EQ(bytes(), "x\0\0#####"sv);
  EXPECT_EQ(Json::strlcpy(text, "abcdef", 4), 6u);
  EXPECT_EQ(Json::strlcat(text, "xyz", 6), 6u);
  EXPECT_EQ(bytes(), "abcxy\0##"sv);
  EXPECT_STREQ(Json::strncat(Json::strcat(Json::strcpy(text, "a"), "bc"), "def", 2), "abcde");
  EXPECT_EQ(Json::strcpy(text, nullptr), nullptr);
  EXPECT_EQ(Json::strncpy(nullptr, text, 1), nullptr);
  EXPECT_EQ(Json::strncat(text, nullptr, 1), nullptr);
  EXPECT_EQ(Json::strlcpy(text, nullptr, 1) + Json::strlcat(nullptr, text, 1), 0u);
}

TEST(ByteStrings, Search) {
  const char text[] = "aab\xE9,ab";
  const auto offset = [&](const void* found) {
    return found ? static_cast<const char*>(found) - text : -1;
  };
  EXPECT_EQ(offset(Json::strchr(text, 0xE9)), -1);
  EXPECT_EQ(offset(Json::strchr(text, 0xE9 - 256)), 3);
  EXPECT_EQ(offset(Json::strchr(text, 0)), 7);
  EXPECT_EQ(offset(Json::strrchr(text, 'a' + 256)), 5);
  EXPECT_EQ(offset(Json::strrchr(text, 0)), 7);
  EXPECT_EQ(offset(Json::strrchr(nullptr, 0)), -1);
  EXPECT_EQ(offset(Json::memchr(text, 0xE9, 4)), 3);
  EXPECT_EQ(offset(Json::memchr(text, 0xE9, 3)), -1);
  EXPECT_EQ(offset(Json::strstr(text, "ab")), 1);
  EXPECT_EQ(offset(Json::strstr(text, "")), 0);
  EXPECT_EQ(offset(Json::strstr(text, "abc")), -1);
  EXPECT_EQ(offset(Json::strpbrk(text, ",\xE9")), 3);
  EXPECT_EQ(offset(Json::strpbrk(text, "xy")), -1);
  EXPECT_EQ(Json::strspn(text, "ba"), 3u);

  char list[] = ",a,;bc;";
  EXPECT_STREQ(Json::strtok(list, ",;"), "a");
  EXPECT_STREQ(Json::strtok(nullptr, ",;"), "bc");
  EXPECT_EQ(Json::strtok(nullptr, ",;"), nullptr);
  EXPECT_EQ(Json::strtok(nullptr, ",;"), nullptr);
}

TEST(ByteStrings, ConvertIntegers) {
  const struct {
    const char* text;
    int32_t base;
    long value;
    const char* rest;
  } cases[] = {
      {" \v-+-12z", 10, 12, "z"},
      {"-0x1fG", 0, -31, "G"},
      {"0X10", 16, 16, ""},
      {"0x10", 10, 0, "x10"},
      {"0b102", 0, 2, "2"},
      {"0b1", 16, 0xB1, ""},
      {"0178", 1, 15, "8"},
      {"O17", 10, 15, ""},
      {"19", 37, 19, ""},
      {"zZ", 36, 1295, ""},
      {"-9223372036854775808", 0, LONG_MIN, ""},
      {"18446744073709551617", 0, 1, ""},
      {nullptr, 0, 0, nullptr},
  };
  for (const auto& [text, base, value, rest] : cases) {
    const char* end = "unset";
    EXPECT_EQ(Json::strtol(text, &end, base), value);
    EXPECT_STREQ(end, rest);
    EXPECT_EQ(Json::strtoll(text, nullptr, base), value);
  }
  EXPECT_EQ(Json::strtoul("-5", nullptr, 10), 0u);
  EXPECT_EQ(Json::strtoull(" 18446744073709551615", nullptr, 0), ULLONG_MAX);
  int32_t number = 0;
  EXPECT_STREQ(atoiEnd("-012px", &number), "px");
  EXPECT_EQ(number, -12);
}

}  // namespace
}  // namespace qev::Json::test
