/*
 * Tests the model behind the gray layers dialog. The layer count is clamped to 1 through 100, both
 * when it is set and when the dialog opens from a stored value. Only Accept hands the count to the
 * callback and writes the contention switches to the document.
 */
#include <gtest/gtest.h>

#include <optional>

#include "segment/GrayLayersDialogModel.h"
#include "volume/CSulcanDoc.h"

namespace sulcan {
namespace {

TEST(GrayLayersDialog, LayersStayWithinTheirRangeAndOkStoresLayersAndSwitches) {
    CSulcanDoc doc;
    std::optional<int> stored;
    GrayLayersDialogModel model(doc, 3, [&](int layers) { stored = layers; });
    EXPECT_EQ(model.layers(), 3);
    EXPECT_TRUE(model.whiteContention() && model.grayContention());
    model.SetLayers(0);
    EXPECT_EQ(model.layers(), 1);
    model.Step(-1);  // the spin stops at the limit
    EXPECT_EQ(model.layers(), 1);
    model.SetLayers(250);
    EXPECT_EQ(model.layers(), 100);
    model.SetLayers(7);
    // This changes only the model; the document keeps its switch until Accept.
    model.SetGrayContention(false);
    EXPECT_FALSE(stored);  // nothing leaves the dialog before OK
    EXPECT_TRUE(doc.grayContention);
    model.Accept();
    EXPECT_EQ(stored, 7);
    EXPECT_TRUE(doc.whiteContention);
    EXPECT_FALSE(doc.grayContention);
}

TEST(GrayLayersDialog, AStoredCountOutsideTheRangeOpensAtTheNearestLimit) {
    CSulcanDoc doc;
    const struct {
        int stored, shown;
    } cases[] = {{0, 1}, {-5, 1}, {101, 100}, {100, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(GrayLayersDialogModel(doc, c.stored, {}).layers(), c.shown);
    }
}

}  // namespace
}  // namespace sulcan
