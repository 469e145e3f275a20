#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "formats/metadata/ByteOrder.h"
#include "formats/metadata/IptcIim.h"
#include "formats/metadata/PhotoshopResources.h"

// A photo's Photoshop resources are carried whole or named: each kind of loss (resources
// from a broken one on, past the bound, under a signature no other program reads; the
// IPTC-IIM metadata that may lie among them) in the phrase that tells it.

namespace {

QByteArray Resource(quint16 number, const QByteArray& data, const QByteArray& signature = "8BIM")
{
    return PhotoshopResources::Bytes({signature, number, QByteArray(2, '\0'), data});
}

const QByteArray Keyword("\x1C\x02\x19\x00\x04"
                         "boat",
                         9);
const QByteArray Iptc = Resource(PhotoshopResources::IptcResource, Keyword);
const QByteArray Url = Resource(0x040B, "https://example.com/ana");
// A resource whose length runs past the end of the resources.
const QByteArray RunsOn = "8BIM" + ByteOrder::Number(0x0BB7, 2, true) + QByteArray(2, '\0')
                          + ByteOrder::Number(0x7FFFFFF0, 4, true) + "Clip";

std::vector<int> NumbersOf(const QByteArray& resources)
{
    int end = 0;
    std::vector<int> numbers;
    for (const PhotoshopResources::Resource& resource : PhotoshopResources::Read(resources, end))
        numbers.push_back(resource.number);
    return numbers;
}

} // namespace

TEST(PhotoshopResources, EachKindOfLossIsNamed)
{
    const QString broken = "its Photoshop resources from the first broken one on";
    const QString cut = "its Photoshop resources beyond the first 1 MB";
    const QString andIptc = ", and any IPTC-IIM metadata among them";
    const QString unknown = "its Photoshop resources under a signature other programs do not read";
    // Odd data whose writer left out the byte that pads it.
    const QByteArray unpadded = Resource(0x040A, "\1\2\3").chopped(1);
    const struct
    {
        const char* name;
        QByteArray resources;
        bool cut;
        QStringList leftOut;
        std::vector<int> kept;
    } cases[] = {
        {"whole", Url + Iptc, false, {}, {0x040B}},
        {"zeros_after_the_last", Url + QByteArray(6, '\0'), false, {}, {0x040B}},
        {"broken_after_the_iptc", Iptc + Url + RunsOn, false, {broken}, {0x040B}},
        {"broken_without_any_iptc", Url + RunsOn, false, {broken + andIptc}, {0x040B}},
        {"broken_at_the_first", RunsOn + Iptc, false, {broken + andIptc}, {}},
        {"cut_after_the_iptc", Iptc + Url, true, {cut}, {0x040B}},
        {"cut_without_any_iptc", Url, true, {cut + andIptc}, {0x040B}},
        // Readers stop at a signature they do not know; those are left out, the rest carried.
        {"an_unknown_signature", Url + Resource(0x0404, Keyword, "8B64") + Resource(0x0BB7, "Clip"), false,
         {unknown}, {0x040B, 0x0BB7}},
        {"unknown_and_broken", Url + Resource(0x0FA0, "x", "QQQQ") + RunsOn, false, {unknown, broken + andIptc},
         {0x040B}},
        {"odd_data_without_its_pad", unpadded + Url, false, {}, {0x040A, 0x040B}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PhotoshopResources::LeftOut(c.resources, c.cut, true), c.leftOut);
        EXPECT_EQ(NumbersOf(PhotoshopResources::Kept(c.resources)), c.kept);
        // The datasets that may be lost are named with the resources, not a second time.
        EXPECT_EQ(IptcIim::FromPhotoshopResources(c.resources, c.cut).leftOut.toStdString(), "");
    }
    // Where the datasets were read elsewhere (a TIFF's own tag), the resources' phrase is theirs alone.
    EXPECT_EQ(PhotoshopResources::LeftOut(Url + RunsOn, false, false), QStringList{broken});
    EXPECT_EQ(PhotoshopResources::LeftOutUnread(true).toStdString(),
              "its Photoshop resources, which lie where no reader finds them, and any IPTC-IIM metadata among them");
}

// What a resource's number holds is left behind or named whatever its signature: the old
// pixels (thumbnails) and the copies of metadata the copy writes elsewhere go as under
// "8BIM", and datasets under an older signature, which the copy neither checks nor writes,
// are named, not carried for checked ones.
TEST(PhotoshopResources, ANumbersRuleHoldsUnderEverySignature)
{
    const QString unchecked = "its IPTC-IIM metadata under an older Photoshop signature";
    const struct
    {
        quint16 number;
        bool kept;
        bool namedUnderOthers;
    } numbers[] = {
        {0x040C, false, false}, // a thumbnail
        {0x0409, false, false}, // an older thumbnail
        {0x040F, false, false}, // the ICC profile
        {0x0422, false, false}, // the Exif block
        {0x0424, false, false}, // the XMP packet
        {0x0425, false, false}, // the datasets' digest
        {0x0404, false, true},  // the datasets
        {0x040B, true, false},  // a URL
    };
    for (const char* signature : {"8BIM", "MeSa", "PHUT", "AgHg", "DCSR"})
        for (const auto& n : numbers) {
            SCOPED_TRACE(QString("%1 0x%2").arg(signature).arg(n.number, 4, 16, QChar('0')).toStdString());
            const QByteArray resources = Resource(n.number, Keyword, signature);
            const bool own = QByteArray(signature) == "8BIM";
            EXPECT_EQ(NumbersOf(PhotoshopResources::Kept(resources)), n.kept ? std::vector<int>{n.number} : std::vector<int>{});
            EXPECT_EQ(PhotoshopResources::LeftOut(resources, false, true),
                      n.namedUnderOthers && !own ? QStringList{unchecked} : QStringList{});
            // Only the program's own datasets are read as such.
            EXPECT_EQ(IptcIim::FromPhotoshopResources(resources, false).datasets,
                      n.number == PhotoshopResources::IptcResource && own ? Keyword : QByteArray());
        }
}

// A copy of metadata among the resources that the photo holds nowhere else is named once
// however often it lies there, under any signature editors write; one under a signature no
// program reads is named with its like.
TEST(PhotoshopResources, MetadataKeptOnlyAsACopyIsNamedOnce)
{
    const QString xmp = "its XMP metadata kept only inside its Photoshop resources, which a copy does not carry";
    const QString exif = "its Exif metadata kept only inside its Photoshop resources, which a copy does not carry";
    PhotoshopResources::Own ownExif;
    ownExif.exif = true;
    const struct
    {
        const char* name;
        QByteArray resources;
        PhotoshopResources::Own own;
        QStringList named;
    } cases[] = {
        {"twice", Resource(0x0424, "a") + Url + Resource(0x0424, "b", "MeSa"), {}, {xmp}},
        {"each_kind", Resource(0x0422, "e") + Resource(0x0424, "x"), {}, {xmp, exif}},
        {"one_beside_its_own", Resource(0x0422, "e") + Resource(0x0424, "x"), ownExif, {xmp}},
        {"under_no_known_signature", Resource(0x0424, "x", "Xyzw"), {}, {}},
        {"before_a_broken_one", Resource(0x0424, "x") + RunsOn, {}, {xmp}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PhotoshopResources::CopiesOnlyLeftOut(c.resources, c.own), c.named);
    }
}

// Copies of the datasets that agree are one; a copy that differs is named, and the first
// whole one carried with the digest the photo gave it.
TEST(IptcIim, CopiesThatAgreeAreOneAndOneThatDiffersIsNamed)
{
    const QByteArray other("\x1C\x02\x19\x00\x05"
                           "ferry",
                           10);
    const QByteArray digest(IptcIim::DigestLength, 'd');
    const QString second = "its IPTC-IIM metadata after the first block";
    const QString differing = "a second, differing copy of its IPTC-IIM metadata";
    const IptcIim tagged = IptcIim::FromDatasets(Keyword + QByteArray(3, '\0'));
    const IptcIim among =
        IptcIim::FromPhotoshopResources(Iptc + Resource(PhotoshopResources::DigestResource, digest), false);
    const IptcIim amongOther = IptcIim::FromPhotoshopResources(Resource(0x0404, other), false);
    const struct
    {
        const char* name;
        IptcIim read;
        QByteArray datasets;
        QByteArray digest;
        QString leftOut;
    } cases[] = {
        {"a_block_again_alike", IptcIim::FromPhotoshopResources(Iptc + Url + Iptc, false), Keyword, QByteArray(), ""},
        {"a_block_again_padded", IptcIim::FromPhotoshopResources(Iptc + Resource(0x0404, Keyword + '\0'), false),
         Keyword, QByteArray(), ""},
        {"a_block_again_differing", IptcIim::FromPhotoshopResources(Iptc + Resource(0x0404, other), false), Keyword,
         QByteArray(), second},
        {"the_tag_and_the_same_among_resources", IptcIim::FirstOf(tagged, among), tagged.datasets, digest, ""},
        {"the_tag_and_others_among_resources", IptcIim::FirstOf(tagged, amongOther), tagged.datasets, QByteArray(),
         differing},
        {"the_tag_twice_differing", IptcIim::FirstOf(tagged, IptcIim::FromDatasets(other)), tagged.datasets,
         QByteArray(), differing},
        {"a_broken_tag_and_whole_ones_among_resources", IptcIim::FirstOf(IptcIim::Broken(), among), Keyword, digest,
         differing},
        {"both_broken", IptcIim::FirstOf(IptcIim::Broken(), IptcIim::Broken()), QByteArray(), QByteArray(),
         "its IPTC-IIM metadata is broken"},
        {"only_among_resources", IptcIim::FirstOf(IptcIim(), among), Keyword, digest, ""},
        {"only_the_tag", IptcIim::FirstOf(tagged, IptcIim()), tagged.datasets, QByteArray(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read.datasets, c.datasets);
        EXPECT_EQ(c.read.digest, c.digest);
        EXPECT_EQ(c.read.leftOut.toStdString(), c.leftOut.toStdString());
    }
}

// A JPEG copy's segments each within a segment's bound, resources larger than one running
// on into the next; the datasets it checked come first, before the opaque resources.
TEST(PhotoshopResources, JpegPayloadsHoldTheCheckedDatasetsFirstWithinTheSegmentBound)
{
    const QByteArray large = Resource(0x0FA0, QByteArray(100000, 'p'), "PHUT");
    const QByteArray kept = PhotoshopResources::Kept(large + Url);
    IptcIim iptc = IptcIim::FromDatasets(Keyword);
    iptc.digest = QByteArray(IptcIim::DigestLength, 'd');
    const QList<QByteArray> payloads = PhotoshopResources::JpegPayloads(kept, iptc);
    QByteArray joined;
    for (const QByteArray& payload : payloads) {
        EXPECT_LE(payload.size(), 0xFFFF - 2);
        ASSERT_TRUE(IptcIim::StartsAsPhotoshopResources(payload));
        joined += payload.mid(IptcIim::PhotoshopHeader().size());
    }
    EXPECT_EQ(payloads.size(), 3);
    int end = 0;
    const std::vector<PhotoshopResources::Resource> read = PhotoshopResources::Read(joined, end);
    EXPECT_EQ(end, joined.size());
    ASSERT_EQ(read.size(), 4u);
    EXPECT_TRUE(PhotoshopResources::Is(read[0], PhotoshopResources::IptcResource));
    EXPECT_EQ(read[0].data, Keyword);
    EXPECT_TRUE(PhotoshopResources::Is(read[1], PhotoshopResources::DigestResource));
    EXPECT_EQ(read[2].signature, QByteArray("PHUT"));
    EXPECT_EQ(read[2].data.size(), 100000);
    EXPECT_EQ(IptcIim::FromPhotoshopResources(joined, false).datasets, Keyword);
}
