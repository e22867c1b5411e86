// The names by which a game refers to what its store offers. Each is a terminated text.
#pragma once

namespace qev::toolkit::zul {

struct CommerceCategoryLabel {
  char text[17] = {};
};

struct CommerceProductLabel {
  char text[17] = {};
};

// A sku is one of the ways to buy a product.
struct CommerceSkuLabel {
  char text[5] = {};
};

struct CommerceSkuLongLabel {
  char text[10] = {};
};

struct CommerceEntitlementLabel {
  char text[7] = {};
};

struct CommerceEntitlementLongLabel {
  char text[17] = {};
};

}  // namespace qev::toolkit::zul
