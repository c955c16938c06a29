#pragma once
// Consent SDK contract: learns whether the user's consent is needed, and loads and
// shows the consent form. Calls on the main thread; completions reach the game on
// the main thread, never inside the call.
#include "sdk/Error.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

enum class ConsentStatus { Unknown, Required, NotRequired, Obtained };
enum class DebugGeography { Disabled, Eea, NotEea };

std::string_view ConsentStatusName(ConsentStatus status);

struct ConsentDebugSettings {
    // Applies only to the devices listed below.
    DebugGeography geography = DebugGeography::Disabled;
    std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    ConsentDebugSettings debugSettings;
};

using ConsentCompletion = std::function<void(std::optional<Error> error)>;

class ConsentForm {
public:
    virtual ~ConsentForm() = default;
    // Opens the dialog; onDismissed once the user has answered it, or with an error
    // when it could not be shown. A form shows once.
    virtual void Show(ConsentCompletion onDismissed) = 0;
};

class Consent {
public:
    virtual ~Consent() = default;
    // Asks whether consent is needed here; Status and IsFormAvailable are current by
    // the time onDone runs, which gets an error when the update failed.
    virtual void RequestInfoUpdate(const ConsentRequestParameters& parameters, ConsentCompletion onDone) = 0;
    virtual bool IsFormAvailable() const = 0;
    // Loads a form: onDone gets the form, or the error.
    virtual void
    LoadForm(std::function<void(std::shared_ptr<ConsentForm> form, std::optional<Error> error)> onDone) = 0;
    virtual ConsentStatus Status() const = 0;
    // Whether ads may be requested: consent obtained or not required. A choice the
    // user made on an earlier launch counts from the start, before any update.
    virtual bool CanRequestAds() const = 0;
};

inline std::string_view ConsentStatusName(ConsentStatus status) {
    switch (status) {
    case ConsentStatus::Unknown:
        return "Unknown";
    case ConsentStatus::Required:
        return "Required";
    case ConsentStatus::NotRequired:
        return "NotRequired";
    case ConsentStatus::Obtained:
        return "Obtained";
    }
    return "Unknown";
}

} // namespace sdk
