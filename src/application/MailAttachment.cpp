/*
 * Provides a path whose file name holds plain characters and single spaces: the original file when
 * its name already does, else a copy in a temporary folder. The folder is removed with its last
 * owner unless Keep was called; an empty path means the copy failed.
 */
#include "application/MailAttachment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "application/BaseGraphicsApplication.h"

namespace {

bool IsPlainCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-');
}

} // namespace

QString PlainAttachmentName(const QString& name)
{
    // Each run of other characters becomes one underscore, written when the next kept character or
    // the end arrives: "a b (1).jpg" gives "a b_1_.jpg".
    QString plain;
    bool pending = false;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool singleSpace = c == QLatin1Char(' ') && i > 0 && i + 1 < name.size()
                                 && IsPlainCharacter(name.at(i - 1)) && IsPlainCharacter(name.at(i + 1));
        if (IsPlainCharacter(c) || singleSpace) {
            if (pending)
                plain += QLatin1Char('_');
            pending = false;
            plain += c;
        } else {
            pending = true;
        }
    }
    return pending ? plain + QLatin1Char('_') : plain;
}

MailAttachment::MailAttachment(const QString& filePath) : path(filePath)
{
    const QString name = QFileInfo(filePath).fileName();
    const QString plain = PlainAttachmentName(name);
    if (plain == name)
        return;
    // Cleared first, so both early returns below leave it empty.
    path.clear();
    auto folder = std::make_shared<QTemporaryDir>(QDir::tempPath() + QLatin1Char('/')
                                                  + BaseGraphicsApplication::ProductFileStem()
                                                  + QStringLiteral("-mail-XXXXXX"));
    if (!folder->isValid())
        return;
    const QString copy = folder->filePath(plain);
    if (!QFile::copy(filePath, copy))
        return;
    // Taken over only after the copy succeeded; otherwise the folder goes on return.
    copyFolder = std::move(folder);
    path = copy;
}

void MailAttachment::Keep() const
{
    if (copyFolder)
        copyFolder->setAutoRemove(false);
}
