/*
 * Checks ParseJson, which turns JSON text into a QVariant and reports failure through a bool. A
 * table of rows, each run as a separate test, gives a text, whether it must be flagged and the
 * value it must yield. Small helpers build the expected values and the very long inputs. A
 * separate test covers the value returned along with an error.
 */
#include <gtest/gtest.h>

#include <QVariantList>
#include <QVariantMap>

#include "sharing/json/JsonReader.h"
#include "support/CaseName.h"
#include "support/QtPrinters.h"

namespace {

struct JsonCase
{
    // Becomes the last part of the test's name through CaseName, so it must be unique in the table
    // and hold just letters, digits and underscores, as GoogleTest demands.
    const char* name;
    QString text;
    bool error;
    QVariant expected; // compared only when error is false
};

class JsonReaderTest : public ::testing::TestWithParam<JsonCase>
{
};

TEST_P(JsonReaderTest, ParsesOrFlags)
{
    const JsonCase& row = GetParam();
    bool error = false;
    const QVariant value = ParseJson(row.text, &error);
    EXPECT_EQ(error, row.error);
    // Rows that expect an error leave expected as an invalid QVariant, so comparing it would
    // demand a particular value from a failed parse.
    if (!row.error) {
        EXPECT_EQ(value, row.expected);
    }
}

// depth arrays, each holding the next: [[[...]]].
QVariant NestedArrays(int depth)
{
    // The empty innermost list already counts as one level, so the loop wraps it depth - 1 times:
    // depth 3 starts with [] and goes through [[]] to [[[]]].
    QVariant value = QVariantList();
    for (int level = 1; level < depth; ++level)
        value = QVariantList{value};
    return value;
}

QString Repeated(const char* text, int times)
{
    return QString::fromLatin1(text).repeated(times);
}

QVariantMap Album(const QString& name, const QString& id)
{
    return QVariantMap{{"name", name}, {"id", id}};
}

// Numbers are expected as doubles, so 2 in the text is 2.0 here. Raw literals hand their
// backslashes to the parser untouched: R"("x\\")" holds an escaped backslash and then the closing
// quote, while in R"("x\")" the last quote is itself escaped and the string never ends. The
// surrogate pair combines as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The 512 and 513 rows pin
// the nesting limit from both sides and must move together with it.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonReaderTest,
    ::testing::Values(
        JsonCase{"nested", R"({"data":[{"name":"Trip","id":"17"},{"name":"Home","id":"18"}],"n":2})", false,
                 QVariantMap{{"data", QVariantList{Album("Trip", "17"), Album("Home", "18")}}, {"n", 2.0}}},
        JsonCase{"literals", "[true, false, null]", false, QVariantList{true, false, QVariant()}},
        JsonCase{"text_after_the_value_is_ignored", "{\"a\":1} trailing {", false, QVariantMap{{"a", 1.0}}},
        JsonCase{"white_space_everywhere", " {\n \"a\" \t: [ 1 , 2 ] }", false,
                 QVariantMap{{"a", QVariantList{1.0, 2.0}}}},
        JsonCase{"commas_may_repeat", "[1,,2]", false, QVariantList{1.0, 2.0}},
        JsonCase{"numbers_need_a_separator", "[1 2]", true, {}},
        JsonCase{"later_key_wins", R"({"k":"first","k":"second"})", false, QVariantMap{{"k", "second"}}},
        JsonCase{"escapes_decoded", R"(["a\"b\\c\/d\n\t"])", false, QVariantList{QString("a\"b\\c/d\n\t")}},
        JsonCase{"unicode_escape", R"(["Caf\u00e9 \u00D8"])", false, QVariantList{QString::fromUtf8("Café Ø")}},
        JsonCase{"surrogate_pair", R"(["\ud83d\ude00"])", false, QVariantList{QString::fromUtf8("😀")}},
        JsonCase{"raw_non_ascii", QString::fromUtf8("[\"Ærø 北京\"]"), false,
                 QVariantList{QString::fromUtf8("Ærø 北京")}},
        JsonCase{"escaped_backslash_before_the_closing_quote", R"({"a":"x\\","b":"y"})", false,
                 QVariantMap{{"a", "x\\"}, {"b", "y"}}},
        JsonCase{"escaped_backslash_at_the_very_end", R"("x\\")", false, QString("x\\")},
        JsonCase{"escaped_quote_at_the_very_end", R"("x\")", true, {}},
        JsonCase{"backslash_at_the_very_end", "\"x\\", true, {}},
        JsonCase{"cut_off_unicode_escape", R"("\u00e)", true, {}},
        JsonCase{"bad_hex_in_unicode_escape", R"(["\u00zz"])", true, {}},
        JsonCase{"unknown_escape", R"(["\q"])", true, {}},
        JsonCase{"unterminated_string", R"({"a":"open)", true, {}},
        JsonCase{"truncated_object", R"({"a":1,"b":)", true, {}},
        JsonCase{"truncated_array", "[1,", true, {}},
        JsonCase{"key_without_colon", R"({"a" 1})", true, {}},
        JsonCase{"key_at_the_end", R"({"a")", true, {}},
        JsonCase{"key_not_a_string", "{1:2}", true, {}},
        JsonCase{"number_at_the_very_end", "42", true, {}},
        JsonCase{"huge_integer", "[12345678901234567890123]", false, QVariantList{1.2345678901234568e22}},
        JsonCase{"number_out_of_range", "[1e400]", true, {}},
        JsonCase{"negative_fraction", "[-0.25e1]", false, QVariantList{-2.5}},
        JsonCase{"not_a_number", "[-x]", true, {}},
        JsonCase{"empty_text", "", true, {}},
        JsonCase{"white_space_only", " \n\t ", true, {}},
        JsonCase{"unknown_word", "nope", true, {}},
        JsonCase{"literal_cut_off", "tru", true, {}},
        JsonCase{"stray_closer", "}", true, {}},
        // Deep nesting is refused instead of running the stack out.
        JsonCase{"arrays_512_deep", Repeated("[", 512) + Repeated("]", 512), false, NestedArrays(512)},
        JsonCase{"arrays_513_deep", Repeated("[", 513) + Repeated("]", 513), true, {}},
        JsonCase{"arrays_nested_beyond_the_stack", Repeated("[", 300000), true, {}},
        JsonCase{"objects_nested_beyond_the_stack", Repeated("{\"a\":", 300000), true, {}}),
    CaseName());

// The reader hands back what it had built when the text breaks off: callers rely only on
// the flag, but nothing may read past the end to get there.
TEST(JsonReader, KeepsWhatItBuiltBeforeAnError)
{
    bool error = false;
    // The text stops after a comma inside the inner array, when "a" is already complete. Just "a"
    // is checked below, so what becomes of the half-read "b" is left open.
    const QVariant value = ParseJson(R"({"a":"x","b":[1,2,)", &error);
    EXPECT_TRUE(error);
    // toMap() gives an empty map for a value that is not a map, so this also fails if the outer
    // object was dropped.
    EXPECT_EQ(value.toMap().value("a"), QVariant("x"));
}

} // namespace
