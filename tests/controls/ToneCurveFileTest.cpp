/*
 * Checks how curve documents are written, read and refused, first through the document functions
 * alone and then through the editor's Load and Save. The helpers at the top build XML from channel
 * texts, so a case can spoil one part and keep the rest valid. ToneCurveFileTest answers the file
 * dialogs with prepared paths and records error messages, reports and undo steps. A refused file
 * has to leave all of that untouched except for one message, even when the file is built to expand
 * far beyond its size on disk.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QSignalSpy>
#include <chrono>
#include <new>
#include <string>
#include <vector>

#include "controls/curves/ToneCurveControl.h"
#include "controls/curves/ToneCurveDocument.h"
#include "filters/CreateFilter.h"
#include "render/curves/ToneCurveData.h"
#include "render/curves/ToneCurveSet.h"
#include "parameters/ParameterCodes.h"
#include "support/AddressSpaceLimit.h"
#include "support/CaseName.h"
#include "support/FilterBridgeSandbox.h"
#include "support/QtPrinters.h"
#include "support/RepeatedDocument.h"
#include "support/RunawayTimeLimit.h"

namespace {

// Indexed by channel number. Red has a contrast of 0.5 and an inner point at (0.5, 0.8), and blue
// starts at an output of 0.1, so curves stored under the wrong channel would show.
const char* const Channels[] = {"RGBCurve: 2 0 0 0 0 0 0 1 1", "RedCurve: 3 0 0.5 0 0 0 0 0.5 0.8 1 1",
                                "GreenCurve: 2 0 0 0 0 0 0 1 1", "BlueCurve: 2 0 0 0 0 0 0.1 1 1"};

// The index is text so that a case can pass one outside 0 to 3. Both values go in with a single
// arg call, so a percent sign inside the first is not taken for a placeholder.
QString ChannelElement(const QString& index, const QString& text)
{
    return QStringLiteral("<channel index=\"%1\">%2</channel>").arg(index, text);
}

// A curve document with the given root and channel elements.
QByteArray Document(const QString& root, const QStringList& channels)
{
    // The root name fills both places marked %1, so the opening and closing tags match.
    return QStringLiteral("<?xml version=\"1.0\"?><%1>%2</%1>").arg(root, channels.join(QString())).toUtf8();
}

QStringList AllFour()
{
    QStringList channels;
    for (int i = 0; i < 4; ++i)
        channels << ChannelElement(QString::number(i), Channels[i]);
    return channels;
}

// Passes on the verdict of ReadToneCurveDocument, reading from memory so that no file is needed.
bool Read(const QByteArray& document, ToneCurveData& data)
{
    QBuffer buffer;
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly);
    return ReadToneCurveDocument(buffer, data);
}

} // namespace

TEST(ToneCurveDocument, ASavedSetReadsBackToSixSignificantDigits)
{
    ToneCurveSet curves;
    // More digits than are stored: 0.123456789 is written as 0.123457 and 0.987654321 as 0.987654.
    curves.SetPoint(1, 0.123456789f, 0.987654321f);
    curves.SetPoint(3, 0.3333333f, 0.25f);
    curves.SetAdjustment(2, ToneAdjustment::Contrast, 0.4567891f);
    curves.SetAdjustment(0, ToneAdjustment::Highlights, -0.25f);
    curves.SelectPoint(1, 0.123456789f);
    ToneCurveData written;
    curves.GetData(written);
    const QString document = WriteToneCurveDocument(written);

    ToneCurveData read;
    ASSERT_TRUE(Read(document.toUtf8(), read));
    for (int channel = 0; channel < ToneCurveData::ChannelCount; ++channel)
        EXPECT_EQ(read.ChannelToString(channel), written.ChannelToString(channel)) << channel;
    // Pieces 8 and 9 are the added point: before them stand the label, the count, four adjustments
    // and the black end.
    EXPECT_EQ(read.ChannelToString(1).split(' ').mid(8, 2), (QStringList{"0.123457", "0.987654"}));
    EXPECT_NEAR(read.contrast[2], 0.456789f, 1e-6f);

    // Seven lines: the declaration without an encoding, the root, four channels.
    const QStringList lines = document.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], "<?xml version=\"1.0\"?>");
    EXPECT_EQ(lines[1], "<tone_curve>");
    // The -0.25 set as highlights is the fourth adjustment, right before the points (0, 0) and (1,
    // 1).
    EXPECT_EQ(lines[2], "    <channel index=\"0\">RGBCurve: 2 0 0 0 -0.25 0 0 1 1</channel>");
    EXPECT_EQ(lines[6], "</tone_curve>");
}

// The size limits are tested on both sides: a channel text padded with spaces to MaxTextLength is
// read and one space more is refused, and likewise for the whole file. The entity case declares an
// entity without using it, so the declaration alone is enough for the refusal. In the case with
// fewer pairs than counted, the text announces three points and gives two.
TEST(ToneCurveDocument, OnlyWholeDocumentsOfOneRootAndFourDistinctChannelsAreAccepted)
{
    const QStringList four = AllFour();
    const struct
    {
        const char* name;
        QByteArray document;
        bool accepted;
    } cases[] = {
        {"tone_curve", Document("tone_curve", four), true},
        {"characteristic_curve", Document("characteristic_curve", four), true},
        {"channels in reverse order", Document("tone_curve", {four[3], four[2], four[1], four[0]}), true},
        {"other elements ignored", Document("tone_curve", four + QStringList{"<note index=\"1\">x</note>"}), true},
        {"three channels", Document("tone_curve", four.mid(0, 3)), false},
        {"a fifth channel", Document("tone_curve", four + QStringList{four[1]}), false},
        {"an index twice, another missing", Document("tone_curve", {four[0], four[1], four[1], four[3]}), false},
        {"a channel with another channel's text", Document("tone_curve", {four[0], ChannelElement("1", Channels[2]), four[2], four[3]}), false},
        {"an empty channel", Document("tone_curve", {four[0], ChannelElement("1", ""), four[2], four[3]}), false},
        {"fewer pairs than counted", Document("tone_curve", {four[0], ChannelElement("1", "RedCurve: 3 0 0 0 0 0 0 1 1"), four[2], four[3]}), false},
        {"a number that is none", Document("tone_curve", {four[0], ChannelElement("1", "RedCurve: 2 0 nan 0 0 0 0 1 1"), four[2], four[3]}), false},
        {"index out of range counts for nothing", Document("tone_curve", four.mid(0, 3) + QStringList{ChannelElement("4", Channels[3])}), false},
        {"no root", four.join(QString()).toUtf8(), false},
        {"malformed", Document("tone_curve", four).replace("</tone_curve>", "</tone>"), false},
        {"a channel text as long as read",
         Document("tone_curve", {four[0], ChannelElement("1", QString(Channels[1]).leftJustified(ToneCurveData::MaxTextLength)),
                                 four[2], four[3]}), true},
        {"a channel text longer than read",
         Document("tone_curve", {four[0], ChannelElement("1", QString(Channels[1]).leftJustified(ToneCurveData::MaxTextLength + 1)),
                                 four[2], four[3]}), false},
        {"an entity, even one that expands to a whole text",
         Document("tone_curve", four).replace("<tone_curve>", "<!DOCTYPE tone_curve [<!ENTITY e \"0 0 1 1\">]><tone_curve>"),
         false},
        {"a file as large as read",
         Document("tone_curve", four).leftJustified(int(MaximumToneCurveDocumentBytes), ' '), true},
        {"a file larger than read",
         Document("tone_curve", four).leftJustified(int(MaximumToneCurveDocumentBytes) + 1, ' '), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ToneCurveData data;
        EXPECT_EQ(Read(c.document, data), c.accepted);
        if (c.accepted) {
            // Accepted documents give the same four texts whatever their order, extra elements or
            // padding, since the index attribute decides the channel and the padding is not kept.
            for (int channel = 0; channel < 4; ++channel)
                EXPECT_EQ(data.ChannelToString(channel), Channels[channel]);
        }
    }
}

namespace {

// The editor with its curve files going through the recording file dialogs.
class ToneCurveFileTest : public ::testing::Test
{
protected:
    // The members are built in the order they are declared: the sandbox before the editor that
    // works inside it, and the editor before the spies connected to it.
    ToneCurveFileTest() : changes(&editor, &ParameterControl::ValueChanged), undoSteps(&editor, SIGNAL(AddUndoStep()))
    {
    }

    // Returns the path of the new file, ready to be handed to Load.
    QString Write(const QString& name, const QByteArray& bytes) { return sandbox.folders.writeFile(name, bytes); }

    void Load(const QString& path)
    {
        // The file dialog's answer is set first, because the editor asks for the file while it
        // loads.
        sandbox.dialogs.openFiles = QStringList{path};
        editor.Load();
    }

    FilterBridgeSandbox sandbox{ColorFilmFilterType};
    ToneCurveControl editor{nullptr};
    QSignalSpy changes;
    QSignalSpy undoSteps;
};

} // namespace

TEST_F(ToneCurveFileTest, LoadingReplacesAllFourCurvesAndReportsThemWithOneStep)
{
    // Another channel than the first is on show, so the load is seen to replace the curves that
    // are not displayed too.
    editor.setBlueChannel();
    Load(Write("curves.f1c", Document("tone_curve", AllFour())));
    ASSERT_EQ(changes.count(), 4);
    const int codes[] = {ParameterCodes::CurveRgb, ParameterCodes::CurveRed, ParameterCodes::CurveGreen,
                         ParameterCodes::CurveBlue};
    for (int i = 0; i < 4; ++i) {
        // A recorded call holds the signal's arguments in order: the code at 0, the curve text at
        // 1.
        EXPECT_EQ(changes.at(i).at(0).toInt(), codes[i]);
        EXPECT_EQ(changes.at(i).at(1).toString(), Channels[i]);
    }
    EXPECT_EQ(undoSteps.count(), 1);
    EXPECT_TRUE(sandbox.dialogs.criticals.isEmpty());
}

TEST_F(ToneCurveFileTest, AFileThatCannotBeUsedIsNamedAndChangesNothing)
{
    // Gives the editor a curve that differs from identity, so losing it to a failed load would
    // show below. The push itself reports nothing, which keeps the counts at zero.
    editor.SetValueWithKey(ParameterCodes::CurveRed, Channels[1]);
    const struct
    {
        const char* name;
        QString path;
        const char* message;
    } cases[] = {
        {"missing", sandbox.folders.filePath("missing.f1c"), "The file could not be opened"},
        {"duplicated index", Write("twice.f1c", Document("tone_curve", {AllFour()[0], AllFour()[0], AllFour()[2], AllFour()[3]})),
         "Error while parsing XML"},
        {"not XML", Write("text.f1c", "RGBCurve: 2 0 0 0 0 0 0 1 1"), "Error while parsing XML"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, so the comparison below sees the message of this load alone.
        sandbox.dialogs.criticals.clear();
        Load(c.path);
        EXPECT_EQ(sandbox.dialogs.criticals, QStringList{c.message});
        EXPECT_EQ(sandbox.dialogs.titles.last(), "Ombrel");
    }
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(undoSteps.count(), 0);

    // The editor still holds the curves it had.
    sandbox.dialogs.saveFile = sandbox.folders.filePath("after");
    editor.Save();
    QFile saved(sandbox.folders.filePath("after.f1c"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    ToneCurveData data;
    ASSERT_TRUE(ReadToneCurveDocument(saved, data));
    EXPECT_EQ(data.ChannelToString(0), Channels[0]);
    EXPECT_EQ(data.ChannelToString(1), Channels[1]);
}

namespace {

// Curve files a user may be handed: each is refused with the parse error in a small
// address space and without running away, and the editor keeps its curves.
struct HostileCurveFile
{
    std::string name;
    // Given as a head, a piece, the number of times it repeats and a tail.
    RepeatedDocument document;
};

std::vector<HostileCurveFile> HostileCurveFiles()
{
    // Left open inside channel 0, so repeated pieces become part of its text; rest closes the
    // element and adds the other three channels.
    const QByteArray channel0 = "<?xml version=\"1.0\"?>\n<tone_curve>\n<channel index=\"0\">RGBCurve: 2 0 0 0 0 0 0 1 1";
    QStringList others = AllFour().mid(1);
    const QByteArray rest = "</channel>\n" + others.join('\n').toUtf8() + "\n</tone_curve>\n";
    // " 1" repeated 2000 times is 4000 characters, just under the limit of 4096. Used 50,000 times
    // it makes the 200 million, while each use takes three bytes in the file.
    const QByteArray entity = "<!DOCTYPE tone_curve [<!ENTITY a \"" + QByteArray(" 1").repeated(2000) + "\">]>\n";
    // The subset is left open here, so the repeated references stand inside it; the tail of these
    // cases starts with "]>" to close it.
    const QByteArray parameterEntity = "<!DOCTYPE tone_curve [<!ENTITY % p \"<!-- " + QByteArray(4000, 'p') + " -->\">";
    // The declaration is inserted after the first line break, between the XML declaration and the
    // root. The insertion works on a copy, because insert changes the array it is called on and
    // channel0 is used again further down.
    return {
        // 200 million characters once expanded, from 154 KB: Qt's own limit stops only a
        // single entity longer than 4096 characters.
        {"QuadraticEntities", {QByteArray(channel0).insert(channel0.indexOf('\n') + 1, entity), "&a;", 50'000, rest}},
        // 60 million characters from 49 KB, small enough that only the declaration refuses it.
        {"QuadraticEntitiesWithinTheSizeLimit",
         {QByteArray(channel0).insert(channel0.indexOf('\n') + 1, entity), "&a;", 15'000, rest}},
        // 50 million characters from 64 KB, made while a subset is read, wherever it stands.
        {"ParameterEntitiesInTheSubset",
         {channel0.left(channel0.indexOf('\n') + 1) + parameterEntity, "%p;", 12'000,
          "]>\n" + channel0.mid(channel0.indexOf('\n') + 1) + rest}},
        {"DeclarationAfterTheCurves", {channel0 + rest + parameterEntity, "%p;", 12'000, "]>\n"}},
        // Fifty million numbers to split, which a channel never holds.
        {"CurveFileOf200MB", {channel0, " 0.5", 50'000'000, rest}},
    };
}

// The fixture already derives from Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class HostileCurveFileTest : public ToneCurveFileTest, public ::testing::WithParamInterface<HostileCurveFile>
{
};

} // namespace

TEST_P(HostileCurveFileTest, IsRefusedInLittleMemoryAndTime)
{
    const QString path = sandbox.folders.filePath("hostile.f1c");
    // Written before the limits are in force, so they measure the loading and not the making of
    // the file.
    ASSERT_TRUE(GetParam().document.WriteFile(path));
    {
        // A curve file is read in microseconds and a few kilobytes; these only stop a runaway.
        const RunawayTimeLimit time("opening " + GetParam().name, std::chrono::seconds(60));
        // 64 << 20 bytes is 64 MiB, less than the 200 MB file alone would fill. The inner scope
        // lifts both limits before the results are compared.
        const AddressSpaceLimit memory(64 << 20);
        try {
            Load(path);
        } catch (const std::bad_alloc&) {
            // Turns running out of memory into a failure with a readable message, and the checks
            // below still run.
            ADD_FAILURE() << "the file took more memory than a curve file ever needs";
        }
    }
    // One message and no more, the same for each of these files, whichever rule stopped it.
    EXPECT_EQ(sandbox.dialogs.criticals, QStringList{"Error while parsing XML"});
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(undoSteps.count(), 0);
}

// The list is built before the tests run, so it holds descriptions; the large files are written in
// the test body.
INSTANTIATE_TEST_SUITE_P(ToneCurveFile, HostileCurveFileTest, ::testing::ValuesIn(HostileCurveFiles()), CaseName());

TEST_F(ToneCurveFileTest, SavingAddsTheSuffixUnlessTheNameEndsWithItExactly)
{
    // The comparison heeds case: "tones.F1C" does not count as having the suffix and gets a second
    // one.
    const struct
    {
        const char* chosen;
        const char* written;
    } cases[] = {{"tones", "tones.f1c"}, {"tones.f1c", "tones.f1c"}, {"tones.F1C", "tones.F1C.f1c"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        sandbox.dialogs.saveFile = sandbox.folders.filePath(c.chosen);
        editor.Save();
        EXPECT_TRUE(QFile::exists(sandbox.folders.filePath(c.written)));
    }
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(undoSteps.count(), 0);

    // A cancelled dialog writes nothing; an unwritable place says so.
    sandbox.dialogs.saveFile.clear();
    editor.Save();
    // Still empty after four saves, so the single message expected at the end belongs to the
    // folder that does not exist.
    EXPECT_TRUE(sandbox.dialogs.criticals.isEmpty());
    sandbox.dialogs.saveFile = sandbox.folders.filePath("no such folder/tones");
    editor.Save();
    EXPECT_EQ(sandbox.dialogs.criticals, QStringList{"The file could not be written"});
}
