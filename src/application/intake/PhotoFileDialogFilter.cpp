#include "application/intake/PhotoFileDialogFilter.h"

#include <QCoreApplication>
#include <QStringList>

#include "formats/photo/PictureFileKind.h"

QString PhotoFileDialogFilter()
{
    return QCoreApplication::translate("PhotoFileDialogFilter", "JPEG photos (%1)")
        .arg(PictureFileKind::PhotoNamePatterns().join(QLatin1Char(' ')));
}
