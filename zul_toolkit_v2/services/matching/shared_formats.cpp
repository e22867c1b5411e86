#include "services/matching/shared_formats.h"

#include <algorithm>
#include <bit>

#include "core/text.h"

namespace qev::toolkit::zul {
namespace {

static_assert(std::endian::native == std::endian::little, "the formats are copied as they lie");

constexpr std::string_view kRoomUpdateMarker = "--7341db8eb3e39bdb87a19a069106223c";

struct RoomUpdate {
  std::array<char, 50> marker{};
  std::array<uint8_t, 50> senderAccountId{};  // never read: the platform names the sender
  RoomBlock external1{};
  RoomBlock external2{};
  SearchValues search{};
};
static_assert(sizeof(RoomUpdate) == kRoomUpdateSize);
static_assert(offsetof(RoomUpdate, search) == 612);

template <class Format>
Format readPadded(ByteView bytes) {
  Format format;
  copyPadded(bytesOf(format), bytes);
  return format;
}

}  // namespace

void copyPadded(std::span<uint8_t> field, ByteView value) {
  const ByteView kept = value.first(std::min(value.size(), field.size()));
  std::fill(std::copy(kept.begin(), kept.end(), field.begin()), field.end(), 0);
}

void writeRoomName(RoomBlock& external1, const RoomName& name) {
  copyPadded(std::span(external1).first(sizeof(RoomName) - 1),
             bytesOf(name).first(textOf(name).size()));
}

void readRoomName(ByteView external1, RoomName& name) {
  const auto field = readPadded<std::array<char, sizeof(RoomName)>>(external1);
  copyText(name, textOf(field));
}

BoundSessionHeader BoundSessionHeader::readFrom(ByteView internal1) {
  auto header = readPadded<BoundSessionHeader>(internal1);
  header.sessionId[sizeof(SessionId) - 1] = '\0';
  return header;
}

void BoundSessionHeader::writeTo(RoomBlock& internal1) const {
  std::ranges::copy(bytesOf(*this), internal1.begin());
}

void BoundSessionHeader::unbind() { copyText(sessionId, ""); }

std::optional<FixedDataHeader> FixedDataHeader::readFrom(ByteView fixedData) {
  if (fixedData.size() < sizeof(FixedDataHeader)) {
    return std::nullopt;
  }
  return readPadded<FixedDataHeader>(fixedData);
}

ByteView FixedDataHeader::skip(ByteView fixedData) {
  return fixedData.subspan(std::min(fixedData.size(), sizeof(FixedDataHeader)));
}

MatchingUserInfo MatchingUserInfo::readFrom(ByteView value) {
  return readPadded<MatchingUserInfo>(value);
}

void writeRoomUpdate(std::span<uint8_t, kRoomUpdateSize> data, uint64_t senderAccountId,
                     const RoomValues& values) {
  RoomUpdate update{
      .external1 = values.external1, .external2 = values.external2, .search = values.search};
  copyText(update.marker, kRoomUpdateMarker);
  copyPadded(update.senderAccountId, bytesOf(senderAccountId));
  copyPadded(data, bytesOf(update));
}

bool hasRoomUpdateMarker(const NewRoomMessage& message) {
  return std::equal(kRoomUpdateMarker.begin(), kRoomUpdateMarker.end(), message.data);
}

std::optional<RoomValues> readRoomUpdate(const NewRoomMessage& message) {
  if (message.isChat || message.size != kRoomUpdateSize) {
    return std::nullopt;
  }
  const auto update = readPadded<RoomUpdate>(message.data);
  return RoomValues{
      .external1 = update.external1, .external2 = update.external2, .search = update.search};
}

}  // namespace qev::toolkit::zul
