#pragma once
// The ad unit identifiers, one per format. Its JSON form is the remote document
// "all_Id_data"; a record made without authored values holds the advertising
// SDK's test units.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/FieldVisitor.hpp"
#include "sdk/DesktopAds.hpp"

namespace game {

struct IdInfo {
    std::string BannerAdId{sdk::DesktopAds::kTestBannerUnit};
    std::string BigBannerId{sdk::DesktopAds::kTestBannerUnit};
    std::string InterstitialAdId{sdk::DesktopAds::kTestInterstitialUnit};
    std::string _AppOpenAdId{sdk::DesktopAds::kTestAppOpenUnit};
    std::string _RewardedAdId{sdk::DesktopAds::kTestRewardedUnit};
    // Carried in the document; no format of the game reads it.
    std::string _RewardedInterAdId{sdk::DesktopAds::kTestRewardedUnit};

    void Fields(engine::FieldVisitor& v);
    std::string ToJson() const;
    // nullopt when text is not such a document (see RecordJson.hpp).
    static std::optional<IdInfo> FromJson(std::string_view text);

    bool operator==(const IdInfo&) const = default;
};

} // namespace game
