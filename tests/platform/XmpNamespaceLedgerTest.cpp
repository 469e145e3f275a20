#include <gtest/gtest.h>

#include <vector>

#include "platform/XmpNamespaceLedger.h"
#include "platform/XmpPacket.h"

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

// Each photo may add a bounded number of addresses to the toolkit's table, and the
// process as a whole; addresses the toolkit knows cost nothing, and what is refused takes
// nothing of either allowance.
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
    EXPECT_TRUE(ledger.Admit(NewAddresses("first-more", 1), first).contains("more than 64 namespaces new"));
    EXPECT_EQ(first, perPhoto);

    int second = 0;
    EXPECT_TRUE(ledger.Admit(NewAddresses("second", perPhoto + 1), second).contains("more than 64 namespaces new"));
    EXPECT_EQ(second, 0);
    // What the process has left.
    EXPECT_EQ(ledger.Admit(NewAddresses("second", 100 - perPhoto), second), QString());
    int third = 0;
    EXPECT_TRUE(ledger.Admit(NewAddresses("third", 1), third).contains("after the 100 it takes from photos"));
    EXPECT_EQ(ledger.Admit({XmpPacket::BasicNamespace, XmpPacket::ExifNamespace}, third), QString());
    EXPECT_EQ(third, 0);
}
