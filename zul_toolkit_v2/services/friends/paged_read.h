#pragma once

#include <algorithm>
#include <cstdint>

#include "services/common/user_reader.h"
#include "services/common/web_call.h"

namespace qev::toolkit::zul {

// Reads one page of a list from the server or, with a limit of 0, all of its pages. `Source` says
// which list:
//
//   using Entry = ...;
//   static constexpr const char* kArrayName;
//   void appendPath(PathBuilder& path, uint32_t limit, uint32_t offset) const;
//   static uint64_t countOf(const Json::Value& member);
//   static int32_t readEntry(Entry& entry, const Json::Value& element);
template <class Source>
class PagedRead {
 public:
  using Entry = typename Source::Entry;

  static constexpr uint32_t kPageSize = 500;

  PagedRead(const Source& source, OwnedArray<Entry>& list) : source_(source), list_(list) {}

  // The first page decides the list's length, and entries beyond that are dropped. After a failure
  // the list stays as far as it got.
  int32_t run(uint32_t limit, uint32_t offset, RequestMessage& message) {
    if (limit != 0) {
      return readPage(limit, offset, "size", 0, message);
    }
    uint64_t first = 0;
    do {
      RETURN_IF_FAILED(
          readPage(kPageSize, static_cast<uint32_t>(first), "totalResults", first, message));
      first += kPageSize;
    } while (first < list_.size());
    return kOk;
  }

  // False when a page was empty or short, which leaves blank entries in the list.
  bool isWhole() const { return filledPrefix_ == list_.size(); }

 private:
  int32_t readPage(uint32_t limit, uint32_t offset, const char* lengthName, uint64_t first,
                   RequestMessage& message) {
    WebCall call(HttpMethod::kGet, kUserProfileGroup);
    source_.appendPath(call.path(), limit, offset);
    return call.sendAndRead(message, [&](const Json::Value& reply) {
      if (list_.empty()) {
        RETURN_IF_FAILED(list_.allocate(Source::countOf(reply[lengthName])));
      }
      return readEntries(reply, first);
    });
  }

  int32_t readEntries(const Json::Value& reply, uint64_t first) {
    const uint64_t end = first + std::min(Source::countOf(reply["size"]), list_.size() - first);
    ElementCursor elements(reply[Source::kArrayName]);
    for (uint64_t index = first; index < end; ++index) {
      if (!elements.hasNext()) {
        filledPrefix_ = std::min(filledPrefix_, index);
      } else if (index == filledPrefix_) {
        ++filledPrefix_;
      }
      list_[index] = Entry();  // an overlong page may have filled it already
      RETURN_IF_FAILED(Source::readEntry(list_[index], elements.next()));
    }
    return kOk;
  }

  const Source& source_;
  OwnedArray<Entry>& list_;
  uint64_t filledPrefix_ = 0;  // entries before the first that no element has filled
};

}  // namespace qev::toolkit::zul
