/*
 * Judges file names before a write and words the failures of one. WhyNameCannotBeMade first asks
 * WhyNoFileName, which in turn asks WhyNotInFileName, so the user gets the first reason found, and
 * an empty string means no objection. FileWriteSentence stands apart and turns an errno value into
 * a sentence.
 */
#include "platform/FileNameRules.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstring>

#include "platform/AtomicFileReplacement.h"
#include "platform/DisplayPath.h"
#include "platform/OpenFolder.h"

namespace {

QString Text(const char* text)
{
    return QCoreApplication::translate("FileNameRules", text);
}

} // namespace

QString WhyNotInFileName(const QString& text)
{
    if (text.contains(QLatin1Char('/')))
        return Text("A file name cannot contain \"/\": it would put the file into another folder.");
    for (const QChar c : text) {
        // Tested before the category, because NUL is a control character too and would otherwise
        // get the more general sentence.
        if (c.unicode() == 0)
            return Text("A file name cannot contain a NUL character.");
        if (c.category() == QChar::Other_Control)
            return Text("A file name cannot contain a control character such as a line break or a tab.");
    }
    return QString();
}

QString WhyNoFileName(const QString& leaf)
{
    if (leaf.isEmpty() || leaf == QLatin1String(".") || leaf == QLatin1String(".."))
        return Text("'%1' is no file name.").arg(leaf);
    return WhyNotInFileName(leaf);
}

QString WhyNameCannotBeMade(const OpenFolder& folder, const QString& leaf)
{
    const QString refused = WhyNoFileName(leaf);
    if (!refused.isEmpty())
        return refused;
    const int most = folder.MostNameBytes();
    // The folder's limit counts bytes, not characters: in UTF-8 an "é" takes two. So both names
    // are measured as encoded for the file system.
    const int bytes = QFile::encodeName(leaf).size();
    const int whileWritten = QFile::encodeName(AtomicFileReplacement::LongestTemporaryName(leaf)).size();
    // Checking the temporary name is enough, as it is the longer of the two. A short enough leaf
    // can thus still be refused, which is why the sentence gives both sizes.
    if (whileWritten <= most)
        return QString();
    return Text("The name '%1' is too long for the folder '%2': it takes %3 bytes, and while it is written %4, where "
                "the folder takes names of %5 bytes at most.")
        .arg(leaf, DisplayPath(folder.Path()))
        .arg(bytes)
        .arg(whileWritten)
        .arg(most);
}

QString FileWriteSentence(int error, const QString& folder, const QString& leaf)
{
    // Shortened for reading only; no file is reached through this text.
    const QString shown = DisplayPath(folder);
    switch (error) {
    case EROFS:
        return Text("The folder '%1' is read-only.").arg(shown);
    case EACCES:
    case EPERM:
        return Text("You may not write into the folder '%1'.").arg(shown);
    case ENOSPC:
    // A used-up quota is told like a full disk: either way the user has to free space.
    case EDQUOT:
        return Text("No space is left on the disk of the folder '%1'.").arg(shown);
    case ENOENT:
        return Text("The folder '%1' does not exist.").arg(shown);
    case ENOTDIR:
        return Text("'%1' is not a folder.").arg(shown);
    case ENAMETOOLONG:
        // Both texts go in with one call of arg, so that a "%2" within the leaf is not taken for
        // the folder's place.
        return Text("The name '%1' is too long for the folder '%2'.").arg(leaf, shown);
    case EISDIR:
        return Text("'%1' in the folder '%2' is a folder.").arg(leaf, shown);
    case EIO:
        return Text("The disk of the folder '%1' failed while the file was written.").arg(shown);
    // The value Commit fails with when the temporary name no longer names its own file. It is no
    // fault of the disk or the permissions, so it gets its own sentence.
    case AtomicFileReplacement::ReplacedMeanwhile:
        return Text("Another program put a file of its own in the place of the file being written into the folder "
                    "'%1', which others may also write into; nothing was saved there.")
            .arg(shown);
    default:
        // The system's own wording comes in the locale's encoding, hence fromLocal8Bit.
        return Text("A file could not be written into the folder '%1': %2.")
            .arg(shown, QString::fromLocal8Bit(std::strerror(error)));
    }
}
