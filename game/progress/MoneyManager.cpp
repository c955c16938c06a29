#include "game/progress/MoneyManager.hpp"

#include "engine/anim/Animation.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Format.hpp"
#include "engine/ui/TextWidget.hpp"
#include "game/progress/StoredProgress.hpp"
#include "game/services/VibrationManager.hpp"

namespace game {

MoneyManager* MoneyManager::Instance = nullptr;

void MoneyManager::Fields(engine::FieldVisitor& v) {
    v.Visit("tempMoney", tempMoney);
    v.Visit("moneyText", moneyText);
}

void MoneyManager::OnCreate() {
    Instance = this;
    moneyText = GetComponent<engine::TextWidget>();
    tempMoney = StoredProgress::Read(GetSettings(), StoredProgress::kMoney);
    ShowBalance();
}

void MoneyManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void MoneyManager::Update() {
    if (GetInput().GetKeyDown(engine::Key::M)) AddMoney(100);
}

void MoneyManager::AddMoney(int countToAdd) {
    VibrationManager::SoftImpact();
    tempMoney = engine::SaturatingAdd(tempMoney, countToAdd);
    ShowBalance();
    if (auto* anim = GetComponent<engine::Animation>()) anim->Play();
    StoredProgress::Write(GetSettings(), StoredProgress::kMoney, tempMoney);
}

void MoneyManager::ShowBalance() {
    if (moneyText) moneyText->text = engine::FormatInt(tempMoney);
}

} // namespace game
