#pragma once

#include "engine/display.hpp"
#include "scene/game/lib/piece.hpp"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class Item;

struct ItemParams {
    std::optional<float> x, y;       // required: the centre, in the layer that receives the item
    std::optional<int> barcodeSetId; // required: 1, 2 or 3, the cash register's picture number
    bool isBarcodeItem = false;      // true: drawn from barcodeProducts, false: from plainProducts
    int scanHits = 1;                // scanner passes needed (2 for a rescan item)
    float width = 64, height = 64;   // the box the picture is fitted into, before the row's scale factor
    std::string name = "item";
    int movementTimerInterval = 10; // ms
    // Required: called with the item when a touch on it begins while the frenzy bonus runs.
    std::function<void(Item&)> frenzyCallback;
};

// One row of the product catalogue.
struct ProductRow {
    std::string image;                  // picture path
    std::optional<float> scaleFactor;   // multiplies the box's width and height
    std::optional<std::string> barcode; // produce rows only: three digits, rewritten at every build
};

// A grocery item: a group at (x, y) holding the product picture centred on its origin, with a
// dynamic body the size of the fitted picture (a piece's collision bits). A touch drags it with a touch
// joint; while the frenzy bonus runs a touch goes to frenzyCallback instead. Removing the item
// cancels its movement timer. The caller inserts it into a layer.
class Item final : public engine::Group, public Piece {
public:
    // Throws std::invalid_argument for a missing x or y, a barcodeSetId other than 1, 2 or 3, or no
    // frenzyCallback.
    static std::shared_ptr<Item> create(const ItemParams& params);

    // One scan hit. At exactly 0 hits left the picture turns green and a barcode item gets a new body
    // (bounce 0.3). On an item with no hits left it does nothing: a scanned item stays scanned.
    void setScanned();
    // No hits left and the picture green; the body is not touched.
    void forceScanned();
    bool isScanned() const { return m_scanHits == 0; }
    bool hasBarcode() const { return m_barcode.has_value(); }
    // The three digits of the item's produce row in its set, leading zeros kept; nothing for a plain item.
    const std::optional<std::string>& getBarcode() const { return m_barcode; }
    void increaseScanHits(int n) { m_scanHits += n; }

    int scanHitsLeft() const { return m_scanHits; }
    const std::shared_ptr<engine::Image>& picture() const { return m_picture; }

    // Module data, fixed order. The produce rows of the catalogue carry no code: every build writes
    // its set's codes into the rows of currentBarcodeProducts().
    static const std::array<ProductRow, 5> barcodeProducts;
    static const std::array<ProductRow, 28> plainProducts;
    static const std::array<std::array<const char*, 5>, 3> barcodeSets; // code i belongs to produce row i
    // The produce rows of the current runtime: the catalogue's, with the codes of the set that the
    // latest build wrote (none before the first build).
    static const std::array<ProductRow, 5>& currentBarcodeProducts();

private:
    Item() : Piece(PieceKind::item) {}
    void addItemBody(float bounce);

    int m_scanHits = 1;
    std::optional<std::string> m_barcode;
    std::shared_ptr<engine::Image> m_picture;
};
