#include "core/submit.h"
#include "core/text.h"
#include "qev/toolkit/wordfilter.h"

namespace qev::toolkit::zul {

int32_t wordfilterFilterComment(const WordfilterFilterCommentRequest& request,
                                Response<WordfilterSanitizedComment>* response) {
  return submit(request, response, [](const WordfilterFilterCommentRequest& r) {
    return require(holdsText(r.comment));
  });
}

}  // namespace qev::toolkit::zul
