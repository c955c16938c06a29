/*
 * Plays the consent flow from scripted behaviour: an update sets the status and whether a form
 * exists, a load hands out a form, showing it opens the dialog, and an answer closes it. State
 * sits in one shared Impl that forms hold weakly. Tick ends the delayed updates and loads, and
 * completions go through the main-thread queue rather than running inside the call. An update must
 * succeed before a load can yield a form.
 */
#include "sdk/desktop/DesktopConsent.hpp"

#include "engine/core/RegularFile.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <system_error>

namespace sdk {

namespace {

const Error kNoForm{3, "No consent form is available."};
const Error kFormUsed{4, "The consent form has already been shown."};
const Error kDialogOpen{4, "Another consent form is already showing."};

struct FormState {
    bool used = false;
};

constexpr std::uintmax_t kStoreLimit = 4096; // a stored answer is a few bytes

// Dismiss would come out as reject, so callers must sort it out first, as Remember and
// AnswerDialog do.
const char* AnswerName(ConsentAnswer answer) {
    return answer == ConsentAnswer::Accept ? "accept" : "reject";
}

} // namespace

struct DesktopConsent::Impl {
    Impl(const ConsentBehaviour& behaviour, const NetworkStatus& network, engine::MainThreadQueue& queue,
         std::filesystem::path store, engine::Log* log)
        : behaviour(behaviour), network(network), queue(queue), store(std::move(store)), log(log) {}

    ConsentBehaviour behaviour;
    const NetworkStatus& network;
    engine::MainThreadQueue& queue;
    std::filesystem::path store; // empty: nothing is kept
    engine::Log* log;
    FrameScheduler scheduler;
    ConsentStatus status = ConsentStatus::Unknown;
    bool formAvailable = false;
    std::optional<ConsentRequestParameters> lastRequest;
    ConsentCompletion dialog; // set while the dialog is open
    size_t shown = 0;

    void Refuse(const std::string& text) const {
        if (log) log->Error("consent: " + store.string() + ": " + text);
    }

    // An answer kept by an earlier launch obtains consent from the start.
    void ReadStore() {
        std::error_code ec;
        if (store.empty() || !std::filesystem::exists(store, ec)) return;
        const engine::FileRead read = engine::ReadRegularFile(store, kStoreLimit, "stored answer");
        if (!read) return Refuse(read.error + "; asking again");
        // With exceptions off, bad JSON gives a discarded value, which is not an object and so
        // ends in the refusal below.
        const nlohmann::json j = nlohmann::json::parse(read.text, nullptr, false);
        const auto answer = j.is_object() ? j.find("answer") : j.end();
        if (answer == j.end() || (*answer != "accept" && *answer != "reject"))
            return Refuse(
                "not a stored answer (expected {\"answer\": \"accept\"} or \"reject\"); asking again");
        // Reject counts too: Obtained means the question was answered, not that the answer was
        // yes.
        status = ConsentStatus::Obtained;
    }

    void WriteStore(ConsentAnswer answer) const {
        if (store.empty()) return;
        std::error_code ec;
        std::filesystem::create_directories(store.parent_path(), ec);
        const std::filesystem::path part = store.string() + ".part";
        std::string error;
        // Written beside it and renamed over it, so a kill never leaves half an answer.
        if (engine::WriteRegularFile(part, nlohmann::json{{"answer", AnswerName(answer)}}.dump() + "\n",
                                     error))
            std::filesystem::rename(part, store, ec);
        else
            ec = std::make_error_code(std::errc::io_error);
        if (ec) {
            // When the write passed and the rename failed, error is empty and the finished part
            // file is removed. ec can be reused because it has already been tested.
            if (error.empty()) std::filesystem::remove(part, ec);
            if (log)
                log->Error("consent: cannot keep the answer in " + store.string() +
                           (error.empty() ? "" : ": " + error));
        }
    }

    void Post(ConsentCompletion onDone, std::optional<Error> error) {
        queue.Post([onDone = std::move(onDone), error] {
            if (onDone) onDone(error);
        });
    }

    // The status this desktop gets: the debug geography wins when it lists us.
    ConsentStatus StatusHere(const ConsentDebugSettings& debug) const {
        // Obtained sticks: in a later update neither the debug geography nor the scripted status
        // replaces it.
        if (status == ConsentStatus::Obtained) return status;
        const auto& ids = debug.testDeviceHashedIds;
        if (std::find(ids.begin(), ids.end(), kDeviceHashedId) != ids.end()) {
            if (debug.geography == DebugGeography::Eea) return ConsentStatus::Required;
            if (debug.geography == DebugGeography::NotEea) return ConsentStatus::NotRequired;
        }
        return behaviour.status;
    }

    // Decides between refusing and opening. A used form gets kFormUsed even while a dialog is
    // open; a fresh form refused with kDialogOpen can be shown later; one that meets the scripted
    // showError is spent without opening, so shown does not rise.
    void Show(FormState& form, ConsentCompletion onDismissed) {
        std::optional<Error> error;
        if (form.used) {
            error = kFormUsed;
        } else if (dialog) {
            error = kDialogOpen; // refused, but the form stays usable
        } else {
            form.used = true;
            error = behaviour.showError;
        }
        if (error) return Post(std::move(onDismissed), error);
        ++shown;
        if (log) log->Debug("consent form shown");
        // The callback doubles as the open flag, so an empty one is replaced by a do-nothing
        // function; otherwise DialogOpen would say false and AnswerDialog would refuse.
        dialog = onDismissed ? std::move(onDismissed) : [](std::optional<Error>) {};
    }
};

namespace {

class DesktopConsentForm final : public ConsentForm {
public:
    explicit DesktopConsentForm(std::weak_ptr<DesktopConsent::Impl> consent) : consent_(std::move(consent)) {}
    void Show(ConsentCompletion onDismissed) override {
        // Once the service is gone the lock fails and onDismissed is dropped uncalled.
        if (auto consent = consent_.lock()) consent->Show(state_, std::move(onDismissed));
    }

private:
    std::weak_ptr<DesktopConsent::Impl> consent_;
    FormState state_;
};

} // namespace

// An empty data folder must give an empty store path; joined with the file name it would become a
// relative path in the working folder. ReadStore runs here, so CanRequestAds can be true before
// any update.
DesktopConsent::DesktopConsent(const ConsentBehaviour& behaviour, const NetworkStatus& network,
                               engine::MainThreadQueue& queue, const std::filesystem::path& dataDir,
                               engine::Log* log)
    : impl_(std::make_shared<Impl>(behaviour, network, queue,
                                   dataDir.empty() ? std::filesystem::path() : dataDir / kStoreFile, log)) {
    impl_->ReadStore();
}

DesktopConsent::~DesktopConsent() = default;

void DesktopConsent::RequestInfoUpdate(const ConsentRequestParameters& parameters, ConsentCompletion onDone) {
    impl_->lastRequest = parameters;
    // A raw pointer is enough because the scheduler is part of Impl and holds this task; a shared
    // one would make Impl keep itself alive.
    Impl* impl = impl_.get();
    impl->scheduler.Schedule(impl->behaviour.latency, [impl, parameters, onDone = std::move(onDone)] {
        // The network is asked when the latency ends, not at the call. On an error the earlier
        // status and formAvailable stay.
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
            // formAvailable is set only by a successful update, so a load that ends before one
            // gets kNoForm; offline and scripted errors take precedence.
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

bool DesktopConsent::CanRequestAds() const {
    return impl_->status == ConsentStatus::Obtained || impl_->status == ConsentStatus::NotRequired;
}

void DesktopConsent::Tick() {
    impl_->scheduler.Tick();
}

bool DesktopConsent::DialogOpen() const {
    return static_cast<bool>(impl_->dialog);
}

size_t DesktopConsent::Showings() const {
    return impl_->shown;
}

ConsentAnswer DesktopConsent::ScriptedAnswer() const {
    const auto& answers = impl_->behaviour.answers;
    if (answers.empty()) return ConsentAnswer::Accept;
    // Showing n takes answer n - 1, held at the last. With two answers, shown 0 or 1 gives index
    // 0, 2 gives 1, and 3 gives min(2, 1) = 1.
    return answers[std::min(impl_->shown > 0 ? impl_->shown - 1 : 0, answers.size() - 1)];
}

bool DesktopConsent::AnswerDialog() {
    return AnswerDialog(ScriptedAnswer());
}

void DesktopConsent::Remember(ConsentAnswer answer) {
    if (answer == ConsentAnswer::Dismiss) return;
    impl_->status = ConsentStatus::Obtained;
    impl_->WriteStore(answer);
}

bool DesktopConsent::AnswerDialog(ConsentAnswer answer) {
    if (!impl_->dialog) return false;
    if (impl_->log)
        impl_->log->Debug(std::string("consent form answered: ") +
                          (answer == ConsentAnswer::Dismiss ? "dismiss" : AnswerName(answer)));
    Remember(answer);
    // Queued after Remember, so the completion sees the new status. A moved-from function has no
    // specified content, hence the explicit null below that closes the dialog.
    impl_->Post(std::move(impl_->dialog), std::nullopt);
    impl_->dialog = nullptr;
    return true;
}

const std::optional<ConsentRequestParameters>& DesktopConsent::LastRequest() const {
    return impl_->lastRequest;
}

} // namespace sdk
