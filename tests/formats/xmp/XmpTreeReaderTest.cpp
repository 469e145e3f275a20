#include <gtest/gtest.h>

#include <QSet>
#include <QString>
#include <cstring>
#include <iostream>

#include "formats/xmp/XmpBounds.h"
#include "formats/xmp/XmpTreeReader.h"
#include "formats/xmp/XmpToolkit.h"
#include "support/StandardErrorCapture.h"
#include "support/TestXmpFiles.h"

namespace {

// Names of this test's own, which nothing else in the process gives the toolkit.
const QByteArray Own = "http://example.com/tree-reader/";

QByteArray Frame(const QByteArray& body, const QByteArray& descriptionAttributes = QByteArray())
{
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description xmlns:tr=\""
           + Own + "\"" + descriptionAttributes + ">" + body + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

QByteArray Written(const QByteArray& text)
{
    const XmpTreeReader::Result read = XmpTreeReader::ReadWithinBounds(text);
    EXPECT_TRUE(read.read) << read.refused.toStdString();
    return read.root.Write();
}

QByteArray Properties(int count, const char* name = "p")
{
    return RepeatedTestXmp(count, "<tr:" + QByteArray(name) + "#>v</tr:" + QByteArray(name) + "#>");
}

QByteArray PropertyAttributes(int count)
{
    return RepeatedTestXmp(count, " tr:a#=\"v\"");
}

// A property of a list of that many items.
QByteArray List(const char* name, int items)
{
    const QByteArray tag = "tr:" + QByteArray(name);
    return "<" + tag + "><rdf:Bag>" + QByteArray("<rdf:li>i</rdf:li>").repeated(items) + "</rdf:Bag></" + tag + ">";
}

// A property tr:n of that many levels, itself the first.
QByteArray Nested(int levels)
{
    return QByteArray("<tr:n rdf:parseType=\"Resource\">").repeated(levels - 1) + "<tr:n>x</tr:n>"
           + QByteArray("</tr:n>").repeated(levels - 1);
}

// Properties each in a namespace of its own.
QByteArray PropertiesInNamespaces(int count, const QByteArray& tag = "ns")
{
    return RepeatedTestXmp(count, "<n:v xmlns:n=\"" + Own + tag + "/#/\">x</n:v>");
}

} // namespace

// What the toolkit is given: the tree alone, with every namespace declared once on the
// first element, under the toolkit's own prefix where it knows the address; values with
// the five escapes and numbered characters for what a reader would not keep as it is.
TEST(XmpTreeReader, WritesTheTreeAloneWithEveryNamespaceDeclaredOnce)
{
    const struct
    {
        const char* name;
        QByteArray text;
        QByteArray written;
    } cases[] = {
        {"comments_instructions_and_white_space_go",
         "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><!-- before -->\n<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n "
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><!-- inside -->\n<rdf:Description "
         "rdf:about=\"\"/>\n</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>",
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:RDF>"
         "<rdf:Description rdf:about=\"\"/></rdf:RDF></x:xmpmeta>"},
        {"a_known_namespace_takes_the_toolkits_prefix",
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
         "xmlns:camera=\"http://ns.adobe.com/tiff/1.0/\"><camera:Orientation>6</camera:Orientation>"
         "</rdf:Description></rdf:RDF>",
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\">"
         "<rdf:Description><tiff:Orientation>6</tiff:Orientation></rdf:Description></rdf:RDF>"},
        {"a_namespace_declared_on_every_element_is_declared_once",
         "<tr:a xmlns:tr=\"" + Own + "\"><tr:b xmlns:tr=\"" + Own + "\">1</tr:b><tr:c xmlns:tr=\"" + Own
             + "\">2</tr:c></tr:a>",
         "<tr:a xmlns:tr=\"" + Own + "\"><tr:b>1</tr:b><tr:c>2</tr:c></tr:a>"},
        {"a_default_namespace_gets_a_prefix", "<a xmlns=\"" + Own + "\"><b plain=\"1\">2</b></a>",
         "<MADE:a xmlns:MADE=\"" + Own + "\"><MADE:b plain=\"1\">2</MADE:b></MADE:a>"},
        {"references_and_character_data_become_the_five_escapes",
         "<tr:v xmlns:tr=\"" + Own + "\">a&amp;b&lt;&#x41;&#66;<![CDATA[<&>\"']]>&#xD;&#9;&#xA;</tr:v>",
         "<tr:v xmlns:tr=\"" + Own + "\">a&amp;b&lt;AB&lt;&amp;&gt;\"'&#xD;\t\n</tr:v>"},
        {"attributes_keep_their_line_breaks_and_tabs",
         "<tr:v xmlns:tr=\"" + Own + "\" tr:w=\"x&#xA;y&#x9;z&quot;&apos;&amp;\nq\"/>",
         "<tr:v xmlns:tr=\"" + Own + "\" tr:w=\"x&#xA;y&#x9;z&quot;'&amp; q\"/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A made-up prefix is the first of its kind the toolkit does not hold.
        int number = 1;
        while (XmpToolkit::IsRegisteredPrefix("ns" + QByteArray::number(number)))
            ++number;
        EXPECT_EQ(Written(c.text), QByteArray(c.written).replace("MADE", "ns" + QByteArray::number(number)));
    }
}

// The toolkit's table gives every address one prefix: a prefix a text gives two addresses,
// or one the toolkit holds for another, is made up anew for one of them.
TEST(XmpTreeReader, GivesEveryAddressAPrefixOfItsOwn)
{
    const QByteArray written = Written("<tr:a xmlns:tr=\"" + Own + "one/\"><tr:b xmlns:tr=\"" + Own
                                       + "two/\">1</tr:b><tiff:c xmlns:tiff=\"" + Own + "three/\">2</tiff:c></tr:a>");
    const XmpTreeReader::Result reread = XmpTreeReader::ReadWithinBounds(written);
    ASSERT_TRUE(reread.read);
    QSet<QByteArray> prefixes;
    reread.root.ForEachName([&](const XmpElement::Name& name) { prefixes.insert(name.prefix); });
    EXPECT_EQ(prefixes.size(), 3);
    EXPECT_FALSE(prefixes.contains("tiff"));
    EXPECT_EQ(written.count("xmlns:"), 3);
    EXPECT_EQ(reread.root.children.at(1).name.namespaceUri, Own + "three/");
}

// Properties one element holds by name, its attributes with its elements, those of all of
// a packet's descriptions together; namespaces the names use; and the items, with the
// nodes each value makes (references and line breaks), as the program writes the tree. A
// property beyond the bounds on its own (the fields of a structure, the items of a value)
// is left out alone and named, and the rest read.
TEST(XmpTreeReader, HoldsTheTreeToTheBoundsThatNeedItsNames)
{
    const struct
    {
        const char* name;
        QByteArray text;
        const char* refused;
        const char* leftOut = "";
        int leftOutCount = 0;
    } cases[] = {
        {"properties_at_the_bound", Frame(Properties(1000)), ""},
        // Past it, the properties past it go, in the text's order.
        {"properties_past_it", Frame("<tr:w>1</tr:w>" + Properties(1000)), "",
         "its XMP property tr:p999, which takes its XMP metadata past the 1000 properties it may hold", 1},
        {"attributes_and_elements_together", Frame("<tr:w>1</tr:w>" + Properties(500), PropertyAttributes(500)), "",
         "its XMP property tr:p499, which takes", 1},
        {"syntax_attributes_are_no_properties", Frame(Properties(1000), " rdf:about=\"\""), ""},
        {"two_descriptions_together",
         Frame("<tr:w>1</tr:w>" + Properties(600) + "</rdf:Description><rdf:Description xmlns:tr=\"" + Own + "\">"
               + Properties(401, "q")),
         "", "its XMP property tr:q399, which takes its XMP metadata past the 1000 properties", 2},
        // Those a save sets in every packet do not count, so that a packet read whole is
        // saved whole.
        {"properties_a_save_sets_beside_them",
         Frame(Properties(1000) + "<xmp:CreatorTool>c</xmp:CreatorTool><tiff:Orientation>1</tiff:Orientation>",
               " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\""),
         ""},
        {"fields_of_a_structure",
         Frame("<tr:s rdf:parseType=\"Resource\">" + Properties(1001) + "</tr:s><tr:w>1</tr:w>"), "",
         "its XMP property tr:s, which gives an element more than 1000 properties"},
        {"array_items_are_no_properties",
         Frame("<tr:l><rdf:Bag>" + QByteArray("<rdf:li>i</rdf:li>").repeated(20000) + "</rdf:Bag></tr:l>"), ""},
        // Those of the program's own text of a packet (its frame, and what a save sets) do not
        // count.
        {"namespaces_at_the_bound",
         Frame(PropertiesInNamespaces(256) + "<xmp:Label>l</xmp:Label>",
               " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\""),
         ""},
        // Past it, those of most namespaces go, the later first among equals.
        {"namespaces_past_it", Frame("<tr:w>1</tr:w>" + PropertiesInNamespaces(256)), "",
         "its XMP property n:v, which with the rest uses more than the 256 namespaces it may use", 1},
        // 45 left out: eight named, the rest counted.
        {"namespaces_of_many_properties_past_it", Frame("<tr:w>1</tr:w>" + PropertiesInNamespaces(300)), "",
         "its XMP property n:v, which with the rest", 9},
        {"a_structure_of_namespaces_that_takes_it_past",
         Frame("<tr:s rdf:parseType=\"Resource\">" + PropertiesInNamespaces(250) + "</tr:s>"
               + PropertiesInNamespaces(10, "beside") + "<tr:w>1</tr:w>"),
         "", "its XMP property tr:s, which with the rest uses more than the 256 namespaces", 1},
        {"a_namespace_address_at_the_bound",
         Frame("<n:v xmlns:n=\"" + Own + QByteArray(XmpBounds::LongestNamespace - Own.size(), 'a') + "\">x</n:v>"), ""},
        // Beyond those bounds on its own, a property is left out alone too: in an element,
        // an attribute, or a structure.
        {"a_namespace_address_past_it",
         Frame("<n:v xmlns:n=\"" + Own + QByteArray(XmpBounds::LongestNamespace + 1 - Own.size(), 'a')
               + "\">x</n:v><tr:w>1</tr:w>"),
         "", "its XMP property n:v, which names a namespace by an address of more than 1000 bytes"},
        {"a_namespace_address_past_it_in_an_attribute",
         Frame("<tr:w>1</tr:w>", " xmlns:n=\"" + Own + QByteArray(XmpBounds::LongestNamespace + 1 - Own.size(), 'a')
                                     + "\" n:a=\"v\""),
         "", "its XMP property n:a, which names a namespace by an address of more than 1000 bytes"},
        {"a_structure_of_namespaces_past_it",
         Frame("<tr:s rdf:parseType=\"Resource\">" + PropertiesInNamespaces(257) + "</tr:s><tr:w>1</tr:w>"), "",
         "its XMP property tr:s, which uses more than 256 namespaces"},
        // Four elements: the frame's three and the value's.
        {"line_breaks_at_the_items_bound", Frame("<tr:v>" + QByteArray("\n").repeated(49996) + "</tr:v>"), ""},
        {"line_breaks_past_it", Frame("<tr:v>" + QByteArray("\n").repeated(49997) + "</tr:v><tr:w>1</tr:w>"), "",
         "its XMP property tr:v, of 49998 elements, attributes, references and line breaks"},
        // In the compact form a property is an attribute of its description.
        {"line_breaks_in_an_attribute_past_it",
         Frame("<tr:w>1</tr:w>", " tr:v=\"" + QByteArray("&#10;").repeated(49997) + "\""), "",
         "its XMP property tr:v, of 49998 elements, attributes, references and line breaks"},
        {"escaped_character_data_past_it",
         Frame("<tr:v><![CDATA[" + QByteArray("&<>").repeated(16666) + "]]></tr:v><tr:w>1</tr:w>"), "",
         "its XMP property tr:v, of 49999 elements"},
        // The largest first, until the rest lies within the bounds.
        {"two_lists_past_it_together",
         Frame(List("a", 30000) + List("b", 28000) + List("c", 24000) + "<tr:w>1</tr:w>"), "",
         "its XMP property tr:a, of 30002 elements, attributes, references and line breaks; its XMP property tr:b, of "
         "28002 elements"},
        // However small each property, the descriptions may hold no more of them.
        {"many_small_properties_past_it", Frame(Properties(900) + List("a", 49500) + "<tr:w>1</tr:w>"), "",
         "its XMP property tr:a"},
        {"items_spread_over_too_many_properties", Frame("<tr:w>1</tr:w>" + Properties(1000) + List("a", 49500)), "",
         "its XMP property tr:p999, which takes its XMP metadata past the 1000 properties it may hold; its XMP "
         "property tr:a, which takes",
         2},
        // The tree is built of MostItemsRead items at most: a property of more than a packet
        // may hold is only counted as it is read, and so is one that comes when the tree is
        // full; both are named with their items as a tree would count them.
        {"a_list_past_the_items_read", Frame("<tr:w>1</tr:w>" + List("a", XmpBounds::MostItemsRead + 10)), "",
         "its XMP property tr:a, of 200012 elements, attributes, references and line breaks", 1},
        {"lists_past_the_items_read_together",
         Frame("<tr:w>1</tr:w>" + List("a", 45000) + List("b", 45000) + List("c", 45000) + List("d", 45000)
               + List("e", 45000) + List("f", 100)),
         "",
         "its XMP property tr:a, of 45002 elements, attributes, references and line breaks; its XMP property tr:b, of "
         "45002 elements, attributes, references and line breaks; its XMP property tr:c, of 45002 elements, "
         "attributes, references and line breaks; its XMP property tr:e, which lies past the first 200000 elements, "
         "attributes, references and line breaks of its XMP metadata",
         4},
        // Each property passed over when the tree is full is named for its own reason, after
        // those the tree held: here the first past the properties a packet may hold, the
        // tree filled by lists within the bounds and the last few small ones passed over.
        {"small_properties_past_the_items_read",
         Frame("<tr:w>1</tr:w>" + Properties(999) + "<tr:over>2</tr:over>" + List("l0", 49990) + List("l1", 49990)
               + List("l2", 49990) + List("l3", 49000) + Properties(30, "q")),
         "",
         "its XMP property tr:over, which takes its XMP metadata past the 1000 properties it may hold; its XMP "
         "property tr:l0, which takes its XMP metadata past the 1000 properties it may hold; its XMP property tr:l1, "
         "which takes its XMP metadata past the 1000 properties it may hold; its XMP property tr:l2, which takes its "
         "XMP metadata past the 1000 properties it may hold; its XMP property tr:l3, which takes its XMP metadata "
         "past the 1000 properties it may hold; its XMP property tr:q0, which takes its XMP metadata past the 1000 "
         "properties it may hold; its XMP property tr:q1, which takes its XMP metadata past the 1000 properties it "
         "may hold; its XMP property tr:q2, which takes its XMP metadata past the 1000 properties it may hold; 27 "
         "more of its XMP properties",
         9},
        {"text_and_attributes_passed_over_are_counted",
         Frame("<tr:w>1</tr:w><tr:a><rdf:Bag>" + QByteArray("<rdf:li tr:q=\"&amp;\">\n</rdf:li>").repeated(60000)
               + "</rdf:Bag></tr:a>"),
         "", "its XMP property tr:a, of 240002 elements", 1},
        // Depth is a property's own, itself the first level; one that nests deeper goes
        // alone, and text outside the properties deeper than any may nest is refused.
        {"a_property_at_the_depth", Frame("<tr:w>1</tr:w>" + Nested(XmpBounds::MostDepth)), ""},
        {"a_property_past_it", Frame("<tr:w>1</tr:w>" + Nested(XmpBounds::MostDepth + 1)), "",
         "its XMP property tr:n, which nests more than 128 levels deep", 1},
        {"a_property_far_past_it", Frame("<tr:w>1</tr:w>" + Nested(100000)), "",
         "its XMP property tr:n, which nests more than 128 levels deep", 1},
        {"text_outside_the_properties_past_it",
         QByteArray("<a>").repeated(200) + QByteArray("</a>").repeated(200), "nests more than 131 levels deep"},
        {"not_xml", Frame("<tr:v>"), "is not valid XMP"},
        {"a_character_xml_has_not", Frame("<tr:v>&#x1;</tr:v>"), "is not valid XMP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const XmpTreeReader::Result read = XmpTreeReader::ReadWithinBounds(c.text);
        EXPECT_TRUE(read.refused.contains(QLatin1String(c.refused))) << read.refused.toStdString();
        EXPECT_EQ(read.read, *c.refused == '\0') << read.refused.toStdString();
        const QString leftOut = read.leftOut.join(QStringLiteral("; "));
        EXPECT_EQ(leftOut.left(int(std::strlen(c.leftOut))).toStdString(), c.leftOut);
        EXPECT_EQ(leftOut.isEmpty(), *c.leftOut == '\0') << leftOut.toStdString();
        if (c.leftOutCount > 0) {
            EXPECT_EQ(read.leftOut.size(), c.leftOutCount) << leftOut.toStdString();
        }
        // What is left holds the bounds, and the property beside those left out.
        if (read.read) {
            EXPECT_EQ(XmpBounds::Check(read.root).toStdString(), "");
        }
        if (*c.leftOut != '\0') {
            EXPECT_TRUE(read.root.Write().contains(">1</"));
        }
    }
}

// Text from older programs is read as the toolkit reads it: bytes that are no UTF-8 as
// Windows-1252 characters, and the NUL bytes that pad a segment left out.
TEST(XmpTreeReader, ReadsTextFromOlderProgramsAsTheToolkitDoes)
{
    const XmpTreeReader::Result read = XmpTreeReader::ReadWithinBounds(
        Frame("<tr:v>caf\xE9 \x80 \xC3\xA9</tr:v>") + QByteArray(16, '\0'));
    ASSERT_TRUE(read.read) << read.refused.toStdString();
    const XmpElement& description = read.root.children.at(0).children.at(0);
    EXPECT_EQ(description.children.at(0).text, "caf\xC3\xA9 \xE2\x82\xAC \xC3\xA9");
}

// The characters read are those the bounds were held to, whatever encoding the text's
// declaration names: in UTF-7, "+ADw-" is a '<', and markup written so passed the first look
// as character data, nesting thousands of levels deep.
TEST(XmpTreeReader, ReadsTheTextAsUtf8WhateverItsDeclarationNames)
{
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>";
    const QByteArray deep =
        Frame(NestedTestXmpBody(XmpBounds::MostDepth + 10), " xmlns:t=\"" + QByteArray(TestXmpNamespace) + "\"")
            .replace("<", "+ADw-")
            .replace(">", "+AD4-");
    const XmpTreeReader::Result disguised = XmpTreeReader::ReadWithinBounds(declaration + deep);
    EXPECT_FALSE(disguised.read);
    EXPECT_EQ(disguised.refused, "its XMP metadata is not valid XMP");

    const XmpTreeReader::Result plain = XmpTreeReader::ReadWithinBounds(declaration + Frame("<tr:v>a+ADw-b</tr:v>"));
    ASSERT_TRUE(plain.read) << plain.refused.toStdString();
    EXPECT_EQ(plain.root.children.at(0).children.at(0).children.at(0).text, "a+ADw-b");
}

// The toolkit refuses a packet that holds a property twice: the tree keeps the first of
// each, among a description's elements and attributes, across descriptions and in a
// structure's fields, and leaves the items of a list as they are.
TEST(XmpTreeReader, KeepsTheFirstOfARepeatedProperty)
{
    const struct
    {
        const char* name;
        QByteArray text;
        int firsts;
        int seconds;
    } cases[] = {
        {"an_element_again", Frame("<tr:v>first</tr:v><tr:v>second</tr:v>"), 1, 0},
        {"an_attribute_and_an_element", Frame("<tr:v>second</tr:v>", " tr:v=\"first\""), 1, 0},
        {"in_two_descriptions",
         Frame("<tr:v>first</tr:v></rdf:Description><rdf:Description xmlns:tr=\"" + Own + "\"><tr:v>second</tr:v>"),
         1, 0},
        {"a_structures_field_again",
         Frame("<tr:s rdf:parseType=\"Resource\"><tr:f>first</tr:f><tr:f>second</tr:f></tr:s>"), 1, 0},
        {"list_items_alike", Frame("<tr:l><rdf:Bag><rdf:li>first</rdf:li><rdf:li>first</rdf:li></rdf:Bag></tr:l>"), 2,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray written = Written(c.text);
        EXPECT_EQ(written.count("first"), c.firsts) << written.toStdString();
        EXPECT_EQ(written.count("second"), c.seconds) << written.toStdString();
        QByteArray normalised;
        EXPECT_TRUE(XmpToolkit::Normalise(written, normalised));
    }
}

// The toolkit prints its parser's complaints on standard error: while it holds the lock
// they go nowhere, and the stream is the process's again after.
TEST(XmpTreeReader, TheToolkitsComplaintsStayOffStandardError)
{
    const QByteArray repeated = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                                "xmlns:tr=\"" + Own + "\"><tr:v>1</tr:v><tr:v>2</tr:v></rdf:Description></rdf:RDF></x:xmpmeta>";
    StandardErrorCapture standardError;
    QByteArray normalised;
    EXPECT_FALSE(XmpToolkit::Normalise(repeated, normalised));
    std::cerr << "after";
    EXPECT_EQ(standardError.Text().toStdString(), "after");
}
