/*
 * Ties the ad unit record to its scene fields and its JSON text through one table of names and
 * member pointers, so a member added there is visited, written and demanded on reading alike.
 * Writing goes through the shared RecordToJson. Reading is done here, because the shared reader
 * accepts a document with members left out and this one refuses it.
 */
#include "game/services/IdInfo.hpp"

#include <array>
#include <utility>

#include <nlohmann/json.hpp>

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

std::optional<IdInfo> IdInfo::FromJson(std::string_view text, std::string* fault) {
    const nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (!j.is_object()) return std::nullopt;
    IdInfo record;
    for (const auto& [name, member] : kMembers) {
        auto it = j.find(name);
        // The first fault in table order ends the reading: with "BannerAdId" set to "", fault
        // becomes "member BannerAdId is not a non-empty text" and the other five are not looked
        // at.
        const char* wrong = it == j.end() ? " is missing"
                            : !it->is_string() || it->get_ref<const std::string&>().empty()
                                ? " is not a non-empty text"
                                : nullptr;
        if (wrong) {
            if (fault) *fault = std::string("member ") + name + wrong;
            return std::nullopt;
        }
        record.*member = it->get<std::string>();
    }
    return record;
}

} // namespace game
