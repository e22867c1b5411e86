// Attributes by the ids that models use. The game sees other ids, and only for some of them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/pooled_list.h"

namespace qev::face {

struct AttributeValue {
  uint32_t id;
  float value;
};

using AttributeValuePool = NodePool<AttributeValue>;
using AttributeValueList = PooledList<AttributeValue>;

inline constexpr size_t kAttributePoolSize = 192;  // eight values
static_assert(kAttributePoolSize == 8 * AttributeValuePool::kNodeSize);

// kAttributeOther for an attribute that has no public id.
uint32_t publicAttributeId(uint32_t id);

// For identification, which does not know the gaze. 0 for any other.
uint32_t internalAttributeId(uint32_t publicId);

// To and from the names that the model tools use.
uint32_t convertAttributeName(const char* name);
const char* convertAttributeName(uint32_t id);

}  // namespace qev::face
