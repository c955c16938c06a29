/*
 * Plays a consent flow out over frames: updates and form loads wait in the scheduler, consult the
 * network and the behaviour when they come due, and post their results to the main-thread queue. A
 * successful update sets the status and whether a form exists, so it has to end before a load can
 * succeed. Showing a form stores its dismissal callback in dialog; AnswerDialog takes it out, sets
 * the status and posts it. The state sits in Impl, which forms watch through weak pointers.
 */
#include "sdk/desktop/DesktopConsent.hpp"

#include <algorithm>

namespace sdk {

namespace {

const Error kNoForm{3, "No consent form is available."};
const Error kFormUsed{4, "The consent form has already been shown."};
const Error kDialogOpen{4, "Another consent form is already showing."};

// Belongs to one form handle, so a newly loaded form starts unused.
struct FormState {
    bool used = false;
};

} // namespace

struct DesktopConsent::Impl {
    Impl(const ConsentBehaviour& behaviour, const DesktopNetwork& network, engine::MainThreadQueue& queue)
        : behaviour(behaviour), network(network), queue(queue) {}

    ConsentBehaviour behaviour;
    const DesktopNetwork& network;
    engine::MainThreadQueue& queue;
    FrameScheduler scheduler;
    ConsentStatus status = ConsentStatus::Unknown;
    bool formAvailable = false;
    std::optional<ConsentRequestParameters> lastRequest;
    ConsentCompletion dialog; // set while the dialog is open
    // Index of the next scripted answer; it may grow past the list, and AnswerDialog clamps it.
    size_t answered = 0;

    void Post(ConsentCompletion onDone, std::optional<Error> error) {
        queue.Post([onDone = std::move(onDone), error] {
            if (onDone) onDone(error);
        });
    }

    // The status this desktop gets: the debug geography wins when it lists us.
    ConsentStatus StatusHere(const ConsentDebugSettings& debug) const {
        // Consent once obtained sticks: a later update cannot take it back, whatever the debug
        // settings or the behaviour say.
        if (status == ConsentStatus::Obtained) return status;
        const auto& ids = debug.testDeviceHashedIds;
        if (std::find(ids.begin(), ids.end(), kDeviceHashedId) != ids.end()) {
            if (debug.geography == DebugGeography::Eea) return ConsentStatus::Required;
            if (debug.geography == DebugGeography::NotEea) return ConsentStatus::NotRequired;
        }
        return behaviour.status;
    }

    void Show(FormState& form, ConsentCompletion onDismissed) {
        std::optional<Error> error;
        if (form.used) {
            error = kFormUsed;
        } else if (dialog) {
            error = kDialogOpen; // refused, but the form stays usable
        } else {
            // Marked before the scripted error is read, so a form whose show fails is spent too
            // and a second try gets kFormUsed.
            form.used = true;
            error = behaviour.showError;
        }
        if (error) return Post(std::move(onDismissed), error);
        // dialog doubles as the open flag, and an empty callback would read as closed, so a no-op
        // takes its place.
        dialog = onDismissed ? std::move(onDismissed) : [](std::optional<Error>) {};
    }
};

namespace {

class DesktopConsentForm final : public ConsentForm {
public:
    explicit DesktopConsentForm(std::weak_ptr<DesktopConsent::Impl> consent) : consent_(std::move(consent)) {}
    void Show(ConsentCompletion onDismissed) override {
        if (auto consent = consent_.lock()) consent->Show(state_, std::move(onDismissed));
    }

private:
    std::weak_ptr<DesktopConsent::Impl> consent_;
    FormState state_;
};

} // namespace

DesktopConsent::DesktopConsent(const ConsentBehaviour& behaviour, const DesktopNetwork& network,
                               engine::MainThreadQueue& queue)
    : impl_(std::make_shared<Impl>(behaviour, network, queue)) {}

DesktopConsent::~DesktopConsent() = default;

void DesktopConsent::RequestInfoUpdate(const ConsentRequestParameters& parameters, ConsentCompletion onDone) {
    impl_->lastRequest = parameters;
    // The scheduler holding this task is part of Impl; capturing a shared_ptr here would make Impl
    // own itself while the task waits.
    Impl* impl = impl_.get();
    impl->scheduler.Schedule(impl->behaviour.latency, [impl, parameters, onDone = std::move(onDone)] {
        // Being offline outranks a scripted error. On either, the status and the form flag keep
        // their earlier values.
        std::optional<Error> error = impl->network.Online() ? impl->behaviour.updateError : kOfflineError;
        if (!error) {
            impl->status = impl->StatusHere(parameters.debugSettings);
            impl->formAvailable = impl->behaviour.formAvailable;
        }
        impl->Post(onDone, error);
    });
}

bool DesktopConsent::IsFormAvailable() const {
    return impl_->formAvailable;
}

void DesktopConsent::LoadForm(
    std::function<void(std::shared_ptr<ConsentForm>, std::optional<Error>)> onDone) {
    Impl* impl = impl_.get();
    impl->scheduler.Schedule(
        impl->behaviour.latency, [impl, weak = std::weak_ptr(impl_), onDone = std::move(onDone)] {
            std::optional<Error> error = impl->network.Online() ? impl->behaviour.loadError : kOfflineError;
            // Read when the load ends, so an update that finishes earlier in the same Tick already
            // counts.
            if (!error && !impl->formAvailable) error = kNoForm;
            std::shared_ptr<ConsentForm> form;
            if (!error) form = std::make_shared<DesktopConsentForm>(weak);
            impl->queue.Post([onDone, form, error] {
                if (onDone) onDone(form, error);
            });
        });
}

ConsentStatus DesktopConsent::Status() const {
    return impl_->status;
}

void DesktopConsent::Tick() {
    impl_->scheduler.Tick();
}

bool DesktopConsent::DialogOpen() const {
    return static_cast<bool>(impl_->dialog);
}

bool DesktopConsent::AnswerDialog() {
    const auto& answers = impl_->behaviour.answers;
    // With no dialog the other overload returns false and no scripted answer is used up; with an
    // empty list each dialog is accepted.
    if (!impl_->dialog || answers.empty()) return AnswerDialog(ConsentAnswer::Accept);
    // With two answers the index runs 0, 1, 1, 1.
    const ConsentAnswer answer = answers[std::min(impl_->answered, answers.size() - 1)];
    ++impl_->answered;
    return AnswerDialog(answer);
}

bool DesktopConsent::AnswerDialog(ConsentAnswer answer) {
    if (!impl_->dialog) return false;
    if (answer != ConsentAnswer::Dismiss) impl_->status = ConsentStatus::Obtained;
    impl_->Post(std::move(impl_->dialog), std::nullopt);
    // A moved-from std::function has an unspecified value, so it is cleared here; otherwise
    // DialogOpen might still say true.
    impl_->dialog = nullptr;
    return true;
}

const std::optional<ConsentRequestParameters>& DesktopConsent::LastRequest() const {
    return impl_->lastRequest;
}

} // namespace sdk
