// A match report: the post of the result, then the upload of the free text and the screenshot.
#include <string_view>

#include "services/common/multipart_writer.h"
#include "services/tournament/tournament_call.h"
#include "services/tournament/tournament_service.h"

namespace qev::toolkit::zul {
namespace {

using UserReport = TournamentSendUserMatchReportRequest;
using TeamReport = TournamentSendTeamMatchReportRequest;

// --- What tells a user's report from a team's ---

void appendReporter(TournamentCall& call, const UserReport&) { call.path().append("/me"); }

void appendReporter(TournamentCall& call, const TeamReport& report) {
  call.appendTeam(report.teamId, report.teamPlatform);
}

void appendOpening(BodyWriter& body, const UserReport&) {
  body.append(R"({"tournamentType": "oneOnOne","version" : 2,"results" : {)");
}

void appendOpening(BodyWriter& body, const TeamReport&) {
  body.append(R"({"tournamentType": "teamOnTeam","version": 2,"results": {)");
}

void appendParticipant(BodyWriter& body, const UserReport& report, size_t index) {
  body.append(R"("accountId": "%ld")", report.players[index]);
}

void appendParticipant(BodyWriter& body, const TeamReport& report, size_t index) {
  const TournamentTeamIdentity& team = report.teams[index];
  body.append(R"("teamId": "%s","platform" : "%s")", team.teamId, team.platform);
}

// Either of the two posts.
template <class Report>
class ReportCall : public TournamentCall {
 public:
  ReportCall(const Report& report, Verbatim resource)
      : TournamentCall(HttpMethod::kPost, report, report.eventId) {
    path().append("/reports");
    appendReporter(*this, report);
    path().append("%s", resource);
  }
};

constexpr Verbatim kResultResource = {""};
constexpr Verbatim kDataResource = {"/data"};

// --- The result ---

bool isAbsent(TournamentMatchResult result) { return result == TournamentMatchResult::kAbsent; }

template <class Report>
void appendEntry(BodyWriter& body, const Report& report, size_t index) {
  body.append("{");
  appendParticipant(body, report, index);
  if (const TournamentMatchResult result = report.results[index]; !isAbsent(result)) {
    body.append(R"(,"score" : "%s")", result == TournamentMatchResult::kScoreZero ? "0" : "1");
  }
  body.append("}");
}

// Two participants share a list, or have one each with the present one's first.
template <class Report>
void appendLists(BodyWriter& body, const Report& report) {
  const bool shareList = isAbsent(report.results[0]) == isAbsent(report.results[1]);
  const size_t first = !shareList && isAbsent(report.results[0]) ? 1 : 0;
  body.append(R"("%s": [)", isAbsent(report.results[first]) ? "absentPlayers" : "players");
  appendEntry(body, report, first);
  body.appendBytes(shareList ? "," : R"(],"absentPlayers": [)");
  appendEntry(body, report, 1 - first);
  body.append("]");
}

template <class Report>
int32_t postResult(const Report& report, RequestMessage& message) {
  ReportCall call(report, kResultResource);
  BodyWriter body;
  appendOpening(body, report);
  appendLists(body, report);
  body.append("}}");
  call.setBody(ContentType::kJson, body);
  return call.send(message);
}

// --- The data ---

std::string_view freeTextOf(const auto& report) {
  return report.freeText != nullptr ? report.freeText : "";
}

std::string_view screenShotOf(const auto& report) {
  return bytesOf(report.screenShot, report.screenShotSize);
}

// All that the upload would refuse, short of building its body.
template <class Report>
int32_t checkUpload(const Report& report) {
  RETURN_IF_FAILED(ReportCall(report, kDataResource).path().result());
  return require(!holdsMultipartDelimiter(freeTextOf(report)) &&
                 !holdsMultipartDelimiter(screenShotOf(report)));
}

template <class Report>
int32_t uploadData(const Report& report, RequestMessage& message) {
  const std::string_view text = freeTextOf(report);
  const std::string_view image = screenShotOf(report);
  const bool isPng = report.screenShotFormat == TournamentScreenShotFormat::kPng;

  ReportCall call(report, kDataResource);
  MultipartWriter parts;
  parts.reserveFor({text.size(), image.size()});
  if (!text.empty()) {
    parts.addFormField("text/plain", "free-text", text);
  }
  // A body needs a part, so an empty text alone is sent as an empty screenshot.
  if (!image.empty() || text.empty()) {
    parts.addFormField(isPng ? "image/png" : "image/jpeg", "screen-shot", image);
  }
  call.setBody(ContentType::kMultipartForm, parts.finish());
  return call.send(message);
}

template <class Report>
int32_t sendReport(const Report& report, RequestMessage& message,
                   int32_t (*upload)(const Report&, RequestMessage&)) {
  if (report.freeText == nullptr && report.screenShot == nullptr) {
    return report.reportDataOnly ? kOk : postResult(report, message);
  }
  if (!report.reportDataOnly) {
    // A result cannot be taken back, so a report that is to be refused must be refused first.
    RETURN_IF_FAILED(checkUpload(report));
    RETURN_IF_FAILED(postResult(report, message));
  }
  return upload(report, message);
}

}  // namespace

int32_t TournamentService::sendUserMatchReport(const UserReport& request, Empty&,
                                               RequestMessage& message) {
  return sendReport(request, message, uploadUserReportData);
}

int32_t TournamentService::sendTeamMatchReport(const TeamReport& request, Empty&,
                                               RequestMessage& message) {
  return sendReport(request, message, uploadTeamReportData);
}

int32_t TournamentService::uploadUserReportData(const UserReport& request,
                                                RequestMessage& message) {
  return uploadData(request, message);
}

int32_t TournamentService::uploadTeamReportData(const TeamReport& request,
                                                RequestMessage& message) {
  return uploadData(request, message);
}

}  // namespace qev::toolkit::zul
