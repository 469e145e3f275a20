#include <gtest/gtest.h>

#include <QProcessEnvironment>

#include "host/startup/ShellQuoted.h"
#include "support/PastedIntoBash.h"
#include "support/TempFolder.h"

namespace {

// Every word comes back from bash byte for byte, and none breaks the line it is printed on:
// what a shell gives a meaning to, a newline, a terminal's escape, bytes that are no UTF-8
// and characters that do not show as themselves.
TEST(ShellQuoted, BashReadsEveryWordBackAsItWas)
{
    const QByteArrayList words = {
        "",           "plain/path-1.jpg", "two words",     "it's",           "\"quoted\"",   "$HOME",
        "`date`",     "$(date)",          "a*b?[c]",       "line\nbreak",    "tab\tstop",    "\\back\\slash",
        "-reverse",   "~",                "~/photo",       "a=b",            "semi;colon",   "amp&&er",
        "\xff\xfe.jpg", "M\xc3\xbcnchen", "\x1b[31mred",   "next\xc2\x85line", "\xe2\x80\xaeright-to-left",
        "!bang",      "\x7f",             "caf\xc3\xa9 \xff", "'",             "ends with \\", "\xf0\x9f\x93\xb7",
    };
    const QByteArray quoted = ShellQuoted(words);
    for (const char byte : quoted)
        ASSERT_TRUE(static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7f)
            << "a control byte in the quoted line: " << quoted.toStdString();

    TempFolder folder;
    const PastedIntoBash pasted("printf '%s\\0' " + quoted, folder.path(), QProcessEnvironment::systemEnvironment());

    ASSERT_EQ(pasted.exitCode, 0) << pasted.output.toStdString();
    QByteArrayList read = pasted.output.split('\0');
    read.removeLast(); // after the last NUL
    ASSERT_EQ(read.size(), words.size()) << quoted.toStdString();
    for (int i = 0; i < words.size(); ++i)
        EXPECT_EQ(read.at(i).toHex().toStdString(), words.at(i).toHex().toStdString())
            << "word " << i << " quoted as " << ShellQuoted(words.at(i)).toStdString();
}

// Words that need no quotes keep none: the line stays as a user would type it.
TEST(ShellQuoted, PlainWordsStayBare)
{
    const QByteArrayList words{"scripts/with-xvfb.sh", "build/src/host/ombrel", "-reverse", "/home/ann/a.jpg"};
    EXPECT_EQ(ShellQuoted(words), "scripts/with-xvfb.sh build/src/host/ombrel -reverse /home/ann/a.jpg");
    EXPECT_EQ(ShellQuoted(QByteArray("Urlaub M\xc3\xbcnchen")), "'Urlaub M\xc3\xbcnchen'");
}

} // namespace
