/*
 * Asks the consent SDK for the user's status at start, then loads and shows a form while consent
 * is required. Control moves through SDK callbacks, each of which hands on to the next stage or
 * ends the flow. StepEnded is the one way out to other code: it calls the registered listeners,
 * which can then ask the SDK for the current state.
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

sdk::Consent* GDPRScript::Sdk() const {
    auto* services = GetEngine().Service<sdk::Services>();
    return services ? &services->GetConsent() : nullptr;
}

sdk::ConsentRequestParameters GDPRScript::RequestParameters(bool testBuild) {
    sdk::ConsentRequestParameters parameters;
    parameters.tagForUnderAgeOfConsent = false;
    // The geography and the device id are set together, and only here; other builds send the
    // default debug settings.
    if (testBuild) {
        parameters.debugSettings.geography = sdk::DebugGeography::Eea;
        parameters.debugSettings.testDeviceHashedIds = {std::string(kTestDeviceHashedId)};
    }
    return parameters;
}

std::map<int, std::function<void()>>& GDPRScript::Listeners() {
    static std::map<int, std::function<void()>> listeners;
    return listeners;
}

// The returned id is the only handle for removal. The first listener gets 1, the second 2, and the
// counter does not go back after a removal.
int GDPRScript::AddStepListener(std::function<void()> listener) {
    static int next = 0;
    Listeners().emplace(++next, std::move(listener));
    return next;
}

void GDPRScript::RemoveStepListener(int id) {
    // Erasing an unknown id does nothing, so removing twice is harmless.
    Listeners().erase(id);
}

void GDPRScript::StepEnded() {
    // A copy: a listener may remove itself while it runs.
    const auto listeners = Listeners();
    // The loop walks the copy, so a listener added during this round is first called at the next
    // one.
    for (const auto& [id, listener] : listeners)
        if (listener) listener();
}

void GDPRScript::Start() {
    sdk::Consent* consent = Sdk();
    if (!consent) return;
    consent->RequestInfoUpdate(RequestParameters(kTestBuild),
                               WeakHandler(*this, [](GDPRScript& g, std::optional<sdk::Error> error) {
                                   g.OnConsentInfoUpdated(std::move(error));
                               }));
}

void GDPRScript::OnConsentInfoUpdated(std::optional<sdk::Error> error) {
    // After a failed update no form is loaded, yet the step still ends so that listeners can check
    // what the SDK allows.
    if (error) {
        GetLog().Error(error->Text());
        StepEnded();
        return;
    }
    // The status is known now: ads need not wait for a form that will not show.
    StepEnded();
    if (sdk::Consent* consent = Sdk(); consent && consent->IsFormAvailable()) LoadConsentForm();
}

// Reached from the info update, from OnShowForm after a showing, and from scenes through the
// registered operation.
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
        StepEnded();
        return;
    }
    if (!consentForm) return StepEnded();
    _consentForm = std::move(consentForm);
    sdk::Consent* consent = Sdk();
    // This test stops the cycle of load, show and load again. While the status stays Required, a
    // dismissed form is followed by a new one; with any other status the loaded form is kept but
    // not shown.
    if (!consent || consent->Status() != sdk::ConsentStatus::Required) return StepEnded();
    _consentForm->Show(
        WeakHandler(*this, [](GDPRScript& g, std::optional<sdk::Error> e) { g.OnShowForm(std::move(e)); }));
}

void GDPRScript::OnShowForm(std::optional<sdk::Error> error) {
    // A failed showing returns before the reload below, so the form is not tried again from here.
    if (error) {
        GetLog().Error(error->Text());
        StepEnded();
        return;
    }
    // Answered or dismissed: with consent obtained, ads may start before the next form loads.
    StepEnded();
    // A fresh form, shown again only while consent is still required.
    LoadConsentForm();
}

} // namespace game
