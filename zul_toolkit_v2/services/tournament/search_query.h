#pragma once

#include "qev/toolkit/tournament.h"
#include "services/common/path_builder.h"

namespace qev::toolkit::zul {

bool namesAnyType(const TournamentEventTypeFilter& types);

// The page, the filters and the order of a search, from the question mark on.
void appendSearchQuery(PathBuilder& path, const TournamentSearchEventsRequest& request);

}  // namespace qev::toolkit::zul
