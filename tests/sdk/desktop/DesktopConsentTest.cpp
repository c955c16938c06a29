/*
 * Drives the desktop consent flow frame by frame: request an update, load a form, show it, answer
 * the dialog. The fixture builds the consent object on first use from a behaviour, a network and a
 * queue that the test sets up beforehand. Work counts down in Tick and its completion is posted to
 * the queue, so a result is seen only after a Drain. The helpers turn each completion into a
 * string, which lets a test tell success, a particular error and silence apart.
 */
#include "sdk/desktop/DesktopConsent.hpp"
#include "engine/core/MainThreadQueue.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace sdk {
namespace {

class ConsentTest : public ::testing::Test {
protected:
    // Built on first use so that a test can fill in behaviour first. After consent.reset() the
    // next call builds a fresh object, which is how the table tests start each case with status
    // Unknown.
    DesktopConsent& Consent() {
        if (!consent) consent = std::make_unique<DesktopConsent>(behaviour, network, queue);
        return *consent;
    }

    // Tick comes before Drain, so a completion that a tick posts runs within the same frame. With
    // the order swapped it would run one frame later, and Update and Load would return "none".
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Consent().Tick();
            queue.Drain();
        }
    }

    // Each returns the completion's error, or "ok"; "none" when it never came.
    std::string Update(const ConsentRequestParameters& parameters = {}) {
        std::string result = "none";
        Consent().RequestInfoUpdate(parameters,
                                    [&](std::optional<Error> e) { result = e ? e->Text() : "ok"; });
        // Exactly latency frames must be enough. The completion writes to the local result, so it
        // has to run before this method returns.
        Frames(behaviour.latency);
        return result;
    }

    std::string Load() {
        std::string result = "none";
        // Drops the form of an earlier load, so that Show cannot use it by mistake if this load
        // never completes.
        form.reset();
        Consent().LoadForm([&](std::shared_ptr<ConsentForm> f, std::optional<Error> e) {
            // Exactly one of the form and the error is set: a form without an error, or an error
            // without a form.
            EXPECT_NE(static_cast<bool>(f), e.has_value());
            form = f;
            result = e ? e->Text() : "ok";
        });
        Frames(behaviour.latency);
        return result;
    }

    // Shows the loaded form; dismissed gets the completion's result once it comes.
    void Show() {
        dismissed = "none";
        // Captures this and writes to a member, not to a local, because the dialog may stay open
        // for many frames after Show has returned.
        form->Show([this](std::optional<Error> e) { dismissed = e ? e->Text() : "ok"; });
    }

    ConsentBehaviour behaviour;
    DesktopNetwork network;
    engine::MainThreadQueue queue;
    // Declared after the behaviour, network and queue it is built with, so it is destroyed before
    // them.
    std::unique_ptr<DesktopConsent> consent;
    std::shared_ptr<ConsentForm> form;
    std::string dismissed;
};

TEST_F(ConsentTest, TheUpdateSetsStatusAndFormAvailabilityByTheTimeItsCompletionRuns) {
    struct Case {
        ConsentStatus status;
        bool formAvailable;
    };
    for (const Case& c : {Case{ConsentStatus::Required, true}, Case{ConsentStatus::NotRequired, true},
                          Case{ConsentStatus::Obtained, false}, Case{ConsentStatus::Unknown, false}}) {
        SCOPED_TRACE(std::string(ConsentStatusName(c.status)) +
                     (c.formAvailable ? " with form" : " no form"));
        consent.reset();
        behaviour.status = c.status;
        behaviour.formAvailable = c.formAvailable;
        behaviour.latency = 3;
        EXPECT_EQ(Consent().Status(), ConsentStatus::Unknown);
        EXPECT_FALSE(Consent().IsFormAvailable());

        std::optional<ConsentStatus> seen;
        bool sawForm = false;
        Consent().RequestInfoUpdate({}, [&](std::optional<Error> e) {
            EXPECT_FALSE(e);
            seen = Consent().Status();
            sawForm = Consent().IsFormAvailable();
        });
        // With a latency of 3, two whole frames must bring nothing. The third is split by hand
        // into Tick and Drain to show that the tick only posts the completion and the drain runs
        // it. The status and form flag are read inside the completion, so they must already be set
        // by then.
        Frames(2);
        EXPECT_FALSE(seen);
        Consent().Tick();
        EXPECT_FALSE(seen) << "the completion ran inside Tick, not from the queue";
        queue.Drain();
        EXPECT_EQ(seen, c.status);
        EXPECT_EQ(sawForm, c.formAvailable);
    }
}

TEST_F(ConsentTest, EachStepReportsItsFailure) {
    const Error configured{7, "Configured failure."};
    struct Case {
        const char* name;
        std::optional<Error> ConsentBehaviour::*error; // the step's failure, or none
        bool online;
        bool formAvailable;
        // The expected result of each step. An empty string means the sequence ends before that
        // step, because the one before it failed.
        std::string update, load, show;
    };
    const std::string ok = "ok", failed = configured.Text();
    const Case cases[] = {
        {"update error", &ConsentBehaviour::updateError, true, true, failed, "", ""},
        {"offline", nullptr, false, true, "Code: 2, Message: Network error.", "", ""},
        {"load error", &ConsentBehaviour::loadError, true, true, ok, failed, ""},
        {"no form", nullptr, true, false, ok, "Code: 3, Message: No consent form is available.", ""},
        {"show error", &ConsentBehaviour::showError, true, true, ok, ok, failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        consent.reset();
        // Clears the failure that the previous case configured; without this an update error would
        // carry over into the cases after it.
        behaviour = {};
        behaviour.status = ConsentStatus::Required;
        behaviour.formAvailable = c.formAvailable;
        // The case names the field to fill by pointer to member, so one loop can make any of the
        // three steps fail. A null pointer leaves all of them unset, and the failure then comes
        // from the network or the missing form.
        if (c.error) behaviour.*c.error = configured;
        network.SetOnline(c.online);
        EXPECT_EQ(Update(), c.update);
        if (c.load.empty()) continue;
        EXPECT_EQ(Load(), c.load);
        if (c.show.empty()) continue;
        Show();
        // A show that fails opens no dialog, and even this immediate failure is reported through
        // the queue, not inside the call.
        EXPECT_FALSE(Consent().DialogOpen());
        EXPECT_EQ(dismissed, "none");
        queue.Drain();
        EXPECT_EQ(dismissed, c.show);
    }
}

TEST_F(ConsentTest, AShownFormIsADialogUntilItIsAnswered) {
    behaviour.status = ConsentStatus::Required;
    Update();
    ASSERT_EQ(Load(), "ok");
    EXPECT_FALSE(Consent().DialogOpen());
    Show();
    EXPECT_TRUE(Consent().DialogOpen());
    // Passing frames do not close the dialog; it stays open until AnswerDialog is called.
    Frames(100);
    EXPECT_EQ(dismissed, "none");
    EXPECT_TRUE(Consent().AnswerDialog(ConsentAnswer::Accept));
    // The answer closes the dialog and changes the status at once, while the form's completion
    // waits for the drain.
    EXPECT_FALSE(Consent().DialogOpen());
    EXPECT_EQ(Consent().Status(), ConsentStatus::Obtained);
    EXPECT_EQ(dismissed, "none");
    queue.Drain();
    EXPECT_EQ(dismissed, "ok");
    EXPECT_FALSE(Consent().AnswerDialog(ConsentAnswer::Accept));

    // The behaviour still says Required, so this update would undo the answer if it simply copied
    // the configured status.
    EXPECT_EQ(Update(), "ok");
    EXPECT_EQ(Consent().Status(), ConsentStatus::Obtained) << "a later update keeps the user's answer";
}

TEST_F(ConsentTest, TheDialogIsAnsweredAsTheBehaviourSaysInTurn) {
    behaviour.status = ConsentStatus::Required;
    behaviour.answers = {ConsentAnswer::Dismiss, ConsentAnswer::Dismiss, ConsentAnswer::Reject};
    Update();
    // Two dismissals leave the status at Required, and the rejection counts as an answer and makes
    // it Obtained. The fourth round comes after the three listed answers are used up: the dialog
    // can still be answered, and the status stays Obtained.
    for (ConsentStatus after : {ConsentStatus::Required, ConsentStatus::Required, ConsentStatus::Obtained,
                                ConsentStatus::Obtained}) {
        ASSERT_EQ(Load(), "ok");
        Show();
        EXPECT_TRUE(Consent().AnswerDialog());
        queue.Drain();
        EXPECT_EQ(dismissed, "ok");
        EXPECT_EQ(Consent().Status(), after);
    }
    EXPECT_FALSE(Consent().AnswerDialog());
}

TEST_F(ConsentTest, AFormShowsOnceAndOneDialogAtATime) {
    behaviour.status = ConsentStatus::Required;
    Update();
    Load();
    auto first = form;
    Load();
    auto second = form;
    // Show works on the form member, so the first form is put back to be shown while the second is
    // kept aside.
    form = first;
    Show();
    std::string secondResult = "none";
    second->Show([&](std::optional<Error> e) { secondResult = e ? e->Text() : "ok"; });
    queue.Drain();
    EXPECT_EQ(secondResult, "Code: 4, Message: Another consent form is already showing.");
    Consent().AnswerDialog(ConsentAnswer::Dismiss);
    queue.Drain();
    EXPECT_EQ(dismissed, "ok");

    // The form member is still the first form, now dismissed. Showing it again must fail with the
    // "already been shown" message and open no dialog.
    Show();
    queue.Drain();
    EXPECT_EQ(dismissed, "Code: 4, Message: The consent form has already been shown.");
    EXPECT_FALSE(Consent().DialogOpen());
    form = second;
    Show();
    EXPECT_TRUE(Consent().DialogOpen()) << "a show refused for another dialog leaves the form usable";
}

TEST_F(ConsentTest, DebugGeographyAppliesOnlyWhenItListsThisDevice) {
    const std::string ours(DesktopConsent::kDeviceHashedId);
    struct Case {
        DebugGeography geography;
        std::string device;
        ConsentStatus configured;
        ConsentStatus expected;
    };
    // For the listed device, Eea turns a configured NotRequired into Required, and NotEea does the
    // reverse. Disabled leaves the configured status alone even though the device is listed.
    const Case cases[] = {
        {DebugGeography::Eea, ours, ConsentStatus::NotRequired, ConsentStatus::Required},
        {DebugGeography::NotEea, ours, ConsentStatus::Required, ConsentStatus::NotRequired},
        {DebugGeography::Eea, "00000000000000000000000000000000", ConsentStatus::NotRequired,
         ConsentStatus::NotRequired},
        {DebugGeography::Disabled, ours, ConsentStatus::Required, ConsentStatus::Required},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.geography) << " " << c.device);
        consent.reset();
        behaviour.status = c.configured;
        ConsentRequestParameters parameters;
        parameters.tagForUnderAgeOfConsent = true;
        parameters.debugSettings = {c.geography, {c.device}};
        Update(parameters);
        EXPECT_EQ(Consent().Status(), c.expected);
        // The request is kept with the parameters it was given, so a test can check what the game
        // asked for.
        ASSERT_TRUE(Consent().LastRequest());
        EXPECT_TRUE(Consent().LastRequest()->tagForUnderAgeOfConsent);
        EXPECT_EQ(Consent().LastRequest()->debugSettings.testDeviceHashedIds,
                  std::vector<std::string>{c.device});
    }
}

TEST_F(ConsentTest, AFormHeldPastTheStandInDoesNothing) {
    behaviour.status = ConsentStatus::Required;
    Update();
    Load();
    // The form's shared pointer outlives the consent object here. Show goes straight to the form
    // and not through Consent(), which would build a new object. The call must be harmless, and
    // its completion never runs.
    consent.reset();
    Show();
    queue.Drain();
    EXPECT_EQ(dismissed, "none");
}

} // namespace
} // namespace sdk
