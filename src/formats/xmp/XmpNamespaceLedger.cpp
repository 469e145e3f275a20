/*
 * Counts the namespaces new to the toolkit against two allowances, the photo's and the table's,
 * before any text that uses them is parsed. A refusal changes neither count.
 */
#include "formats/xmp/XmpNamespaceLedger.h"

#include "formats/xmp/XmpToolkit.h"

XmpNamespaceLedger& XmpNamespaceLedger::Process()
{
    // Never destroyed: work still running on other threads as the program ends uses it.
    static XmpNamespaceLedger* const ledger = new XmpNamespaceLedger;
    return *ledger;
}

int XmpNamespaceLedger::Unknown(const std::vector<QByteArray>& namespaceUris)
{
    int unknown = 0;
    for (const QByteArray& uri : namespaceUris)
        if (XmpToolkit::RegisteredPrefix(uri).isEmpty())
            ++unknown;
    return unknown;
}

QString XmpNamespaceLedger::Admit(const std::vector<QByteArray>& namespaceUris, int& photoAdded)
{
    XmpLock lock(XmpToolkit::Mutex());
    int added = Unknown(namespaceUris);
    // With 60 added before, 4 more make 64 and pass, while 5 make 65 and are refused.
    if (photoAdded + added > MostNewPerPhoto)
        return QStringLiteral("which brings more than the %L1 namespaces new to the program a photo may bring")
            .arg(MostNewPerPhoto);
    if (added_ + added > mostNew_ && XmpToolkit::Restart()) {
        added_ = 0;
        // Addresses known before the restart may be unknown to the fresh table, so they are
        // counted again.
        added = Unknown(namespaceUris);
    }
    if (added_ + added > mostNew_)
        return QStringLiteral("which brings namespaces new to the program after the %L1 it takes from photos in one run")
            .arg(mostNew_);
    photoAdded += added;
    added_ += added;
    return QString();
}
