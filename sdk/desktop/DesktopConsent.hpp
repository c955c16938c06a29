#pragma once
// Desktop stand-in for the consent SDK. The update and the form load end after the
// behaviour's frames; a shown form is a dialog that stays open until the host or
// the autopilot answers it. An answer that obtains consent is kept in a small file
// in the data folder, as a real consent SDK keeps it in the app's storage: the next
// launch starts with consent obtained and does not ask again.
#include "engine/core/MainThreadQueue.hpp"
#include "sdk/Consent.hpp"
#include "sdk/desktop/DesktopNetwork.hpp"
#include "sdk/desktop/FrameScheduler.hpp"
#include "sdk/desktop/SdkBehaviour.hpp"

#include "engine/core/Log.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace sdk {

class DesktopConsent final : public Consent {
public:
    // This desktop's hashed device id: list it in the debug settings for their
    // geography to apply here.
    static constexpr std::string_view kDeviceHashedId = "0D5E57CA11DE5C0FFEE0000000000001";

    // The file in the data folder that keeps the answer.
    static constexpr std::string_view kStoreFile = "consent.json";

    // network, queue and log must outlive this object; form handles may outlive it
    // and then do nothing. With no data folder nothing is kept; a stored answer that
    // cannot be read is one error line on log, and the form asks again.
    DesktopConsent(const ConsentBehaviour& behaviour, const NetworkStatus& network,
                   engine::MainThreadQueue& queue, const std::filesystem::path& dataDir = {},
                   engine::Log* log = nullptr);
    ~DesktopConsent() override;

    void RequestInfoUpdate(const ConsentRequestParameters& parameters, ConsentCompletion onDone) override;
    bool IsFormAvailable() const override;
    void LoadForm(
        std::function<void(std::shared_ptr<ConsentForm> form, std::optional<Error> error)> onDone) override;
    ConsentStatus Status() const override;
    bool CanRequestAds() const override;

    // One frame: ends due updates and loads.
    void Tick();

    // --- Host and autopilot side.
    bool DialogOpen() const;
    // How many times the dialog has opened.
    size_t Showings() const;
    // How the behaviour answers the showing now open (or the latest one): its
    // answers in turn, one per showing, the last repeating.
    ConsentAnswer ScriptedAnswer() const;
    // Answers the open dialog with ScriptedAnswer(); false when none is open.
    bool AnswerDialog();
    // Accept or reject obtain consent; dismiss leaves the status as it was.
    bool AnswerDialog(ConsentAnswer answer);
    // Consent obtained and kept, as an earlier launch answered so leaves it: for
    // tests that start past the form. Dismiss changes nothing.
    void Remember(ConsentAnswer answer);
    // The parameters of the latest update, for tests.
    const std::optional<ConsentRequestParameters>& LastRequest() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace sdk
