/*
 * Checks which layer file names turn into a path and which give an empty string. The fixture lays
 * out real files, a directory and a named pipe in a temporary folder; one table-driven test then
 * resolves each name against that folder, with absolute paths refused or allowed, and compares the
 * resulting text.
 */
#include "render/layers/ResolveLayerFilePath.h"

#include "support/TempFolder.h"

#include <QDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A textures folder with a texture, a sub-folder, a folder and a pipe named like textures,
// and a private file beside it that no layer of the textures folder may reach.
class ResolveLayerFilePathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.writeFile(QStringLiteral("Textures/paper.png"), "p");
        folder.writeFile(QStringLiteral("Textures/Frames/torn edge.png"), "f");
        folder.writeFile(QStringLiteral("Textures/..dots.png"), "d");
        folder.writeFile(QStringLiteral("private.jpg"), "s");
        QDir(folder.path()).mkpath(QStringLiteral("Textures/folder.png"));
        // A pipe exists under its name but is no regular file, so a mere existence test would let
        // it through. Without the pipe its row would pass as a missing file, hence the assertion.
        ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("Textures/pipe.png"))).constData(), 0600), 0);
    }

    // Ends in a slash, and the expected paths add another: the comparison is textual, so
    // "Textures//paper.png" is what must come back.
    QString Textures() const { return folder.filePath(QStringLiteral("Textures")) + QLatin1Char('/'); }

    TempFolder folder;
};

TEST_F(ResolveLayerFilePathTest, OnlyRegularFilesInsideTheTexturesFolderOrAllowedAbsolutePathsResolve)
{
    struct Case
    {
        QString name;
        LayerAbsolutePaths absolutePaths;
        // Empty where the name must not resolve.
        QString expected;
    };
    const QString privateFile = folder.filePath(QStringLiteral("private.jpg"));
    // The climbing names run with absolute paths allowed, to show that this permission does not
    // open "..", while "..dots.png" merely begins with two dots and must resolve. private.jpg
    // exists, so its refusals cannot come from a missing file.
    const Case cases[] = {
        {QStringLiteral("paper.png"), LayerAbsolutePaths::Refused, Textures() + QStringLiteral("/paper.png")},
        {QStringLiteral("Frames/torn edge.png"), LayerAbsolutePaths::Refused,
         Textures() + QStringLiteral("/Frames/torn edge.png")},
        {QStringLiteral("..dots.png"), LayerAbsolutePaths::Refused, Textures() + QStringLiteral("/..dots.png")},
        {QStringLiteral("../private.jpg"), LayerAbsolutePaths::Allowed, QString()},
        {QStringLiteral("Frames/../../private.jpg"), LayerAbsolutePaths::Allowed, QString()},
        {QStringLiteral("..\\private.jpg"), LayerAbsolutePaths::Allowed, QString()},
        {privateFile, LayerAbsolutePaths::Refused, QString()},
        {privateFile, LayerAbsolutePaths::Allowed, privateFile},
        {folder.filePath(QStringLiteral("Textures")), LayerAbsolutePaths::Allowed, QString()},
        {QStringLiteral("folder.png"), LayerAbsolutePaths::Refused, QString()},
        {QStringLiteral("pipe.png"), LayerAbsolutePaths::Refused, QString()},
        {QStringLiteral("missing.png"), LayerAbsolutePaths::Refused, QString()},
        {QString(), LayerAbsolutePaths::Allowed, QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveLayerFilePath(Textures(), c.name, c.absolutePaths), c.expected)
            << c.name.toStdString() << (c.absolutePaths == LayerAbsolutePaths::Allowed ? " (absolute allowed)" : "");
    }
}

} // namespace
