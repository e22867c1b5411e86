// Masks offensive words in a text that a user has written. request.h says what all entry functions
// have in common.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/export.h"
#include "qev/toolkit/response.h"

namespace qev::toolkit::zul {

inline constexpr size_t kMaxFilteredCommentLength = 1024;

struct WordfilterFilterCommentRequest : Request<RequestType::kWordfilterFilterComment> {
  char comment[kMaxFilteredCommentLength + 1] = {};  // terminated and not empty
};

struct WordfilterSanitizedComment : Payload<WordfilterSanitizedComment> {
  uint64_t sanitizedLength = 0;
  char sanitizedComment[kMaxFilteredCommentLength + 1] = {};
  bool changed = false;  // it differs from the request's comment
};

// The service serves four users at a time, each from their first request until they sign out or it
// is terminated; a fifth gets MAX_USERS_REACHED. Use the payload only after a success: a failure
// can leave it describing a half-written text, or as it was before the request.
QEV_EXPORT int32_t wordfilterFilterComment(const WordfilterFilterCommentRequest& request,
                                           Response<WordfilterSanitizedComment>* response);

}  // namespace qev::toolkit::zul
