/*
 * Stores values of many kinds in a parameter map and reads each back as an integer, a boolean, a
 * string and a double. The table gives all four answers for one stored value, since they do not
 * follow from each other. A second test reads a code that was not stored.
 */
#include <gtest/gtest.h>

#include <QVariantList>
#include <limits>

#include "parameters/FourCharCode.h"
#include "parameters/ParameterAccessors.h"
#include "parameters/ParameterCodes.h"

namespace {

using namespace ParameterCodes;

constexpr int Code = BlurOpacity;
constexpr int MissingCode = FourCharCode("CFxx");

// Setting files hand the render whatever they hold: every accessor must answer with a
// plain value, and anything unusable reads as the type's zero.
TEST(ParameterAccessorsTest, ReadEveryStoredTypeAndFallBackToZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Text "0.5" is no integer, so it reads as 0, yet it is true as a boolean and 0.5 as a double.
    // Infinity is true and "inf", while both of its numbers are 0.
    const struct {
        const char* name;
        QVariant stored;
        int asInt;
        bool asBool;
        QString asString;
        double asDouble;
    } cases[] = {
        {"int", QVariant(42), 42, true, "42", 42.0},
        {"negative int", QVariant(-7), -7, true, "-7", -7.0},
        {"double", QVariant(2.25), 2, true, "2.25", 2.25},
        {"bool true", QVariant(true), 1, true, "true", 1.0},
        {"bool false", QVariant(false), 0, false, "false", 0.0},
        {"numeric text", QVariant(QString("12")), 12, true, "12", 12.0},
        {"decimal text", QVariant(QString("0.5")), 0, true, "0.5", 0.5},
        {"word", QVariant(QString("abc")), 0, true, "abc", 0.0},
        {"empty text", QVariant(QString()), 0, false, "", 0.0},
        {"list", QVariant(QVariantList{1, 2}), 0, false, "", 0.0},
        {"not a number", QVariant(nan), 0, false, "nan", 0.0},
        {"infinity", QVariant(infinity), 0, true, "inf", 0.0},
        {"invalid", QVariant(), 0, false, "", 0.0},
    };
    for (const auto& c : cases) {
        ParameterMap parameters;
        parameters.insert(Code, c.stored);
        EXPECT_EQ(GetIntParameter(parameters, Code), c.asInt) << c.name;
        EXPECT_EQ(GetBoolParameter(parameters, Code), c.asBool) << c.name;
        EXPECT_EQ(GetStringParameter(parameters, Code), c.asString) << c.name;
        // The comparison is exact, which suits 2.25 and 0.5 as both have exact binary forms. A NaN
        // let through would fail here, being equal to nothing.
        EXPECT_EQ(GetDoubleParameter(parameters, Code), c.asDouble) << c.name;
    }
}

TEST(ParameterAccessorsTest, AMissingCodeReadsAsZero)
{
    ParameterMap parameters;
    // The map holds a 5 under another code, so a lookup that took the wrong entry would show.
    parameters.insert(Code, 5);
    EXPECT_EQ(GetIntParameter(parameters, MissingCode), 0);
    EXPECT_FALSE(GetBoolParameter(parameters, MissingCode));
    EXPECT_TRUE(GetStringParameter(parameters, MissingCode).isEmpty());
    EXPECT_EQ(GetDoubleParameter(parameters, MissingCode), 0.0);
}

} // namespace
