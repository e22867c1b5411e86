// The library's status of a data slot, in the two forms that the game receives.
#pragma once

#include <algorithm>
#include <cstdint>

#include "qev/toolkit/rix.h"

namespace qev::toolkit::zul {

// The plain form keeps only the id, name and reserved bytes of each user. The first user is the
// slot's owner, the second the one who last wrote it.
inline void convertUsers(const title_storage::DataStatus& record, RixDataStatus& status) {
  const auto convert = [](uint64_t accountId, const online::OnlineId& onlineId,
                          UserIdentity& user) {
    user.accountId = accountId;
    std::ranges::copy(onlineId.text, user.onlineId);
    std::ranges::copy(onlineId.reserved, user.reserved);
  };
  convert(record.ownerAccountId, record.owner.onlineId, status.firstUser);
  convert(record.authorAccountId, record.author.onlineId, status.secondUser);
}

// The raw form keeps the library's whole user blocks, with the owner first here too.
inline void convertUsers(const title_storage::DataStatus& record, RixRawDataStatus& status) {
  status.firstAccountId = record.ownerAccountId;
  status.secondAccountId = record.authorAccountId;
  status.firstUserBlock = record.owner;
  status.secondUserBlock = record.author;
}

// Both forms share these field names. Only the users differ, and the type of `status` picks the
// convertUsers overload.
template <class Status>
void convertStatus(const title_storage::DataStatus& record, Status& status) {
  status.statusStamp = record.stamp;
  std::ranges::copy(record.info.info, status.info);
  status.infoSize = record.info.infoSize;
  status.statusFlag = record.hasData != 0;
  convertUsers(record, status);
}

}  // namespace qev::toolkit::zul
