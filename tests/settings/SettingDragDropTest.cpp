/*
 * Checks how a setting is dragged between the lists: its text form, which targets take it, and
 * what a drop does to files, rows and the loaded values. The payload tests need no widgets; the
 * others share a fixture that writes its settings first and then builds a factory and a user tree
 * from them. Most drops call DropSetting directly with a source tree, while DropFromOutside sends
 * real Qt events without one. Throughout, a factory setting is copied and a user setting is moved,
 * and a drop that fails or is refused must leave the files as they were.
 */
#include <gtest/gtest.h>

#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <memory>

#include "settings/SettingsTreeFixture.h"
#include "settings/trees/SettingDragPayload.h"
#include "support/FileSizeLimit.h"
#include "support/FolderEntries.h"
#include "support/TempFolder.h"

namespace {

using Source = SettingDragPayload::Source;

// Source, category, name and path are joined by *!* in this order. An empty category travels as a
// single space and must come back empty, as the Warm case shows. The accented case pins the
// encoding to UTF-8.
TEST(SettingDragPayload, TravelsAsUtf8TextUnderItsOwnType)
{
    const struct
    {
        SettingDragPayload payload;
        QByteArray bytes;
    } cases[] = {
        {{Source::Factory, "Film", "Kodak", "/s/Film__Kodak.f1s"}, "Factory*!*Film*!*Kodak*!*/s/Film__Kodak.f1s"},
        {{Source::User, "", "Warm", "/s/Warm.f1s"}, "User*!* *!*Warm*!*/s/Warm.f1s"},
        {{Source::User, "Grün", "Été", "/s/x.f1s"}, QString("User*!*Grün*!*Été*!*/s/x.f1s").toUtf8()},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<QMimeData> data(c.payload.ToMimeData());
        EXPECT_EQ(data->formats(), QStringList("brevane/setting"));
        EXPECT_EQ(data->data("brevane/setting"), c.bytes);
        SettingDragPayload back;
        // Reading back what was just written proves that both directions agree, beyond the exact
        // bytes checked above.
        ASSERT_TRUE(SettingDragPayload::FromMimeData(data.get(), back));
        EXPECT_EQ(back.source, c.payload.source);
        EXPECT_EQ(back.category, c.payload.category);
        EXPECT_EQ(back.name, c.payload.name);
        EXPECT_EQ(back.path, c.payload.path);
    }
}

TEST(SettingDragPayload, AnythingButFourFieldsIsNoSetting)
{
    // The first entry splits into five fields, the second into two and the last has no content;
    // exactly four are accepted.
    const QByteArray refused[] = {
        // A name holding the separator can be dragged, but never dropped.
        "User*!*Film*!*A*!*B*!*/s/x.f1s",
        "User*!*Film*!*Kodak",
        "",
    };
    for (const QByteArray& bytes : refused) {
        QMimeData data;
        data.setData("brevane/setting", bytes);
        SettingDragPayload payload;
        EXPECT_FALSE(SettingDragPayload::FromMimeData(&data, payload)) << bytes.constData();
    }
    // The text would parse as a valid setting, but it is offered as plain text. The format name
    // decides, so text dragged from an editor is not mistaken for a setting.
    QMimeData text;
    text.setText("User*!* *!*Warm*!*/s/Warm.f1s");
    SettingDragPayload payload;
    EXPECT_FALSE(SettingDragPayload::FromMimeData(&text, payload));
    EXPECT_FALSE(SettingDragPayload::FromMimeData(nullptr, payload));
}

// Holds a factory and a user tree over the same set of files. Strengths differ from setting to
// setting, so a value read from a file or from the current parameters tells which setting it came
// from.
class SettingDragDropTest : public SettingsTreeFixture
{
protected:
    // Files come before trees, because a tree lists its folder when it is built. A test that adds
    // a file later has to call PopulateList itself.
    SettingDragDropTest()
    {
        kodak = Factory("Film__Kodak.f1s", "Kodak", "Film", "Grainy", 42);
        Factory("Neutral.f1s", "Neutral", "", "", 1);
        warm = User("Mood__Warm.f1s", "Warm", "Mood", "Sunny", 5);
        plain = User("Plain.f1s", "Plain", "", "", 6);
        factoryTree = std::make_unique<SettingsTreeWidget>(false);
        userTree = std::make_unique<SettingsTreeWidget>(true);
    }

    static SettingDragPayload Payload(Source source, const QString& category, const QString& name, const QString& path)
    {
        return {source, category, name, path};
    }
    SettingDragPayload FactoryKodak() const { return Payload(Source::Factory, "Film", "Kodak", kodak); }
    SettingDragPayload UserWarm() const { return Payload(Source::User, "Mood", "Warm", warm); }

    // Called right where an item is needed, so that no test keeps an item pointer across a drop or
    // a new listing.
    QTreeWidgetItem* UserItem(const QString& name, const QString& category = QString())
    {
        return FindSettingItem(userTree.get(), name, category);
    }

    // A drop as another program's drag delivers it: no source inside this program.
    bool DropFromOutside(SettingsTreeWidget& tree, const SettingDragPayload& payload)
    {
        // The tree has to be shown first so that its viewport has a real size to aim at.
        Show(tree);
        const std::unique_ptr<QMimeData> data(payload.ToMimeData());
        // Near the bottom left corner, below the few rows these tests list, so the drop lands on
        // no item.
        const QPoint emptySpace(5, tree.viewport()->height() - 5);
        // Qt hands a drop only to the widget that took the drag when it entered.
        QDragEnterEvent enter(emptySpace, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &enter);
        QDragMoveEvent move(emptySpace, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &move);
        QDropEvent drop(emptySpace, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &drop);
        // Both steps have to agree: a tree that refuses while the drag hovers counts as refusing,
        // as does one that turns down the drop itself.
        return move.isAccepted() && drop.isAccepted();
    }

    QString kodak;
    QString warm;
    QString plain;
    std::unique_ptr<SettingsTreeWidget> factoryTree;
    std::unique_ptr<SettingsTreeWidget> userTree;
};

TEST_F(SettingDragDropTest, DraggingALeafCarriesItsSettingAndACategoryStartsNoDrag)
{
    Show(*factoryTree);
    // Presses on the item, moves just beyond the distance at which Qt starts a drag, and returns
    // the bytes of the QDrag this created, or an empty array if there is none.
    const auto dragFrom = [&](QTreeWidgetItem* item) -> QByteArray {
        // Drags are found as children of the tree, so one left from an earlier call would be taken
        // for the result of this one.
        qDeleteAll(factoryTree->findChildren<QDrag*>());
        const QPoint start = factoryTree->visualItemRect(item).center();
        QTest::mousePress(factoryTree->viewport(), Qt::LeftButton, {}, start);
        // Sent by hand to state that the left button is still held during the move; without that
        // it would not count as dragging.
        QMouseEvent move(QEvent::MouseMove, start + QPoint(QApplication::startDragDistance() + 2, 0), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(factoryTree->viewport(), &move);
        QTest::mouseRelease(factoryTree->viewport(), Qt::LeftButton, {}, start);
        const QDrag* drag = factoryTree->findChild<QDrag*>();
        return drag && drag->mimeData() ? drag->mimeData()->data("brevane/setting") : QByteArray();
    };

    EXPECT_EQ(dragFrom(FindSettingItem(factoryTree.get(), "Kodak", "Film")), "Factory*!*Film*!*Kodak*!*" + kodak.toUtf8());
    // Row 0 is Neutral, which has no category; row 1 is the category Film.
    EXPECT_EQ(dragFrom(factoryTree->topLevelItem(1)), QByteArray());
}

// The target's category is that of the leaf or category under the pointer, or none on empty space.
// A user setting is refused where this equals its own, since the move would change nothing: Warm
// from Mood is refused on Mood but allowed on Plain. A factory setting is copied and may go
// anywhere in the user tree.
TEST_F(SettingDragDropTest, OnlyTheUserTreeTakesDropsAndNeverIntoTheCategoryAUserSettingHas)
{
    const struct
    {
        const char* what;
        SettingDragPayload payload;
        const char* overName; // a user item by name, or null for empty space
        const char* overCategory;
        bool allowed;
    } cases[] = {
        {"factory setting on empty space", FactoryKodak(), nullptr, "", true},
        {"factory setting on a user leaf", FactoryKodak(), "Plain", "", true},
        {"factory setting on a category", FactoryKodak(), "Mood", "", true},
        {"user setting on its own category", UserWarm(), "Mood", "", false},
        {"user setting on a leaf of its category", UserWarm(), "Warm", "Mood", false},
        {"user setting on empty space", UserWarm(), nullptr, "", true},
        {"user setting on a leaf without category", UserWarm(), "Plain", "", true},
        {"uncategorised user setting on empty space", Payload(Source::User, "", "Plain", plain), nullptr, "", false},
        {"uncategorised user setting on a category", Payload(Source::User, "", "Plain", plain), "Mood", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTreeWidgetItem* over = c.overName ? UserItem(c.overName, c.overCategory) : nullptr;
        EXPECT_EQ(userTree->CanDrop(c.payload, userTree.get(), over), c.allowed);
        // The factory tree refuses every payload in the table, whatever its source.
        EXPECT_FALSE(factoryTree->CanDrop(c.payload, userTree.get(), nullptr));
    }
}

TEST_F(SettingDragDropTest, AFactorySettingIsCopiedIntoTheCategoryDroppedOnAndLoaded)
{
    // On empty space a factory setting keeps its own category, so Kodak arrives in Film. A user
    // setting dropped there loses its category instead, as the move test below shows.
    EXPECT_TRUE(userTree->DropSetting(FactoryKodak(), factoryTree.get(), nullptr));

    EXPECT_TRUE(QFile::exists(kodak));
    EXPECT_EQ(FolderEntries(UserFolder()), QStringList({"Film__Kodak.f1s", "Mood__Warm.f1s", "Plain.f1s"}));
    EXPECT_EQ(Rows(*userTree), QStringList({"Plain", "[Film]", "  Kodak", "[Mood]", "  Warm"}));
    EXPECT_EQ(UserItem("Kodak", "Film")->toolTip(0), "Grainy");
    // The new setting is selected a little after the drop returns, and selecting it is what loads
    // it. The checks on selection and current values have to wait for that.
    WaitForScheduledSelection(*userTree);
    EXPECT_EQ(Selected(*userTree), "Kodak");
    EXPECT_EQ(Current(ParameterCodes::GrainStrength), QVariant(42.0));
    // The copy counts as a user setting although its source was a factory one.
    EXPECT_EQ(Current(ParameterCodes::IsUserSetting), QVariant(true));

    // Onto a leaf without category it arrives without one, texts rewritten for it.
    EXPECT_TRUE(userTree->DropSetting(FactoryKodak(), factoryTree.get(), UserItem("Plain")));
    ParameterMap copy;
    ASSERT_TRUE(SettingXml::ReadFile(UserFolder() + "/Kodak.f1s", copy));
    // The category is stored inside the file as well as in its name, so copying the bytes alone
    // would leave Film in here.
    EXPECT_EQ(copy.value(ParameterCodes::SettingCategory), QVariant(""));
    EXPECT_EQ(SystemLanguageDescription(copy), "Grainy");
    // Both Kodaks can exist side by side, because their categories give them different files:
    // Kodak.f1s and Film__Kodak.f1s.
    EXPECT_EQ(Rows(*userTree), QStringList({"Kodak", "Plain", "[Film]", "  Kodak", "[Mood]", "  Warm"}));
}

TEST_F(SettingDragDropTest, AUserSettingIsMovedLeavingOneFile)
{
    EXPECT_TRUE(userTree->DropSetting(UserWarm(), userTree.get(), nullptr));

    // Mood__Warm.f1s has become Warm.f1s. The old file has to go, or the setting would be listed
    // twice.
    EXPECT_EQ(FolderEntries(UserFolder()), QStringList({"Plain.f1s", "Warm.f1s"}));
    ParameterMap moved;
    ASSERT_TRUE(SettingXml::ReadFile(UserFolder() + "/Warm.f1s", moved));
    EXPECT_EQ(moved.value(ParameterCodes::SettingCategory), QVariant(""));
    // The move rewrites the category only; strength and description must come through unchanged.
    EXPECT_EQ(moved.value(ParameterCodes::GrainStrength), QVariant(5.0));
    EXPECT_EQ(SystemLanguageDescription(moved), "Sunny");
    // Warm was the only setting in Mood, so the category disappears as well.
    EXPECT_EQ(Rows(*userTree), QStringList({"Plain", "Warm"}));
}

TEST_F(SettingDragDropTest, ReplacingAUserSettingAsksFirst)
{
    // Written after the trees were built, hence the new listing. Its strength is 7 and that of the
    // factory Kodak is 42, so the file's content tells which one survived.
    User("Film__Kodak.f1s", "Kodak", "Film", "", 7);
    userTree->PopulateList();

    dialogs.answers = {QMessageBox::No};
    userTree->DropSetting(FactoryKodak(), factoryTree.get(), nullptr);
    EXPECT_EQ(dialogs.questions,
              QStringList(" 'Kodak' already exists. Would you like to replace it? This operation cannot be undone"));
    ParameterMap kept;
    ASSERT_TRUE(SettingXml::ReadFile(UserFolder() + "/Film__Kodak.f1s", kept));
    EXPECT_EQ(kept.value(ParameterCodes::GrainStrength), QVariant(7.0));

    dialogs.answers = {QMessageBox::Yes};
    userTree->DropSetting(FactoryKodak(), factoryTree.get(), nullptr);
    ParameterMap replaced;
    ASSERT_TRUE(SettingXml::ReadFile(UserFolder() + "/Film__Kodak.f1s", replaced));
    EXPECT_EQ(replaced.value(ParameterCodes::GrainStrength), QVariant(42.0));
    // Replacing keeps a single Kodak row in Film.
    EXPECT_EQ(Rows(*userTree), QStringList({"Plain", "[Film]", "  Kodak", "[Mood]", "  Warm"}));
}

// A move has to write the new file before it removes the old one. In the opposite order, a full
// disk would lose the setting.
TEST_F(SettingDragDropTest, AFailedWriteKeepsTheDraggedSetting)
{
    {
        FileSizeLimit fullDisk(64);
        // True although nothing was moved: the result says that the tree took the drop, and the
        // failure is reported by the dialog. Drops it does not take at all return false.
        EXPECT_TRUE(userTree->DropSetting(UserWarm(), userTree.get(), nullptr));
    }
    EXPECT_EQ(dialogs.criticals, QStringList("The file could not be written"));
    // Neither a partly written Warm.f1s nor a temporary file may remain.
    EXPECT_EQ(FolderEntries(UserFolder()), QStringList({"Mood__Warm.f1s", "Plain.f1s"}));
    EXPECT_EQ(Rows(*userTree), QStringList({"Plain", "[Mood]", "  Warm"}));
}

// The category is a part of the setting's file name: a name that fits alone may not fit
// in the category it is dropped into. The drop is refused with why before anything is
// written, and the setting stays where it was.
TEST_F(SettingDragDropTest, ANameThatDoesNotFitInTheCategoryDroppedIntoIsRefusedBeforeTheWrite)
{
    // Alone, the file name takes 241 + 4 = 245 bytes, or 255 with the ten more needed during
    // writing, which still fits the usual limit of 255. In Mood the prefix Mood__ adds six, giving
    // the 251 and 261 bytes of the message.
    const QString name = QString(241, 'a');
    const QString path = User(name + ".f1s", name, "", "", 3);
    userTree->PopulateList();
    QTreeWidgetItem* mood = nullptr;
    for (int i = 0; i < userTree->topLevelItemCount(); ++i)
        if (userTree->topLevelItem(i)->text(0) == "Mood")
            mood = userTree->topLevelItem(i);
    ASSERT_NE(mood, nullptr);

    // True here too: the drop was taken and then refused with a message.
    EXPECT_TRUE(userTree->DropSetting(Payload(Source::User, "", name, path), userTree.get(), mood));

    ASSERT_EQ(dialogs.criticals.size(), 1);
    EXPECT_TRUE(dialogs.criticals.first().startsWith(
        "The name is too long: the setting's file name, made of its category and name, takes 251 bytes, and 261 "
        "while it is written"))
        << dialogs.criticals.first().toStdString();
    QStringList entries = FolderEntries(UserFolder());
    // Sorting by character code puts capitals first, so the long lowercase name comes last
    // whatever order the folder was listed in.
    entries.sort();
    EXPECT_EQ(entries, QStringList({"Mood__Warm.f1s", "Plain.f1s", name + ".f1s"}));
}

// A user setting is moved, which deletes its source file, so a payload may only name files inside
// the folder of the source it claims. A user setting must also come from a tree of this program.
TEST_F(SettingDragDropTest, DropsFromOutsideOrNamingFilesElsewhereChangeNothing)
{
    TempFolder elsewhere;
    const QString outside = WriteSetting(elsewhere.filePath("Victim.f1s"), "Victim", "", "", 9);
    // Starts in the user's folder, ends outside it.
    const QString climbing = UserFolder() + "/" + QDir(UserFolder()).relativeFilePath(outside);
    // The path has to lead to a real file; otherwise the refusal might only mean that the file was
    // not found.
    ASSERT_TRUE(QFile::exists(climbing));

    // The last two entries claim the wrong source: being inside some settings folder is not
    // enough, it has to be the factory folder for a factory setting.
    const struct
    {
        const char* what;
        SettingDragPayload payload;
        bool fromUserTree; // else from another program
    } cases[] = {
        {"another program's user setting", UserWarm(), false},
        {"another program's file", Payload(Source::User, "X", "Victim", outside), false},
        {"a file outside the settings folders", Payload(Source::User, "X", "Victim", outside), true},
        {"a path that climbs out of the folder", Payload(Source::User, "X", "Victim", climbing), true},
        {"a factory setting outside the factory folder", Payload(Source::Factory, "X", "Victim", outside), true},
        {"a user file called a factory setting", Payload(Source::Factory, "X", "Warm", warm), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fromUserTree)
            EXPECT_FALSE(userTree->DropSetting(c.payload, userTree.get(), nullptr));
        else
            EXPECT_FALSE(DropFromOutside(*userTree, c.payload));
        EXPECT_TRUE(QFile::exists(outside));
        EXPECT_TRUE(QFile::exists(warm));
        // Checked after each case, since a file changed by one of them would mislead the cases
        // that follow.
        EXPECT_EQ(FolderEntries(UserFolder()), QStringList({"Mood__Warm.f1s", "Plain.f1s"}));
    }
    // These drops are refused before any question is asked.
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_EQ(Rows(*userTree), QStringList({"Plain", "[Mood]", "  Warm"}));
}

// For a factory setting the place of its file decides and not where the drag came from, because a
// copy leaves the source alone. The events propose a move, yet the factory file must still be
// there afterwards.
TEST_F(SettingDragDropTest, AFactorySettingDroppedFromOutsideTheProgramIsStillOnlyCopied)
{
    EXPECT_TRUE(DropFromOutside(*userTree, FactoryKodak()));
    EXPECT_TRUE(QFile::exists(kodak));
    EXPECT_TRUE(QFile::exists(UserFolder() + "/Film__Kodak.f1s"));
    // The factory tree takes no drop from outside either, not even of a setting it lists itself.
    EXPECT_FALSE(DropFromOutside(*factoryTree, FactoryKodak()));
}

} // namespace
