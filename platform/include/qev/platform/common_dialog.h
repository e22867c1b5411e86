// What the system dialogs have in common. Each dialog library is used in the same order:
//
//   initialize, open, getStatus until it is kFinished, getResult, terminate
//
// terminate may come from another thread while the dialog runs; the status is then kNone.
#pragma once

#include <cstdint>

namespace qev::inline platform::common_dialog {

inline constexpr int32_t kErrorNotInitialized = 0x80a90001;
inline constexpr int32_t kErrorAlreadyInitialized = 0x80a90002;
inline constexpr int32_t kErrorBusy = 0x80a90003;
inline constexpr int32_t kErrorNotFinished = 0x80a90004;
inline constexpr int32_t kErrorInvalidParameter = 0x80a90005;

enum class Status : uint32_t { kNone = 0, kInitialized = 1, kRunning = 2, kFinished = 3 };

// The first member of a dialog's parameter record.
struct Header {
  uint64_t size;
  uint8_t reserved[36];
  uint32_t checkWord;
};
static_assert(sizeof(Header) == 48);

inline constexpr uint32_t kCheckWordBase = 0x51455644;

inline uint32_t checkWordOf(const Header& header) {
  return kCheckWordBase + static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&header));
}

// The check word depends on the record's address, so stamp a record where it is passed from.
inline void stamp(Header& header) {
  header.size = sizeof(Header);
  header.checkWord = checkWordOf(header);
}

}  // namespace qev::inline platform::common_dialog
