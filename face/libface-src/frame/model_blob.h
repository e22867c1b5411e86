// The header that every model carries, and its one-time preparation in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "frame/blob_cursor.h"
#include "frame/engine_result.h"
#include "frame/unaligned.h"

namespace qev::face {

struct ModelTag {
  char letters[4];

  bool operator==(std::string_view text) const {
    return std::string_view(letters, sizeof(letters)) == text;
  }
};

struct FaceModelHeader {
  ModelTag kind;
  StoredI32 totalSize;  // of the whole model, whose last four bytes repeat it
  ModelTag format;
  ModelTag variant;
  StoredI32 prepared;
  uint8_t reserved[12];
};
static_assert(sizeof(FaceModelHeader) == 32 && offsetof(FaceModelHeader, prepared) == 16);

inline const FaceModelHeader& headerOf(const void* blob) {
  return *static_cast<const FaceModelHeader*>(blob);
}

// Takes a payload and its tables from the cursor; false refuses the model. Its first link must be
// the payload's first pointer field, by which a prepared model is recognised.
using ModelWalk = bool (*)(BlobCursor& cursor);

struct ModelFormat {
  std::string_view kind;
  std::string_view format;
  ModelWalk walk;
  int32_t payloadOffset = sizeof(FaceModelHeader);
  bool anyFlagMeansPrepared = false;  // otherwise only 1 does
};

// The payload of a model of one of `formats`, prepared if it was fresh. Null if the model is
// refused, and then nothing has been written to it.
const void* preparePayload(const void* blob, std::span<const ModelFormat> formats);

// The same for formats that are read as they are stored: checks on every call, and never writes.
const void* checkPayload(const void* blob, std::span<const ModelFormat> formats);

// Returns 0 or FACE_ERROR_INVALID_MODEL.
template <typename Payload>
int32_t prepareModel(const void* blob, std::span<const ModelFormat> formats, const Payload** out) {
  *out = static_cast<const Payload*>(preparePayload(blob, formats));
  return *out != nullptr ? kOk : FACE_ERROR_INVALID_MODEL;
}

}  // namespace qev::face
