/*
 * Runs PresetOrder on small name lists and compares the row indices it returns, in display order.
 */
#include <gtest/gtest.h>

#include "product/carousels/PresetOrder.h"
#include "support/QtPrinters.h"

namespace {

TEST(PresetOrder, ListedNamesFirstInListOrderThenTheRestInTreeOrder)
{
    const QStringList list = {"Bypass", "Faded", "Teal", "Velvet"};
    const struct
    {
        const char* name;
        QStringList tree;
        // Indices into tree: Amber, Teal, Zinc, Bypass gives 3, 1 for the listed names, then 0, 2.
        // A repeated listed name drops its earlier row, so order can be shorter than tree.
        QList<int> order;
    } cases[] = {
        {"listed names in list order, whatever the tree's", {"Velvet", "Bypass", "Teal", "Faded"}, {1, 3, 2, 0}},
        {"a listed name nobody carries is skipped", {"Teal", "Bypass"}, {1, 0}},
        {"unlisted ones after, in tree order", {"Amber", "Teal", "Zinc", "Bypass"}, {3, 1, 0, 2}},
        {"of two with one listed name the later is shown", {"Teal", "Faded", "Teal"}, {1, 2}},
        {"names compare exactly", {"teal", "Teal "}, {0, 1}},
        {"an empty category", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PresetOrder(c.tree, list), c.order) << c.name;
}

} // namespace
