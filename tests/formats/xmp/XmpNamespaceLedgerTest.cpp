#include <gtest/gtest.h>

#include <vector>

#include "formats/xmp/XmpFile.h"
#include "formats/xmp/XmpNamespaceLedger.h"
#include "formats/xmp/XmpPacket.h"
#include "formats/xmp/XmpToolkit.h"

namespace {

// Addresses no photo of this test ever gives the toolkit.
std::vector<QByteArray> NewAddresses(const char* tag, int count)
{
    std::vector<QByteArray> addresses;
    for (int i = 0; i < count; ++i)
        addresses.push_back("http://example.com/ledger/" + QByteArray(tag) + "/" + QByteArray::number(i) + "/");
    return addresses;
}

} // namespace

// Each photo may add a bounded number of addresses to the toolkit's table, and the table
// holds a bounded number; addresses the toolkit knows cost nothing, and what is refused
// takes nothing of either allowance.
TEST(XmpNamespaceLedger, AllowsEachPhotoAndTheProcessABoundedNumberOfNewAddresses)
{
    XmpNamespaceLedger ledger(100);
    const int perPhoto = XmpNamespaceLedger::MostNewPerPhoto;

    int first = 0;
    std::vector<QByteArray> addresses = NewAddresses("first", perPhoto);
    addresses.push_back(XmpPacket::TiffNamespace);
    EXPECT_EQ(ledger.Admit(addresses, first), QString());
    EXPECT_EQ(first, perPhoto);
    // The same photo's other packet brings one more.
    EXPECT_TRUE(ledger.Admit(NewAddresses("first-more", 1), first).contains("more than the 64 namespaces new"));
    EXPECT_EQ(first, perPhoto);

    int second = 0;
    EXPECT_TRUE(ledger.Admit(NewAddresses("second", perPhoto + 1), second).contains("more than the 64 namespaces new"));
    EXPECT_EQ(second, 0);
    // What the process has left.
    EXPECT_EQ(ledger.Admit(NewAddresses("second", 100 - perPhoto), second), QString());
    int third = 0;
    {
        // While a file of the toolkit's is open, a full table refuses.
        XmpFile open;
        EXPECT_TRUE(ledger.Admit(NewAddresses("third", 1), third).contains("after the 100 it takes from photos"));
        EXPECT_EQ(ledger.Admit({XmpPacket::BasicNamespace, XmpPacket::ExifNamespace}, third), QString());
        EXPECT_EQ(third, 0);
    }
}

// Photos that filled the toolkit's table with addresses of their own keep no later photo's
// metadata out: the toolkit is started afresh with an empty table, which keeps the
// namespaces it knows of its own.
TEST(XmpNamespaceLedger, AFullTableIsEmptiedForTheNextPhoto)
{
    XmpNamespaceLedger ledger(2 * XmpNamespaceLedger::MostNewPerPhoto);
    const int perPhoto = XmpNamespaceLedger::MostNewPerPhoto;
    for (const char* hostile : {"filler-1", "filler-2"}) {
        int added = 0;
        ASSERT_EQ(ledger.Admit(NewAddresses(hostile, perPhoto), added), QString());
        const QByteArray text = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                                "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                                "rdf:about='' xmlns:f='" + NewAddresses(hostile, 1).front() + "' f:a='1'/></rdf:RDF></x:xmpmeta>";
        QByteArray normalised;
        ASSERT_TRUE(XmpToolkit::Normalise(text, normalised));
    }
    ASSERT_FALSE(XmpToolkit::RegisteredPrefix(NewAddresses("filler-2", 1).front()).isEmpty());

    int later = 0;
    EXPECT_EQ(ledger.Admit(NewAddresses("later", 3), later), QString());
    EXPECT_EQ(later, 3);
    EXPECT_TRUE(XmpToolkit::RegisteredPrefix(NewAddresses("filler-2", 1).front()).isEmpty());
    EXPECT_EQ(XmpToolkit::RegisteredPrefix(XmpPacket::TiffNamespace), QByteArray("tiff"));

    // A packet read before the table was emptied is still whole, and the toolkit reads
    // text after it.
    XmpPacket packet;
    EXPECT_TRUE(packet.Parse("<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                             "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
                             "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='3'/></rdf:RDF></x:xmpmeta>"));
    EXPECT_FALSE(packet.Serialise().isEmpty());
}
