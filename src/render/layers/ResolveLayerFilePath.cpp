#include "render/layers/ResolveLayerFilePath.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>

namespace {

// Backslashes count as separators too: a setting file written on another system may
// use them, and "..\" must not slip through as an ordinary name.
bool ClimbsOutOfItsFolder(const QString& relativeName)
{
    // Never destroyed: work still running on other threads as the program ends uses it.
    static const QRegularExpression* const separators = new QRegularExpression(QStringLiteral("[/\\\\]"));
    const QStringList parts = relativeName.split(*separators);
    return parts.contains(QStringLiteral(".."));
}

} // namespace

QString ResolveLayerFilePath(const QString& texturesFolder, const QString& textureFile,
                             LayerAbsolutePaths absolutePaths)
{
    QString path;
    if (!QDir::isRelativePath(textureFile)) {
        if (absolutePaths != LayerAbsolutePaths::Allowed)
            return QString();
        path = textureFile;
    } else {
        if (textureFile.isEmpty() || ClimbsOutOfItsFolder(textureFile))
            return QString();
        // The folder ends with "/" already; the doubled slash is harmless.
        path = texturesFolder + QLatin1Char('/') + textureFile;
    }
    return QFileInfo(path).isFile() ? path : QString();
}

QString WhyLayerFileIsNotRead(const QString& texturesFolder, const QString& textureFile,
                              LayerAbsolutePaths absolutePaths)
{
    if (textureFile.isEmpty() || !ResolveLayerFilePath(texturesFolder, textureFile, absolutePaths).isEmpty())
        return QString();
    const bool absolute = !QDir::isRelativePath(textureFile);
    if ((absolute && absolutePaths != LayerAbsolutePaths::Allowed) || (!absolute && ClimbsOutOfItsFolder(textureFile)))
        return QObject::tr("the texture '%1' lies outside the textures folder").arg(textureFile);
    return QObject::tr("the texture '%1' cannot be found").arg(textureFile);
}
