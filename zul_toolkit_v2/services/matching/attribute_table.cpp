#include "services/matching/attribute_table.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "core/result.h"
#include "core/text.h"
#include "services/matching/attribute_packing.h"

namespace qev::toolkit::zul {
namespace {

using Definition = MatchingAttributeDefinition;
using Entry = MatchingAttributeEntry;
using Visibility = AttributeVisibility;

// --- The platform's attributes ---

// Those of a member are the group without a visibility.
constexpr Visibility kMemberGroup = Visibility::kUnspecified;

struct Slot {
  uint16_t id;
  Visibility group;
  size_t width;
  size_t offset;  // in RoomValues
};

constexpr Slot searchInteger(uint16_t index) {
  return {static_cast<uint16_t>(matching::kFirstSearchInteger + index), Visibility::kSearch,
          sizeof(uint32_t), offsetof(RoomValues, search.integers) + index * sizeof(uint32_t)};
}

constexpr Slot kSlots[] = {
    searchInteger(0),
    searchInteger(1),
    searchInteger(2),
    searchInteger(3),
    searchInteger(4),
    searchInteger(5),
    searchInteger(6),
    searchInteger(7),
    {matching::kSearchBinary, Visibility::kSearch, sizeof(SearchValues::binary),
     offsetof(RoomValues, search.binary)},
    {matching::kExternal1, Visibility::kExternal, sizeof(RoomBlock),
     offsetof(RoomValues, external1)},
    {matching::kExternal2, Visibility::kExternal, sizeof(RoomBlock),
     offsetof(RoomValues, external2)},
    {matching::kInternal1, Visibility::kInternal, sizeof(RoomBlock),
     offsetof(RoomValues, internal1)},
    {matching::kInternal2, Visibility::kInternal, sizeof(RoomBlock),
     offsetof(RoomValues, internal2)},
    {matching::kMemberInternal, kMemberGroup, sizeof(MemberBlock), 0},
};

// Null for an id that is none of a room's or a member's.
const Slot* findSlot(uint16_t id) {
  const Slot* slot = std::ranges::find(kSlots, id, &Slot::id);
  return slot != std::end(kSlots) ? slot : nullptr;
}

Visibility groupOf(uint16_t id) { return findSlot(id)->group; }

AttributeScope scopeOf(const Entry& entry) {
  return groupOf(entry.id) == kMemberGroup ? AttributeScope::kMember : AttributeScope::kRoom;
}

// --- Where values lie. Each gives an empty span for a value that has no place. ---

std::span<uint8_t> placeIn(RoomValues& values, uint16_t id) {
  const Slot* slot = findSlot(id);
  if (slot == nullptr || slot->group == kMemberGroup) {
    return {};
  }
  return bytesOf(values).subspan(slot->offset, slot->width);
}

std::span<uint8_t> placeIn(MatchingAttributeArea& area, uint16_t id, uint16_t memberId) {
  if (id != matching::kMemberInternal) {
    return placeIn(area.values, id);
  }
  const auto row = std::ranges::find(area.members, memberId, &MatchingMemberRow::memberId);
  return memberId != kNoMember && row != area.members.end() ? row->value : std::span<uint8_t>();
}

// Gives a member who has no row the first free one.
std::span<uint8_t> makePlaceIn(MatchingAttributeArea& area, uint16_t id, uint16_t memberId) {
  if (id == matching::kMemberInternal && placeIn(area, id, memberId).empty()) {
    const auto row = std::ranges::find(area.members, kNoMember, &MatchingMemberRow::memberId);
    if (row != area.members.end()) {
      row->memberId = memberId;
    }
  }
  return placeIn(area, id, memberId);
}

// A search integer is narrower than its entry says.
std::span<uint8_t> partOf(std::span<uint8_t> place, const Entry& entry) {
  const std::span<uint8_t> rest = place.subspan(std::min<size_t>(entry.offset, place.size()));
  return rest.first(std::min<size_t>(entry.size, rest.size()));
}

// --- Entries ---

Entry entryOf(const Definition& definition, size_t id, uint64_t offset) {
  Entry entry{.id = static_cast<uint16_t>(id),
              .offset = static_cast<uint32_t>(offset),
              .size = packedSizeOf(definition),
              .isInteger = definition.type == AttributeType::kInteger};
  copyText(entry.name, textOf(definition.name));
  return entry;
}

bool isPackedWith(const Definition& definition, Visibility group) {
  return definition.scope == AttributeScope::kRoom && definition.visibility == group;
}

// The members' and the search attributes, in the order of their definition.
void appendUnpacked(std::span<const Definition> definitions, Entry*& next) {
  uint64_t memberOffset = 0;
  size_t searchIntegers = 0;
  for (const Definition& definition : definitions) {
    if (isPackedWith(definition, Visibility::kExternal) ||
        isPackedWith(definition, Visibility::kInternal)) {
      continue;
    }
    if (definition.scope == AttributeScope::kMember) {
      *next++ = entryOf(definition, matching::kMemberInternal, memberOffset);
      memberOffset += packedSizeOf(definition);
    } else if (definition.type == AttributeType::kInteger) {
      const size_t index = std::min(searchIntegers++, matching::kNumSearchIntegers - 1);
      *next++ = entryOf(definition, matching::kFirstSearchInteger + index, 0);
    } else {
      *next++ = entryOf(definition, matching::kSearchBinary, 0);
    }
  }
}

// The attributes that share the block `firstId` and the one after it.
void appendPacked(std::span<const Definition> definitions, uint16_t firstId, Entry*& next) {
  Entry* const first = next;
  for (const Definition& definition : definitions) {
    if (isPackedWith(definition, groupOf(firstId))) {
      insertInPackingOrder(std::span(first, ++next), entryOf(definition, firstId, 0),
                           [](const Entry& entry) { return entry.size; });
    }
  }
  BlockPacker packer;
  for (Entry& entry : std::span(first, next)) {
    const auto [block, offset] = packer.place(entry.size);
    entry.id += block;
    entry.offset = offset;
  }
}

bool isSelected(const Entry& entry, AttributeSelection selection) {
  const Visibility group = groupOf(entry.id);
  if (selection.memberId != kNoMember) {
    return group == kMemberGroup;
  }
  return group != kMemberGroup &&
         (selection.kind == Visibility::kUnspecified || selection.kind == group);
}

bool isListed(const Entry& entry) { return entry.id <= matching::kExternal2; }

MatchingAttribute recordOf(const Entry& entry, std::span<uint8_t> place) {
  MatchingAttribute record;
  copyText(record.name, entry.name);
  record.type = entry.isInteger ? AttributeType::kInteger : AttributeType::kBinary;
  record.scope = scopeOf(entry);
  record.visibility = groupOf(entry.id);
  record.size = entry.size;
  copyPadded(record.value, partOf(place, entry));
  return record;
}

// Whatever the game's record states has to be what was defined.
int32_t checkDescription(const MatchingAttribute& record, const Entry& entry) {
  const Visibility group = groupOf(entry.id);
  RETURN_IF_FAILED(
      require(record.visibility == Visibility::kUnspecified || record.visibility == group,
              group == kMemberGroup
                  ? QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_ROOM_VISIBILITY_SET_ON_MEMBER_ATTRIBUTE
                  : QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_INVALID_ROOM_ATTRIBUTE_VISIBILITY));
  RETURN_IF_FAILED(
      require(record.scope == AttributeScope::kUnspecified || record.scope == scopeOf(entry),
              QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_INVALID_ATTRIBUTE_SCOPE));
  const auto otherType = entry.isInteger ? AttributeType::kBinary : AttributeType::kInteger;
  RETURN_IF_FAILED(
      require(record.type != otherType, QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_INVALID_ATTRIBUTE_TYPE));
  return require(record.size == 0 || record.size == entry.size,
                 QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_INVALID_ATTRIBUTE_SIZE);
}

int32_t requireSearchable(const Entry& entry) {
  return require(groupOf(entry.id) == Visibility::kSearch,
                 QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_ATTRIBUTE_IS_NOT_SEARCHABLE_TYPE);
}

// Hands each value that the room was listed with to `store`, and takes the room's name.
template <class Store>
void readListed(const matching::ListedRoom& listed, RoomName& name, Store store) {
  for (const auto& [id, value] : listed.binaryAttributes) {
    if (id != matching::kSearchBinary || value.count != 0) {
      store(id, value);
    }
    if (id == matching::kExternal1 && value.count != 0) {
      readRoomName(value, name);
    }
  }
  for (const auto& [id, value] : listed.integerAttributes) {
    store(id, bytesOf(value));
  }
}

}  // namespace

// Never destroyed: the game may still leave its room and terminate from an exit handler.
MatchingAttributeTable& MatchingAttributeTable::getInstance() {
  alignas(MatchingAttributeTable) static std::byte storage[sizeof(MatchingAttributeTable)];
  static auto* const instance = ::new (storage) MatchingAttributeTable();
  return *instance;
}

int32_t MatchingAttributeTable::build(Definitions definitions) {
  clear();
  RETURN_IF_FAILED(entries_.allocate(definitions.size()));
  Entry* next = entries_.data();
  appendUnpacked(definitions, next);
  appendPacked(definitions, matching::kExternal1, next);
  appendPacked(definitions, matching::kInternal1, next);
  return kOk;
}

void MatchingAttributeTable::clear() {
  entries_.reset();
  forgetRoom();
}

void MatchingAttributeTable::forgetRoom() {
  copyText(roomName, "");
  sessionHeader = {};
  removeMember(Area::kWorking, kNoMember);
  removeMember(Area::kRoom, kNoMember);
}

const Entry* MatchingAttributeTable::findEntry(std::span<const char> name) const {
  const std::string_view wanted = textOf(name).substr(0, Definition::kMaxNameLength);
  const Entry* entry =
      std::ranges::find(entries_, wanted, [](const Entry& each) { return textOf(each.name); });
  return entry != entries_.end() ? entry : nullptr;
}

int32_t MatchingAttributeTable::validateAttributes(Attributes attributes,
                                                   uint16_t expectedId) const {
  for (const MatchingAttribute& attribute : attributes) {
    const Entry* entry = findEntry(attribute.name);
    RETURN_IF_FAILED(require(entry != nullptr, QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_ATTRIBUTE_NAME));
    RETURN_IF_FAILED(require(expectedId == kAnyId || groupOf(entry->id) == groupOf(expectedId),
                             QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_INVALID_ATTRIBUTE));
    RETURN_IF_FAILED(checkDescription(attribute, *entry));
  }
  return kOk;
}

int32_t MatchingAttributeTable::validateSearchClauses(
    std::span<const MatchingSearchClause> clauses) const {
  for (const MatchingSearchClause& clause : clauses) {
    const Entry* entry = findEntry(clause.name);
    RETURN_IF_FAILED(require(entry != nullptr, QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_ATTRIBUTE_NAME));
    RETURN_IF_FAILED(requireSearchable(*entry));
    RETURN_IF_FAILED(checkDescription(clause, *entry));
  }
  return kOk;
}

int32_t MatchingAttributeTable::getSearchAttributeIndex(std::span<const char> name,
                                                        uint32_t* index) const {
  if (entries_.empty()) {
    return kOk;
  }
  const Entry* entry = findEntry(name);
  RETURN_IF_FAILED(require(entry != nullptr, QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_INVALID_ATTRIBUTE));
  RETURN_IF_FAILED(requireSearchable(*entry));
  *index = entry->isInteger ? entry->id - matching::kFirstSearchInteger + 1 : 0;
  return kOk;
}

void MatchingAttributeTable::applyAttributes(Attributes attributes, Area area, uint16_t memberId) {
  for (const MatchingAttribute& attribute : attributes) {
    const Entry* entry = findEntry(attribute.name);
    if (entry != nullptr && isTerminated(attribute.name)) {
      copyPadded(partOf(makePlaceIn(areaOf(area), entry->id, memberId), *entry), attribute.value);
    }
  }
}

uint64_t MatchingAttributeTable::countAttributes(AttributeSelection selection) const {
  return std::ranges::count_if(entries_,
                               [&](const Entry& entry) { return isSelected(entry, selection); });
}

void MatchingAttributeTable::collectAttributes(Area area, AttributeSelection selection,
                                               std::span<MatchingAttribute> records) {
  std::ranges::fill(records, MatchingAttribute());
  auto next = records.begin();
  for (const Entry& entry : entries_) {
    const std::span<uint8_t> place = placeIn(areaOf(area), entry.id, selection.memberId);
    if (isSelected(entry, selection) && !place.empty() && next != records.end()) {
      *next++ = recordOf(entry, place);
    }
  }
}

int32_t MatchingAttributeTable::collectAttributes(AttributeSelection selection,
                                                  OwnedArray<MatchingAttribute>& records) {
  RETURN_IF_FAILED(records.allocate(countAttributes(selection)));
  collectAttributes(Area::kRoom, selection, records);
  return kOk;
}

int32_t MatchingAttributeTable::toAttributes(const matching::ListedRoom& listed,
                                             OwnedArray<MatchingAttribute>& records,
                                             RoomName& name) const {
  RoomValues values;
  readListed(listed, name,
             [&](uint16_t id, ByteView value) { copyPadded(placeIn(values, id), value); });
  RETURN_IF_FAILED(records.allocate(std::ranges::count_if(entries_, isListed)));
  MatchingAttribute* next = records.data();
  for (const Entry& entry : entries_) {
    if (isListed(entry)) {
      *next++ = recordOf(entry, placeIn(values, entry.id));
    }
  }
  return kOk;
}

void MatchingAttributeTable::setValue(uint16_t id, ByteView value, Area area, uint16_t memberId) {
  if (!entries_.empty()) {
    copyPadded(makePlaceIn(areaOf(area), id, memberId), value);
  }
}

void MatchingAttributeTable::getValue(uint16_t id, std::span<uint8_t> value, Area area,
                                      uint16_t memberId) {
  const std::span<uint8_t> place = placeIn(areaOf(area), id, memberId);
  if (!entries_.empty() && !place.empty()) {
    copyPadded(value, place);
  }
}

RoomValues MatchingAttributeTable::getRoomValues(Area area) {
  RoomValues values;
  for (const Slot& slot : kSlots) {
    getValue(slot.id, placeIn(values, slot.id), area);
  }
  return values;
}

void MatchingAttributeTable::removeMember(Area area, uint16_t memberId) {
  if (memberId == kNoMember) {
    areaOf(area) = {};
    return;
  }
  auto& rows = areaOf(area).members;
  const auto isTheirs = [&](const MatchingMemberRow& row) { return row.memberId == memberId; };
  std::fill(std::remove_if(rows.begin(), rows.end(), isTheirs), rows.end(), MatchingMemberRow());
}

void MatchingAttributeTable::storeInternal(const matching::BinaryAttribute& attribute) {
  setValue(attribute.id, attribute.value, Area::kRoom);
  if (attribute.id == matching::kInternal1 && attribute.value.count != 0) {
    sessionHeader = BoundSessionHeader::readFrom(attribute.value);
    sessionHeader.writeTo(room_.values.internal1);  // also in a table that stores no values
  }
}

void MatchingAttributeTable::storeExternal(const matching::ListedRoom& listed) {
  readListed(listed, roomName,
             [&](uint16_t id, ByteView value) { setValue(id, value, Area::kRoom); });
}

void MatchingAttributeTable::storeExternal(const RoomValues& values) {
  for (const Slot& slot : kSlots) {
    if (slot.group == Visibility::kExternal || slot.group == Visibility::kSearch) {
      setValue(slot.id, bytesOf(values).subspan(slot.offset, slot.width), Area::kRoom);
    }
  }
  readRoomName(values.external1, roomName);
}

RoomValues MatchingAttributeTable::valuesToWrite() {
  // That the local users are not in the room's session must not unbind it for everybody else.
  BoundSessionHeader header = sessionHeader;
  if (!header.isBound()) {
    std::ranges::copy(BoundSessionHeader::readFrom(room_.values.internal1).sessionId,
                      header.sessionId);
  }
  RoomValues values = getRoomValues(Area::kWorking);
  writeRoomName(values.external1, roomName);
  header.writeTo(values.internal1);
  return values;
}

}  // namespace qev::toolkit::zul
