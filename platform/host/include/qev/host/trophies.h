// Steers the trophy library and the system's trophy list.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "qev/platform/export.h"
#include "qev/platform/trophy.h"

namespace qev::host {

// How a pack, a group or a trophy presents itself.
struct TrophyLook {
  std::string name{};
  std::string description{};
  std::string icon{};  // any bytes
};

struct Trophy {
  TrophyLook look{};
  int32_t groupId = trophy::kBaseGroup;
};

struct TrophyPack {
  TrophyLook look{};
  std::map<int32_t, TrophyLook> groups{};
  std::vector<Trophy> trophies{};  // by id; only the first trophy::kMaxTrophies can be reached
};

// What the users have unlocked under that label stays as it is.
QEV_EXPORT void setTrophyPack(uint32_t serviceLabel, TrophyPack pack);

// The next unlock earns this trophy too, and reports it as its second id.
QEV_EXPORT void setBonusTrophy(int32_t trophyId);

struct ScreenshotMark {
  int32_t userId;
  int32_t trophyId;

  bool operator==(const ScreenshotMark&) const = default;
};

// The marks set since the last call, oldest first.
QEV_EXPORT std::vector<ScreenshotMark> takeScreenshotMarks();

// A list that is not held closes by itself, once a status query has seen it open.
QEV_EXPORT void holdTrophyList(bool held);

}  // namespace qev::host
