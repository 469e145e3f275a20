/*
 * Pins down what callers may rely on in a parameter map: the entries it starts with, and how
 * insert, lookup, copy and clear behave. The sizes expected below count the three starting
 * entries.
 */
#include "parameters/ParameterCodes.h"
#include "parameters/ParameterMap.h"

#include <gtest/gtest.h>

namespace {

using namespace ParameterCodes;

TEST(ParameterMapTest, NewMapHoldsThreeEmptyLanguageMapsInCodeOrder)
{
    const ParameterMap map;
    ASSERT_EQ(map.size(), 3);
    const QList<int> expectedOrder = {SettingCategories, SettingDescriptions, SettingNames};
    EXPECT_EQ(map.keys(), expectedOrder);
    for (const QVariant& value : map) {
        EXPECT_EQ(value.type(), QVariant::Map);
        EXPECT_TRUE(value.toMap().isEmpty());
    }
}

TEST(ParameterMapTest, SettingAnExistingCodeReplacesItsValue)
{
    ParameterMap map;
    map.insert(SharpenAmount, 10);
    map.insert(SharpenAmount, 20);
    // Three starting entries and one for both inserts make 4; a duplicate kept beside the first
    // would make 5.
    EXPECT_EQ(map.size(), 4);
    EXPECT_EQ(map.value(SharpenAmount).toInt(), 20);
}

TEST(ParameterMapTest, ReadingAMissingCodeLeavesTheMapAlone)
{
    const ParameterMap map;
    // An invalid QVariant tells a missing code from a stored zero.
    EXPECT_FALSE(map.value(RandomSeed).isValid());
    EXPECT_EQ(map.size(), 3);
}

TEST(ParameterMapTest, ChangingACopyLeavesTheOriginal)
{
    ParameterMap original;
    original.insert(SharpenAmount, 1);
    ParameterMap copy = original;
    copy.insert(SharpenAmount, 2);
    copy.remove(SettingNames);
    EXPECT_EQ(original.value(SharpenAmount).toInt(), 1);
    EXPECT_TRUE(original.contains(SettingNames));
}

TEST(ParameterMapTest, ClearedMapHoldsNothing)
{
    ParameterMap map;
    // Clearing takes the starting entries too; they do not come back.
    map.clear();
    EXPECT_TRUE(map.isEmpty());
}

} // namespace
