#pragma once
// Asks the consent SDK once per launch, on its first frame, whether the user's
// consent is needed, and shows the consent form while it is required. Nothing
// waits for it; the SDK keeps and applies the user's choice itself. Any SDK error
// is one error line and ends the flow for this launch.
#include <memory>
#include <optional>
#include <string_view>

#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "sdk/Consent.hpp"

namespace game {

class GDPRScript : public engine::Component {
public:
    static const engine::AutoRegistration registration;
    // The hashed id of the one test device to which the debug geography applies.
    static constexpr std::string_view kTestDeviceHashedId = "3F1C9A7E5B2D4086A1E7C3B95D0F2A68";

    void Start() override;

    void OnConsentInfoUpdated(std::optional<sdk::Error> error);
    void LoadConsentForm();
    void OnLoadConsentForm(std::shared_ptr<sdk::ConsentForm> consentForm, std::optional<sdk::Error> error);
    void OnShowForm(std::optional<sdk::Error> error);

private:
    sdk::Consent* Sdk() const;

    std::shared_ptr<sdk::ConsentForm> _consentForm;
};

} // namespace game
