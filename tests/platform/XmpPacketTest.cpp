/*
 * Checks that an XMP packet keeps integer and text properties by namespace and name, that copies
 * do not follow each other's changes, and that serialised text parses back. Every test builds its
 * own packets, so the tests share only the two namespace constants. One test repeats the set, copy
 * and read steps on pool threads, and the last feeds raw text to Parse, since it is about the
 * limits on what is read.
 */
#include <gtest/gtest.h>

#include <QtConcurrent/QtConcurrentMap>
#include <vector>

#include "platform/XmpBounds.h"
#include "platform/XmpPacket.h"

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

    // Text written under the same name replaces the 6. The property then exists but is no integer,
    // so GetInt must fail and leave the caller's variable at -1.
    ASSERT_TRUE(packet.SetText(TiffNamespace, "Orientation", "sideways"));
    value = -1;
    EXPECT_FALSE(packet.GetInt(TiffNamespace, "Orientation", value));
    EXPECT_TRUE(packet.Has(TiffNamespace, "Orientation"));
    EXPECT_EQ(value, -1);
}

TEST(XmpPacket, CopiesAreIndependentAndSerialisedPacketsParseBack)
{
    XmpPacket original;
    // Three different values tell the packets apart: the copy starts from 3 and becomes 8, the
    // assigned one takes 3 before the original moves on to 5. Shared storage would show a later
    // value in the wrong packet.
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

    // value still holds 3 from the read above, so a packet that failed to parse back would show 3
    // here, not 5.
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
    // The worker returns its verdict, and the expectations run on the calling thread once
    // blockingMapped has collected every result.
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
    const QList<bool> results = QtConcurrent::blockingMapped<QList<bool>>(seeds, std::function<bool(int)>(worker));
    for (bool ok : results)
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
    // The nine are five elements (xmpmeta, RDF, Description, List, Bag) and four attributes (three
    // xmlns declarations and rdf:about). Each rdf:li adds one, which brings the total to
    // MostItems.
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
