// The trophy library (libQevZulTrophy).
//
// The layout of the records after their size words is this platform's own. Their texts are
// terminated, and every `reserved` argument is null.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/export.h"
#include "qev/platform/sysmodule.h"

namespace qev::inline platform::trophy {

inline constexpr sysmodule::ModuleId kModuleId = 173;

inline constexpr int32_t kErrorInvalidArgument = 0x80c20001;
inline constexpr int32_t kErrorInvalidId = 0x80c20002;  // of a context or a handle
inline constexpr int32_t kErrorAborted = 0x80c20003;
inline constexpr int32_t kErrorUserNotFound = 0x80c20004;
inline constexpr int32_t kErrorNotFound = 0x80c20005;  // the pack, the group or the trophy
inline constexpr int32_t kErrorAlreadyUnlocked = 0x80c20006;
inline constexpr int32_t kErrorNotRegistered = 0x8055160f;

inline constexpr int32_t kMaxTrophies = 128;
inline constexpr int32_t kNoTrophy = -1;
inline constexpr int32_t kBaseGroup = -1;
inline constexpr int32_t kNoGroup = -2;

// --- Records: what the pack says ("details"), and how far the user has come ("data") ---

struct Texts {
  char name[128] = {};
  char description[1024] = {};
};

struct Progress {
  uint32_t numUnlocked = 0;
  uint32_t percentage = 0;
};

struct PackDetails {
  uint64_t size = sizeof(PackDetails);
  uint32_t numGroups = 0;
  uint32_t numTrophies = 0;
  uint8_t reserved[16] = {};
  Texts texts;
};

struct PackData {
  uint64_t size = sizeof(PackData);
  Progress progress;
  uint8_t reserved[16] = {};
};

struct GroupDetails {
  uint64_t size = sizeof(GroupDetails);
  int32_t groupId = 0;
  uint32_t numTrophies = 0;
  uint8_t reserved[16] = {};
  Texts texts;
};

struct GroupData {
  uint64_t size = sizeof(GroupData);
  int32_t groupId = 0;
  Progress progress;
  uint8_t reserved[20] = {};
};

struct TrophyDetails {
  uint64_t size = sizeof(TrophyDetails);
  int32_t trophyId = 0;
  int32_t groupId = 0;
  uint8_t reserved[8] = {};
  Texts texts;
};

struct TrophyData {
  uint64_t size = sizeof(TrophyData);
  int32_t trophyId = 0;
  uint32_t isUnlocked = 0;
  uint8_t reserved[8] = {};
};

static_assert(sizeof(PackDetails) == 1184 && sizeof(PackData) == 32);
static_assert(sizeof(GroupDetails) == 1184 && sizeof(GroupData) == 40);
static_assert(sizeof(TrophyDetails) == 1176 && sizeof(TrophyData) == 24);

// One bit for each trophy.
struct TrophyFlags {
  static constexpr uint32_t kBitsPerWord = 32;

  uint32_t words[kMaxTrophies / kBitsPerWord] = {};

  bool has(uint32_t id) const { return (words[id / kBitsPerWord] >> id % kBitsPerWord & 1U) != 0; }
  void set(uint32_t id) { words[id / kBitsPerWord] |= 1U << id % kBitsPerWord; }
};
static_assert(sizeof(TrophyFlags) == 16);

struct ScreenshotTarget {
  int32_t context;
  int32_t trophyId;
};

// --- Contexts and handles ---

QEV_EXPORT int32_t createContext(int32_t* context, int32_t userId, uint32_t serviceLabel,
                                 void* reserved);
QEV_EXPORT int32_t destroyContext(int32_t context);

// A handle is positive. An abort, from any thread, ends its running or next call.
QEV_EXPORT int32_t createHandle(int32_t* handle);
QEV_EXPORT int32_t destroyHandle(int32_t handle);
QEV_EXPORT int32_t abortHandle(int32_t handle);

// Everything below needs a registered context.
QEV_EXPORT int32_t registerContext(int32_t context, int32_t handle, void* reserved);

// --- Trophies ---

// Writes `secondTrophyId` only when the unlock has earned the user another trophy.
QEV_EXPORT int32_t unlockTrophy(int32_t context, int32_t handle, int32_t trophyId,
                                int32_t* secondTrophyId);

// `count` receives the number of trophies in the pack; the bits from there on mean nothing.
QEV_EXPORT int32_t getUnlockedTrophies(int32_t context, int32_t handle, TrophyFlags* flags,
                                       uint32_t* count);

QEV_EXPORT int32_t setScreenshot(int32_t handle, const ScreenshotTarget* targets, size_t count);

// Returns at once. The system service tells for how long the list stays open.
QEV_EXPORT int32_t showTrophyList(int32_t context, int32_t handle);

QEV_EXPORT int32_t getPackSummary(int32_t context, int32_t handle, PackDetails* details,
                                  PackData* data);
QEV_EXPORT int32_t getGroupInfo(int32_t context, int32_t handle, int32_t groupId,
                                GroupDetails* details, GroupData* data);
QEV_EXPORT int32_t getTrophyInfo(int32_t context, int32_t handle, int32_t trophyId,
                                 TrophyDetails* details, TrophyData* data);

// `size` receives the icon's size. With a buffer, it has to hold the buffer's size beforehand.
QEV_EXPORT int32_t getPackIcon(int32_t context, int32_t handle, void* buffer, uint64_t* size);
QEV_EXPORT int32_t getGroupIcon(int32_t context, int32_t handle, int32_t groupId, void* buffer,
                                uint64_t* size);
QEV_EXPORT int32_t getTrophyIcon(int32_t context, int32_t handle, int32_t trophyId, void* buffer,
                                 uint64_t* size);

}  // namespace qev::inline platform::trophy
