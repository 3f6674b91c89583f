/*
 * Builds grocery items from a fixed catalogue and tracks how many scans each still needs. create
 * checks its parameters, writes the chosen code set into the shared produce rows, draws a row, and
 * then adds picture, body and drag in that order. Afterwards the item depends only on its own hit
 * counter, which setScanned lowers and forceScanned clears. The produce rows are module state that
 * each build overwrites, so an item keeps its own copy of its code.
 */
#include "scene/game/lib/item.hpp"

#include "engine/module-state.hpp"
#include "engine/physics.hpp"
#include "engine/utility-kit.hpp"
#include "scene/game/lib/collision.hpp"

#include <stdexcept>

namespace {
constexpr float itemBounce = 0.1f;
constexpr float acceptedBarcodeItemBounce = 0.3f;
constexpr engine::Color scannedTint{0, 1, 0, 1};

// The produce rows with the codes the latest build wrote, for the runtime.
struct ProduceRows {
    // Starts as a copy of the catalogue, so writing codes here leaves the constant barcodeProducts
    // without any.
    std::array<ProductRow, 5> rows = Item::barcodeProducts;
};
} // namespace

const std::array<ProductRow, 5> Item::barcodeProducts = {{
    {"scene/game/img/items/barcode/ananas.png", std::nullopt, std::nullopt},
    {"scene/game/img/items/barcode/bananas.png", std::nullopt, std::nullopt},
    {"scene/game/img/items/barcode/citrone.png", 0.75f, std::nullopt},
    {"scene/game/img/items/barcode/orange.png", 0.5f, std::nullopt},
    {"scene/game/img/items/barcode/paprika.png", 0.75f, std::nullopt},
}};

// One row is drawn by index, so a picture listed twice, as cheese.png is, takes two of the 28
// places. A missing scale factor counts as 1.
const std::array<ProductRow, 28> Item::plainProducts = {{
    {"scene/game/img/items/cheese.png", std::nullopt, std::nullopt},
    {"scene/game/img/items/joghurt.png", 0.75f, std::nullopt},
    {"scene/game/img/items/fish.png", 1.25f, std::nullopt},
    {"scene/game/img/items/fish_can.png", 0.75f, std::nullopt},
    {"scene/game/img/items/sausages.png", 1.25f, std::nullopt},
    {"scene/game/img/items/nuts.png", 0.75f, std::nullopt},
    {"scene/game/img/items/bakery_1.png", 0.75f, std::nullopt},
    {"scene/game/img/items/donut.png", 0.75f, std::nullopt},
    {"scene/game/img/items/snack.png", std::nullopt, std::nullopt},
    {"scene/game/img/items/peanut_creme.png", std::nullopt, std::nullopt},
    {"scene/game/img/items/fanta.png", std::nullopt, std::nullopt},
    {"scene/game/img/items/meat.png", std::nullopt, std::nullopt},
    {"scene/game/img/items/gurken.png", std::nullopt, std::nullopt},
    {"scene/game/img/items/chicken.png", std::nullopt, std::nullopt},
    {"scene/game/img/items/orange_juice.png", std::nullopt, std::nullopt},
    {"scene/game/img/items/lachs.png", 0.75f, std::nullopt},
    {"scene/game/img/items/sandwich.png", std::nullopt, std::nullopt},
    {"scene/game/img/items/tobasco.png", std::nullopt, std::nullopt},
    {"scene/game/img/items/water.png", std::nullopt, std::nullopt},
    {"scene/game/img/items/wine.png", std::nullopt, std::nullopt},
    {"scene/game/img/items/whole_chicken.png", std::nullopt, std::nullopt},
    {"scene/game/img/items/choco.png", std::nullopt, std::nullopt},
    {"scene/game/img/items/beer.png", std::nullopt, std::nullopt},
    {"scene/game/img/items/sausage.png", 1.5f, std::nullopt},
    {"scene/game/img/items/cheese.png", std::nullopt, std::nullopt},
    {"scene/game/img/items/cheese_round.png", 0.75f, std::nullopt},
    {"scene/game/img/items/pampers.png", 1.25f, std::nullopt},
    {"scene/game/img/items/creme.png", 0.75f, std::nullopt},
}};

// Kept as text because a number would lose the leading zero of codes such as "043" and "061".
const std::array<std::array<const char*, 5>, 3> Item::barcodeSets = {{
    {"379", "456", "843", "130", "725"},
    {"197", "043", "772", "412", "958"},
    {"270", "483", "061", "945", "372"},
}};

const std::array<ProductRow, 5>& Item::currentBarcodeProducts() {
    return engine::moduleState<ProduceRows>().rows;
}

std::shared_ptr<Item> Item::create(const ItemParams& params) {
    // Only presence is tested, so a coordinate of 0 is accepted.
    if (!params.x || !params.y) throw std::invalid_argument("No item position (x, y) listed");
    // Needed for plain items too, since each build writes a code set whatever kind of item it
    // makes. The presence test comes first because the other two read the value.
    if (!params.barcodeSetId || *params.barcodeSetId < 1 || *params.barcodeSetId > 3)
        throw std::invalid_argument("barcodeSetId must be 1, 2 or 3");
    if (!params.frenzyCallback) throw std::invalid_argument("No frenzyCallback function listed");

    auto generator = engine::clockSeededTwister();

    std::shared_ptr<Item> item(new Item());
    item->setPosition(*params.x, *params.y);
    item->setMovementTimerInterval(params.movementTimerInterval);
    item->m_scanHits = params.scanHits;

    std::array<ProductRow, 5>& produceRows = engine::moduleState<ProduceRows>().rows;
    // Set ids count from 1 and the array from 0: id 2 reads index 1, which gives the bananas row
    // the code "043".
    const auto& codes = barcodeSets[static_cast<std::size_t>(*params.barcodeSetId - 1)];
    // Has to happen before the row is drawn and its code copied; otherwise the item would carry
    // the codes of an earlier build, or none.
    for (std::size_t i = 0; i < produceRows.size(); ++i)
        produceRows[i].barcode = codes[i];

    // randomInt gives a position from 1 to the row count, hence the - 1 for the index.
    const ProductRow& row = params.isBarcodeItem
                                ? produceRows[static_cast<std::size_t>(
                                      generator.randomInt(1, static_cast<int>(produceRows.size())) - 1)]
                                : plainProducts[static_cast<std::size_t>(
                                      generator.randomInt(1, static_cast<int>(plainProducts.size())) - 1)];

    item->m_picture = engine::Image::create(item.get(), row.image);
    item->setMyName(params.name);
    // A copy, so a later build with another set does not change the code of an item already on the
    // belt. Plain rows have no code, and that absence is what hasBarcode reports.
    item->m_barcode = row.barcode;

    // The factor changes the box, not the picture directly: 0.75 on the default 64 by 64 box fits
    // the picture into 48 by 48.
    const float factor = row.scaleFactor.value_or(1);
    scaleToFit(*item->m_picture, params.width * factor, params.height * factor, true);

    // Comes after scaleToFit because the body takes the size of the fitted picture.
    item->addItemBody(itemBounce);

    Item* raw = item.get(); // the drag belongs to the item and never outlives it
    item->attachDrag(*item, [raw, frenzyCallback = params.frenzyCallback] { frenzyCallback(*raw); });
    item->attachMovementCleanup(*item);
    return item;
}

void Item::addItemBody(float bounce) {
    engine::physics().addBody(*this, {.type = engine::BodyType::dynamicBody,
                                      .density = 1,
                                      .friction = 0.3f,
                                      .bounce = bounce,
                                      .categoryBits = collision::piece,
                                      .maskBits = collision::pieceMask});
}

void Item::setScanned() {
    // Without this return a further scan would take the counter from 0 to -1, and isScanned would
    // turn false again.
    if (isScanned()) return;
    --m_scanHits;
    // A rescan item with 2 hits leaves here after the first pass, untinted; the second pass
    // reaches 0 and goes on.
    if (m_scanHits != 0) return;
    m_picture->setFillColor(scannedTint);
    // Only barcode items change their bounce, from 0.1 to 0.3; a plain item keeps the body it was
    // built with.
    if (hasBarcode()) addItemBody(acceptedBarcodeItemBounce);
}

// Skips whatever hits are left. A later setScanned then returns at once, so a barcode item
// finished this way keeps its first bounce.
void Item::forceScanned() {
    m_scanHits = 0;
    m_picture->setFillColor(scannedTint);
}
