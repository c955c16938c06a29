#pragma once
// The economy as the README tables it, written out apart from the curves the game evaluates: what a
// level and the upgrades must come to, for the tests that check what is offered, charged and paid.
namespace economy {

// The base reward of a level: 10 at level 1, 2 more a level.
inline int BaseReward(int level) {
    return 10 + 2 * (level - 1);
}

// What level n of an upgrade gives: n parts (0, length); 0 at level 1 and 3 more a level (1, income).
inline int Value(int index, int level) {
    return index == 0 ? level : 3 * (level - 1);
}

// The price of the upgrade from level n to n + 1.
inline int Price(int index, int level) {
    static constexpr int kLength[] = {50,  100,  150,  210,  290,  390,  510, 650,
                                      820, 1020, 1280, 1600, 2000, 2500, 3100};
    static constexpr int kIncome[] = {90, 150, 240, 360, 520, 720, 980, 1300, 1700, 2200, 2800, 3500};
    if (index == 0) return level <= 15 ? kLength[level - 1] : 3100 + 600 * (level - 15);
    return level <= 12 ? kIncome[level - 1] : 3500 + 700 * (level - 12);
}

} // namespace economy
