/*
 * Spells out the level table as letter strings and expands it into records on first use. level()
 * goes through levelConfig(), so either call builds the table, and both hand out references into
 * the same one, which lets a tutorial's shown flag persist between callers. resetLevelConfig()
 * destroys the table and with it the target of such references.
 */
#include "config/level-config.hpp"

#include "config/game-config.hpp"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// One letter per piece in spawn order: n basic, B barcode, R rescan, X bomb. Blanks only group the
// letters by ten for reading.
std::vector<std::string> items(std::string_view letters) {
    // A fresh set of default names, so the table does not follow changes to
    // gameConfig().spawnTypes.
    const SpawnTypes types;
    std::vector<std::string> list;
    for (char letter : letters) {
        switch (letter) {
        case 'n':
            list.push_back(types.basic);
            break;
        case 'B':
            list.push_back(types.barcode);
            break;
        case 'R':
            list.push_back(types.rescan);
            break;
        case 'X':
            list.push_back(types.bomb);
            break;
        case ' ':
            break;
        default:
            // A mistyped letter stops the build of the whole table rather than silently dropping a
            // piece.
            throw std::logic_error(std::string("unknown spawn letter ") + letter);
        }
    }
    return list;
}

TutorialRecord tutorial(std::vector<int> images) {
    return {std::move(images), false};
}

std::vector<LevelRecord> build() {
    // Levels 11 and 12 spawn the same pieces.
    const std::string_view longList = "XnRnRXnRnB nXBnRnBnRn XBnXRBnRnX nRnRXnRnBn XBnRnB";
    // clang-format off
    return {
        {items("nnnnn"),                           2000, 80,  {10, 15}, tutorial({1, 2}), false},
        {items("nnnBnnn"),                         2000, 80,  {15, 20}, tutorial({4}),    false},
        {items("nnnBnnnB"),                        1750, 80,  {17, 20}, std::nullopt,     false},
        {items("nnBnnnBnnn BnBn"),                 2000, 80,  {29, 35}, std::nullopt,     false},
        {items("BnnnnnBnnn BnBn"),                 2000, 100, {29, 35}, std::nullopt,     false},
        {items("nnBnnnRnnn BnnnBnnnBn nnBnRn"),    2000, 80,  {53, 57}, tutorial({3}),    true},
        {items("nXnnnnRnnn BnnnBnnnBn XnBnRn"),    2000, 80,  {53, 57}, tutorial({5}),    true},
        {items("nXnnnBnRnn nXBnnnBnXn nBnXnBnRn"), 1750, 90,  {52, 57}, std::nullopt,     true},
        {items("BnRnRXnRnB nXBnRnBnXn XBnXnBnRn"), 1750, 100, {52, 57}, std::nullopt,     true},
        {items("XnRnRXnRnB nXBnRnBnRn XBnXRBnRn"), 1750, 100, {55, 60}, std::nullopt,     true},
        {items(longList),                          1750, 100, {84, 90}, std::nullopt,     true},
        {items(longList),                          1500, 110, {73, 80}, std::nullopt,     true},
    };
    // clang-format on
}

std::unique_ptr<std::vector<LevelRecord>>& instance() {
    static std::unique_ptr<std::vector<LevelRecord>> table;
    return table;
}

} // namespace

std::vector<LevelRecord>& levelConfig() {
    auto& table = instance();
    if (!table) table = std::make_unique<std::vector<LevelRecord>>(build());
    return *table;
}

LevelRecord& level(int number) {
    auto& table = levelConfig();
    // Testing for below 1 first keeps a negative number from wrapping to a huge index in the cast.
    // With 12 levels, 0 and 13 throw, and 12 reads entry 11.
    if (number < 1 || static_cast<std::size_t>(number) > table.size())
        throw std::out_of_range("no level " + std::to_string(number));
    return table[static_cast<std::size_t>(number) - 1];
}

void resetLevelConfig() {
    instance().reset();
}
