#pragma once
// How the desktop stand-ins behave: network, fill or failure per ad format, latency,
// reward, consent, remote values. Read from the JSON file given with --sdk; a
// default-constructed SdkBehaviour is online with every format filling. The file's
// shape is documented in sdk/README.md.
#include "sdk/Ads.hpp"
#include "sdk/Analytics.hpp"
#include "sdk/Consent.hpp"
#include "sdk/Error.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

// A behaviour file that cannot be used; what() names the file and the place.
class BehaviourError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class AdLoadResult { Fill, Fail, Empty };
enum class ConsentAnswer { Accept, Reject, Dismiss };

inline constexpr int kDefaultLatencyFrames = 3;

struct AdFormatBehaviour {
    AdLoadResult load = AdLoadResult::Fill;
    Error loadError{3, "No fill."};
    int latency = kDefaultLatencyFrames;
    // Full-screen formats only.
    bool showFails = false;
    Error showError{1, "The ad could not be shown."};
    int duration = 300;
    // Rewarded only: the user skips the reward even when watching to the end.
    bool rewardSkipped = false;
};

struct AdsBehaviour {
    int initLatency = 2;
    AdFormatBehaviour banner;
    AdFormatBehaviour bigBanner;
    AdFormatBehaviour interstitial;
    AdFormatBehaviour appOpen;
    AdFormatBehaviour rewarded;

    const AdFormatBehaviour& For(AdFormat format) const;
    AdFormatBehaviour& For(AdFormat format);
};

struct AnalyticsBehaviour {
    DependencyStatus dependencies = DependencyStatus::Available;
    // The check cannot be started at all.
    bool checkThrows = false;
    int latency = 2;
};

// The remote values the stand-in serves by default: unit identifiers of the
// desktop test units, and every switch on.
std::map<std::string, std::string, std::less<>> DefaultRemoteValues();

struct RemoteConfigBehaviour {
    bool fetchSucceeds = true;
    int latency = kDefaultLatencyFrames;
    std::map<std::string, std::string, std::less<>> values = DefaultRemoteValues();
};

struct ConsentBehaviour {
    ConsentStatus status = ConsentStatus::NotRequired;
    bool formAvailable = true;
    int latency = 2;
    // How the dialog is answered, one entry per showing; the last repeats.
    std::vector<ConsentAnswer> answers{ConsentAnswer::Accept};
    std::optional<Error> updateError;
    std::optional<Error> loadError;
    std::optional<Error> showError;
};

struct SdkBehaviour {
    bool network = true;
    AdsBehaviour ads;
    AnalyticsBehaviour analytics;
    RemoteConfigBehaviour remoteConfig;
    ConsentBehaviour consent;
};

// Reads a behaviour file; members left out keep their defaults. Throws
// BehaviourError for a file that cannot be read, is not JSON (line and column), or
// has an unknown member or a wrong value (JSON pointer, e.g. /ads/rewarded/latency).
SdkBehaviour LoadBehaviour(const std::filesystem::path& path);
// The same for a document in memory; sourceName stands for the file in messages.
SdkBehaviour ParseBehaviour(std::string_view text, std::string_view sourceName);

} // namespace sdk
