/*
 * Turns a JSON behaviour file into an SdkBehaviour, the settings that say how the ad, analytics,
 * remote-config and consent services respond. LoadBehaviour checks and reads the file,
 * ParseBehaviour parses the text and passes each section to its own Read function, and those use
 * one Reader for type checks and error messages. Each section first has its member names checked
 * against an allowed list, then its members read over the defaults already in the result, so an
 * absent member keeps its default. The first problem found throws BehaviourError, and no partly
 * filled result reaches the caller.
 */
#include "sdk/SdkBehaviour.hpp"

#include "sdk/desktop/DesktopAds.hpp"

#include "engine/core/ContentError.hpp"
#include "engine/core/Excerpt.hpp"
#include "engine/core/SceneLoader.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <utility>

// The reader is strict on purpose: a misspelt member would otherwise fall back to
// its default silently and the failure path it meant to play would never run.

namespace sdk {

using Json = nlohmann::json;

const AdFormatBehaviour& AdsBehaviour::For(AdFormat format) const {
    // The cast lets the switch be written once. The result goes back out as a const reference, so
    // a const caller still cannot write through it.
    return const_cast<AdsBehaviour&>(*this).For(format);
}

// Returns the record itself, not a copy: ReadAds fills the behaviour by writing through this
// reference.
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
    // Reached only by a value outside the enum; a reference has to be returned all the same.
    return banner;
}

// Builds two values, each of them a JSON object written out as text, because remote config serves
// text only. A reader of "all_Id_data" has to parse the string again to get at the identifiers.
std::map<std::string, std::string, std::less<>> DefaultRemoteValues() {
    // ordered_json keeps the members in the order written here, where plain Json would sort them
    // by key.
    nlohmann::ordered_json ids = {
        {"BannerAdId", DesktopAds::kTestBannerUnit},
        {"BigBannerId", DesktopAds::kTestBannerUnit},
        {"InterstitialAdId", DesktopAds::kTestInterstitialUnit},
        {"_AppOpenAdId", DesktopAds::kTestAppOpenUnit},
        {"_RewardedAdId", DesktopAds::kTestRewardedUnit},
        {"_RewardedInterAdId", DesktopAds::kTestRewardedUnit},
    };
    // Starts as an empty object, and each assignment below adds one member, so every switch listed
    // is on by default.
    nlohmann::ordered_json switches = Json::object();
    for (const char* name :
         {"CanShowAdAtPlayBtn", "CanShowAdAtPauseBtn", "CanShowAdAtNextBtn", "CanShowAdAtRestartBtn",
          "CanShowAdAtHomeBtn", "CanShowAdAtResumeBtn", "CanShowAppOpen"})
        switches[name] = true;
    return {{"all_Id_data", ids.dump()}, {"all_Bool_data", switches.dump()}};
}

namespace {

// 1u << 20 is 1,048,576 bytes. A file of exactly that size is still accepted, since the test is
// "greater than".
constexpr std::uintmax_t kMaxBehaviourBytes = 1u << 20;

// The words a member may hold, each paired with the value it stands for. The order here is also
// the order in which an error message lists them.
template <class T> using Names = std::initializer_list<std::pair<std::string_view, T>>;

// Carries the source name and turns every rejected value into a BehaviourError that says where it
// stands. Out-parameters hold the default on entry and are written only after the value has passed
// its check.
class Reader {
public:
    explicit Reader(std::string_view source) : source_(source) {}

    // Builds "source: pointer: what", for example: sdk.json: /ads/latency: unknown member. The
    // document root has an empty pointer, which is shown as "/". It never returns, so callers need
    // no return after it.
    [[noreturn]] void Fail(const std::string& pointer, const std::string& what) const {
        // A misspelt member names itself in the pointer, and it may be megabytes long.
        throw BehaviourError(engine::Excerpt(source_, engine::kMaxPathExcerpt) + ": " +
                             (pointer.empty() ? "/" : engine::Excerpt(pointer, kMaxPointerExcerpt)) + ": " +
                             what);
    }

    // Checks that value is an object whose members are all in allowed.
    void Object(const Json& value, const std::string& pointer,
                std::initializer_list<std::string_view> allowed) const {
        // The type is tested before the loop because items() also walks arrays, whose indexes
        // would then be reported as unknown members.
        if (!value.is_object()) Fail(pointer, "expected an object");
        for (const auto& [key, member] : value.items()) {
            if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
                Fail(Child(pointer, key), "unknown member");
        }
    }

    // Appends one step to a JSON Pointer. "~" and "/" have special meaning there and are escaped,
    // so key "a/b~c" under "/ads" gives "/ads/a~1b~0c". Working character by character keeps the
    // "~" of a new "~1" from being escaped again.
    static std::string Child(const std::string& pointer, std::string_view key) {
        std::string escaped;
        for (char c : key) {
            if (c == '~')
                escaped += "~0";
            else if (c == '/')
                escaped += "~1";
            else
                escaped += c;
        }
        return pointer + "/" + escaped;
    }

    // Each reader leaves out untouched when the member is absent.
    void Bool(const Json& object, const std::string& pointer, std::string_view key, bool& out) const {
        const Json* value = Find(object, key);
        if (!value) return;
        // No conversion is made: 0, 1 and "true" are refused, as is null, which counts as present.
        if (!value->is_boolean()) Fail(Child(pointer, key), "expected true or false");
        out = value->get<bool>();
    }

    void Frames(const Json& object, const std::string& pointer, std::string_view key, int& out) const {
        const Json* value = Find(object, key);
        if (!value) return;
        // Non-negative integers parse as unsigned; negatives and fractions do not.
        if (!value->is_number_unsigned() || value->get<std::uint64_t>() > static_cast<std::uint64_t>(INT_MAX))
            Fail(Child(pointer, key), "expected a whole number of frames, 0 or more");
        // The range check above makes this conversion exact: 2147483647 is the largest value to
        // get here, and 2147483648 has already failed. A number written as 5.0 parses as floating
        // point and is refused too.
        out = value->get<int>();
    }

    void Text(const Json& object, const std::string& pointer, std::string_view key, std::string& out) const {
        const Json* value = Find(object, key);
        if (!value) return;
        if (!value->is_string()) Fail(Child(pointer, key), "expected a string");
        out = value->get<std::string>();
    }

    template <class T>
    void Choice(const Json& object, const std::string& pointer, std::string_view key, Names<T> names,
                T& out) const {
        const Json* value = Find(object, key);
        if (!value) return;
        // A value that is not a string skips the search and ends in the same failure as an unknown
        // word, so both messages list the accepted words. The comparison is case-sensitive.
        if (value->is_string()) {
            for (const auto& [name, choice] : names) {
                if (value->get<std::string>() == name) {
                    out = choice;
                    return;
                }
            }
        }
        Fail(Child(pointer, key), "expected one of " + List(names));
    }

    // Code and message are independent: {"code": 5} changes the code and leaves the message that
    // out already held.
    void ErrorMember(const Json& object, const std::string& pointer, std::string_view key, Error& out) const {
        const Json* value = Find(object, key);
        if (!value) return;
        const std::string at = Child(pointer, key);
        Object(*value, at, {"code", "message"});
        if (const Json* code = Find(*value, "code")) {
            // Read as the sign says: a number above INT64_MAX read as signed comes out negative.
            const bool inRange = code->is_number_unsigned()
                                     ? code->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX)
                                     : code->is_number_integer() && code->get<std::int64_t>() >= INT_MIN &&
                                           code->get<std::int64_t>() <= INT_MAX;
            // A negative code such as -1 is allowed, unlike a frame count. Fractions and anything
            // outside the range of int end here.
            if (!inRange) Fail(Child(at, "code"), "expected a whole number");
            out.code = code->get<int>();
        }
        Text(*value, at, "message", out.message);
    }

    // An absent member leaves out as it was, while a present one switches the error on, even when
    // it is an empty object. {} gives code 1 with "The request failed.", and {"code": 7} gives
    // code 7 with that same text.
    void OptionalErrorMember(const Json& object, const std::string& pointer, std::string_view key,
                             std::optional<Error>& out) const {
        if (!Find(object, key)) return;
        Error error{1, "The request failed."};
        ErrorMember(object, pointer, key, error);
        out = error;
    }

    // Returns a pointer into the document, or null when the key is absent. It is valid only while
    // that document lives and is not changed.
    static const Json* Find(const Json& object, std::string_view key) {
        auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    }

private:
    // Gives the quoted words separated by commas, such as "fill", "fail". The separator goes in
    // front of every word but the first, which the still empty list reveals.
    template <class T> static std::string List(Names<T> names) {
        std::string list;
        for (const auto& [name, choice] : names)
            list += (list.empty() ? "\"" : ", \"") + std::string(name) + "\"";
        return list;
    }

    static constexpr size_t kMaxPointerExcerpt = 256;
    // A view, not a copy: the string given to the constructor must outlive the Reader.
    std::string_view source_;
};

// Fills one format's record. The format decides which members are legal, so "show" under a banner
// is an unknown member, not one silently ignored.
void ReadAdFormat(const Reader& r, const Json& value, const std::string& at, AdFormat format,
                  AdFormatBehaviour& out) {
    const bool fullScreen = format != AdFormat::Banner && format != AdFormat::BigBanner;
    if (!fullScreen)
        r.Object(value, at, {"load", "loadError", "latency"});
    else if (format == AdFormat::Rewarded)
        r.Object(value, at, {"load", "loadError", "latency", "show", "showError", "duration", "reward"});
    else
        r.Object(value, at, {"load", "loadError", "latency", "show", "showError", "duration"});

    // Only full-screen formats accept "empty", a load that gives neither an ad nor an error.
    // BannerCallbacks has no notification for that case.
    if (fullScreen)
        r.Choice<AdLoadResult>(
            value, at, "load",
            {{"fill", AdLoadResult::Fill}, {"fail", AdLoadResult::Fail}, {"empty", AdLoadResult::Empty}},
            out.load);
    else
        r.Choice<AdLoadResult>(value, at, "load",
                               {{"fill", AdLoadResult::Fill}, {"fail", AdLoadResult::Fail}}, out.load);
    r.ErrorMember(value, at, "loadError", out.loadError);
    r.Frames(value, at, "latency", out.latency);
    if (!fullScreen) return;
    // The flag records failure, so the words map the other way round from what one might expect:
    // "succeed" stores false and "fail" stores true.
    r.Choice<bool>(value, at, "show", {{"succeed", false}, {"fail", true}}, out.showFails);
    r.ErrorMember(value, at, "showError", out.showError);
    r.Frames(value, at, "duration", out.duration);
    // Needs no test for the format: the member check above lets "reward" through only for
    // Rewarded, so for other full-screen ads it is absent here and the flag keeps its value.
    r.Choice<bool>(value, at, "reward", {{"earned", false}, {"skipped", true}}, out.rewardSkipped);
}

void ReadAds(const Reader& r, const Json& value, AdsBehaviour& out) {
    const std::string at = "/ads";
    r.Object(value, at, {"initLatency", "banner", "bigBanner", "interstitial", "appOpen", "rewarded"});
    r.Frames(value, at, "initLatency", out.initLatency);
    const std::pair<std::string_view, AdFormat> formats[] = {{"banner", AdFormat::Banner},
                                                             {"bigBanner", AdFormat::BigBanner},
                                                             {"interstitial", AdFormat::Interstitial},
                                                             {"appOpen", AdFormat::AppOpen},
                                                             {"rewarded", AdFormat::Rewarded}};
    // Each name leads to its record through AdsBehaviour::For. A new format needs an entry here, a
    // case in that switch and its name in the allowed list above.
    for (const auto& [name, format] : formats) {
        if (const Json* member = Reader::Find(value, name))
            ReadAdFormat(r, *member, Reader::Child(at, name), format, out.For(format));
    }
}

void ReadAnalytics(const Reader& r, const Json& value, AnalyticsBehaviour& out) {
    const std::string at = "/analytics";
    r.Object(value, at, {"dependencies", "latency"});
    // "throw" is not a status: the check cannot even start.
    std::optional<DependencyStatus> status = out.dependencies;
    // T is an optional so that "throw" can be one more word in the table, standing for no status.
    // With the member absent, status keeps the value it was given from out.
    r.Choice<std::optional<DependencyStatus>>(
        value, at, "dependencies",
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
    // Written on every call, so any word but "throw" also clears the flag. With "throw",
    // dependencies keeps its earlier status.
    out.checkThrows = !status.has_value();
    if (status) out.dependencies = *status;
    r.Frames(value, at, "latency", out.latency);
}

void ReadRemoteConfig(const Reader& r, const Json& value, RemoteConfigBehaviour& out) {
    const std::string at = "/remoteConfig";
    r.Object(value, at, {"fetch", "latency", "values"});
    r.Choice<bool>(value, at, "fetch", {{"success", true}, {"failure", false}}, out.fetchSucceeds);
    r.Frames(value, at, "latency", out.latency);
    if (const Json* values = Reader::Find(value, "values")) {
        const std::string valuesAt = Reader::Child(at, "values");
        if (!values->is_object()) r.Fail(valuesAt, "expected an object of texts");
        // The file lists the whole set served: keys left out have no value.
        out.values.clear();
        // Text looks the key up again in order to check its type and name it in an error, as in
        // /remoteConfig/values/all_Id_data. The subscript creates the entry before that check, but
        // a failure throws and the half-filled map is discarded.
        for (const auto& [key, text] : values->items()) r.Text(*values, valuesAt, key, out.values[key]);
    }
}

void ReadConsent(const Reader& r, const Json& value, ConsentBehaviour& out) {
    const std::string at = "/consent";
    r.Object(value, at,
             {"status", "formAvailable", "latency", "answers", "updateError", "loadError", "showError"});
    r.Choice<ConsentStatus>(value, at, "status",
                            {{"unknown", ConsentStatus::Unknown},
                             {"required", ConsentStatus::Required},
                             {"notRequired", ConsentStatus::NotRequired},
                             {"obtained", ConsentStatus::Obtained}},
                            out.status);
    r.Bool(value, at, "formAvailable", out.formAvailable);
    r.Frames(value, at, "latency", out.latency);
    if (const Json* answers = Reader::Find(value, "answers")) {
        const std::string answersAt = Reader::Child(at, "answers");
        // An empty array is refused here; leaving the member out is the way to keep the default
        // answers.
        if (!answers->is_array() || answers->empty())
            r.Fail(answersAt, "expected a non-empty array of answers");
        // Sizes the list to match the file and drops the default answers. Accept is only a filler,
        // as every slot is overwritten below or the read fails.
        out.answers.assign(answers->size(), ConsentAnswer::Accept);
        // Each entry is read as a one-member object so the pointer names its index.
        for (size_t i = 0; i < answers->size(); ++i) {
            const Json entry = {{std::to_string(i), (*answers)[i]}};
            // A bad third answer is reported at /consent/answers/2, counting from zero.
            r.Choice<ConsentAnswer>(entry, answersAt, std::to_string(i),
                                    {{"accept", ConsentAnswer::Accept},
                                     {"reject", ConsentAnswer::Reject},
                                     {"dismiss", ConsentAnswer::Dismiss}},
                                    out.answers[i]);
        }
    }
    // These three stay unset unless the file names them; each one present holds the error for its
    // own step.
    r.OptionalErrorMember(value, at, "updateError", out.updateError);
    r.OptionalErrorMember(value, at, "loadError", out.loadError);
    r.OptionalErrorMember(value, at, "showError", out.showError);
}

} // namespace

SdkBehaviour ParseBehaviour(std::string_view text, std::string_view sourceName) {
    // The content reader's parse: line and column of a syntax error, a number too large, deep nesting.
    Json document;
    try {
        // A syntax error arrives as ContentError and is rethrown as BehaviourError, so callers
        // catch one type for bad JSON and bad members alike.
        document = engine::ParseJson(std::string(text), std::string(sourceName));
    } catch (const engine::ContentError& e) {
        throw BehaviourError(e.what());
    }

    const Reader r(sourceName);
    // Starts out with the defaults, so a document of just {} returns them unchanged.
    SdkBehaviour behaviour;
    // The root must pass this check before any lookup: an array or a bare number fails with the
    // pointer "/", and a misspelt section name is caught before any section is read.
    r.Object(document, "", {"network", "ads", "analytics", "remoteConfig", "consent"});
    r.Bool(document, "", "network", behaviour.network);
    if (const Json* ads = Reader::Find(document, "ads")) ReadAds(r, *ads, behaviour.ads);
    if (const Json* analytics = Reader::Find(document, "analytics"))
        ReadAnalytics(r, *analytics, behaviour.analytics);
    if (const Json* remote = Reader::Find(document, "remoteConfig"))
        ReadRemoteConfig(r, *remote, behaviour.remoteConfig);
    if (const Json* consent = Reader::Find(document, "consent")) ReadConsent(r, *consent, behaviour.consent);
    return behaviour;
}

SdkBehaviour LoadBehaviour(const std::filesystem::path& path) {
    // Shortened for the messages below only; the file is opened by the full path.
    const std::string name = engine::Excerpt(path.string(), engine::kMaxPathExcerpt);
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        throw BehaviourError(name + ": is a folder, not a behaviour file");
    // A behaviour file is a few hundred bytes; a huge one is a wrong file, not worth reading whole.
    const auto size = std::filesystem::file_size(path, error);
    // When the size cannot be had, error is set and this limit is skipped. A missing file
    // therefore gets past here and is reported by the open below.
    if (!error && size > kMaxBehaviourBytes)
        throw BehaviourError(name + ": is " + std::to_string(size) + " bytes; a behaviour file is at most " +
                             std::to_string(kMaxBehaviourBytes) + " bytes");
    // Binary mode hands the parser the file's bytes with no line-ending translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw BehaviourError(name + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    // bad() reports a read that broke off, which would otherwise be parsed as a shorter document.
    // An empty file does not set it and goes on to the parser as empty text.
    if (in.bad()) throw BehaviourError(name + ": cannot be read");
    // The full path can be passed on because Reader::Fail shortens it when it builds a message.
    return ParseBehaviour(text.str(), path.string());
}

} // namespace sdk
