/*
 * Runs the consent flow as a chain of SDK callbacks: an info update, a form load, a showing, then
 * another load. Each callback starts the next stage or stops, and an error stops the chain.
 * Listeners in a map shared by all instances are told as stages end, ahead of any load that
 * follows, so they need not wait for it.
 */
#include "game/services/ConsentManager.hpp"

#include <string>

#include "engine/core/Engine.hpp"
#include "game/services/WeakHandler.hpp"
#include "sdk/Services.hpp"

namespace game {

const engine::AutoRegistration ConsentManager::registration{[](engine::ComponentRegistry& r) {
    r.Register<ConsentManager>("GDPRScript").Op("LoadConsentForm", &ConsentManager::LoadConsentForm);
}};

sdk::Consent* ConsentManager::Sdk() const {
    auto* services = GetEngine().Service<sdk::Services>();
    return services ? &services->GetConsent() : nullptr;
}

// Outside a test build debugSettings keeps its defaults; the under-age tag is set to false either
// way.
sdk::ConsentRequestParameters ConsentManager::RequestParameters(bool testBuild) {
    sdk::ConsentRequestParameters parameters;
    parameters.tagForUnderAgeOfConsent = false;
    if (testBuild) {
        parameters.debugSettings.geography = sdk::DebugGeography::Eea;
        parameters.debugSettings.testDeviceHashedIds = {std::string(kTestDeviceHashedId)};
    }
    return parameters;
}

// A function-local static is built on first use, so a listener can be added before any instance
// exists.
std::map<int, std::function<void()>>& ConsentManager::Listeners() {
    static std::map<int, std::function<void()>> listeners;
    return listeners;
}

// Ids start at 1 and are not reused, so removing an old id cannot take away a newer listener.
int ConsentManager::AddStepListener(std::function<void()> listener) {
    static int next = 0;
    Listeners().emplace(++next, std::move(listener));
    return next;
}

void ConsentManager::RemoveStepListener(int id) {
    Listeners().erase(id);
}

void ConsentManager::StepEnded() {
    // A copy: a listener may remove itself while it runs.
    const auto listeners = Listeners();
    // The map is ordered by id, so listeners run in the order they were added.
    for (const auto& [id, listener] : listeners)
        if (listener) listener();
}

void ConsentManager::Start() {
    sdk::Consent* consent = Sdk();
    if (!consent) return;
    consent->RequestInfoUpdate(RequestParameters(kTestBuild),
                               WeakHandler(*this, [](ConsentManager& g, std::optional<sdk::Error> error) {
                                   g.OnConsentInfoUpdated(std::move(error));
                               }));
}

void ConsentManager::OnConsentInfoUpdated(std::optional<sdk::Error> error) {
    if (error) {
        GetLog().Error(error->Text());
        StepEnded();
        return;
    }
    // The status is known now: ads need not wait for a form that will not show.
    StepEnded();
    // This check comes after StepEnded, so listeners have already run when the form load starts.
    if (sdk::Consent* consent = Sdk(); consent && consent->IsFormAvailable()) LoadConsentForm();
}

void ConsentManager::LoadConsentForm() {
    sdk::Consent* consent = Sdk();
    if (!consent) return;
    consent->LoadForm(WeakHandler(*this, [](ConsentManager& g, std::shared_ptr<sdk::ConsentForm> form,
                                            std::optional<sdk::Error> error) {
        g.OnLoadConsentForm(std::move(form), std::move(error));
    }));
}

void ConsentManager::OnLoadConsentForm(std::shared_ptr<sdk::ConsentForm> consentForm,
                                       std::optional<sdk::Error> error) {
    if (error) {
        GetLog().Error(error->Text());
        StepEnded();
        return;
    }
    // No error and no form: there is nothing to show, but waiting listeners must still hear that
    // the step is over.
    if (!consentForm) return StepEnded();
    // The member keeps the form owned after this callback returns, until the next loaded form
    // replaces it.
    _consentForm = std::move(consentForm);
    sdk::Consent* consent = Sdk();
    // Only a required consent goes on to a showing, whose step is ended by OnShowForm. With one
    // form answered and consent then no longer required, listeners are called three times: after
    // the update, after the showing and after the reload that stops here. They must therefore cope
    // with repeated calls.
    if (!consent || consent->Status() != sdk::ConsentStatus::Required) return StepEnded();
    _consentForm->Show(WeakHandler(
        *this, [](ConsentManager& g, std::optional<sdk::Error> e) { g.OnShowForm(std::move(e)); }));
}

void ConsentManager::OnShowForm(std::optional<sdk::Error> error) {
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
