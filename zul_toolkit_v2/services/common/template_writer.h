// Fills in the text templates from which paths and bodies are made.
//
//   path.append("/v1/users/%lu/stories/%s?liked=%s", accountId, request.storyId, request.liked);
//
// A template is written as for printf, and checked against its arguments when it is compiled:
//   %s        a text, escaped as the writer's destination needs. A character array is read no
//             further than its size and a null pointer is empty. A bool gives true or false.
//   %d, %u    the 32 bits of an integer, as a signed or an unsigned decimal number
//   %ld, %lu  the same with 64 bits
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "core/result.h"
#include "core/text.h"

namespace qev::toolkit::zul {

// For %s: a text of the toolkit's own that is not to be escaped. Never the game's or the server's.
struct Verbatim {
  std::string_view text;
};

namespace template_detail {

enum class Conversion { kInvalid, kText, kInt32, kUint32, kInt64, kUint64 };

// Removes a placeholder from the front of `rest`.
constexpr Conversion takeConversion(std::string_view& rest) {
  struct Placeholder {
    std::string_view text;
    Conversion conversion;
  };
  constexpr Placeholder kPlaceholders[] = {{"%s", Conversion::kText},
                                           {"%d", Conversion::kInt32},
                                           {"%u", Conversion::kUint32},
                                           {"%ld", Conversion::kInt64},
                                           {"%lu", Conversion::kUint64}};
  for (const auto& [text, conversion] : kPlaceholders) {
    if (rest.starts_with(text)) {
      rest.remove_prefix(text.size());
      return conversion;
    }
  }
  return Conversion::kInvalid;
}

// Removes and returns what comes before the next placeholder.
constexpr std::string_view takeLiteral(std::string_view& rest) {
  const std::string_view literal = rest.substr(0, rest.find('%'));
  rest.remove_prefix(literal.size());
  return literal;
}

template <class T>
inline constexpr bool kIsNumber = std::integral<T> && !std::same_as<T, bool>;

template <class T>
constexpr bool takePlaceholderFor(std::string_view& rest) {
  takeLiteral(rest);
  const Conversion conversion = takeConversion(rest);
  if (!kIsNumber<T>) {
    return conversion == Conversion::kText;
  }
  const bool isNarrow = conversion == Conversion::kInt32 || conversion == Conversion::kUint32;
  const bool isWide = conversion == Conversion::kInt64 || conversion == Conversion::kUint64;
  return isWide || (isNarrow && sizeof(T) <= sizeof(uint32_t));
}

// Not constexpr, so reaching it stops the compilation.
void templateDoesNotMatchItsArguments();

template <class... Values>
struct CheckedTemplate {
  consteval CheckedTemplate(const char* literal) : text(literal) {
    std::string_view rest = text;
    if (!(takePlaceholderFor<Values>(rest) && ...) || rest.find('%') != std::string_view::npos) {
      templateDoesNotMatchItsArguments();
    }
  }

  std::string_view text;
};

struct Argument {
  std::string_view text{};
  bool isVerbatim = false;
  uint64_t number = 0;
};

template <class T>
Argument argumentOf(const T& value) {
  if constexpr (kIsNumber<T>) {
    return {.number = static_cast<uint64_t>(value)};
  } else if constexpr (std::same_as<T, bool>) {
    return {.text = value ? "true" : "false"};
  } else if constexpr (std::same_as<T, Verbatim>) {
    return {.text = value.text, .isVerbatim = true};
  } else if constexpr (std::is_array_v<T>) {
    return {.text = textOf(value)};
  } else if constexpr (std::is_pointer_v<T>) {
    return {.text = value != nullptr ? value : ""};
  } else {
    return {.text = value};
  }
}

}  // namespace template_detail

template <class... Values>
using Template = template_detail::CheckedTemplate<std::type_identity_t<Values>...>;

// What PathBuilder and BodyWriter share. The first failure is remembered and ends the writing, so
// a caller writes everything and leaves the check to WebCall.
class TemplateWriter {
 public:
  TemplateWriter(const TemplateWriter&) = delete;
  TemplateWriter& operator=(const TemplateWriter&) = delete;

  template <class... Values>
  void append(Template<Values...> pattern, const Values&... values) {
    const std::array<template_detail::Argument, sizeof...(Values)> arguments = {
        template_detail::argumentOf(values)...};
    expand(pattern.text, arguments);
  }

  // Calls `appendItem` for each item, with the separator in between.
  template <class Items, class AppendItem>
  void appendList(const Items& items, AppendItem appendItem, std::string_view separator = ",") {
    std::string_view before;
    for (const auto& item : items) {
      put(before);
      appendItem(item);
      before = separator;
    }
  }

  // Decimal numbers with commas in between.
  void appendAccountIds(std::span<const uint64_t> accountIds);

  // Passes on the result of something that the text depends on.
  void failIf(int32_t result);

 protected:
  TemplateWriter() = default;
  ~TemplateWriter() = default;

  void put(std::string_view bytes);
  int32_t firstFailure() const { return firstFailure_; }

 private:
  virtual int32_t store(std::string_view bytes) = 0;
  virtual void putEscaped(unsigned char byte) = 0;
  virtual bool needsEscape(unsigned char byte) const = 0;

  void expand(std::string_view pattern, std::span<const template_detail::Argument> arguments);
  void putText(std::string_view text);
  void putNumber(std::integral auto number);

  int32_t firstFailure_ = kOk;
};

}  // namespace qev::toolkit::zul
