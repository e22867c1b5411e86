#include "services/common/template_writer.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace qev::toolkit::zul {

using template_detail::Argument;
using template_detail::Conversion;

void TemplateWriter::appendAccountIds(std::span<const uint64_t> accountIds) {
  appendList(accountIds, [this](uint64_t accountId) { append("%lu", accountId); });
}

void TemplateWriter::failIf(int32_t result) {
  if (firstFailure_ == kOk && result < 0) {
    firstFailure_ = result;
  }
}

void TemplateWriter::put(std::string_view bytes) {
  if (firstFailure_ == kOk && !bytes.empty()) {
    firstFailure_ = store(bytes);
  }
}

void TemplateWriter::putText(std::string_view text) {
  while (!text.empty()) {
    const auto special = std::ranges::find_if(text, [this](char c) { return needsEscape(c); });
    put({text.begin(), special});
    if (special == text.end()) {
      return;
    }
    putEscaped(*special);
    text = {special + 1, text.end()};
  }
}

void TemplateWriter::putNumber(std::integral auto number) {
  char digits[std::numeric_limits<uint64_t>::digits10 + 1];
  put({digits, std::to_chars(std::begin(digits), std::end(digits), number).ptr});
}

void TemplateWriter::expand(std::string_view pattern, std::span<const Argument> arguments) {
  for (const Argument& argument : arguments) {
    put(template_detail::takeLiteral(pattern));
    switch (template_detail::takeConversion(pattern)) {
      case Conversion::kText:
        argument.isVerbatim ? put(argument.text) : putText(argument.text);
        break;
      case Conversion::kInt32:
        putNumber(static_cast<int32_t>(argument.number));
        break;
      case Conversion::kUint32:
        putNumber(static_cast<uint32_t>(argument.number));
        break;
      case Conversion::kInt64:
        putNumber(static_cast<int64_t>(argument.number));
        break;
      case Conversion::kUint64:
        putNumber(argument.number);
        break;
      case Conversion::kInvalid:  // does not compile
        break;
    }
  }
  put(pattern);
}

}  // namespace qev::toolkit::zul
