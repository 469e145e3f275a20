#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <cerrno>
#include <system_error>

#include "platform/AtomicFileReplacement.h"
#include "platform/FileNameRules.h"
#include "platform/OpenFolder.h"
#include "support/TempFolder.h"

namespace {

// A suffix or a name is a part of one file name: nothing in it may lead into another
// folder, cut the name short or be unreadable in a list of files.
TEST(FileNameRules, ASeparatorNulOrControlCharacterIsNoPartOfAFileName)
{
    const struct {
        QString text;
        const char* refusal; // a part of the sentence; "" when the text is taken
    } cases[] = {
        {"-Ombrel", ""},
        {"-2024.06", ""},
        {QString::fromUtf8("-été à la plage"), ""},
        {"/../storm", "cannot contain \"/\""},
        {"-x/../storm-Ombrel", "cannot contain \"/\""},
        {"-2024/06", "cannot contain \"/\""},
        {QString("-a") + QChar(0) + "b", "NUL"},
        {"-a\nb", "control character"},
        {"-a\tb", "control character"},
        {QString("-a") + QChar(0x7f), "control character"},
    };
    for (const auto& c : cases) {
        const QString why = WhyNotInFileName(c.text);
        EXPECT_EQ(why.isEmpty(), QString(c.refusal).isEmpty()) << c.text.toStdString();
        EXPECT_TRUE(why.contains(c.refusal)) << why.toStdString();
    }
}

// A name is judged as the writer writes it: the temporary name it is first written under
// is longer, and a name that fits only without it fails after all the work is done.
TEST(FileNameRules, ANameCountsTheTemporaryNameTheWriterGivesIt)
{
    TempFolder scratch;
    const OpenFolder folder(scratch.path());
    const int extra = AtomicFileReplacement::LongestTemporaryName("a.jpg").size() - QString("a.jpg").size();
    ASSERT_EQ(AtomicFileReplacement::TemporaryName("b.c.jpg", "TAG").left(6), ".b.c-T");
    const int longest = folder.MostNameBytes() - extra;
    const struct {
        const char* what;
        QString leaf;
        bool taken;
    } cases[] = {
        {"the longest name", QString(longest - 4, 'a') + ".jpg", true},
        {"a letter more", QString(longest - 3, 'a') + ".jpg", false},
        {"the 251 bytes of a 240-letter photo and its suffix", QString(240, 'a') + "-Ombrel.jpg", false},
        {"two bytes a letter", QString(QChar(0xE9)).repeated(longest / 2 - 2) + ".jpg", true},
        {"a separator", "a/b.jpg", false},
        {"no name", "", false},
        {"the folder above", "..", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString why = WhyNameCannotBeMade(folder, c.leaf);
        EXPECT_EQ(why.isEmpty(), c.taken) << why.toStdString();
    }
    const QString tooLong = WhyNameCannotBeMade(folder, QString(240, 'a') + "-Ombrel.jpg");
    EXPECT_TRUE(tooLong.contains("is too long for the folder")) << tooLong.toStdString();
    EXPECT_TRUE(tooLong.contains("251 bytes, and while it is written 261")) << tooLong.toStdString();
}

// The judge of a name before the work and the writer that makes the file follow one rule:
// a name the judge let pass failing at the writer, after the render, or a name the writer
// would take that the judge refused, is a photo lost or refused for nothing.
TEST(FileNameRules, TheWriterRefusesExactlyTheNamesTheJudgeRefuses)
{
    TempFolder scratch;
    const OpenFolder folder(scratch.path());
    const QString leaves[] = {
        "photo.jpg", QString::fromUtf8("été à la plage.jpg"), "", ".", "..", "a/b.jpg", "../b.jpg",
        QString("a") + QChar(0) + "b.jpg", "a\nb.jpg", "a\tb.jpg", QString("a") + QChar(0x7f) + ".jpg",
    };
    for (const QString& leaf : leaves) {
        const bool judged = WhyNameCannotBeMade(folder, leaf).isEmpty();
        bool written = true;
        try {
            AtomicFileReplacement replacement(folder, leaf);
        } catch (const std::system_error&) {
            written = false;
        }
        EXPECT_EQ(written, judged) << "'" << leaf.toStdString() << "': the judge says " << (judged ? "yes" : "no");
    }
}

// What the file system refuses is said in plain words, naming the folder, never with the
// system's error number.
TEST(FileNameRules, AFileSystemRefusalIsASentenceWithoutANumber)
{
    const struct {
        int error;
        const char* sentence;
    } cases[] = {
        {EROFS, "The folder '/srv/out' is read-only."},
        {ENOSPC, "No space is left on the disk of the folder '/srv/out'."},
        {EDQUOT, "No space is left on the disk of the folder '/srv/out'."},
        {EACCES, "You may not write into the folder '/srv/out'."},
        {ENOENT, "The folder '/srv/out' does not exist."},
        {ENAMETOOLONG, "The name 'x.jpg' is too long for the folder '/srv/out'."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileWriteSentence(c.error, "/srv/out", "x.jpg"), c.sentence);
    for (const int error : {EIO, EFBIG, EMFILE, EBUSY}) {
        const QString sentence = FileWriteSentence(error, "/srv/out", "x.jpg");
        EXPECT_FALSE(sentence.contains(QRegularExpression("[0-9]"))) << sentence.toStdString();
        EXPECT_TRUE(sentence.contains("'/srv/out'")) << sentence.toStdString();
    }
    // A folder under the home folder is named without it, as the save's folder field shows it.
    EXPECT_EQ(FileWriteSentence(EROFS, QDir::homePath() + "/Pictures/out"), "The folder 'Pictures/out' is read-only.");
}

} // namespace
