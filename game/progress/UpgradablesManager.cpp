/*
 * Sells the two upgrades, length and income, and keeps their buttons in step with the stored
 * levels and the balance. Each upgrade has a stored level; curves read at that level give its
 * price and its value. TryToUpgrade does the whole purchase: it refuses or charges, raises the
 * level, stores the new value and ends in UpdateUI, which redraws both buttons. Start has to
 * capture the authored button colours before the first UpdateUI paints over them.
 */
#include "game/progress/UpgradablesManager.hpp"

#include <limits>

#include "engine/anim/Animation.hpp"
#include "engine/core/Format.hpp"
#include "engine/store/SettingsStore.hpp"
#include "engine/ui/ImageWidget.hpp"
#include "engine/ui/TextWidget.hpp"
#include "game/progress/MoneyManager.hpp"
#include "game/services/AdsManager.hpp"
#include "game/services/VibrationManager.hpp"
#include "game/shared/GameSounds.hpp"
#include "game/shared/Links.hpp"
#include "game/shared/StoredProgress.hpp"
#include "game/snake/SnakeController.hpp"

namespace game {

namespace {

// What one upgrade index stands for.
struct Upgrade {
    // The references point at the manager's own curves and at its length or income member, so
    // writing field updates the manager itself. An Upgrade must not outlive the call that builds
    // it.
    const engine::Curve& prices;
    const engine::Curve& values;
    StoredProgress::Key level;
    StoredProgress::Key value;
    int& field;
};

// The level of an upgrade at the top of its stored range cannot rise: it is offered no more.
bool AtTop(const engine::SettingsStore& store, StoredProgress::Key level) {
    // Uses >= so that a stored level above the top also counts as being at the top.
    return StoredProgress::Read(store, level) >= level.highest;
}

int AtLevel(const engine::Curve& curve, int level) {
    // Halves go to the even neighbour: a curve value of 12.5 gives 12, and 13.5 gives 14.
    return engine::RoundToInt(curve.Evaluate(level));
}

template <class T> T* Entry(const std::vector<engine::Ref<T>>& list, size_t i) {
    // A list shorter than expected and an entry left unbound both come out as null, so callers
    // need a single check.
    return i < list.size() ? list[i] : nullptr;
}

void SetText(engine::TextWidget* widget, std::string text) {
    if (widget) widget->text = std::move(text);
}

std::vector<engine::Color> ColoursOf(const std::vector<engine::Ref<engine::ImageWidget>>& images) {
    std::vector<engine::Color> colours;
    // The result has two colours however short the list is, with white for a missing image;
    // UpdateUI indexes [0] and [1] without checking the size.
    for (size_t i = 0; i < 2; ++i) {
        engine::ImageWidget* image = Entry(images, i);
        colours.push_back(image ? image->color : engine::Color::White());
    }
    return colours;
}

void Paint(const std::vector<engine::Ref<engine::ImageWidget>>& images, engine::Color first,
           engine::Color second) {
    if (auto* image = Entry(images, 0)) image->color = first;
    if (auto* image = Entry(images, 1)) image->color = second;
}

} // namespace

const engine::AutoRegistration UpgradablesManager::registration{[](engine::ComponentRegistry& r) {
    r.Register<UpgradablesManager>("UpgradablesManager")
        .Op("TryToUpgrade", &UpgradablesManager::TryToUpgrade);
}};

void UpgradablesManager::Fields(engine::FieldVisitor& v) {
    v.Visit("length", length);
    v.Visit("income", income);
    v.Visit("countOfLevelsOfLength", countOfLevelsOfLength);
    v.Visit("lengthPrices", lengthPrices);
    v.Visit("lengthValues", lengthValues);
    v.Visit("anims", anims);
    v.Visit("countOfLevelsOfIncome", countOfLevelsOfIncome);
    v.Visit("incomePrices", incomePrices);
    v.Visit("incomeValues", incomeValues);
    v.Visit("lengthImages", lengthImages);
    v.Visit("incomeImages", incomeImages);
    v.Visit("lvlTexts", lvlTexts);
    v.Visit("priceTexts", priceTexts);
    v.Visit("notPurchasable1", notPurchasable1);
    v.Visit("notPurchasable2", notPurchasable2);
    // purchasableColorsLength and purchasableColorsIncome are captured on the first frame, never authored.
}

void UpgradablesManager::OnCreate() {
    links::Upgrades = this;
}

void UpgradablesManager::Start() {
    if (links::Ads) links::Ads->RequestBanner();
    // Captured before UpdateUI, which may paint the images in the notPurchasable colours; taken
    // afterwards, those would be kept as the authored ones.
    purchasableColorsLength = ColoursOf(lengthImages);
    purchasableColorsIncome = ColoursOf(incomeImages);
    UpdateUI();
}

void UpgradablesManager::UpdateUI() {
    const engine::SettingsStore& store = engine::Settings(GetEngine());
    const int lengthLevel = StoredProgress::Read(store, StoredProgress::kLengthLevel);
    const int incomeLevel = StoredProgress::Read(store, StoredProgress::kIncomeLevel);
    const int lengthPrice = AtLevel(lengthPrices, lengthLevel);
    const int incomePrice = AtLevel(incomePrices, incomeLevel);
    SetText(Entry(lvlTexts, 0), engine::FormatInt(lengthLevel) + "\nLV");
    SetText(Entry(lvlTexts, 1), engine::FormatInt(incomeLevel) + "\nLV");
    // At the top a price would offer what cannot be bought.
    SetText(Entry(priceTexts, 0),
            AtTop(store, StoredProgress::kLengthLevel) ? "MAX" : engine::FormatInt(lengthPrice));
    SetText(Entry(priceTexts, 1),
            AtTop(store, StoredProgress::kIncomeLevel) ? "MAX" : engine::FormatInt(incomePrice));
    // The levels and prices above need only the store. Without a money manager there is no balance
    // to compare, so the colours stay as they are.
    if (!links::Money) return;
    const int balance = links::Money->tempMoney;
    // The comparison is strict, as in TryToUpgrade: with a price of 100, a balance of 100 shows
    // the button as affordable and 99 does not.
    if (balance < lengthPrice || AtTop(store, StoredProgress::kLengthLevel))
        Paint(lengthImages, notPurchasable1, notPurchasable2);
    else
        Paint(lengthImages, purchasableColorsLength[0], purchasableColorsLength[1]);
    if (balance < incomePrice || AtTop(store, StoredProgress::kIncomeLevel))
        Paint(incomeImages, notPurchasable1, notPurchasable2);
    else
        Paint(incomeImages, purchasableColorsIncome[0], purchasableColorsIncome[1]);
}

int UpgradablesManager::PriceAt(int upgradableIndex, int level) const {
    if (upgradableIndex != 0 && upgradableIndex != 1) return 0;
    return AtLevel(upgradableIndex == 0 ? lengthPrices : incomePrices, level);
}

int UpgradablesManager::ValueAt(int upgradableIndex, int level) const {
    if (upgradableIndex != 0 && upgradableIndex != 1) return 0;
    return AtLevel(upgradableIndex == 0 ? lengthValues : incomeValues, level);
}

bool UpgradablesManager::IsAtTop(int upgradableIndex) const {
    if (upgradableIndex != 0 && upgradableIndex != 1) return false;
    return AtTop(engine::Settings(GetEngine()),
                 upgradableIndex == 0 ? StoredProgress::kLengthLevel : StoredProgress::kIncomeLevel);
}

// A press that buys nothing, for want of money or at the top, says so the same way.
void UpgradablesManager::Refuse(engine::Animation* anim) {
    VibrationManager::Error();
    GetAudio().Play(sounds::kUpgradeRefused);
    // UpgradeForFreeButton passes null here; the pulse and the sound are then the whole refusal.
    if (anim) anim->Play("FailedPurchaseButtonAnim");
}

void UpgradablesManager::TryToUpgrade(int upgradableIndex) {
    TryToUpgrade(upgradableIndex, false);
}

void UpgradablesManager::TryToUpgrade(int upgradableIndex, bool isFree) {
    // Rejected first, because the choice below would treat each index other than 0 as income.
    if (upgradableIndex != 0 && upgradableIndex != 1) return;
    const bool isLength = upgradableIndex == 0;
    Upgrade up = isLength ? Upgrade{lengthPrices, lengthValues, StoredProgress::kLengthLevel,
                                    StoredProgress::kLength, length}
                          : Upgrade{incomePrices, incomeValues, StoredProgress::kIncomeLevel,
                                    StoredProgress::kIncome, income};
    engine::Animation* anim = Entry(anims, static_cast<size_t>(upgradableIndex));
    engine::SettingsStore& store = engine::Settings(GetEngine());
    if (AtTop(store, up.level)) {
        // A free upgrade at the top ends silently, since the player was not trying to pay for
        // anything.
        if (!isFree) Refuse(anim);
        return;
    }
    // The payment, the level and the value land in the file together or not at all.
    engine::SettingsStore::Transaction purchase(store);

    if (isFree) {
        VibrationManager::SoftImpact();
    } else {
        MoneyManager* money = links::Money;
        // This return and the one for want of money leave before anything is written, so the
        // transaction ends with no changes in it.
        if (!money) return;
        // The price is read at the level held now, before it rises. At level 3 the player pays the
        // price at 3, the level becomes 4, and the value stored is the one at 4.
        const int price = AtLevel(up.prices, StoredProgress::Read(store, up.level));
        if (money->tempMoney < price) {
            Refuse(anim);
            return;
        }
        VibrationManager::SoftImpact();
        // The charge is a negative addition. The lowest int has no positive counterpart, so
        // -2147483648 is replaced by 2147483647 instead of being negated, which would overflow.
        money->AddMoney(price == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -price);
    }

    StoredProgress::Increment(store, up.level);
    // The level is read back after the increment, so the value belongs to the new level; swapping
    // these two lines would store the old value again.
    up.field = AtLevel(up.values, StoredProgress::Read(store, up.level));
    StoredProgress::Write(store, up.value, up.field);
    // Play without a name runs the animation's default clip, where Refuse names the failure clip.
    if (anim) anim->Play();
    GetAudio().Play(sounds::kUpgradeBought);
    // The snake on screen gains one part whatever the new length; the next level builds it from "Length".
    if (isLength && links::Player) links::Player->Grow();
    // Comes last so that both buttons show the new level: a purchase also changes what the other
    // upgrade can be bought with.
    UpdateUI();
}

} // namespace game
