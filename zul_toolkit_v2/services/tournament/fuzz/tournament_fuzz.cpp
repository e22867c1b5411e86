#include "fuzz/reply_fuzzer.h"
#include "qev/toolkit/tournament.h"

namespace qev::toolkit::zul::fuzz {
namespace {

constexpr auto nameEvent = [](auto& request) { request.eventId = {"event"}; };

[[maybe_unused]] const bool added[] = {
    addRequest(tournamentSearchEvents),
    addRequest(tournamentGetEvent, nameEvent),
    addRequest(tournamentGetRegisteredUsers, nameEvent),
    addRequest(tournamentGetRegisteredTeams, nameEvent),
    addRequest(tournamentGetBracket, nameEvent),
    addRequest(tournamentGetRegisteredRoster,
               [](auto& request) {
                 nameEvent(request);
                 request.teamId = "team";
               }),
    // It reads error replies only, to either of its posts.
    addRequest(tournamentSendUserMatchReport,
               [](auto& request) {
                 nameEvent(request);
                 request.players[0] = 1;
                 request.players[1] = 2;
                 request.freeText = "text";
               }),
};

}  // namespace
}  // namespace qev::toolkit::zul::fuzz
