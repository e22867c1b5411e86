// Where the parser gets its bytes. A reader has three operations:
//
//   int32_t peek()                  the next byte (0 to 255), or the source's negative status
//   void skip()                     steps over the byte that peek() gave
//   bool appendWhile(out, accepts)  moves a run of bytes into `out`; false when memory runs out
//
// and failure(), the result of a parse that stops where the reader stands.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "qev/json/errors.h"
#include "qev/json/parser.h"
#include "qev/json/string.h"

namespace qev::Json {

class MemoryReader {
 public:
  MemoryReader(const char* text, size_t length) : cursor_(text), end_(text + length) {}

  int32_t peek() const {
    return cursor_ == end_ ? QEV_JSON_ERROR_PARSE : static_cast<unsigned char>(*cursor_);
  }
  void skip() { ++cursor_; }

  template <typename Predicate>
  bool appendWhile(String& out, Predicate accepts) {
    const char* run = cursor_;
    cursor_ = std::find_if_not(cursor_, end_, accepts);
    return out.append(run, cursor_ - run);
  }

  int32_t failure() const { return QEV_JSON_ERROR_PARSE; }

 private:
  const char* cursor_;
  const char* end_;
};

// Calls the function only when the parser looks at a byte, and never again once it has failed.
class FunctionReader {
 public:
  FunctionReader(Parser::ReadFunction read, void* userData) : read_(read), userData_(userData) {}

  int32_t peek() {
    if (!pending_) {
      status_ = read_(&byte_, userData_);
      pending_ = true;
    }
    return status_ < 0 ? status_ : static_cast<unsigned char>(byte_);
  }
  void skip() { pending_ = false; }

  template <typename Predicate>
  bool appendWhile(String& out, Predicate accepts) {
    for (; peek() >= 0 && accepts(byte_); skip()) {
      if (!out.append(byte_)) {
        return false;
      }
    }
    return true;
  }

  int32_t failure() const { return status_ < 0 ? status_ : QEV_JSON_ERROR_PARSE; }

 private:
  Parser::ReadFunction read_;
  void* userData_;
  char byte_ = 0;
  int32_t status_ = 0;
  bool pending_ = false;  // byte_ and status_ have been read but not yet skipped
};

}  // namespace qev::Json
