// Parses any bytes with both readers, copies the tree, serializes it and parses that text again.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "../tests/malloc_allocator.h"
#include "qev/json/json.h"

namespace qev::Json {
namespace {

// Aborts rather than using assert(), so that a broken claim stops the fuzzer in builds without
// assertions too.
void check(bool holds, const char* claim) {
  if (!holds) {
    std::fprintf(stderr, "Not true: %s\n", claim);
    std::abort();
  }
}

// Consumes the view it is given, one byte a call, and signals the end of the text with a nonzero
// result.
int32_t readByte(char* byte, void* source) {
  auto& rest = *static_cast<std::string_view*>(source);
  if (rest.empty()) {
    return QEV_JSON_ERROR_PARSE;
  }
  *byte = rest.front();
  rest.remove_prefix(1);
  return 0;
}

String textOf(const Value& value) {
  String text;
  check(value.serialize(text) == 0, "every tree can be serialized");
  return text;
}

template <typename Container, typename Same>
bool sameItems(const Container& first, const Container& second, Same same) {
  // The form with both ends also compares the lengths, so a lost or added item counts as a
  // difference.
  return std::equal(first.begin(), first.end(), second.begin(), second.end(), same);
}

// A real may come back rounded, as an integer or as null.
bool survived(const Value& before, const Value& after) {
  if (before.getRealPointer()) {
    return true;
  }
  // Containers are compared item by item rather than as text, so that a real inside one is passed
  // over without hiding its neighbours: in [1, 2.5] the 1 must still match.
  if (const Array* array = before.getArrayPointer()) {
    return after.getArrayPointer() && sameItems(*array, after.getArray(), survived);
  }
  if (const Object* object = before.getObjectPointer()) {
    const auto memberSurvived = [](const KeyValue& first, const KeyValue& second) {
      return first.key == second.key && survived(first.value, second.value);
    };
    return after.getObjectPointer() && sameItems(*object, after.getObject(), memberSurvived);
  }
  return textOf(before) == textOf(after);
}

void exercise(std::string_view text) {
  Value tree;
  const int32_t result = Parser::parseFromMemory(tree, text.data(), text.size());
  check(result == 0 || result == QEV_JSON_ERROR_PARSE, "a text is accepted or malformed");
  // Done for rejected texts as well: whatever tree a failed parse leaves must serialize, copy and
  // parse again.
  const String written = textOf(tree);

  Value other;
  // This reader uses up `text`, so it has to come after the parse from memory.
  check(Parser::parse(other, readByte, &text) == result, "both readers give the same result");
  check(textOf(other) == written, "both readers give the same tree");
  other = tree;
  check(textOf(other) == written, "a copy equals its source");
  check(Parser::parseFromMemory(other, written.c_str(), written.length()) == 0,
        "serialized text parses");
  check(survived(tree, other), "serialized text gives the same tree");
}

}  // namespace
}  // namespace qev::Json

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qev::Json;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  test::MallocAllocator allocator;
  Initializer library;
  library.initialize({&allocator, nullptr, 0}, kGeometricGrowth);
  exercise(text);
  // The trees are gone by now, as they are local to exercise(), so the library can be started
  // again with other settings.
  library.terminate();

  InitParams params;
  params.setAllocator(&allocator, nullptr);
  // The length picks one of three modes, 0 to 2, so an input always replays with the same one: 7
  // bytes give mode 1.
  params.setSpecialFloatMode(static_cast<SpecialFloatMode>(size % 3));
  library.initialize(params);
  exercise(text);
  return 0;
}
