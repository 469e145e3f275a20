/*
 * Runs exiftool and exiv2 on a file and turns their output into values a test can compare. Tags
 * and StructureWarnings read exiftool through RunTool, which reports a failed run as a GoogleTest
 * failure and returns an empty string, so the test carries on.
 */
#include "support/MetadataTools.h"

#include <gtest/gtest.h>

#include <QProcess>

QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QMap<QString, QString> Tags(const QString& path)
{
    QMap<QString, QString> tags;
    const QString listing = RunTool("exiftool", {"-a", "-G1", "-s", "-n", "-x", "System:all", path});
    for (const QString& line : listing.split('\n', Qt::SkipEmptyParts)) {
        // A line such as "[IFD0]   Orientation   : 6" gives the key "[IFD0] Orientation", its
        // padding squeezed to single spaces, and the value "6", three characters past the
        // separator's start.
        const int colon = line.indexOf(" : ");
        const QString key = line.left(colon).simplified();
        EXPECT_FALSE(tags.contains(key)) << "duplicate tag " << key.toStdString();
        tags.insert(key, line.mid(colon + 3));
    }
    return tags;
}

QString StructureWarnings(const QString& path)
{
    // Started here and not through RunTool because the warnings are read from standard error, and
    // RunTool returns standard output.
    QProcess exiv2;
    exiv2.start("exiv2", {"-pa", path});
    EXPECT_TRUE(exiv2.waitForFinished(60000));
    QStringList warnings = QString::fromUtf8(exiv2.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    const QStringList validation = RunTool("exiftool", {"-validate", "-warning", "-a", path}).split('\n');
    for (const QString& line : validation)
        if (line.contains("offset", Qt::CaseInsensitive) || line.contains("directory", Qt::CaseInsensitive)
            || line.contains("Bad", Qt::CaseSensitive))
            warnings << line;
    return warnings.join('\n');
}
