// Every service of the library. The order of the rows does not matter.
#include "core/tables.h"

// Friends, presence and profiles
#include "services/friends/friends_service.h"
#include "services/presence/presence_service.h"
#include "services/user_profile/user_profile_service.h"

// Activity feed and shared media
#include "services/activity_feed/activity_feed_service.h"
#include "services/shared_media/shared_media_service.h"

// Sessions
#include "services/session/session_service.h"

// Events and tournaments
#include "services/events_client/events_client_service.h"
#include "services/tournament/tournament_service.h"

// Matching
#include "services/matching/matching_service.h"

// Account, commerce and utilities
#include "services/auth/auth_service.h"
#include "services/commerce/commerce_service.h"
#include "services/messaging/messaging_service.h"
#include "services/network_utils/network_utils_service.h"
#include "services/wordfilter/wordfilter_service.h"
#include "services/zul_utils/zul_utils_service.h"

// Ranking, trophies and title storage
#include "services/ranking/ranking_service.h"
#include "services/rix/rix_service.h"
#include "services/trophy/trophy_service.h"
#include "services/vop/vop_service.h"

namespace qev::toolkit::zul {
namespace {

constexpr ServiceTraits kServices[] = {
    {ServiceType::kCore, newService<CoreService>, nullptr},

    // Friends, presence and profiles
    serviceRow<FriendsService>(),
    serviceRow<PresenceService>(),
    serviceRow<UserProfileService>(),

    // Activity feed and shared media
    serviceRow<ActivityFeedService>(),
    serviceRow<SharedMediaService>(),

    // Sessions
    serviceRow<SessionService>(),

    // Events and tournaments
    serviceRow<EventsClientService>(),
    serviceRow<TournamentService>(),

    // Matching
    serviceRow<MatchingService>(),

    // Account, commerce and utilities
    serviceRow<AuthService>(),
    serviceRow<CommerceService>(),
    serviceRow<MessagingService>(),
    serviceRow<NetworkUtilsService>(),
    serviceRow<WordfilterService>(),
    serviceRow<ZulUtilsService>(),

    // Ranking, trophies and title storage
    serviceRow<RankingService>(),
    serviceRow<TrophyService>(),
    serviceRow<VopService>(),
    serviceRow<RixService>(),
};

}  // namespace

std::span<const ServiceTraits> serviceTable() { return kServices; }

}  // namespace qev::toolkit::zul
