// The store. A purchase from end to end:
//
//   commerceGetProducts(...)                what is on sale      commerce_catalogue.h
//   commerceDisplayCheckoutDialog(...)      the user pays        commerce_dialogs.h
//   commerceGetServiceEntitlements(...)     what the user owns   commerce_entitlements.h
//   commerceConsumeServiceEntitlement(...)  and uses up
//
// Each request goes to the store of its service label. request.h says what all entry functions have
// in common.
#pragma once

#include "qev/toolkit/commerce_catalogue.h"
#include "qev/toolkit/commerce_dialogs.h"
#include "qev/toolkit/commerce_entitlements.h"
