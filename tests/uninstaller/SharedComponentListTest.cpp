#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <gtest/gtest.h>

#include "UninstallSandbox.h"
#include "support/TempFolder.h"
#include "uninstaller/record/SettingsRegistry.h"
#include "uninstaller/record/IniFormat.h"
#include "uninstaller/user/SharedComponentList.h"

namespace {

const QString Key = QStringLiteral("Software/Brevane/Shared Components/Quindle 3");
const char* const StoreFile = "Brevane/Shared Components.conf";
constexpr RegistryRoot User = RegistryRoot::CurrentUser;

// The values of the store's group as the line reader reads them, by their keys.
QMap<QString, QString> ReadByLines(const QByteArray& bytes)
{
    QMap<QString, QString> values;
    IniFormat::Reader reader(bytes);
    IniFormat::Line line;
    QString section;
    while (reader.Next(line)) {
        if (line.IsSection(bytes))
            section = IniFormat::SectionPrefix(bytes, line);
        else if (line.keyEnd >= 0)
            values.insert(section + IniFormat::UnescapedKey(bytes, line.start, line.keyEnd),
                          IniFormat::ValueText(bytes, line, reader.IsUtf8()));
    }
    return values;
}

// The files the list lets go that no installation wrote, in the order of the file.
QStringList NotInstalled(const SharedComponentList& list)
{
    QStringList files;
    list.ForEachFileNotInstalled([&](const QString& file) { files.append(file); });
    return files;
}

// Values of every kind the settings store writes, edge cases and random texts from an
// alphabet of what its files escape or quote, written by the store and read back line by
// line: each reads as the store itself reads it.
TEST(SharedComponentList, ValuesReadAsTheSettingsStoreReadsThem)
{
    QList<QVariant> values = {QStringLiteral("/opt/Caskel/Ombrel"), QStringLiteral("/opt/a, b"), QStringLiteral("semi;colon"),
                              QStringLiteral("eq=uals"), QStringLiteral("  lead"), QStringLiteral("trail  "),
                              QStringLiteral("quo\"te"), QStringLiteral("back\\slash"), QStringLiteral("tab\tnew\nline\r"),
                              QString::fromUtf8("\x01\x1f" "ctl"), QString::fromUtf8("\xc3\xa9t\xc3\xa9 \xe4\xb8\xad"),
                              QStringLiteral("@at"), QStringLiteral("@@two"), QString(), QStringLiteral("\\x41"),
                              QStringList({"a", "b"}), QStringList({"x, y", " z "}), QStringList({"@p", "q"}),
                              QByteArray("raw"), 42, QString(QChar(0)) + QStringLiteral("12")};
    const QString alphabet = QStringLiteral(" ,;=\"\\\t\n@%/aZ09\u00e9\u4e2d") + QChar(0) + QChar(0x7f);
    QRandomGenerator random(20261215);
    for (int i = 0; i < 300; ++i) {
        QString text;
        for (int length = random.bounded(12); length > 0; --length)
            text += alphabet.at(random.bounded(alphabet.size()));
        values.append(text);
    }
    TempFolder folder;
    {
        QSettings settings(folder.filePath(StoreFile), QSettings::IniFormat);
        for (int i = 0; i < values.size(); ++i)
            settings.setValue(QStringLiteral("Quindle 3/V%1").arg(i), values.at(i));
    }
    const SettingsRegistry registry(folder.path(), QString());

    const QMap<QString, QString> read = ReadByLines(BytesOf(folder.filePath(StoreFile)));

    for (int i = 0; i < values.size(); ++i) {
        const QString expected = registry.ReadRegistryText(User, Key, QStringLiteral("V%1").arg(i));
        EXPECT_EQ(read.value(QStringLiteral("Quindle 3/V%1").arg(i)).toStdString(), expected.toStdString()) << i;
    }
}

// Keys escape spaces, percent signs and any character beyond Latin-1, and a subkey's
// separator; the line reader reads them as the store does, and writes them alike.
TEST(SharedComponentList, KeysAreEscapedAsTheSettingsStoreEscapesThem)
{
    const QStringList names = {QStringLiteral("Plain"), QStringLiteral("With space"), QStringLiteral("100%"),
                               QStringLiteral("sub/key"), QString::fromUtf8("\xc3\xa9t\xc3\xa9"),
                               QString::fromUtf8("\xe4\xb8\xad\xe6\x96\x87"), QStringLiteral("a.b-c_d")};
    TempFolder folder;
    {
        QSettings settings(folder.filePath(StoreFile), QSettings::IniFormat);
        for (const QString& name : names)
            settings.setValue(QStringLiteral("Quindle 3/") + name, name);
    }
    const QByteArray bytes = BytesOf(folder.filePath(StoreFile));

    const QMap<QString, QString> read = ReadByLines(bytes);

    for (const QString& name : names) {
        EXPECT_EQ(read.value(QStringLiteral("Quindle 3/") + name), name) << name.toStdString();
        EXPECT_TRUE(bytes.contains("\n" + IniFormat::EscapedKey(name) + "=")) << name.toStdString();
    }
}

// The product's files that no other product lists go; one that another lists stays (paths
// compare with case); the older layout's values count as their owner's.
TEST(SharedComponentList, OnlyFilesNoOtherProductListsGo)
{
    TempFolder folder;
    SettingsRegistry registry(folder.path(), QString());
    registry.WriteRegistryTexts(User, Key + "/Ombrel", {{"1", "/a"}, {"2", "/b"}, {"3", "/C"}, {"4", "/d"}, {"5", ""}});
    registry.WriteRegistryTexts(User, Key + "/Vellum", {{"1", "/b"}, {"2", "/c"}});
    registry.WriteRegistryText(User, Key, "Legacy", "/d");
    SharedComponentList list(folder.path());
    ASSERT_EQ(list.Load(), SharedComponentList::Loaded::Read) << list.Refusal().toStdString();
    const QStringList installed = {"/a", "/b", "/c", "/d", "/e"};

    list.RemoveProduct("Ombrel", installed);

    std::vector<bool> goes;
    for (int i = 0; i < installed.size(); ++i)
        goes.push_back(list.CandidateGoes(i));
    EXPECT_EQ(goes, std::vector<bool>({true, false, false, false, false}));
    EXPECT_EQ(NotInstalled(list), QStringList({"/C"}));
    ASSERT_TRUE(list.Save()) << list.Refusal().toStdString();
    EXPECT_TRUE(registry.ListValueNames(User, Key + "/Ombrel").isEmpty());
    EXPECT_EQ(registry.ListSubkeyNames(User, Key), QStringList({"Tessary 3", "Vellum"}));
}

// The older layout's values move into their owner's subkey in one write; a subkey that
// shares a value's name keeps its entries, and a value named like the owner's subkey moves
// too, in place of a value of the same name there.
TEST(SharedComponentList, MovingValuesIntoTheirOwnersSubkeyKeepsSubkeysOfTheSameName)
{
    TempFolder folder;
    SettingsRegistry registry(folder.path(), QString());
    registry.WriteRegistryText(User, Key, "Film", "/a");
    registry.WriteRegistryText(User, Key, "Vellum", "/b");
    registry.WriteRegistryText(User, Key + "/Vellum", "1", "/c");
    registry.WriteRegistryText(User, Key, "Tessary 3", "/d");
    registry.WriteRegistryText(User, Key + "/Tessary 3", "Old", "/e");
    registry.WriteRegistryText(User, Key + "/Tessary 3", "Film", "/replaced");
    SharedComponentList list(folder.path());
    ASSERT_EQ(list.Load(), SharedComponentList::Loaded::Read);

    list.RemoveProduct("Ombrel", {});
    ASSERT_TRUE(list.Save()) << list.Refusal().toStdString();

    EXPECT_TRUE(registry.ListValueNames(User, Key).isEmpty());
    EXPECT_EQ(registry.ReadRegistryText(User, Key + "/Vellum", "1"), "/c");
    EXPECT_EQ(registry.ListValueNames(User, Key + "/Tessary 3"), QStringList({"Film", "Old", "Tessary 3", "Vellum"}));
    EXPECT_EQ(registry.ReadAllTexts(User, Key + "/Tessary 3"), QStringList({"/a", "/e", "/d", "/b"}));
}

// Whatever the product's removal does not change stays as it was, byte for byte: other
// groups, comments, the spacing; the product's lines go with their line breaks, whether
// they lie in the group's section, a section of the subkey's own or the general section.
TEST(SharedComponentList, LinesItDoesNotChangeStayAsTheyWere)
{
    TempFolder folder;
    const QByteArray kept = "; a comment of the user's\n[Other]\nKey = value with  spaces\n";
    const QByteArray store = kept
                             + "[General]\nQuindle%203\\Ombrel\\9=/g\n"
                               "[Quindle%203]\nOmbrel\\1=/a\nVellum\\1=\"/v, 1\"\n"
                               "[Quindle%203\\Ombrel]\n2=/b\nDeeper\\3=/c\n";
    folder.writeFile(StoreFile, store);
    SharedComponentList list(folder.path());
    ASSERT_EQ(list.Load(), SharedComponentList::Loaded::Read);

    list.RemoveProduct("Ombrel", {});
    ASSERT_TRUE(list.Save()) << list.Refusal().toStdString();

    EXPECT_EQ(NotInstalled(list), QStringList({"/g", "/a", "/b"}));
    EXPECT_EQ(BytesOf(folder.filePath(StoreFile)).toStdString(),
              (kept + "[General]\n[Quindle%203]\nVellum\\1=\"/v, 1\"\n[Quindle%203\\Ombrel]\n").toStdString());
}

// A file larger than any list of shared components, or of more lines, is not read through.
TEST(SharedComponentList, AFileBeyondTheBoundsIsRefused)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        const char* refusal;
    };
    const Case cases[] = {
        {"too many lines", QByteArray("a=b\n").repeated(SharedComponentList::MostLines + 1), "lines"},
        {"too many bytes", QByteArray(static_cast<int>(SharedComponentList::MostBytes) + 1, ';'), "MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.writeFile(StoreFile, c.bytes);
        SharedComponentList list(folder.path());

        EXPECT_EQ(list.Load(), SharedComponentList::Loaded::Refused);
        EXPECT_TRUE(list.Refusal().contains(QLatin1String(c.refusal))) << list.Refusal().toStdString();
    }
}

} // namespace
