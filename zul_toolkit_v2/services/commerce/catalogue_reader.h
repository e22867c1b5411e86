// Turns the containers of a catalogue reply into records, which start out at their defaults. Only a
// lack of memory is a failure; the record then stays as far as it got.
#pragma once

#include <cstdint>

#include "qev/json/json.h"
#include "qev/toolkit/commerce_records.h"

namespace qev::toolkit::zul {

int32_t readCategory(CommerceCategory& category, const Json::Value& object);
int32_t readContainer(CommerceContainer& container, const Json::Value& object);

// The products among the containers themselves when they were requested by label, else those among
// the containers' links.
int32_t readProducts(OwnedArray<CommerceProduct>& products, const Json::Value& containers,
                     bool requestedByLabel);

}  // namespace qev::toolkit::zul
