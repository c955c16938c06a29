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
    // nullopt when text is not such a document (see RecordJson.hpp).
    static std::optional<IdInfo> FromJson(std::string_view text);

    bool operator==(const IdInfo&) const = default;
};

} // namespace game
