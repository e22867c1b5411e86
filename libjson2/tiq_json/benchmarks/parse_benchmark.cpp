// Parses a text and destroys its tree, with both libraries on malloc.
#include <nlohmann/json.hpp>
#include <string>

#include "../tests/malloc_allocator.h"
#include "../tests/sample_texts.h"
#include "comparison.h"
#include "qev/json/json.h"

namespace qev::Json {
namespace {

bool compareParsing(const std::string& name, const std::string& text) {
  // Both lambdas own a copy of the text, so they do not depend on the caller's string.
  const auto ours = [text](benchmark::State& state) {
    test::MallocAllocator allocator;
    Initializer library;
    library.initialize({&allocator, nullptr, 0}, kGeometricGrowth);
    for (auto _ : state) {
      // Declared inside the loop so that destroying the tree is timed as well, just as the other
      // library's temporary is destroyed in each pass.
      Value root;
      if (Parser::parseFromMemory(root, text.data(), text.size()) != 0) {
        state.SkipWithError("the text did not parse");
      }
    }
  };
  const auto yardstick = [text](benchmark::State& state) {
    for (auto _ : state) {
      benchmark::DoNotOptimize(nlohmann::json::parse(text));
    }
  };
  return bench::compare(name, 1.0, ours, yardstick);
}

// Initialising this constant makes the calls before main() runs. They are chained with &&, so a
// false result skips the ones after it.
const bool registered = compareParsing("json/parse-vs-nlohmann", test::friendsReply()) &&
                        compareParsing("json/parse-numbers-vs-nlohmann", test::numberHeavyText()) &&
                        compareParsing("json/parse-strings-vs-nlohmann", test::stringHeavyText());

}  // namespace
}  // namespace qev::Json
