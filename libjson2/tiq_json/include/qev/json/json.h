// The JSON library: parses text into trees of values, and builds and writes such trees.
//
//   Json::Initializer library;
//   library.initialize(Json::AllocatorConfig{&allocator, nullptr, 0});
//   {
//     Json::Value reply;
//     if (Json::Parser::parseFromMemory(reply, text, length) == 0) {
//       for (const Json::Value& entry : reply["friends"].getArray()) {
//         show(entry["user"]["onlineId"].getString().c_str());
//       }
//     }
//   }  // every value, string and container goes before the library does
//   library.terminate();
//
// Reading never fails and allocates nothing: what is missing reads as null, false, 0 or empty.
// Trees are not locked, so each belongs to one thread at a time.
#pragma once

#include "qev/json/allocator.h"
#include "qev/json/array.h"
#include "qev/json/callbacks.h"
#include "qev/json/errors.h"
#include "qev/json/initializer.h"
#include "qev/json/object.h"
#include "qev/json/parser.h"
#include "qev/json/string.h"
#include "qev/json/value.h"
