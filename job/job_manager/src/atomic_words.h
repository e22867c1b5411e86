// The two kinds of 64-bit word through which the manager's threads agree. Each holds a small struct
// of named fields, lowest bits first, and every access is sequentially consistent.

#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

namespace qev::jobs {

// Counters that share one word, so that a single add changes several and returns them all.
template <typename Fields>
class PackedWord {
 public:
  Fields load() const { return unpack(word_.load()); }
  void store(Fields fields) { word_.store(pack(fields)); }

  // Each of these returns the fields as they were before.
  Fields exchange(Fields fields) { return unpack(word_.exchange(pack(fields))); }
  Fields add(Fields delta) { return unpack(word_.fetch_add(pack(delta))); }
  Fields subtract(Fields delta) { return unpack(word_.fetch_sub(pack(delta))); }

  // Applies `change(Fields&)` atomically. It may be called several times.
  template <typename Change>
  Fields update(Change change) {
    uint64_t before = word_.load();
    Fields after;
    do {
      after = unpack(before);
      change(after);
    } while (pack(after) != before && !word_.compare_exchange_weak(before, pack(after)));
    return unpack(before);
  }

 private:
  static uint64_t pack(Fields fields) { return std::bit_cast<uint64_t>(fields); }
  static Fields unpack(uint64_t word) { return std::bit_cast<Fields>(word); }

  std::atomic<uint64_t> word_ = 0;
};

// 32 bits of fields under a 32-bit tag that counts the changes. Nodes are recycled while slow
// threads still hold what they read from them; the tag makes such a thread's compare-exchange fail
// even if the fields have come back to the same value.
template <typename Fields>
class TaggedWord {
 public:
  struct Snapshot : Fields {
    uint32_t tag;
  };

  Snapshot load() const { return std::bit_cast<Snapshot>(word_.load()); }

  bool isStill(Snapshot seen) const { return word_.load() == std::bit_cast<uint64_t>(seen); }

  // Succeeds only if nobody has changed the word since `seen` was read.
  bool compareExchange(Snapshot seen, Fields fields) {
    uint64_t expected = std::bit_cast<uint64_t>(seen);
    return word_.compare_exchange_strong(expected, pack(fields, seen.tag + 1));
  }

  // Applies `change(Fields&)` atomically and returns the fields as they were before.
  template <typename Change>
  Fields update(Change change) {
    while (true) {
      const Snapshot seen = load();
      Fields fields = seen;
      change(fields);
      if (compareExchange(seen, fields)) {
        return seen;
      }
    }
  }

  // For the word's owner, when all that others can hold is an outdated snapshot.
  void store(Fields fields) { word_.store(pack(fields, load().tag + 1)); }
  void storeKeepingTag(Fields fields) { word_.store(pack(fields, load().tag)); }

 private:
  static uint64_t pack(Fields fields, uint32_t tag) {
    return std::bit_cast<uint64_t>(Snapshot{fields, tag});
  }

  std::atomic<uint64_t> word_ = 0;
};

}  // namespace qev::jobs
