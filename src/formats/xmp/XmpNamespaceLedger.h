#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// The toolkit keeps every namespace address it meets in one table until it is shut down,
// and what it does with each name costs more the more the table holds. The ledger lets
// photos add a bounded number of addresses to it, each photo and the table as a whole; the
// properties of a photo that would add more than its share are left out (XmpPacket). A full table is
// emptied by starting the toolkit afresh (the program keeps every packet as its own tree,
// so nothing of it is lost), so photos that brought many addresses leave none of them to
// keep a later photo's metadata out; only while a file of the toolkit's is open does a
// full table refuse. Photos from cameras and editors use namespaces the toolkit knows,
// and a few of their makers' own.
class XmpNamespaceLedger
{
public:
    static constexpr int MostNewPerPhoto = 64;
    static constexpr int MostNewPerProcess = 2'048;

    // A ledger of its own allows the process mostNew addresses (for tests); the program
    // keeps one, Process().
    explicit XmpNamespaceLedger(int mostNew = MostNewPerProcess) : mostNew_(mostNew) {}
    static XmpNamespaceLedger& Process();

    // Admits the addresses the toolkit does not know yet to a photo that has added
    // photoAdded before: empty when they fit the photo's allowance and the table, which
    // they then take, else why not, as the end of a phrase that names a property ("which
    // brings ..."). The caller holds the
    // toolkit's lock until the toolkit has read the text that uses them.
    QString Admit(const std::vector<QByteArray>& namespaceUris, int& photoAdded);

private:
    // How many of the addresses the toolkit does not know yet.
    static int Unknown(const std::vector<QByteArray>& namespaceUris);

    const int mostNew_;
    // Guarded by the toolkit's lock.
    int added_ = 0;
};
