#pragma once
// Asks the consent SDK once per launch, on its first frame, whether the user's
// consent is needed, and shows the consent form while it is required. The SDK keeps
// and applies the user's choice itself; the ad manager waits for it, listening for
// each step of the flow to end. Any SDK error is one error line and ends the flow
// for this launch.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "sdk/Consent.hpp"

namespace game {

class ConsentManager : public engine::Component { // known to scenes as "GDPRScript"
public:
    static const engine::AutoRegistration registration;
    // The hashed id of the one test device to which the debug geography applies.
    static constexpr std::string_view kTestDeviceHashedId = "3F1C9A7E5B2D4086A1E7C3B95D0F2A68";
#ifdef SNAKEDASH_STORE_BUILD
    static constexpr bool kTestBuild = false;
#else
    static constexpr bool kTestBuild = true;
#endif

    // The request: the debug geography and the test device only in a test build, so
    // a store build never tells the SDK to treat a device as one in the EEA.
    static sdk::ConsentRequestParameters RequestParameters(bool testBuild);

    // Called each time a step of the flow ends: the update (either way), a form load
    // that shows nothing or fails, a showing answered, dismissed or failed. What the
    // SDK says (CanRequestAds) is current by then. Listeners live for the process;
    // remove yours when it goes.
    static int AddStepListener(std::function<void()> listener);
    static void RemoveStepListener(int id);

    void Start() override;

    void OnConsentInfoUpdated(std::optional<sdk::Error> error);
    void LoadConsentForm();
    void OnLoadConsentForm(std::shared_ptr<sdk::ConsentForm> consentForm, std::optional<sdk::Error> error);
    void OnShowForm(std::optional<sdk::Error> error);

private:
    sdk::Consent* Sdk() const;
    static void StepEnded();
    static std::map<int, std::function<void()>>& Listeners();

    std::shared_ptr<sdk::ConsentForm> _consentForm;
};

} // namespace game
