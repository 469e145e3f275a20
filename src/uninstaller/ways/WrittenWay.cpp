#include "uninstaller/ways/WrittenWay.h"

#include <QFile>

#include "uninstaller/ways/FollowedWay.h"
#include "uninstaller/ways/TrustedWay.h"

namespace {

QString Text(const std::string& bytes)
{
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

} // namespace

namespace WrittenWay {

QString Fault(const std::string& place)
{
    const FollowedWay way = FollowedWay::Follow(place);
    if (!way.othersMayChange.isEmpty())
        return QStringLiteral("the way to '%1' is not root's alone: %2").arg(Text(place), way.othersMayChange);
    if (way.end == FollowedWay::End::Unfollowed)
        return QStringLiteral("the way to '%1' cannot be judged: %2").arg(Text(place), way.why);
    // The folder written into, or the one the rest of the way is to be made in. The way to it
    // passes no folder another user can change, so its path, which holds no link, leads to the
    // folder the walk ended in; its identity shows that it does.
    const std::string end = FollowedWay::PathOf(way.folders);
    const FolderHandle folder = FolderHandle::Open(end);
    if (!folder.IsOpen() || folder.IdentityOf(std::string()) != way.folders.back().identity)
        return QStringLiteral("the way to '%1' changed while it was judged").arg(Text(place));
    const QString fault = TrustedWay::FolderFault(folder, TrustedWay::Making::Entries);
    if (fault.isEmpty())
        return QString();
    return QStringLiteral("'%1' %2").arg(Text(end), fault);
}

} // namespace WrittenWay
