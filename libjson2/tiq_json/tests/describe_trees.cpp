// The library's side of compare_with_strict_parser.py. Each line of the input is a text in hex.
// Each line of the output is its tree as a Python literal, or "refused".
#include <cinttypes>
#include <cstdio>
#include <iostream>
#include <string>

#include "malloc_allocator.h"
#include "qev/json/json.h"

namespace qev::Json::test {
namespace {

std::string fromHex(const std::string& hex) {
  std::string bytes;
  for (size_t index = 0; index < hex.size(); index += 2) {
    // Two digits make one byte, so "5b31" becomes "[1". std::stoi throws if a pair does not begin
    // with a number.
    bytes += static_cast<char>(std::stoi(hex.substr(index, 2), nullptr, 16));
  }
  return bytes;
}

void describeBytes(const String& bytes) {
  std::printf("b'");
  // Going through unsigned char keeps the byte 0xE9 at two digits; a negative char would be
  // printed as ffffffe9. With each byte escaped, quotes and backslashes need no special care.
  for (const unsigned char byte : bytes.view()) {
    std::printf("\\x%02x", byte);
  }
  std::printf("'");
}

void describe(const Value& value) {
  switch (value.getType()) {
    case ValueType::kNull:
      std::printf("None");
      break;
    case ValueType::kBoolean:
      std::printf(value.getBoolean() ? "True" : "False");
      break;
    case ValueType::kInteger:
      std::printf("%" PRId64, value.getInteger());
      break;
    case ValueType::kUInteger:
      std::printf("%" PRIu64, value.getUInteger());
      break;
    case ValueType::kReal:
      // The hexadecimal form loses no bits of the double. It is quoted because Python has no
      // literal for it.
      std::printf("'%a'", value.getReal());
      break;
    case ValueType::kString:
      describeBytes(value.getString());
      break;
    case ValueType::kArray:
      std::printf("[");
      for (const Value& element : value.getArray()) {
        describe(element);
        // Python accepts a comma after the last item, so the loop need not treat that one
        // specially.
        std::printf(",");
      }
      std::printf("]");
      break;
    case ValueType::kObject:
      std::printf("{");
      for (const KeyValue& member : value.getObject()) {
        describeBytes(member.key);
        std::printf(":");
        describe(member.value);
        std::printf(",");
      }
      std::printf("}");
      break;
  }
}

}  // namespace
}  // namespace qev::Json::test

int main() {
  using namespace qev::Json;
  // Declared before the library, so it is destroyed after it and can still take back memory.
  test::MallocAllocator allocator;
  Initializer library;
  library.initialize({&allocator, nullptr, 0}, kGeometricGrowth);
  for (std::string line; std::getline(std::cin, line);) {
    const std::string text = test::fromHex(line);
    Value root;
    if (Parser::parseFromMemory(root, text.data(), text.size()) == 0) {
      test::describe(root);
    } else {
      std::printf("'refused'");
    }
    // Refused texts also end their line, which keeps output lines paired with input lines.
    std::printf("\n");
  }
}
