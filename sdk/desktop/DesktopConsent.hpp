#pragma once
// Desktop stand-in for the consent SDK. The update and the form load end after the
// behaviour's frames; a shown form is a dialog that stays open until the host or
// the autopilot answers it. Nothing is stored between runs.
#include "engine/core/MainThreadQueue.hpp"
#include "sdk/Consent.hpp"
#include "sdk/desktop/SdkBehaviour.hpp"
#include "sdk/desktop/DesktopNetwork.hpp"
#include "sdk/desktop/FrameScheduler.hpp"

#include <memory>
#include <optional>
#include <string_view>

namespace sdk {

class DesktopConsent final : public Consent {
public:
    // This desktop's hashed device id: list it in the debug settings for their
    // geography to apply here.
    static constexpr std::string_view kDeviceHashedId = "0D5E57CA11DE5C0FFEE0000000000001";

    // network and queue must outlive this object; form handles may outlive it and
    // then do nothing.
    DesktopConsent(const ConsentBehaviour& behaviour, const DesktopNetwork& network,
                   engine::MainThreadQueue& queue);
    ~DesktopConsent() override;

    void RequestInfoUpdate(const ConsentRequestParameters& parameters, ConsentCompletion onDone) override;
    bool IsFormAvailable() const override;
    void LoadForm(
        std::function<void(std::shared_ptr<ConsentForm> form, std::optional<Error> error)> onDone) override;
    ConsentStatus Status() const override;

    // One frame: ends due updates and loads.
    void Tick();

    // --- Host and autopilot side.
    bool DialogOpen() const;
    // Answers the open dialog as the behaviour's answers say, in turn (the last
    // repeats); false when none is open.
    bool AnswerDialog();
    // Accept or reject obtain consent; dismiss leaves the status as it was.
    bool AnswerDialog(ConsentAnswer answer);
    // The parameters of the latest update, for tests.
    const std::optional<ConsentRequestParameters>& LastRequest() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace sdk
