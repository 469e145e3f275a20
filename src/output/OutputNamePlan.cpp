/*
 * Settles the batch's output names in order, so that an earlier photo wins a contested name. The
 * constructor first indexes the photos by identity, then tries number 1, 2 and so on through
 * WhyTaken, whose empty answer means free. Each name granted goes into given, which the later
 * photos are judged against.
 */
#include "output/OutputNamePlan.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/SameFile.h"

namespace {

QString Text(const char* text)
{
    return QCoreApplication::translate("OutputNamePlan", text);
}

// "a", "a and b", "a, b and c".
QString JoinedAsSentence(const QStringList& parts)
{
    if (parts.size() < 2)
        return parts.value(0);
    return QStringList(parts.mid(0, parts.size() - 1)).join(QStringLiteral(", ")) + Text(" and ") + parts.last();
}

} // namespace

OutputNamePlan::OutputNamePlan(const QStringList& batchFiles, const NameOf& nameOf) : files(batchFiles)
{
    // Complete before the first name is judged: WhyTaken must also see photos that come later.
    for (int index = 0; index < files.size(); ++index)
        photos[EntryIdentity(files.at(index))].append(index);
    entries.reserve(files.size());
    for (int index = 0; index < files.size(); ++index) {
        Entry entry;
        entry.wanted = nameOf(files.at(index), 1);
        QStringList reasons;
        for (int number = 1; number <= MostNumberedNames; ++number) {
            const QString name = number == 1 ? entry.wanted : nameOf(files.at(index), number);
            const QString why = WhyTaken(index, name);
            if (why.isEmpty()) {
                entry.name = name;
                given.insert(EntryIdentity(name), index);
                break;
            }
            reasons << why;
        }
        // With every number taken, name and why both stay empty.
        if (!entry.name.isEmpty())
            entry.why = JoinedAsSentence(reasons);
        entries.append(entry);
    }
}

QString OutputNamePlan::WhyTaken(int index, const QString& name) const
{
    const QString entry = EntryIdentity(name);
    const auto owner = given.constFind(entry);
    if (owner != given.constEnd())
        return Text("'%1' is the name this save gives the copy of '%2'").arg(name, files.at(owner.value()));
    const bool ownPhoto = entry == EntryIdentity(files.at(index));
    // In a batch A, B, A whose results keep their names, index 0 may not take A, as place 2 has
    // yet to read it; index 2 may.
    for (const int place : photos.value(entry)) {
        // The photo's own file, once no later entry of it is still to be read.
        if (!(ownPhoto && place <= index))
            return Text("'%1' is a photo of this save").arg(name);
    }
    if (QFileInfo(name).isDir())
        return Text("'%1' is a folder").arg(name);
    return QString();
}

const OutputNamePlan::Entry* OutputNamePlan::At(int index, const QString& wanted) const
{
    if (index < 0 || index >= entries.size() || entries.at(index).wanted != wanted)
        return nullptr;
    return &entries.at(index);
}
