#include "filters/SettingFilePath.h"

#include <QFile>
#include <QLatin1String>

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
    for (const auto& escape : Escapes)
        fileName.replace(QLatin1String(escape[0]), QLatin1String(escape[1]));
    return fileName;
}

QString SettingFilePath(const QString& category, const QString& name, const QString& folder,
                        const QString& filterClassName)
{
    return folder + QLatin1Char('/') + filterClassName + QLatin1Char('/') + SettingFileName(category, name);
}

int SettingFileNameBytes(const QString& category, const QString& name)
{
    return QFile::encodeName(SettingFileName(category, name)).size();
}
