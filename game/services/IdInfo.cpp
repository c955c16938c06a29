/*
 * Ties the ad unit record to scene fields and to JSON through one table of names and member
 * pointers, so all three functions agree on names and order.
 */
#include "game/services/IdInfo.hpp"

#include <array>
#include <utility>

#include "game/services/RecordJson.hpp"

namespace game {

namespace {

// The one list of the record's members: scene fields and JSON form alike.
const std::array<std::pair<const char*, std::string IdInfo::*>, 6> kMembers{{
    {"BannerAdId", &IdInfo::BannerAdId},
    {"BigBannerId", &IdInfo::BigBannerId},
    {"InterstitialAdId", &IdInfo::InterstitialAdId},
    {"_AppOpenAdId", &IdInfo::_AppOpenAdId},
    {"_RewardedAdId", &IdInfo::_RewardedAdId},
    {"_RewardedInterAdId", &IdInfo::_RewardedInterAdId},
}};

} // namespace

void IdInfo::Fields(engine::FieldVisitor& v) {
    for (const auto& [name, member] : kMembers) v.Visit(name, this->*member);
}

std::string IdInfo::ToJson() const {
    return RecordToJson(*this, kMembers);
}

// Starts from a default record: a document with only "BannerAdId" leaves the test units in the
// other five members.
std::optional<IdInfo> IdInfo::FromJson(std::string_view text) {
    return RecordFromJson<IdInfo>(text, kMembers);
}

} // namespace game
