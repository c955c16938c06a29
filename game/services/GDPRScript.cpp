/*
 * Runs the consent flow as a chain of SDK callbacks: an info update, then a form load, then the
 * showing of the form, whose callback goes back to the load. Each step is handed to the SDK
 * through WeakHandler, so the chain stops quietly once the component is gone. An error, a missing
 * SDK, no available form or a status other than Required also ends it.
 */
#include "game/services/GDPRScript.hpp"

#include <string>

#include "engine/core/Engine.hpp"
#include "game/services/WeakHandler.hpp"
#include "sdk/Services.hpp"

namespace game {

const engine::AutoRegistration GDPRScript::registration{[](engine::ComponentRegistry& r) {
    r.Register<GDPRScript>("GDPRScript").Op("LoadConsentForm", &GDPRScript::LoadConsentForm);
}};

// Null when the engine has no sdk::Services; the steps that need the SDK ask again and stop on
// null.
sdk::Consent* GDPRScript::Sdk() const {
    auto* services = GetEngine().Service<sdk::Services>();
    return services ? &services->GetConsent() : nullptr;
}

void GDPRScript::Start() {
    sdk::Consent* consent = Sdk();
    if (!consent) return;
    sdk::ConsentRequestParameters parameters;
    parameters.tagForUnderAgeOfConsent = false;
    parameters.debugSettings.geography = sdk::DebugGeography::Eea;
    parameters.debugSettings.testDeviceHashedIds = {std::string(kTestDeviceHashedId)};
    consent->RequestInfoUpdate(parameters,
                               WeakHandler(*this, [](GDPRScript& g, std::optional<sdk::Error> error) {
                                   g.OnConsentInfoUpdated(std::move(error));
                               }));
}

void GDPRScript::OnConsentInfoUpdated(std::optional<sdk::Error> error) {
    if (error) {
        GetLog().Error(error->Text());
        return;
    }
    if (sdk::Consent* consent = Sdk(); consent && consent->IsFormAvailable()) LoadConsentForm();
}

void GDPRScript::LoadConsentForm() {
    sdk::Consent* consent = Sdk();
    if (!consent) return;
    consent->LoadForm(WeakHandler(
        *this, [](GDPRScript& g, std::shared_ptr<sdk::ConsentForm> form, std::optional<sdk::Error> error) {
            g.OnLoadConsentForm(std::move(form), std::move(error));
        }));
}

void GDPRScript::OnLoadConsentForm(std::shared_ptr<sdk::ConsentForm> consentForm,
                                   std::optional<sdk::Error> error) {
    if (error) {
        GetLog().Error(error->Text());
        return;
    }
    if (!consentForm) return;
    // Kept before the status is looked at, so a form that need not be shown stays here until a
    // later load replaces it.
    _consentForm = std::move(consentForm);
    sdk::Consent* consent = Sdk();
    // The way out of the loop: once the status is no longer Required, the reload started by
    // OnShowForm stops here without showing its form.
    if (!consent || consent->Status() != sdk::ConsentStatus::Required) return;
    _consentForm->Show(
        WeakHandler(*this, [](GDPRScript& g, std::optional<sdk::Error> e) { g.OnShowForm(std::move(e)); }));
}

void GDPRScript::OnShowForm(std::optional<sdk::Error> error) {
    if (error) {
        GetLog().Error(error->Text());
        return;
    }
    // A fresh form, shown again only while consent is still required.
    LoadConsentForm();
}

} // namespace game
