// The user manual is made at build time from its text: a real, readable PDF, and never
// half of one.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>

#include "support/TempFolder.h"

namespace {

struct ToolRun
{
    int exitCode = -1;
    QByteArray output;
};

ToolRun MakeManual(const QString& text, const QString& pdf, const QProcessEnvironment& environment =
                                                                       QProcessEnvironment::systemEnvironment())
{
    QProcess tool;
    tool.setProcessEnvironment(environment);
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

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A package's manual is the same bytes at every build of the same text: the date is
// SOURCE_DATE_EPOCH's (or there is none), never the build's, and the embedded fonts keep
// their order and subset tags whatever order Qt's hashes give them (each QT_HASH_SEED
// stands for another run's random one).
TEST(MakeManual, TwoBuildsGiveTheSameBytes)
{
    const struct
    {
        const char* name;
        const char* epoch;  // SOURCE_DATE_EPOCH, or nullptr for none
        const char* date;   // what the PDF must say, or nullptr for no date at all
    } cases[] = {
        {"with SOURCE_DATE_EPOCH", "1700000000", "/CreationDate (D:20231114221320Z)"},
        {"without SOURCE_DATE_EPOCH", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        QByteArray first;
        for (const char* seed : {"0", "1", "2"}) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.remove("SOURCE_DATE_EPOCH");
            if (c.epoch)
                environment.insert("SOURCE_DATE_EPOCH", c.epoch);
            environment.insert("QT_HASH_SEED", seed);
            const QString pdf = folder.filePath(QStringLiteral("seed %1.pdf").arg(seed));
            const ToolRun run = MakeManual(OMBREL_MANUAL_TEXT, pdf, environment);
            ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
            const QByteArray bytes = FileBytes(pdf);
            if (first.isEmpty()) {
                first = bytes;
                EXPECT_EQ(bytes.contains("/CreationDate"), c.date != nullptr);
                if (c.date) {
                    EXPECT_TRUE(bytes.contains(c.date));
                }
            } else {
                EXPECT_TRUE(bytes == first) << "QT_HASH_SEED=" << seed << " gave other bytes";
            }
        }
    }
}

TEST(MakeManual, ASourceDateEpochThatIsNoTimeIsRefused)
{
    TempFolder folder;
    const QString pdf = folder.filePath("Product Manual.pdf");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("SOURCE_DATE_EPOCH", "yesterday");
    const ToolRun run = MakeManual(OMBREL_MANUAL_TEXT, pdf, environment);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains("SOURCE_DATE_EPOCH")) << run.output.toStdString();
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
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
