/*
 * Records draw and constant commands into two buffers, cuts them into segments the driver can
 * take, and submits them. Each buffer exposes just a window of its memory, so running out of room
 * calls back here, where both buffers are closed at the same index and new windows are opened. A
 * submission gathers the closed segments plus the still open one into parallel arrays.
 * Initialization must come first, and reset() has to run before the memory is recorded anew,
 * because submitting leaves the segments as they are.
 */
#include "qev/gpu/graphics_context.h"

#include <algorithm>

#include "patch.h"
#include "qev/gpu/driver.h"
#include "qev/gpu/render_target.h"

namespace qev::gpu {
namespace {

// Each segment becomes one entry of a submission, so its limit has to equal the driver's.
static_assert(4 * GraphicsContext::kMaxSegmentDwords == gpu_driver::kMaxSubmittedBytes);

// The hardware reads the fmask registers of every fast-cleared target, also of one that has none.
bool needsStandInFmask(const RenderTarget& target) {
  // A target that is compressed, has an fmask address or lacks a cmask address keeps its registers
  // as they are.
  return RenderTarget::FastClear::get(target.words) &&
         !RenderTarget::Compression::get(target.words) && target.getFmaskAddress256() == 0 &&
         RenderTarget::CmaskAddress::get(target.words) != 0;
}

// Makes the fmask fields repeat the layout and address of the color surface, so that they describe
// memory the target really has.
void describeColorAsFmask(RenderTarget& target) {
  auto& words = target.words;
  RenderTarget::FmaskTileModeIndex::set(words, RenderTarget::TileModeIndex::get(words));
  RenderTarget::FmaskSliceTileMax::set(words, RenderTarget::SliceTileMax::get(words));
  RenderTarget::FmaskPitchTileMax::set(words, RenderTarget::PitchTileMax::get(words));
  target.setFmaskAddress256(target.getBaseAddress256());
}

}  // namespace

// The cursor has to move first, because the window is measured from it. hardEnd must be set
// already.
void GraphicsContext::Segments::rewind(CommandBuffer& buffer) {
  buffer.cursor = buffer.begin;
  openWindow(buffer);
  openStart = buffer.begin;
  closed = {};
}

// Ends the buffer early, after one segment's worth of dwords or at the end of the memory,
// whichever comes first. That early end is what makes a full segment call onCommandBufferFull().
// The size still counts from the beginning of the buffer and not from the window.
void GraphicsContext::Segments::openWindow(CommandBuffer& buffer) const {
  buffer.end = buffer.cursor + std::min<ptrdiff_t>(hardEnd - buffer.cursor, kMaxSegmentDwords);
  buffer.sizeInDwords = static_cast<uint32_t>(buffer.end - buffer.begin);
}

// Positions are kept as offsets from the beginning of the buffer. A segment in which nothing was
// written yet has zero dwords.
GraphicsContext::Segments::Segment GraphicsContext::Segments::open(
    const CommandBuffer& buffer) const {
  return {.start = static_cast<uint32_t>(openStart - buffer.begin),
          .dwords = static_cast<uint32_t>(buffer.cursor - openStart)};
}

void GraphicsContext::init(void* heap, uint32_t ringEntries, void* drawMemory, uint32_t drawBytes,
                           void* constantMemory, uint32_t constantBytes) {
  initWithRingLayout(heap, ringEntries, ConstantUpdateEngine::kAllSlots, drawMemory, drawBytes,
                     constantMemory, constantBytes);
}

// The engine and the callbacks hold pointers to this object and its constant buffer, so the
// context must not move afterwards.
void GraphicsContext::initWithRingLayout(void* heap, uint32_t ringEntries,
                                         uint32_t packedSlotCounts, void* drawMemory,
                                         uint32_t drawBytes, void* constantMemory,
                                         uint32_t constantBytes) {
  initCommandBuffers(drawMemory, drawBytes, constantMemory, constantBytes);
  engine.initRings(heap, ringEntries, packedSlotCounts);
  engine.drawBuffer = this;
  engine.constantBuffer = &constantBuffer;
}

void GraphicsContext::initCommandBuffers(void* drawMemory, uint32_t drawBytes, void* constantMemory,
                                         uint32_t constantBytes) {
  // Both buffers share one callback, which tells them apart by their address.
  CommandBuffer::init(drawMemory, drawBytes, onCommandBufferFull, this);
  constantBuffer.init(constantMemory, constantBytes, onCommandBufferFull, this);
  // The true ends have to be saved before the reset below, which narrows both buffers to their
  // first window.
  drawSegments_.hardEnd = end;
  constantSegments_.hardEnd = constantBuffer.end;
  // A handler has to be installed after initialization, since this drops an earlier one. A plain
  // reset keeps it.
  userOutOfSpace = nullptr;
  userOutOfSpaceArg = nullptr;
  resetCommandBuffers();
}

void GraphicsContext::reset() {
  engine.reset();
  resetCommandBuffers();
}

// An open conditional block is forgotten, because its placeholder lies in commands that are about
// to be overwritten.
void GraphicsContext::resetCommandBuffers() {
  drawSegments_.rewind(*this);
  constantSegments_.rewind(constantBuffer);
  segmentCount_ = 0;
  conditionalCursor_ = nullptr;
  conditionalAddress_ = 0;
}

bool GraphicsContext::onCommandBufferFull(CommandBuffer* buffer, uint32_t dwordsNeeded,
                                          void* context) {
  auto* self = static_cast<GraphicsContext*>(context);
  const Segments& segments = buffer == self ? self->drawSegments_ : self->constantSegments_;
  // Here the memory itself is used up and not just the window, so a new segment can't help and the
  // user's handler decides. Without one the request fails.
  if (dwordsNeeded > segments.hardEnd - buffer->cursor) {
    return self->userOutOfSpace != nullptr &&
           self->userOutOfSpace(self, buffer, dwordsNeeded, self->userOutOfSpaceArg);
  }
  // Closing may put a NOP into the draw buffer, and that can take the last dword that was needed.
  return dwordsNeeded <= kMaxSegmentDwords && self->closeSegment(true) &&
         dwordsNeeded <= buffer->room();
}

// Closes both buffers together, so that segment i of one belongs to segment i of the other. With
// `advance` unset the windows stay, and the next segment gets just what is left of the current
// one.
bool GraphicsContext::closeSegment(bool advance) {
  if (segmentCount_ >= kMaxSegments) {
    return false;
  }
  // A draw segment must not be empty, so it gets a NOP. An empty constant segment may stay, as
  // collectSegments() leaves its entry null.
  if (cursor == drawSegments_.openStart) {
    // Tested first so that the NOP fits and can't ask for space, which would lead back here
    // through onCommandBufferFull().
    if (room() == 0) {
      return false;
    }
    insertNop(1);
  }

  const auto close = [&](Segments& segments, CommandBuffer& buffer) {
    // Has to be taken before openStart moves, as the length is measured from there.
    segments.closed[segmentCount_] = segments.open(buffer);
    segments.openStart = buffer.cursor;
    if (advance) {
      segments.openWindow(buffer);
    }
  };
  close(drawSegments_, *this);
  close(constantSegments_, constantBuffer);
  ++segmentCount_;
  return true;
}

// The arrays that the driver takes.
struct GraphicsContext::Submission {
  // One entry more than can be closed, for the segment that is still open.
  struct Entries {
    std::array<void*, kMaxSegments + 1> addresses;
    std::array<uint32_t, kMaxSegments + 1> bytes;
  };

  // Null tells the driver that there are no constant commands at all, as opposed to single
  // segments without any.
  void* const* constantAddresses() const {
    return hasConstants ? constant.addresses.data() : nullptr;
  }
  const uint32_t* constantBytes() const { return hasConstants ? constant.bytes.data() : nullptr; }

  // Calls the form of the driver's operation with a leading argument, or the one without.
  template <typename Plain, typename WithArgument, typename... Values>
  int32_t send(Plain plain, WithArgument withArgument, std::optional<uint64_t> argument,
               Values... values) const {
    if (argument) {
      return withArgument(*argument, count, draw.addresses.data(), draw.bytes.data(),
                          constantAddresses(), constantBytes(), values...);
    }
    return plain(count, draw.addresses.data(), draw.bytes.data(), constantAddresses(),
                 constantBytes(), values...);
  }

  uint32_t count;
  bool hasConstants;
  Entries draw = {};
  Entries constant = {};  // All zero without `hasConstants`.
};

// Changes nothing in the context: the open segment is measured up to the cursor but not closed.
// With two closed segments the count is 3 and index 2 is the open one.
GraphicsContext::Submission GraphicsContext::collectSegments() const {
  Submission submission = {segmentCount_ + 1, engine.isConstantBufferUsed()};
  for (uint32_t i = 0; i < submission.count; ++i) {
    const bool isClosed = i < segmentCount_;
    const auto draw = isClosed ? drawSegments_.closed[i] : drawSegments_.open(*this);
    submission.draw.addresses[i] = begin + draw.start;
    submission.draw.bytes[i] = 4 * draw.dwords;

    const auto constant =
        isClosed ? constantSegments_.closed[i] : constantSegments_.open(constantBuffer);
    // Skipped entries stay null with zero bytes, which keeps the indices of the two arrays in
    // step.
    if (submission.hasConstants && constant.dwords != 0) {
      submission.constant.addresses[i] = constantBuffer.begin + constant.start;
      submission.constant.bytes[i] = 4 * constant.dwords;
    }
  }
  return submission;
}

int32_t GraphicsContext::submitSegments(std::optional<uint64_t> argument) {
  return collectSegments().send(driverSubmitCommandBuffers, driverSubmitCommandBuffersWithArgument,
                                argument);
}

// Hands over the constant arrays even when the engine is unused, and then they hold zeros, whereas
// submitSegments() passes null.
int32_t GraphicsContext::submitSegmentsFull() {
  const Submission all = collectSegments();
  return driverSubmitCommandBuffersVariant(all.count, all.draw.addresses.data(),
                                           all.draw.bytes.data(), all.constant.addresses.data(),
                                           all.constant.bytes.data());
}

int32_t GraphicsContext::submitSegmentsAndFlip(std::optional<uint64_t> argument,
                                               const FlipValues& flip) {
  return collectSegments().send(driverSubmitCommandBuffersExtended,
                                driverSubmitCommandBuffersExtendedWithArgument, argument,
                                flip.value0, flip.value1, flip.value2, flip.value3);
}

int32_t GraphicsContext::submitAndFlip(const FlipValues& flip) {
  // Must come before the segments are collected, or the block would miss this submission. The same
  // order holds in the variants below.
  insertMarkerBlock777();
  return submitSegmentsAndFlip(std::nullopt, flip);
}

int32_t GraphicsContext::submitAndFlipWithArgument(uint64_t argument, const FlipValues& flip) {
  insertMarkerBlock777();
  return submitSegmentsAndFlip(argument, flip);
}

int32_t GraphicsContext::submitAndFlipWithLabel(const FlipValues& flip, uint64_t labelAddress,
                                                uint32_t value) {
  insertMarkerBlock778(labelAddress, value);
  return submitSegmentsAndFlip(std::nullopt, flip);
}

int32_t GraphicsContext::submitAndFlipWithLabelAndArgument(uint64_t argument,
                                                           const FlipValues& flip,
                                                           uint64_t labelAddress, uint32_t value) {
  // Writing the block may itself close a segment, which is one more reason to collect afterwards.
  insertMarkerBlock778(labelAddress, value);
  return submitSegmentsAndFlip(argument, flip);
}

int32_t GraphicsContext::submitAndFlipWithPair(const FlipValues& flip, uint32_t a, uint32_t b) {
  insertMarkerBlock780(a, b);
  return submitSegmentsAndFlip(std::nullopt, flip);
}

int32_t GraphicsContext::submitAndFlipWithPairAndArgument(uint64_t argument, const FlipValues& flip,
                                                          uint32_t a, uint32_t b) {
  insertMarkerBlock780(a, b);
  return submitSegmentsAndFlip(argument, flip);
}

int32_t GraphicsContext::submitAndFlipWithBlock781(const FlipValues& flip, uint32_t a, uint64_t b,
                                                   uint32_t c, uint32_t d) {
  insertMarkerBlock781(a, b, c, d);
  return submitSegmentsAndFlip(std::nullopt, flip);
}

int32_t GraphicsContext::submitAndFlipWithBlock781AndArgument(uint64_t argument,
                                                              const FlipValues& flip, uint32_t a,
                                                              uint64_t b, uint32_t c, uint32_t d) {
  insertMarkerBlock781(a, b, c, d);
  return submitSegmentsAndFlip(argument, flip);
}

// Null goes straight through to the registers.
void GraphicsContext::setRenderTarget(uint32_t slot, const RenderTarget* target) {
  if (target == nullptr || !needsStandInFmask(*target)) {
    setRenderTargetRegisters(slot, target);
    return;
  }
  RenderTarget copy = *target;
  describeColorAsFmask(copy);
  setRenderTargetRegisters(slot, &copy);
}

// A nonzero address opens a block and zero closes it. There is one saved position, so blocks can't
// be nested.
void GraphicsContext::markConditionalBlock(uint64_t address) {
  // The packet holds the block's length, so a NOP stands in for it until the block is closed.
  constexpr uint32_t kCondExecDwords = 5;
  if (address != 0) {
    // If there is no room, no block is opened, and the closing call then does nothing.
    if (reserve(kCondExecDwords)) {
      insertNop(kCondExecDwords);
      // Taken behind the NOP, because the block's length doesn't include the packet itself.
      conditionalCursor_ = cursor;
      conditionalAddress_ = address;
    }
  } else if (conditionalCursor_ != nullptr) {
    // Turns the NOP into the real packet where it lies. If the NOP took dwords 100 to 104, the
    // saved cursor is at 105, and closing at 125 gives a length of 20.
    patchAt<DrawCommandBuffer>(conditionalCursor_ - kCondExecDwords, kCondExecDwords)
        .insertCondExec(conditionalAddress_, static_cast<uint32_t>(cursor - conditionalCursor_));
    conditionalCursor_ = nullptr;
    conditionalAddress_ = 0;
  }
}

}  // namespace qev::gpu
