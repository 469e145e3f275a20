#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QSet>
#include <QTest>
#include <boost/shared_ptr.hpp>

#include "bridge/CreateGeneralFilter.h"
#include "bridge/GeneralFilter.h"
#include "host/RunTestSupport.h"
#include "host/StandaloneHostAdapter.h"
#include "host/batch/BatchReportDialog.h"
#include "host/batch/RenderAndSaveBatch.h"
#include "host/window/MainWindow.h"
#include "imaging/io/ImageIO.h"
#include "parameters/ParameterCodes.h"
#include "support/SettingsSandbox.h"
#include "support/ShownModal.h"
#include "support/TestImageFiles.h"

namespace {

constexpr int ColorFilmType = 1;

// A host whose photos misbehave on cue: by position in the list, a photo whose render
// fails, one whose file is spoilt right after it loaded (so it cannot be saved), and one
// during whose render the user cancels.
class ScriptedHost : public StandaloneHostAdapter
{
public:
    bool SetCurrentImage(int id, bool interactive) override
    {
        const bool loaded = StandaloneHostAdapter::SetCurrentImage(id, interactive);
        if (loaded && spoiltAfterLoad.contains(id))
            QFile::resize(GetImageRecord(id).fileName, 100);
        if (loaded && id == cancelledDuring)
            cancelled = true;
        return loaded;
    }
    int GetBytesPerChannel() override
    {
        return failingRenders.contains(GetCurrentImageIndex()) ? 4 : StandaloneHostAdapter::GetBytesPerChannel();
    }
    bool IsAborted() override { return cancelled; }

    QSet<int> failingRenders;
    QSet<int> spoiltAfterLoad;
    int cancelledDuring = -1;

private:
    bool cancelled = false;
};

// Photos in a private folder, a window, the host and a live colour-film filter.
class BatchTest : public ::testing::Test
{
protected:
    BatchTest() : window(&host)
    {
        host.SetMainWindow(&window, &window);
        QTest::qWait(0); // the window's state machine is running, as in the program
    }

    // Writes the photos, adds them to the host and runs the batch. The photo at bigIndex
    // is wide enough to render in several tiles, so that a cancel is seen in it.
    BVResult Run(const QStringList& names, int bigIndex = -1)
    {
        QStringList paths;
        for (int i = 0; i < names.size(); ++i) {
            paths << folder.filePath(names.at(i));
            TestJpegOptions options;
            options.width = i == bigIndex ? 3200 : 64;
            options.height = i == bigIndex ? 600 : 48;
            WriteTestJpeg(paths.last(), options);
            before << ReadFileBytes(paths.last());
        }
        host.AddFiles(paths);
        const boost::shared_ptr<IGeneralFilter> filter(CreateGeneralFilter(&host, ColorFilmType),
                                                       GeneralFilter::DeleteGeneralFilter);
        return RenderAndSaveBatch(host, window, *filter);
    }

    bool Rewritten(int index) { return ReadFileBytes(folder.filePath(Name(index))) != before.at(index); }
    QString Name(int index) const { return lastNames.value(index); }

    QString Path(const QString& name) const { return folder.filePath(name); }

    SettingsSandbox settings;
    TempFolder folder;
    ModalWindowCloser closer;
    ScriptedHost host;
    MainWindow window;
    QList<QByteArray> before;
    QStringList lastNames;
};

TEST_F(BatchTest, AnEmptyListRendersNothingAndReportsNothing)
{
    EXPECT_EQ(Run({}), BVResult::Success);
    EXPECT_EQ(window.findChild<QLabel*>("filesLabel")->text(), "0 of 0 files processed");
    EXPECT_TRUE(closer.reports.isEmpty());
}

TEST_F(BatchTest, EveryPhotoIsWrittenOverItsOwnFile)
{
    lastNames = QStringList{"a.jpg", "b.jpg"};
    EXPECT_EQ(Run(lastNames), BVResult::Success);
    EXPECT_TRUE(Rewritten(0));
    EXPECT_TRUE(Rewritten(1));
    ImageIO reloaded;
    reloaded.Load(Path("b.jpg"));
    EXPECT_EQ(reloaded.pixels->bounds, IntRect(0, 0, 64, 48));
    EXPECT_EQ(window.findChild<QLabel*>("filesLabel")->text(), "2 of 2 files processed");
    EXPECT_FALSE(window.findChild<QProgressBar*>("filesProgressBar")->isHidden());
    EXPECT_EQ(window.findChild<QLabel*>("imageLabel")->text(), "100% complete processing b.jpg");
    EXPECT_TRUE(closer.reports.isEmpty());
}

TEST_F(BatchTest, ASinglePhotoShowsNoFileCounter)
{
    lastNames = QStringList{"only.jpg"};
    EXPECT_EQ(Run(lastNames), BVResult::Success);
    EXPECT_TRUE(Rewritten(0));
    EXPECT_TRUE(window.findChild<QProgressBar*>("filesProgressBar")->isHidden());
}

// Each failure leaves one line naming its photo, all shown at the end, and the batch
// goes on; the result is that of the last render.
TEST(BatchFailures, AreReportedOncePerPhotoAndTheOthersAreStillDone)
{
    const struct
    {
        const char* name;
        QStringList photos;
        QSet<int> failingRenders;
        QSet<int> spoilt;
        BVResult result;
        QList<bool> rewritten;
        // The report's first line: how many were written, and where.
        QString written;
        QStringList lines;
        // Photos whose setting asks for a frame whose file cannot be found.
        QSet<int> withoutTheirFrame = {};
    } cases[] = {
        {"a photo that cannot load is skipped", {"missing", "b.jpg"}, {}, {}, BVResult::Success, {false, true},
         "1 of 2 photos was written over its own file.", {"Unable to load '%1/missing'"}},
        {"two saves fail", {"a.jpg", "b.jpg"}, {}, {0, 1}, BVResult::Success, {false, false},
         "None of the 2 photos could be written over their own files.",
         {"Unable to save '%1/a.jpg': ", "Unable to save '%1/b.jpg': "}},
        {"the last render fails", {"a.jpg", "b.jpg"}, {1}, {}, BVResult::Failed, {true, false},
         "1 of 2 photos was written over its own file.", {"Failed rendering '%1/b.jpg'"}},
        {"a failed render before a good one", {"a.jpg", "b.jpg"}, {0}, {}, BVResult::Success, {false, true},
         "1 of 2 photos was written over its own file.", {"Failed rendering '%1/a.jpg'"}},
        {"one photo of three fails", {"a.jpg", "b.jpg", "c.jpg"}, {}, {1}, BVResult::Success, {true, false, true},
         "2 of 3 photos were written over their own files.", {"Unable to save '%1/b.jpg': "}},
        {"the only photo fails", {"only.jpg"}, {0}, {}, BVResult::Failed, {false},
         "The photo could not be written over its own file.", {"Failed rendering '%1/only.jpg'"}},
        // Written over its photo, the picture would have lost its frame for good.
        {"a frame that cannot be read", {"a.jpg", "b.jpg"}, {}, {}, BVResult::Success, {false, true},
         "1 of 2 photos was written over its own file.",
         {"Unable to save '%1/a.jpg' with every layer of its setting: the texture 'Frames/gone.png' cannot be found."},
         {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder photos;
        ScriptedHost host;
        MainWindow window(&host);
        host.SetMainWindow(&window, &window);
        QTest::qWait(0);
        host.failingRenders = c.failingRenders;
        host.spoiltAfterLoad = c.spoilt;
        ModalWindowCloser closer;
        QStringList paths;
        QList<QByteArray> written;
        for (const QString& name : c.photos) {
            paths << photos.filePath(name);
            if (name.endsWith(".jpg")) {
                WriteTestJpeg(paths.last(), TestJpegOptions{});
                written << ReadFileBytes(paths.last());
            } else {
                written << QByteArray();
            }
        }
        host.AddFiles(paths);
        for (int index = 0; index < host.GetImageIds().size() && !c.withoutTheirFrame.isEmpty(); ++index) {
            ParameterMap parameters;
            parameters.insert(ParameterCodes::TextureAndFrameLayers,
                              c.withoutTheirFrame.contains(index)
                                  ? QStringLiteral("1*^*0*^*0*^*Frames/gone.png*^*0*^*0*^*1*^*1*^*0*^*0")
                                  : QStringLiteral("0"));
            host.SetImageParameters(host.GetImageIds().at(index), parameters);
        }
        const boost::shared_ptr<IGeneralFilter> filter(CreateGeneralFilter(&host, ColorFilmType),
                                                       GeneralFilter::DeleteGeneralFilter);

        EXPECT_EQ(RenderAndSaveBatch(host, window, *filter), c.result);

        for (int i = 0; i < paths.size(); ++i) {
            if (c.photos.at(i).endsWith(".jpg") && !c.spoilt.contains(i)) {
                EXPECT_EQ(ReadFileBytes(paths.at(i)) != written.at(i), c.rewritten.at(i)) << i;
            }
        }
        ASSERT_EQ(closer.reports.size(), 1);
        QStringList lines = closer.reports.first().split('\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.takeFirst().toStdString(), c.written.toStdString());
        ASSERT_EQ(lines.size(), c.lines.size());
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines.at(i).startsWith(c.lines.at(i).arg(photos.path()))) << lines.at(i).toStdString();
        EXPECT_EQ(closer.titles, QStringList{"Ombrel"});
    }
}

// The cancel stops the batch in the photo being rendered: that photo and the ones after
// it keep their files, and the report says how many were written and names the others,
// though nothing failed.
TEST_F(BatchTest, ACancelLeavesThePhotoBeingRenderedAndTheRestAlone)
{
    settings.Set("Favor Speed Factor", 0);
    lastNames = QStringList{"a.jpg", "b.jpg", "c.jpg"};
    host.cancelledDuring = 1;
    EXPECT_EQ(Run(lastNames, 1), BVResult::Aborted);
    EXPECT_TRUE(Rewritten(0));
    EXPECT_FALSE(Rewritten(1));
    EXPECT_FALSE(Rewritten(2));
    ASSERT_EQ(closer.reports.size(), 1);
    EXPECT_EQ(closer.reports.first().trimmed().toStdString(),
              QString("The batch was cancelled. 1 of 3 photos was written over its own file.\n\n"
                      "Not written, left as they were:\n%1\n%2")
                  .arg(Path("b.jpg"), Path("c.jpg"))
                  .toStdString());
}

// The report of a batch lists long names, one a line, in a box that scrolls: it fits the
// smallest screen with its button on it.
TEST(BatchReport, TenLongNamesFitTheSmallestScreen)
{
    QStringList lines;
    for (int i = 0; i < 10; ++i)
        lines << "Unable to save '/home/someone/Pictures/" + QString::number(10 + i) + QString(234, 'n')
                     + ".jpg': The disk is full.";
    BatchReportDialog report(nullptr, "None of the 10 photos could be written over their own files.\n\n"
                                          + lines.join('\n'));
    const ShownModal shown = ReadModalShownBy([&report] { report.exec(); });
    EXPECT_TRUE(shown.FitsTheSmallestScreen()) << shown.size.width() << " × " << shown.size.height();
    EXPECT_EQ(shown.buttons, QStringList{"OK"});
}

} // namespace
