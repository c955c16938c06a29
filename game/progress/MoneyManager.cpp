/*
 * Keeps two balances, tempMoney for the label and stored_ for the settings store. OnCreate sets
 * both from the store, AddMoney changes both, Deposit moves stored_ ahead and CountIn lets
 * tempMoney catch up. CountIn therefore needs an earlier Deposit to have anything to show.
 */
#include "game/progress/MoneyManager.hpp"

#include <algorithm>

#include "engine/anim/Animation.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Format.hpp"
#include "engine/store/SettingsStore.hpp"
#include "engine/ui/TextWidget.hpp"
#include "game/services/VibrationManager.hpp"
#include "game/shared/Links.hpp"
#include "game/shared/StoredProgress.hpp"

namespace game {

const engine::AutoRegistration MoneyManager::registration{
    [](engine::ComponentRegistry& r) { r.Register<MoneyManager>("MoneyManager"); }};

void MoneyManager::Fields(engine::FieldVisitor& v) {
    v.Visit("tempMoney", tempMoney);
    v.Visit("moneyText", moneyText);
}

void MoneyManager::OnCreate() {
    links::Money = this;
    moneyText = GetComponent<engine::TextWidget>();
    tempMoney = StoredProgress::Read(engine::Settings(GetEngine()), StoredProgress::kMoney);
    stored_ = tempMoney;
    ShowBalance();
}

void MoneyManager::Update() {
    if (GetInput().GetKeyDown(engine::Key::M)) AddMoney(100);
}

void MoneyManager::AddMoney(int countToAdd) {
    VibrationManager::SoftImpact();
    tempMoney = engine::SaturatingAdd(tempMoney, countToAdd);
    Changed();
    // A payout still coming in stays stored.
    Deposit(countToAdd);
}

void MoneyManager::Deposit(int amount) {
    // Adds to stored_ rather than tempMoney, which lags behind during a payout; starting from the
    // lagging value would lose the part not yet shown.
    stored_ = engine::SaturatingAdd(stored_, amount);
    StoredProgress::Write(engine::Settings(GetEngine()), StoredProgress::kMoney, stored_);
}

void MoneyManager::CountIn(int countToAdd) {
    VibrationManager::SoftImpact();
    const int shown = engine::SaturatingAdd(tempMoney, countToAdd);
    // With 100 shown and 150 stored, adding 60 stops at 150. Taking the minimum and maximum of
    // both also covers a stored balance below the one shown, where the range becomes stored to
    // shown.
    tempMoney = std::clamp(shown, std::min(tempMoney, stored_), std::max(tempMoney, stored_));
    Changed();
}

void MoneyManager::Changed() {
    ShowBalance();
    if (auto* anim = GetComponent<engine::Animation>()) anim->Play();
}

void MoneyManager::ShowBalance() {
    if (moneyText) moneyText->text = engine::FormatInt(tempMoney);
}

} // namespace game
