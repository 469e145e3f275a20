/*
 * Builds the path and file name of a setting and tells whether a folder can take that name.
 * Everything goes through SettingFileName, so the path, the byte count and the length check agree
 * on the same escaped name. Lengths are measured in encoded bytes, not characters.
 */
#include "filters/SettingFilePath.h"

#include <QCoreApplication>
#include <QFile>
#include <QLatin1String>

#include "platform/AtomicFileReplacement.h"
#include "platform/OpenFolder.h"

namespace {

// The escapes, in the order they are applied; the mapping is never reversed.
const char* const Escapes[][2] = {
    {"\\", "-1-"}, {":", "-2-"}, {"<", "-3-"}, {">", "-4-"},  {"/", "-5-"},
    {"|", "-6-"},  {"\"", "-7-"}, {"*", "-8-"}, {"?", "-9-"}, {"'", "-10-"},
};

} // namespace

QString SettingFileName(const QString& category, const QString& name)
{
    QString fileName = category.isEmpty() ? name + QStringLiteral(".f1s")
                                          : category + QStringLiteral("__") + name + QStringLiteral(".f1s");
    // Category "A/B" and name "x?" give "A-5-B__x-9-.f1s". No replacement text contains an escaped
    // character, so a later pass cannot alter an earlier one's result.
    for (const auto& escape : Escapes)
        fileName.replace(QLatin1String(escape[0]), QLatin1String(escape[1]));
    return fileName;
}

QString SettingFilePath(const QString& category, const QString& name, const QString& folder,
                        const QString& filterClassName)
{
    // Only the category and name are escaped; folder and filterClassName go in as given.
    return folder + QLatin1Char('/') + filterClassName + QLatin1Char('/') + SettingFileName(category, name);
}

int SettingFileNameBytes(const QString& category, const QString& name)
{
    return QFile::encodeName(SettingFileName(category, name)).size();
}

QString WhySettingNameRefused(const QString& category, const QString& name, const QString& settingsFolder)
{
    const QString fileName = SettingFileName(category, name);
    const int most = OpenFolder(settingsFolder).MostNameBytes();
    // The temporary name decides, since the final name can fit while the one used during writing
    // does not.
    const int whileWritten = QFile::encodeName(AtomicFileReplacement::LongestTemporaryName(fileName)).size();
    if (whileWritten <= most)
        return QString();
    // These texts belong to the setting editor's translations.
    return QCoreApplication::translate(
               "EditSettingsDlg",
               "The name is too long: the setting's file name, made of its category and name, takes %1 bytes, and "
               "%2 while it is written, and a file name can take %3 at most. Shorten the name or the category (each "
               "of \\ / : * ? \" ' < > | takes three or four bytes, a letter outside English two or more).")
        .arg(SettingFileNameBytes(category, name))
        .arg(whileWritten)
        .arg(most);
}
