#pragma once
// The two upgrades bought with money before the run: length (index 0), the
// parts the player's snake starts with, and income (index 1), added to every
// level's offer. Prices and values come from curves at the upgrade's level,
// rounded to the nearest integer (halves to even); levels have no upper bound.
#include <vector>

#include "engine/core/Color.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/ComponentRegistry.hpp"
#include "engine/core/Curve.hpp"
#include "engine/core/Ref.hpp"

namespace engine {
class Animation;
class ImageWidget;
class TextWidget;
} // namespace engine

namespace game {

class UpgradablesManager : public engine::Component {
public:
    int length = 0;                                    // the last value stored in "Length"
    int income = 0;                                    // the last value stored in "Income"
    int countOfLevelsOfLength = 15;                    // not a limit: levels rise without bound
    engine::Curve lengthPrices;                        // price of the next length upgrade by length level
    engine::Curve lengthValues;                        // starting length by length level
    std::vector<engine::Ref<engine::Animation>> anims; // one per upgrade button
    int countOfLevelsOfIncome = 15;
    engine::Curve incomePrices;
    engine::Curve incomeValues;
    std::vector<engine::Ref<engine::ImageWidget>> lengthImages; // two coloured images of the length button
    std::vector<engine::Ref<engine::ImageWidget>> incomeImages;
    std::vector<engine::Ref<engine::TextWidget>> lvlTexts;
    std::vector<engine::Ref<engine::TextWidget>> priceTexts;
    engine::Color notPurchasable1; // image 0 of a button whose price is above the balance
    engine::Color notPurchasable2; // image 1 of such a button

    void Fields(engine::FieldVisitor& v) override;
    static const engine::AutoRegistration registration;
    void OnCreate() override;
    void Start() override;

    // An upgrade button: buys the upgrade when the balance covers its price.
    void TryToUpgrade(int upgradableIndex);
    // With isFree the upgrade goes through without charge. Indexes other than 0 and 1 do nothing.
    void TryToUpgrade(int upgradableIndex, bool isFree);
    // The price of the next upgrade at a level of it, and what a level of it gives (the length or the
    // income), each its curve's value there rounded; 0 for an index other than 0 (length) and 1 (income).
    int PriceAt(int upgradableIndex, int level) const;
    int ValueAt(int upgradableIndex, int level) const;
    // The upgrade's stored level is at the top of its range: it rises no more.
    bool IsAtTop(int upgradableIndex) const;

    // The refusal of a press that buys nothing: the error pulse, the refusal sound and the button's clip.
    void Refuse(engine::Animation* anim);

private:
    void UpdateUI();

    // The authored colours of each button's images, restored when it is affordable; captured on the
    // first frame, white until then.
    std::vector<engine::Color> purchasableColorsLength =
        std::vector<engine::Color>(2, engine::Color::White());
    std::vector<engine::Color> purchasableColorsIncome =
        std::vector<engine::Color>(2, engine::Color::White());
};

} // namespace game
