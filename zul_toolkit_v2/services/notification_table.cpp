// The notifications whose records belong to a service, and what each needs before it is delivered.
#include "core/tables.h"

namespace qev::toolkit::zul {

std::span<const NotificationTraits> notificationTable() { return {}; }

}  // namespace qev::toolkit::zul
