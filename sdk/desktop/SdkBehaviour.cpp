/*
 * Turns a JSON document into an SdkBehaviour. LoadBehaviour reads the file and hands its text to
 * ParseBehaviour, which starts from a default-constructed behaviour and gives each top-level
 * section to its own reader. A reader first checks the member names, then overwrites just the
 * fields whose members are present. The cursor's ContentError becomes a BehaviourError on the way
 * out, so a bad file and a bad value reach the caller as one type.
 */
#include "sdk/desktop/SdkBehaviour.hpp"

#include "sdk/desktop/DesktopAds.hpp"

#include "engine/core/ContentError.hpp"
#include "engine/core/Excerpt.hpp"
#include "engine/core/RegularFile.hpp"
#include "engine/core/SceneLoader.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <utility>

// The reader is strict on purpose: a misspelt member would otherwise fall back to
// its default silently and the failure path it meant to play would never run.

namespace sdk {

using Json = nlohmann::json;

// Shares the switch of the non-const overload. The cast is sound because that overload only picks
// a member and writes nothing, and the result is const again here.
const AdFormatBehaviour& AdsBehaviour::For(AdFormat format) const {
    return const_cast<AdsBehaviour&>(*this).For(format);
}

AdFormatBehaviour& AdsBehaviour::For(AdFormat format) {
    switch (format) {
    case AdFormat::Banner:
        return banner;
    case AdFormat::BigBanner:
        return bigBanner;
    case AdFormat::Interstitial:
        return interstitial;
    case AdFormat::AppOpen:
        return appOpen;
    case AdFormat::Rewarded:
        return rewarded;
    }
    // Reached only by a value that is none of the enumerators above. With no default label, a
    // compiler can still warn when a new format lacks its case.
    return banner;
}

// Each value is itself a JSON object written out as text, since remote values are strings; whoever
// reads one has to parse it again. ordered_json keeps the members in the order written here, where
// plain json would sort them by name.
std::map<std::string, std::string, std::less<>> DefaultRemoteValues() {
    nlohmann::ordered_json ids = {
        {"BannerAdId", DesktopAds::kTestBannerUnit},
        {"BigBannerId", DesktopAds::kTestBannerUnit},
        {"InterstitialAdId", DesktopAds::kTestInterstitialUnit},
        {"_AppOpenAdId", DesktopAds::kTestAppOpenUnit},
        {"_RewardedAdId", DesktopAds::kTestRewardedUnit},
        {"_RewardedInterAdId", DesktopAds::kTestRewardedUnit},
    };
    nlohmann::ordered_json switches = Json::object();
    for (const char* name :
         {"CanShowAdAtPlayBtn", "CanShowAdAtPauseBtn", "CanShowAdAtNextBtn", "CanShowAdAtRestartBtn",
          "CanShowAdAtHomeBtn", "CanShowAdAtResumeBtn", "CanShowAppOpen"})
        switches[name] = true;
    return {{"all_Id_data", ids.dump()}, {"all_Bool_data", switches.dump()}};
}

namespace {

// 1,048,576 bytes; LoadBehaviour passes it as the limit of the read.
constexpr size_t kMaxBehaviourBytes = 1u << 20;

using engine::JsonCursor;

// An object with no members but the allowed ones.
const JsonCursor& Members(const JsonCursor& c, std::initializer_list<std::string_view> allowed) {
    return c.Object("expected an object").OnlyKeys(allowed);
}

constexpr std::string_view kFrames = "expected a whole number of frames, 0 or more";

// Each reader leaves out untouched when the member is absent.
void ReadFrames(const JsonCursor& object, std::string_view key, int& out) {
    if (auto value = object.Find(key)) out = value->Int(0, INT_MAX, kFrames, kFrames);
}

template <class T>
void ReadChoice(const JsonCursor& object, std::string_view key, JsonCursor::Choices<T> choices, T& out) {
    if (auto value = object.Find(key)) out = value->Choice(choices);
}

// Code and message are read independently, so one may be given without the other: {"code": 7} over
// the default load error {3, "No fill."} gives {7, "No fill."}.
void ReadError(const JsonCursor& object, std::string_view key, Error& out) {
    auto value = object.Find(key);
    if (!value) return;
    Members(*value, {"code", "message"});
    constexpr std::string_view kWhole = "expected a whole number";
    if (auto code = value->Find("code")) out.code = code->Int(INT_MIN, INT_MAX, kWhole, kWhole);
    if (auto message = value->Find("message")) out.message = message->String("expected a string");
}

// Here the member's presence is what switches the failure on. Even an empty object sets out, to
// code 1 and "The request failed."; without the member out keeps what it held.
void ReadOptionalError(const JsonCursor& object, std::string_view key, std::optional<Error>& out) {
    if (!object.Find(key)) return;
    Error error{1, "The request failed."};
    ReadError(object, key, error);
    out = error;
}

// The members allowed depend on the format: "duration" under "banner" is refused as unknown, and
// "reward" is accepted for the rewarded format alone.
void ReadAdFormat(const JsonCursor& c, AdFormat format, AdFormatBehaviour& out) {
    const bool fullScreen = format != AdFormat::Banner && format != AdFormat::BigBanner;
    if (!fullScreen)
        Members(c, {"load", "loadError", "latency"});
    else if (format == AdFormat::Rewarded)
        Members(c, {"load", "loadError", "latency", "show", "showError", "duration", "reward"});
    else
        Members(c, {"load", "loadError", "latency", "show", "showError", "duration"});

    // "empty" is a choice for full-screen formats only; for the two banners it is a wrong value,
    // although AdLoadResult has it.
    if (fullScreen)
        ReadChoice<AdLoadResult>(
            c, "load",
            {{"fill", AdLoadResult::Fill}, {"fail", AdLoadResult::Fail}, {"empty", AdLoadResult::Empty}},
            out.load);
    else
        ReadChoice<AdLoadResult>(c, "load", {{"fill", AdLoadResult::Fill}, {"fail", AdLoadResult::Fail}},
                                 out.load);
    ReadError(c, "loadError", out.loadError);
    ReadFrames(c, "latency", out.latency);
    if (!fullScreen) return;
    // The field records the failure, so the good outcome maps to false. The same holds for
    // "reward" below.
    ReadChoice<bool>(c, "show", {{"succeed", false}, {"fail", true}}, out.showFails);
    ReadError(c, "showError", out.showError);
    ReadFrames(c, "duration", out.duration);
    // For interstitial and app-open ads this finds nothing, as Members has already refused
    // "reward", and rewardSkipped keeps its default.
    ReadChoice<bool>(c, "reward", {{"earned", false}, {"skipped", true}}, out.rewardSkipped);
}

void ReadAds(const JsonCursor& c, AdsBehaviour& out) {
    Members(c, {"initLatency", "banner", "bigBanner", "interstitial", "appOpen", "rewarded"});
    ReadFrames(c, "initLatency", out.initLatency);
    const std::pair<std::string_view, AdFormat> formats[] = {{"banner", AdFormat::Banner},
                                                             {"bigBanner", AdFormat::BigBanner},
                                                             {"interstitial", AdFormat::Interstitial},
                                                             {"appOpen", AdFormat::AppOpen},
                                                             {"rewarded", AdFormat::Rewarded}};
    // AdFormat ties the JSON name to its struct through For. A format left out of the file keeps
    // all its defaults.
    for (const auto& [name, format] : formats)
        if (auto member = c.Find(name)) ReadAdFormat(*member, format, out.For(format));
}

void ReadAnalytics(const JsonCursor& c, AnalyticsBehaviour& out) {
    Members(c, {"dependencies", "latency"});
    // "throw" is not a status: the check cannot even start.
    std::optional<DependencyStatus> status = out.dependencies;
    ReadChoice<std::optional<DependencyStatus>>(
        c, "dependencies",
        {{"available", DependencyStatus::Available},
         {"unavailableDisabled", DependencyStatus::UnavailableDisabled},
         {"unavailableInvalid", DependencyStatus::UnavailableInvalid},
         {"unavailableMissing", DependencyStatus::UnavailableMissing},
         {"unavailablePermission", DependencyStatus::UnavailablePermission},
         {"unavailableUpdateRequired", DependencyStatus::UnavailableUpdateRequired},
         {"unavailableUpdating", DependencyStatus::UnavailableUpdating},
         {"unavailableOther", DependencyStatus::UnavailableOther},
         {"throw", std::nullopt}},
        status);
    // status started as the current dependencies, so an absent member leaves it set and
    // checkThrows false. Only "throw" empties it, and then dependencies keeps its earlier value.
    out.checkThrows = !status.has_value();
    if (status) out.dependencies = *status;
    ReadFrames(c, "latency", out.latency);
}

void ReadRemoteConfig(const JsonCursor& c, RemoteConfigBehaviour& out) {
    Members(c, {"fetch", "latency", "values"});
    ReadChoice<bool>(c, "fetch", {{"success", true}, {"failure", false}}, out.fetchSucceeds);
    ReadFrames(c, "latency", out.latency);
    // Leaving "values" out keeps DefaultRemoteValues, while an empty object serves no values at
    // all.
    if (auto values = c.Find("values")) {
        values->Object("expected an object of texts");
        // The file lists the whole set served: keys left out have no value.
        out.values.clear();
        values->EachMember([&](const std::string& key, const JsonCursor& text) {
            out.values[key] = text.String("expected a string");
        });
    }
}

void ReadConsent(const JsonCursor& c, ConsentBehaviour& out) {
    Members(c, {"status", "formAvailable", "latency", "answers", "updateError", "loadError", "showError"});
    ReadChoice<ConsentStatus>(c, "status",
                              {{"unknown", ConsentStatus::Unknown},
                               {"required", ConsentStatus::Required},
                               {"notRequired", ConsentStatus::NotRequired},
                               {"obtained", ConsentStatus::Obtained}},
                              out.status);
    if (auto available = c.Find("formAvailable"))
        out.formAvailable = available->Bool("expected true or false");
    ReadFrames(c, "latency", out.latency);
    if (auto answers = c.Find("answers")) {
        // An empty list is refused because the last answer repeats for later showings, and there
        // would be none to repeat.
        if (!answers->Value().is_array() || answers->Value().empty())
            answers->Fail("expected a non-empty array of answers");
        // The default already holds one Accept; without clearing, ["reject"] would play as accept,
        // then reject.
        out.answers.clear();
        for (size_t i = 0; i < answers->Size(); ++i)
            out.answers.push_back((*answers)[i].Choice<ConsentAnswer>({{"accept", ConsentAnswer::Accept},
                                                                       {"reject", ConsentAnswer::Reject},
                                                                       {"dismiss", ConsentAnswer::Dismiss}}));
    }
    ReadOptionalError(c, "updateError", out.updateError);
    ReadOptionalError(c, "loadError", out.loadError);
    ReadOptionalError(c, "showError", out.showError);
}

} // namespace

SdkBehaviour ParseBehaviour(std::string_view text, std::string_view sourceName) {
    // The content reader's parse and cursor: line and column of a syntax error, a number too large, deep
    // nesting, and the JSON pointer of a wrong value.
    try {
        const Json document = engine::ParseJson(std::string(text), std::string(sourceName));
        const JsonCursor c(document, sourceName);
        // Filled locally and returned only once every section has been read, so a wrong value
        // further down never hands the caller a half-read behaviour.
        SdkBehaviour behaviour;
        Members(c, {"network", "ads", "analytics", "remoteConfig", "consent"});
        if (auto network = c.Find("network")) behaviour.network = network->Bool("expected true or false");
        if (auto ads = c.Find("ads")) ReadAds(*ads, behaviour.ads);
        if (auto analytics = c.Find("analytics")) ReadAnalytics(*analytics, behaviour.analytics);
        if (auto remote = c.Find("remoteConfig")) ReadRemoteConfig(*remote, behaviour.remoteConfig);
        if (auto consent = c.Find("consent")) ReadConsent(*consent, behaviour.consent);
        return behaviour;
    } catch (const engine::ContentError& e) {
        // Keeps the message and changes only the type. Exceptions other than ContentError pass
        // through unchanged.
        throw BehaviourError(e.what());
    }
}

SdkBehaviour LoadBehaviour(const std::filesystem::path& path) {
    // A behaviour file is a few hundred bytes; a huge one is a wrong file, not worth reading whole.
    const engine::FileRead file = engine::ReadRegularFile(path, kMaxBehaviourBytes, "behaviour file");
    // A failed read has not reached the parser, so the path is put in front here, shortened to the
    // excerpt limit. Past this point the path goes along as sourceName instead.
    if (!file)
        throw BehaviourError(engine::Excerpt(path.string(), engine::kMaxPathExcerpt) + ": " + file.error);
    return ParseBehaviour(file.text, path.string());
}

} // namespace sdk
