// Texts for requests and replies, and a second opinion on what the toolkit has written.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace qev::toolkit::zul::test {

// The result of a request whose reply cannot be parsed.
inline constexpr int32_t kJsonParseError = 0x80848101;

// Fills the whole field when the text is as long, leaving no terminator.
inline void setField(std::span<char> field, std::string_view text) {
  text.copy(field.data(), field.size());
}

// The first `length` bytes of the text that withOverlongTexts makes of a tag.
inline std::string cut(std::string tag, size_t length) {
  tag.resize(length, '.');
  return tag;
}

// Replaces each <tag> with a JSON string that begins with the tag and fits no field.
inline std::string withOverlongTexts(std::string reply) {
  constexpr size_t kLength = 3000;
  for (size_t open = reply.find('<'); open != std::string::npos; open = reply.find('<', open)) {
    const size_t tagLength = reply.find('>', open) - open - 1;
    reply.replace(open, tagLength + 2, '"' + cut(reply.substr(open + 1, tagLength), kLength) + '"');
  }
  return reply;
}

inline std::string hexOf(std::string_view bytes) {
  std::string hex;
  for (const unsigned char byte : bytes) {
    hex += {"0123456789abcdef"[byte / 16], "0123456789abcdef"[byte % 16]};
  }
  return hex;
}

// What a Python script prints when it is given a body in hexadecimal.
inline std::string decodedByPython(const std::string& script, const std::string& body) {
  FILE* const output = popen(("python3 '" + script + "' " + hexOf(body)).c_str(), "r");
  std::string lines;
  for (int character = std::fgetc(output); character != EOF; character = std::fgetc(output)) {
    lines += static_cast<char>(character);
  }
  EXPECT_EQ(pclose(output), 0) << body;
  return lines;
}

}  // namespace qev::toolkit::zul::test
