/*
 * Recognises a model by its tags and size trailer, then runs the walk of its format with a cursor
 * in one of three passes: check, link or probe. A fresh model is checked in full before anything
 * is linked, and its flag is set last. A model that already carries the flag is only probed.
 * `checkPayload` stops after the check pass and leaves the flag alone.
 */
#include "frame/model_blob.h"

#include <optional>

namespace qev::face {
namespace {

constexpr int32_t kTrailerSize = sizeof(StoredI32);
// With a header of 32 bytes and a trailer of 4 this is 36; a smaller total would let the trailer
// overlap the header.
constexpr int32_t kMinTotalSize = sizeof(FaceModelHeader) + kTrailerSize;
constexpr int32_t kPrepared = 1;

// A model whose tags and size trailer are in order.
class OpenModel {
 public:
  static std::optional<OpenModel> open(const void* blob, std::span<const ModelFormat> formats) {
    if (blob == nullptr) {
      return std::nullopt;
    }
    for (const ModelFormat& format : formats) {
      // The game passes models as const, but has promised that they are writable.
      const OpenModel model(static_cast<uint8_t*>(const_cast<void*>(blob)), format);
      // The tags come first, so totalSize serves as an offset only in a blob of the right kind.
      // The first format that fits wins.
      if (model.hasTags() && model.hasTrailer()) {
        return model;
      }
    }
    return std::nullopt;
  }

  const void* payload() const { return bytes_ + format_->payloadOffset; }

  bool saysPrepared() const {
    const int32_t flag = header().prepared;
    // A flag of 2 counts as prepared only with anyFlagMeansPrepared; otherwise that model is
    // treated as fresh, and is checked and linked.
    return format_->anyFlagMeansPrepared ? flag != 0 : flag == kPrepared;
  }

  bool check() const {
    BlobCursor cursor = startCursor(BlobCursor::Pass::kCheck);
    return format_->walk(cursor);
  }

  void link() const {
    BlobCursor cursor = startCursor(BlobCursor::Pass::kLink);
    format_->walk(cursor);
    header().prepared = kPrepared;
  }

  // False for a model that was moved, or whose file already had the flag set.
  bool isLinkedHere() const {
    BlobCursor cursor = startCursor(BlobCursor::Pass::kProbe);
    format_->walk(cursor);
    return cursor.probeMatched();
  }

 private:
  OpenModel(uint8_t* bytes, const ModelFormat& format) : bytes_(bytes), format_(&format) {}

  FaceModelHeader& header() const { return *reinterpret_cast<FaceModelHeader*>(bytes_); }

  bool hasTags() const {
    return header().kind == format_->kind && header().format == format_->format;
  }

  bool hasTrailer() const {
    const int32_t totalSize = header().totalSize;
    return totalSize >= kMinTotalSize &&
           *reinterpret_cast<const StoredI32*>(bytes_ + totalSize - kTrailerSize) == totalSize;
  }

  BlobCursor startCursor(BlobCursor::Pass pass) const {
    return BlobCursor(bytes_, header().totalSize, format_->payloadOffset, pass);
  }

  uint8_t* bytes_;
  const ModelFormat* format_;
};

}  // namespace

const void* preparePayload(const void* blob, std::span<const ModelFormat> formats) {
  const std::optional<OpenModel> model = OpenModel::open(blob, formats);
  if (!model) {
    return nullptr;
  }
  if (model->saysPrepared()) {
    // Links are absolute addresses, so a flagged model that was copied elsewhere is refused here,
    // not linked again.
    return model->isLinkedHere() ? model->payload() : nullptr;
  }
  if (!model->check()) {
    return nullptr;
  }
  model->link();
  return model->payload();
}

const void* checkPayload(const void* blob, std::span<const ModelFormat> formats) {
  const std::optional<OpenModel> model = OpenModel::open(blob, formats);
  return model && model->check() ? model->payload() : nullptr;
}

}  // namespace qev::face
