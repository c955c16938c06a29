#pragma once
// The ad unit identifiers, one per format. Its JSON form is the remote document
// "all_Id_data"; a record made without authored values holds the platform's
// test units (sdk::TestAdUnits).
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/FieldVisitor.hpp"
#include "sdk/Ads.hpp"

namespace game {

struct IdInfo {
    std::string BannerAdId{sdk::TestAdUnits().banner};
    std::string BigBannerId{sdk::TestAdUnits().bigBanner};
    std::string InterstitialAdId{sdk::TestAdUnits().interstitial};
    std::string _AppOpenAdId{sdk::TestAdUnits().appOpen};
    std::string _RewardedAdId{sdk::TestAdUnits().rewarded};
    // Carried in the document; no format of the game reads it.
    std::string _RewardedInterAdId{sdk::TestAdUnits().rewardedInterstitial};

    void Fields(engine::FieldVisitor& v);
    std::string ToJson() const;
    // A unit document names every member, each a non-empty text: a unit left out
    // would quietly fall back to a test unit, which earns nothing. nullopt otherwise;
    // fault then says which member is wrong (left empty when text is no JSON object).
    static std::optional<IdInfo> FromJson(std::string_view text, std::string* fault = nullptr);

    bool operator==(const IdInfo&) const = default;
};

} // namespace game
