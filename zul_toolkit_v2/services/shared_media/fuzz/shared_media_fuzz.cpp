#include "fuzz/reply_fuzzer.h"
#include "qev/toolkit/shared_media.h"

namespace qev::toolkit::zul::fuzz {
namespace {

[[maybe_unused]] const bool added[] = {
    addRequest(sharedMediaGetScreenshots),
    addRequest(sharedMediaGetBroadcasts),
    addRequest(sharedMediaGetVideos),
};

}  // namespace
}  // namespace qev::toolkit::zul::fuzz
