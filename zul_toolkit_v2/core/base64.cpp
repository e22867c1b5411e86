/*
 * Converts between bytes and Base64 text by passing bits through a small accumulator, eight at a
 * time on one side and six on the other. Both directions first allocate a zeroed block with one
 * spare byte, so the result is always followed by a zero. They return the length without that
 * byte, while outSize is the size of the block, which comes from MemoryManager.
 */
#include "core/base64.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string_view>

#include "core/memory_manager.h"
#include "core/result.h"

namespace qev::toolkit::zul {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';
constexpr int kBitsPerCharacter = 6;
constexpr int kBitsPerByte = 8;
constexpr uint32_t kCharacterMask = (1U << kBitsPerCharacter) - 1;
constexpr int64_t kBytesPerGroup = 3;
constexpr int64_t kCharactersPerGroup = 4;

constexpr char kLowestCharacter = '+';
constexpr char kHighestCharacter = 'z';
constexpr int8_t kNotInAlphabet = -1;

// Built at compile time as the inverse of the alphabet, covering only the characters from '+' to
// 'z'.
constexpr auto kValues = [] {
  std::array<int8_t, kHighestCharacter - kLowestCharacter + 1> values{};
  values.fill(kNotInAlphabet);
  for (size_t value = 0; value < kAlphabet.size(); ++value) {
    values[kAlphabet[value] - kLowestCharacter] = static_cast<int8_t>(value);
  }
  return values;
}();

// The range check has to come before the lookup.
int8_t valueOf(char character) {
  const bool inTable = character >= kLowestCharacter && character <= kHighestCharacter;
  return inTable ? kValues[character - kLowestCharacter] : kNotInAlphabet;
}

// Rounds up, so 4 bytes need 2 groups of 3. In 64 bits the sum cannot overflow for any 32-bit
// length.
int64_t groupsOf(int64_t length, int64_t groupSize) { return (length + groupSize - 1) / groupSize; }

// Sets the outputs only on success.
template <class T>
int32_t allocateZeroed(int64_t size, T** out, int32_t* outSize) {
  RETURN_IF_FAILED(require(size <= std::numeric_limits<int32_t>::max(),
                           QEV_TOOLKIT_ZUL_V2_ERROR_FAILED_TO_ALLOCATE));
  void* block = MemoryManager::allocate(size);
  RETURN_IF_FAILED(requireAllocated(block));
  *out = static_cast<T*>(std::memset(block, 0, size));
  *outSize = static_cast<int32_t>(size);
  return kOk;
}

}  // namespace

int32_t base64Encode(const uint8_t* data, int32_t length, char** out, int32_t* outSize) {
  *outSize = 0;
  RETURN_IF_FAILED(require(length >= 0));
  const int64_t textLength = groupsOf(length, kBytesPerGroup) * kCharactersPerGroup;
  RETURN_IF_FAILED(allocateZeroed(textLength + 1, out, outSize));

  char* next = *out;
  uint32_t bits = 0;
  int bitCount = 0;
  for (int32_t index = 0; index < length; ++index) {
    // Older bits fall off the top unnoticed, since at most 12 are still needed.
    bits = bits << kBitsPerByte | data[index];
    bitCount += kBitsPerByte;
    while (bitCount >= kBitsPerCharacter) {
      bitCount -= kBitsPerCharacter;
      *next++ = kAlphabet[bits >> bitCount & kCharacterMask];
    }
  }
  // The 2 or 4 bits left over are filled up with zeros on the right. The single byte 0x4D gives T,
  // then Q from its last two bits, and the padding makes it TQ==.
  if (bitCount > 0) {
    *next++ = kAlphabet[bits << (kBitsPerCharacter - bitCount) & kCharacterMask];
  }
  std::fill(next, *out + textLength, kPad);
  return static_cast<int32_t>(textLength);
}

int32_t base64Decode(const char* text, int32_t length, uint8_t** out, int32_t* outSize) {
  RETURN_IF_FAILED(require(length >= 0));
  const std::string_view characters(text, length);
  const int padding = characters.ends_with("==") ? 2 : characters.ends_with(kPad) ? 1 : 0;
  // An upper bound plus the spare byte: TQ== gives 3 + 1 - 2 = 2.
  const int64_t size = groupsOf(length, kCharactersPerGroup) * kBytesPerGroup + 1 - padding;
  RETURN_IF_FAILED(allocateZeroed(size, out, outSize));

  int32_t byteCount = 0;
  uint32_t bits = 0;
  int bitCount = 0;
  for (const char character : characters) {
    const int8_t value = valueOf(character);
    // Skips padding, line breaks and other foreign characters, so the returned count can be
    // smaller than the block suggests.
    if (value == kNotInAlphabet) {
      continue;
    }
    bits = bits << kBitsPerCharacter | static_cast<uint32_t>(value);
    bitCount += kBitsPerCharacter;
    // One test is enough, as at most 7 + 6 = 13 bits are waiting. Fewer than eight left at the end
    // are dropped.
    if (bitCount >= kBitsPerByte) {
      bitCount -= kBitsPerByte;
      (*out)[byteCount++] = static_cast<uint8_t>(bits >> bitCount);
    }
  }
  return byteCount;
}

}  // namespace qev::toolkit::zul
