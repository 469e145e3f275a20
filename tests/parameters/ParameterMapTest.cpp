#include "parameters/ParameterMap.h"

#include <gtest/gtest.h>

namespace {

TEST(ParameterMapTest, NewMapHoldsThreeEmptyLanguageMapsInCodeOrder)
{
    const ParameterMap map;
    ASSERT_EQ(map.size(), 3);
    const QList<int> expectedOrder = {FourCharCode("SElc"), FourCharCode("SEld"), FourCharCode("SEls")};
    EXPECT_EQ(map.keys(), expectedOrder);
    for (const QVariant& value : map) {
        EXPECT_EQ(value.type(), QVariant::Map);
        EXPECT_TRUE(value.toMap().isEmpty());
    }
}

TEST(ParameterMapTest, SettingAnExistingCodeReplacesItsValue)
{
    ParameterMap map;
    map.insert(FourCharCode("CFsa"), 10);
    map.insert(FourCharCode("CFsa"), 20);
    EXPECT_EQ(map.size(), 4);
    EXPECT_EQ(map.value(FourCharCode("CFsa")).toInt(), 20);
}

TEST(ParameterMapTest, ReadingAMissingCodeLeavesTheMapAlone)
{
    const ParameterMap map;
    EXPECT_FALSE(map.value(FourCharCode("RndS")).isValid());
    EXPECT_EQ(map.size(), 3);
}

TEST(ParameterMapTest, ChangingACopyLeavesTheOriginal)
{
    ParameterMap original;
    original.insert(FourCharCode("CFsa"), 1);
    ParameterMap copy = original;
    copy.insert(FourCharCode("CFsa"), 2);
    copy.remove(FourCharCode("SEls"));
    EXPECT_EQ(original.value(FourCharCode("CFsa")).toInt(), 1);
    EXPECT_TRUE(original.contains(FourCharCode("SEls")));
}

TEST(ParameterMapTest, ClearedMapHoldsNothing)
{
    ParameterMap map;
    map.clear();
    EXPECT_TRUE(map.isEmpty());
}

} // namespace
