// The user manual is made at build time from its text: a real, readable PDF, and never
// half of one.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

#include "support/TempFolder.h"

namespace {

struct ToolRun
{
    int exitCode = -1;
    QByteArray output;
};

ToolRun MakeManual(const QString& text, const QString& pdf)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(OMBREL_MANUAL_TOOL, {text, pdf});
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit)
        return {};
    return {tool.exitCode(), tool.readAll()};
}

TEST(MakeManual, TheManualsTextBecomesAPdfOfSeveralPages)
{
    TempFolder folder;
    const QString pdf = folder.filePath("Brevane/Ombrel/Product Manual.pdf");
    const ToolRun run = MakeManual(OMBREL_MANUAL_TEXT, pdf);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_GE(bytes.count("/Type /Page\n"), 2);
    // The document's title, which the PDF's information holds as UTF-16, big-endian.
    QByteArray title;
    for (char c : QByteArray("Ombrel User Manual"))
        title.append('\0').append(c);
    EXPECT_TRUE(bytes.contains(title));
    EXPECT_FALSE(QFile::exists(pdf + ".part"));
}

// Two save presets write each photo in place of its original: the manual must say so,
// and nowhere promise that the originals are never changed.
TEST(MakeManual, TheManualSaysWhichPresetsReplaceTheOriginals)
{
    QFile file(OMBREL_MANUAL_TEXT);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(file.readAll()).simplified();
    EXPECT_TRUE(text.contains("**The Photoshop Elements and iPhoto presets replace your original files.**"));
    for (const char* promise : {"never changed", "never overwritten", "never touched"})
        EXPECT_FALSE(text.contains(promise, Qt::CaseInsensitive)) << promise;
}

TEST(MakeManual, WithoutItsTextNothingIsWritten)
{
    TempFolder folder;
    const QString pdf = folder.filePath("Product Manual.pdf");
    const ToolRun run = MakeManual(folder.filePath("missing.md"), pdf);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
