// Every service of the library. The order of the rows does not matter.
#include "core/tables.h"

// Friends, presence and profiles

// Activity feed and shared media

// Sessions

// Events and tournaments

// Matching

// Account, commerce and utilities

// Ranking, trophies and title storage

namespace qev::toolkit::zul {
namespace {

constexpr ServiceTraits kServices[] = {
    {ServiceType::kCore, newService<CoreService>, nullptr},

    // Friends, presence and profiles

    // Activity feed and shared media

    // Sessions

    // Events and tournaments

    // Matching

    // Account, commerce and utilities

    // Ranking, trophies and title storage
};

}  // namespace

std::span<const ServiceTraits> serviceTable() { return kServices; }

}  // namespace qev::toolkit::zul
