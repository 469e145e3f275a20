#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include "formats/xmp/XmpBounds.h"
#include "formats/xmp/XmpFile.h"
#include "formats/xmp/XmpNamespaceLedger.h"
#include "formats/xmp/XmpPacket.h"
#include "threads/WorkerPool.h"

namespace {

const char* const TiffNamespace = XmpPacket::TiffNamespace;
const char* const BasicNamespace = XmpPacket::BasicNamespace;

TEST(XmpPacket, HoldsIntegerAndTextPropertiesAndTellsANonIntegerApart)
{
    XmpPacket packet;
    EXPECT_TRUE(packet.IsEmpty());
    int value = -1;
    EXPECT_FALSE(packet.GetInt(TiffNamespace, "Orientation", value));

    ASSERT_TRUE(packet.SetInt(TiffNamespace, "Orientation", 6));
    ASSERT_TRUE(packet.SetText(BasicNamespace, "CreatorTool", "Caskel Ombrel"));
    EXPECT_FALSE(packet.IsEmpty());
    EXPECT_TRUE(packet.GetInt(TiffNamespace, "Orientation", value));
    EXPECT_EQ(value, 6);
    QByteArray text;
    EXPECT_TRUE(packet.GetText(BasicNamespace, "CreatorTool", text));
    EXPECT_EQ(text, "Caskel Ombrel");

    ASSERT_TRUE(packet.SetText(TiffNamespace, "Orientation", "sideways"));
    value = -1;
    EXPECT_FALSE(packet.GetInt(TiffNamespace, "Orientation", value));
    EXPECT_TRUE(packet.Has(TiffNamespace, "Orientation"));
    EXPECT_EQ(value, -1);
}

TEST(XmpPacket, CopiesAreIndependentAndSerialisedPacketsParseBack)
{
    XmpPacket original;
    original.SetInt(TiffNamespace, "Orientation", 3);
    XmpPacket copy(original);
    copy.SetInt(TiffNamespace, "Orientation", 8);
    XmpPacket assigned;
    assigned = original;
    original.SetInt(TiffNamespace, "Orientation", 5);

    int value = 0;
    copy.GetInt(TiffNamespace, "Orientation", value);
    EXPECT_EQ(value, 8);
    assigned.GetInt(TiffNamespace, "Orientation", value);
    EXPECT_EQ(value, 3);

    const XmpPacket parsed(original.Serialise());
    parsed.GetInt(TiffNamespace, "Orientation", value);
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(XmpPacket(QByteArray("<not xmp")).IsEmpty());
}

// Texture loading uses packets on pool threads while photos load on the GUI thread.
TEST(XmpPacket, ManyThreadsAtOnceKeepTheirOwnValues)
{
    std::vector<int> seeds(64);
    for (int i = 0; i < int(seeds.size()); ++i)
        seeds[i] = i;
    const auto worker = [](int seed) {
        for (int round = 0; round < 50; ++round) {
            XmpPacket packet;
            packet.SetInt(TiffNamespace, "Orientation", seed + round);
            packet.SetText(BasicNamespace, "CreatorTool", QByteArray::number(seed));
            XmpPacket copy(packet);
            int value = -1;
            if (!copy.GetInt(TiffNamespace, "Orientation", value) || value != seed + round)
                return false;
        }
        return true;
    };
    std::vector<char> results(seeds.size(), false);
    WorkerPool::Shared().Run(static_cast<int>(seeds.size()), [&](int index) {
        results[static_cast<std::size_t>(index)] = worker(seeds[static_cast<std::size_t>(index)]);
    });
    for (const char ok : results)
        EXPECT_TRUE(ok);
}

} // namespace

// A packet read within the bounds keeps its properties when copied: the toolkit's own
// text of it (with the attributes it writes) is never held to the bounds again.
TEST(XmpPacket, APacketAtTheBoundsKeepsItsPropertiesWhenCopied)
{
    const char* const Namespace = "http://ns.example.com/bounds/1.0/";
    // Nine elements and attributes around the list, and its items: the bounds exactly.
    const int items = XmpBounds::MostItems - 9;
    const QByteArray text = QByteArray("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                       "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                                       "<rdf:Description rdf:about=\"\" xmlns:t=\"")
                            + Namespace + "\"><t:List><rdf:Bag>" + QByteArray("<rdf:li>a</rdf:li>").repeated(items)
                            + "</rdf:Bag></t:List></rdf:Description></rdf:RDF></x:xmpmeta>";
    XmpPacket read;
    ASSERT_TRUE(read.Parse(text));
    ASSERT_TRUE(read.Has(Namespace, "List"));

    const XmpPacket copy(read);
    XmpPacket assigned;
    assigned = read;

    EXPECT_TRUE(copy.Has(Namespace, "List"));
    EXPECT_TRUE(assigned.Has(Namespace, "List"));
}

// Integers are read as the toolkit reads them, so that an orientation means what it did.
TEST(XmpPacket, ReadsIntegersAsTheToolkitDoes)
{
    const struct
    {
        const char* text;
        bool read;
        int value;
    } cases[] = {
        {"6", true, 6},          {" 6 ", true, 6},       {"\t7\n", true, 7},
        {"+6", true, 6},         {"-6", true, -6},       {"06", true, 6},
        {"0x10", true, 16},      {"0x1f", true, 31},     {"-2147483648", true, -2147483648},
        {"6.0", false, 0},       {"0X1f", false, 0},     {"6abc", false, 0},
        {"", false, 0},          {" ", false, 0},        {"2147483648", false, 0},
        {"1e3", false, 0},       {"--1", false, 0},      {"0xFFFFFFFF", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        XmpPacket packet;
        packet.SetText(TiffNamespace, "Orientation", c.text);
        int value = 0;
        EXPECT_EQ(packet.GetInt(TiffNamespace, "Orientation", value), c.read);
        EXPECT_EQ(value, c.value);
    }
}

// Properties keep the forms the toolkit gives them: a value (a text, an address, or one
// with qualifiers) or a structure or array, which has no value to read or replace; a merge
// takes the other packet's where both have one.
TEST(XmpPacket, TellsValuesFromStructuresAndMergesWithTheOthersFirst)
{
    const char* const Namespace = "http://example.com/packet-forms/";
    const QByteArray text = QByteArray("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                       "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                                       "<rdf:Description rdf:about=\"\" xmlns:f=\"")
                            + Namespace
                            + "\" f:Attribute=\"1\"><f:Text>t</f:Text><f:Address rdf:resource=\"http://a/\"/>"
                              "<f:Qualified rdf:parseType=\"Resource\"><rdf:value>q</rdf:value><f:Note>n</f:Note>"
                              "</f:Qualified><f:Structure rdf:parseType=\"Resource\"><f:Field>1</f:Field></f:Structure>"
                              "<f:List><rdf:Seq><rdf:li>1</rdf:li></rdf:Seq></f:List>"
                              "</rdf:Description></rdf:RDF></x:xmpmeta>";
    XmpPacket packet;
    ASSERT_TRUE(packet.Parse(text));
    const struct
    {
        const char* name;
        const char* value; // null for a structure or an array
    } properties[] = {{"Attribute", "1"}, {"Text", "t"}, {"Address", "http://a/"}, {"Qualified", "q"},
                      {"Structure", nullptr}, {"List", nullptr}};
    std::vector<XmpPacket::Property> top = packet.TopLevelProperties();
    ASSERT_EQ(top.size(), std::size(properties));
    for (const auto& property : properties) {
        SCOPED_TRACE(property.name);
        const auto found = std::find_if(top.begin(), top.end(), [&](const XmpPacket::Property& p) {
            return p.name == property.name && p.namespaceUri == Namespace;
        });
        ASSERT_NE(found, top.end());
        EXPECT_EQ(found->composite, property.value == nullptr);
        QByteArray value;
        EXPECT_EQ(packet.GetText(Namespace, property.name, value), property.value != nullptr);
        EXPECT_EQ(value, property.value ? property.value : "");
        EXPECT_EQ(XmpPacket(packet).SetText(Namespace, property.name, "new"), property.value != nullptr);
    }

    XmpPacket other;
    other.SetText(Namespace, "Text", "theirs");
    other.SetText(Namespace, "Only", "theirs too");
    packet.Merge(other);
    QByteArray value;
    EXPECT_TRUE(packet.GetText(Namespace, "Text", value));
    EXPECT_EQ(value, "theirs");
    EXPECT_TRUE(packet.Has(Namespace, "Only"));
    EXPECT_EQ(packet.TopLevelProperties().size(), std::size(properties) + 1);
    // Its text reads back the same.
    EXPECT_EQ(XmpPacket(packet.Serialise()).Serialise(), packet.Serialise());
}

// Large values are only carried by the toolkit: they come back whole wherever they stand,
// an equal one in two descriptions' "rdf:about" among them (which must agree).
TEST(XmpPacket, LargeValuesComeBackWhole)
{
    const char* const Namespace = "http://example.com/packet-values/";
    const QByteArray large = QByteArray(40000, 'a') + "&amp;b&lt;\n\xC3\xA9" + QByteArray(40000, 'c');
    const QByteArray value = QByteArray(40000, 'a') + "&b<\n\xC3\xA9" + QByteArray(40000, 'c');
    const QByteArray other = QByteArray(70000, 'o');
    const QByteArray about = QByteArray(80000, 'u');
    const QByteArray text = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\""
                            + about + "\" xmlns:v=\"" + Namespace + "\" v:Attribute=\"" + other + "\"><v:First>" + large
                            + "</v:First><v:Same>" + large + "</v:Same></rdf:Description><rdf:Description rdf:about=\""
                            + about + "\" xmlns:v=\"" + Namespace + "\"><v:List><rdf:Seq><rdf:li>" + other
                            + "</rdf:li></rdf:Seq></v:List></rdf:Description></rdf:RDF></x:xmpmeta>";
    XmpPacket packet;
    ASSERT_TRUE(packet.Parse(text));
    for (const char* name : {"First", "Same"}) {
        QByteArray read;
        EXPECT_TRUE(packet.GetText(Namespace, name, read));
        EXPECT_TRUE(read == value) << name;
    }
    QByteArray attribute;
    EXPECT_TRUE(packet.GetText(Namespace, "Attribute", attribute));
    EXPECT_TRUE(attribute == other);
    const QByteArray written = packet.Serialise();
    EXPECT_TRUE(written.contains("rdf:about=\"" + about + "\""));
    EXPECT_TRUE(written.contains("<rdf:li>" + other + "</rdf:li>"));
    EXPECT_FALSE(written.contains("stand-in"));
}

namespace {

// Properties each in a namespace of its own, at addresses named after tag, which nothing
// else in the process gives the toolkit.
QByteArray NewNamespaceProperties(int count, const char* tag)
{
    QByteArray body;
    for (int i = 0; i < count; ++i)
        body += "<n:p xmlns:n=\"http://" + QByteArray(tag) + ".example/" + QByteArray::number(i) + "/\">x</n:p>";
    return body;
}

QByteArray LedgerPacket(const QByteArray& body)
{
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"><xmp:Label>first</xmp:Label>"
           + body + "<xmp:Rating>5</xmp:Rating></rdf:Description></rdf:RDF></x:xmpmeta>";
}

} // namespace

// The namespaces a photo may bring to the toolkit's table are admitted property by
// property: what would pass the photo's allowance or the process's is left out alone and
// named, the rest of the packet kept.
TEST(XmpPacket, APropertyPastTheNamespaceLedgerIsLeftOutAlone)
{
    const int perPhoto = XmpNamespaceLedger::MostNewPerPhoto;
    const struct
    {
        const char* name;
        QByteArray body;
        // The process's allowance; while a file of the toolkit's is open it is not renewed.
        int process;
        bool fileOpen;
        int leftOut;
        const char* why;
    } cases[] = {
        {"within_the_photos_allowance", NewNamespaceProperties(perPhoto, "ledger-within"),
         XmpNamespaceLedger::MostNewPerProcess, false, 0, ""},
        {"one_past_the_photos_allowance", NewNamespaceProperties(perPhoto + 1, "ledger-one-past"),
         XmpNamespaceLedger::MostNewPerProcess, false, 1,
         "its XMP property n:p, which brings more than the 64 namespaces new to the program a photo may bring"},
        {"a_structure_past_it_between_others",
         "<xmp:S rdf:parseType=\"Resource\">" + NewNamespaceProperties(perPhoto + 6, "ledger-structure")
             + "</xmp:S>" + NewNamespaceProperties(3, "ledger-beside"),
         XmpNamespaceLedger::MostNewPerProcess, false, 1, "its XMP property xmp:S, which brings more than the 64"},
        {"past_the_process_while_a_file_is_open", NewNamespaceProperties(12, "ledger-process"), 10, true, 2,
         "its XMP property n:p, which brings namespaces new to the program after the 10 it takes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XmpNamespaceLedger ledger(c.process);
        std::optional<XmpFile> open;
        if (c.fileOpen)
            open.emplace();
        XmpPacket packet;
        QString refused;
        QStringList leftOut;
        int added = 0;
        ASSERT_TRUE(packet.Parse(LedgerPacket(c.body), refused, leftOut, added, ledger)) << refused.toStdString();
        EXPECT_EQ(leftOut.size(), c.leftOut) << leftOut.join("; ").toStdString();
        EXPECT_EQ(leftOut.join("; ").left(int(std::strlen(c.why))).toStdString(), c.why);
        EXPECT_TRUE(packet.Has(BasicNamespace, "Label"));
        EXPECT_TRUE(packet.Has(BasicNamespace, "Rating"));
        EXPECT_LE(added, std::min(perPhoto, c.process));
    }
}

// The namespaces of a packet's frame (the attributes of its RDF element, typed nodes) reach
// the toolkit whichever property stays: past the photo's allowance the packet is refused,
// never let into the toolkit's table unbounded.
TEST(XmpPacket, TheFramesNamespacesCountAgainstThePhotosAllowance)
{
    QByteArray attributes;
    for (int i = 0; i <= XmpNamespaceLedger::MostNewPerPhoto; ++i)
        attributes += " xmlns:f" + QByteArray::number(i) + "=\"http://ledger-frame.example/" + QByteArray::number(i)
                      + "/\" f" + QByteArray::number(i) + ":a=\"x\"";
    const QByteArray text = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF"
                            " xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\""
                            + attributes + "><rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
                            "<xmp:Label>first</xmp:Label></rdf:Description></rdf:RDF></x:xmpmeta>";
    XmpNamespaceLedger ledger;
    XmpPacket packet;
    QString refused;
    QStringList leftOut;
    int added = 0;
    EXPECT_FALSE(packet.Parse(text, refused, leftOut, added, ledger));
    EXPECT_EQ(refused.toStdString(),
              "its XMP metadata, which brings more than the 64 namespaces new to the program a photo may bring");
    EXPECT_LE(added, XmpNamespaceLedger::MostNewPerPhoto);
}

// A text in several languages keeps each language's text: the toolkit would give the
// second item of an alternative of two the default's text. Its default comes first, as the
// toolkit writes it.
TEST(XmpPacket, EveryLanguageOfAnAlternativeKeepsItsText)
{
    const auto item = [](const char* language, const char* text) {
        return "<rdf:li xml:lang=\"" + QByteArray(language) + "\">" + text + "</rdf:li>";
    };
    const struct
    {
        const char* name;
        const char* property;
        QByteArray items;
        QByteArray written;
    } cases[] = {
        {"two_default_first", "dc:title", item("x-default", "Harbour") + item("de", "Hafen"),
         item("x-default", "Harbour") + item("de", "Hafen")},
        {"two_default_second", "dc:description", item("de", "Hafen") + item("x-default", "Harbour"),
         item("x-default", "Harbour") + item("de", "Hafen")},
        {"two_default_in_capitals", "xmp:Label", item("X-Default", "Harbour") + item("de", "Hafen"),
         item("x-default", "Harbour") + item("de", "Hafen")},
        {"three", "dc:rights", item("x-default", "Harbour") + item("de", "Hafen") + item("fr", "Port"),
         item("x-default", "Harbour") + item("de", "Hafen") + item("fr", "Port")},
        {"two_without_a_default", "dc:title", item("en", "Harbour") + item("de", "Hafen"),
         item("en", "Harbour") + item("de", "Hafen")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray text = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                                "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                                "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"><"
                                + QByteArray(c.property) + "><rdf:Alt>" + c.items + "</rdf:Alt></" + c.property
                                + "></rdf:Description></rdf:RDF></x:xmpmeta>";
        XmpPacket packet;
        ASSERT_TRUE(packet.Parse(text));
        EXPECT_TRUE(packet.Serialise().contains("<rdf:Alt>" + c.written + "</rdf:Alt>"))
            << packet.Serialise().toStdString();
        // And so does the copy of the copy.
        XmpPacket again;
        ASSERT_TRUE(again.Parse(packet.Serialise()));
        EXPECT_TRUE(again.Serialise().contains("<rdf:Alt>" + c.written + "</rdf:Alt>"))
            << again.Serialise().toStdString();
    }
}
