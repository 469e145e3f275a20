/*
 * Builds settings trees over files written by the fixture and checks how they list, find, walk,
 * select and change their items. The files have to exist before a tree is constructed, as the
 * constructor fills the list. Making a setting's item current loads its file into the bridge's
 * current parameters, where the grain strength shows which setting arrived. The factory and the
 * user tree also act on each other: selecting a setting in one clears the other, and a focused
 * user tree takes over the factory tree's moves.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

#include "settings/SettingsTreeFixture.h"

namespace {

using SettingsTreeWidgetTest = SettingsTreeFixture;

// Leaves without a category come first, then the categories, each group sorted with capitals ahead
// of small letters, so "Beta" precedes "alpha". Twins with equal name and category both stay. Left
// out are the setting of another filter, the truncated XML and the readable copy whose extension
// is not "f1s".
TEST_F(SettingsTreeWidgetTest, ListsTheSettingsOfThisFilterByCategoryAndName)
{
    Factory("b.f1s", "Beta");
    Factory("a.f1s", "alpha", "", "Soft and warm");
    // Names come from the contents: this file name sorts last, its setting first.
    Factory("zzz.f1s", "Aardvark");
    Factory("Film__Kodak.f1s", "Kodak", "Film");
    Factory("Film__Agfa.f1s", "Agfa", "Film");
    Factory("Mood__Warm.f1s", "Warm", "Mood");
    Factory("twin1.f1s", "Twin", "Mood");
    Factory("twin2.f1s", "Twin", "Mood");
    WriteSetting(FactoryFolder() + "/grey.f1s", "Grey", "", "", 10, "BlackAndWhite");
    QFile broken(FactoryFolder() + "/broken.f1s");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<setting bvxml_version=\"1\"");
    broken.close();
    QFile::copy(FactoryFolder() + "/b.f1s", FactoryFolder() + "/copy.txt");

    SettingsTreeWidget tree(false);

    EXPECT_EQ(tree.headerItem()->text(0), "Factory Settings");
    EXPECT_EQ(Rows(tree), QStringList({"Aardvark", "Beta", "alpha", "[Film]", "  Agfa", "  Kodak", "[Mood]", "  Twin",
                                       "  Twin", "  Warm"}));
    const QTreeWidgetItem* alpha = FindSettingItem(&tree, "alpha", "");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(PathOf(alpha), QDir(FactoryFolder()).absoluteFilePath("a.f1s"));
    EXPECT_EQ(alpha->toolTip(0), "Soft and warm");
    EXPECT_EQ(FindSettingItem(&tree, "Beta", "")->toolTip(0), "Beta");
    // Row 3 is the category "Film", after the three leaves; a category has no file and so no path.
    EXPECT_TRUE(PathOf(tree.topLevelItem(3)).isEmpty());
    EXPECT_FALSE(tree.acceptDrops());
}

// The constructors treat a missing folder differently: the user tree makes it, while the factory
// tree keeps an empty SettingsFolder and its Reload answers false.
TEST_F(SettingsTreeWidgetTest, TheUserTreeMakesItsFolderAndAMissingFactoryFolderListsNothing)
{
    ASSERT_TRUE(QDir(UserFolder()).removeRecursively());
    ASSERT_TRUE(QDir(folders.SharedProgramFolder()).removeRecursively());

    SettingsTreeWidget user(true);
    SettingsTreeWidget factory(false);

    EXPECT_EQ(user.headerItem()->text(0), "User Settings");
    EXPECT_TRUE(QDir(UserFolder()).exists());
    EXPECT_EQ(user.SettingsFolder(), bridge.GetUserSettingsFolder() + "/ColorFilm");
    EXPECT_TRUE(user.acceptDrops());
    EXPECT_EQ(factory.topLevelItemCount(), 0);
    EXPECT_TRUE(factory.SettingsFolder().isEmpty());
    EXPECT_FALSE(factory.Reload());
    EXPECT_EQ(SettingsTreeWidget::userTree, &user);
    EXPECT_EQ(SettingsTreeWidget::factoryTree, &factory);
}

// A text of 39 characters comes back untouched. In longer ones each word gets a trailing space,
// and a line feed follows the word that brings the line to 40 or more: "lazy" ends at 39 and "dog"
// at 43, so the break comes after "dog". A longer word is not split, and double spaces survive. A
// line feed in the text restarts the count: ten b's with " cc dd" make 16, so no break is added.
TEST_F(SettingsTreeWidgetTest, ToolTipsWrapAfterTheWordThatPassesFortyCharacters)
{
    const struct
    {
        QString description;
        QString toolTip;
    } cases[] = {
        {QString(39, 'x'), QString(39, 'x')},
        {QString(40, 'x'), QString(40, 'x') + " \n"},
        {"The quick brown fox jumps over the lazy dog again and again",
         "The quick brown fox jumps over the lazy dog \nagain and again "},
        // A line feed inside a word starts the count again after it.
        {QString(30, 'a') + "\n" + QString(10, 'b') + " cc dd", QString(30, 'a') + "\n" + QString(10, 'b') + " cc dd "},
        {"one  two" + QString(40, 'z'), "one  two" + QString(40, 'z') + " \n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsTreeWidget::FormatToolTip(c.description), c.toolTip) << c.description.toStdString();
}

// With a category given, both texts must match to the letter case. The two lookups part on "Film",
// which names a leaf and a category: ContainsSetting gives up on two matches, while
// FindSettingItem goes on to the category that holds "Kodak".
TEST_F(SettingsTreeWidgetTest, FindsAndReportsSettingsByCategoryAndName)
{
    // A top-level leaf named like a category.
    Factory("Film.f1s", "Film");
    Factory("Film__Kodak.f1s", "Kodak", "Film");
    Factory("Mood__Warm.f1s", "Warm", "Mood");
    Factory("Plain.f1s", "Plain");
    SettingsTreeWidget tree(false);

    const struct
    {
        const char* category;
        const char* name;
        bool contained;
        const char* found; // the found item's text, or null
    } cases[] = {
        {"Mood", "Warm", true, "Warm"},
        {"", "Plain", true, "Plain"},
        // Two top-level items carry "Film": the category is ambiguous to ContainsSetting,
        // but the leaf does not hide the category's settings from FindSettingItem.
        {"Film", "Kodak", false, "Kodak"},
        {"", "Film", true, "Film"},
        // Without a category any top-level item of that text counts, a category too.
        {"", "Mood", true, "Mood"},
        {"Mood", "warm", false, nullptr},
        {"mood", "Warm", false, nullptr},
        {"Mood", "Kodak", false, nullptr},
        {"", "", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.category) + "/" + c.name);
        EXPECT_EQ(tree.ContainsSetting(c.category, c.name), c.contained);
        const QTreeWidgetItem* found = FindSettingItem(&tree, c.name, c.category);
        EXPECT_EQ(found ? found->text(0) : QString(), QString(c.found ? c.found : ""));
    }
}

// Five settings whose grain runs from 1 to 5 in tree order: Alpha, Beta, Agfa, Kodak, Warm. The
// grain thus tells which setting a move has loaded.
class SettingsTreeNavigationTest : public SettingsTreeFixture
{
protected:
    SettingsTreeNavigationTest()
    {
        Factory("Alpha.f1s", "Alpha", "", "", 1);
        Factory("Beta.f1s", "Beta", "", "", 2);
        Factory("Film__Agfa.f1s", "Agfa", "Film", "", 3);
        Factory("Film__Kodak.f1s", "Kodak", "Film", "", 4);
        Factory("Mood__Warm.f1s", "Warm", "Mood", "", 5);
    }

    // Searches all levels, categories included, and gives the first match; value(0) gives null
    // when there is none, where indexing would not be allowed.
    QTreeWidgetItem* Item(SettingsTreeWidget& tree, const QString& text)
    {
        const QList<QTreeWidgetItem*> items = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return items.value(0);
    }
};

// Settings are walked in tree order as if there were no categories, and a move past either end
// stays put. A category item counts as a place of its own: from "Film", next is "Warm" in the
// following category and previous is "Beta", the last setting before it.
TEST_F(SettingsTreeNavigationTest, NextAndPreviousCrossCategoriesAndStopAtTheEnds)
{
    const struct
    {
        const char* from;
        bool next;
        const char* to;
    } cases[] = {
        {"Alpha", true, "Beta"},   {"Beta", true, "Agfa"},    {"Agfa", true, "Kodak"},  {"Kodak", true, "Warm"},
        {"Warm", true, "Warm"},    {"Alpha", false, "Alpha"}, {"Beta", false, "Alpha"}, {"Agfa", false, "Beta"},
        {"Warm", false, "Kodak"},  {"Kodak", false, "Agfa"},
        // From a category item both directions skip its own settings.
        {"Film", true, "Warm"},    {"Film", false, "Beta"},   {"Mood", false, "Kodak"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + (c.next ? " next" : " previous"));
        SettingsTreeWidget tree(false);
        tree.setCurrentItem(Item(tree, c.from));
        if (c.next)
            tree.movetoNextSetting();
        else
            tree.movetoPreviousSetting();
        EXPECT_EQ(Selected(tree), c.to);
    }
}

TEST_F(SettingsTreeNavigationTest, MovingLoadsTheSettingAndStartsFromTheLastSelectionWhenNothingIsCurrent)
{
    SettingsTreeWidget tree(false);
    QSignalSpy undoSteps(&tree, &SettingsTreeWidget::AddUndoStep);
    tree.movetoNextSetting();
    EXPECT_EQ(Selected(tree), "");

    tree.setCurrentItem(Item(tree, "Agfa"));
    // Clearing the current item keeps "Agfa" as the remembered start, from which next leads to
    // "Kodak".
    tree.setCurrentItem(nullptr);
    tree.movetoNextSetting();
    EXPECT_EQ(Selected(tree), "Kodak");
    EXPECT_EQ(Current(ParameterCodes::GrainStrength), QVariant(4.0));
    EXPECT_EQ(Current(ParameterCodes::SettingName), QVariant("Kodak"));
    // One step for "Agfa" and one for "Kodak"; the clearing in between asks for none.
    EXPECT_EQ(undoSteps.count(), 2);
}

// The move is called on the factory tree, yet the user tree has the focus: "Mine" goes to "Yours"
// with grain 7, where a move in the factory tree would have gone from "Alpha" to "Beta" with grain
// 2.
TEST_F(SettingsTreeNavigationTest, TheFactoryTreeHandsNextAndPreviousToAFocusedUserTree)
{
    User("Mine.f1s", "Mine", "", "", 6);
    User("Yours.f1s", "Yours", "", "", 7);
    SettingsTreeWidget factory(false);
    SettingsTreeWidget user(true);
    user.show();
    // A widget gets the keyboard focus only in the active window, and the change may arrive
    // through events, hence the wait.
    QApplication::setActiveWindow(&user);
    user.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return user.hasFocus(); }));
    factory.setCurrentItem(Item(factory, "Alpha"));
    user.setCurrentItem(Item(user, "Mine"));

    factory.movetoNextSetting();

    EXPECT_EQ(Selected(user), "Yours");
    EXPECT_EQ(Current(ParameterCodes::GrainStrength), QVariant(7.0));
}

// Loading merges the file into the current parameters instead of replacing them, so values the
// file lacks survive. Selecting in one tree clears the other without an undo step or an
// announcement from it; the counts below would be higher otherwise.
TEST_F(SettingsTreeWidgetTest, SelectingLoadsTheSettingAndClearsTheOtherTree)
{
    Factory("Warm.f1s", "Warm", "", "", 42);
    Factory("Film__Kodak.f1s", "Kodak", "Film", "", 3);
    User("Mine.f1s", "Mine", "", "", 77);
    SettingsTreeWidget factory(false);
    SettingsTreeWidget user(true);
    QSignalSpy undoSteps(&factory, &SettingsTreeWidget::AddUndoStep);
    QSignalSpy selections(&factory, &SettingsTreeWidget::SettingSelected);
    bridge.currentParameters.insert(ParameterCodes::DustAmount, 7);
    bridge.currentParameters.insert(ParameterCodes::SettingModified, true);

    factory.setCurrentItem(FindSettingItem(&factory, "Warm", ""));
    EXPECT_EQ(Current(ParameterCodes::GrainStrength), QVariant(42.0));
    EXPECT_EQ(Current(ParameterCodes::SettingName), QVariant("Warm"));
    EXPECT_EQ(Current(ParameterCodes::IsUserSetting), QVariant(false));
    // What the file does not store keeps its value.
    EXPECT_EQ(Current(ParameterCodes::DustAmount), QVariant(7));
    EXPECT_EQ(Current(ParameterCodes::SettingModified), QVariant(true));
    EXPECT_EQ(undoSteps.count(), 1);

    user.setCurrentItem(FindSettingItem(&user, "Mine", ""));
    EXPECT_EQ(Current(ParameterCodes::GrainStrength), QVariant(77.0));
    EXPECT_EQ(Current(ParameterCodes::IsUserSetting), QVariant(true));
    EXPECT_EQ(factory.currentItem(), nullptr);
    EXPECT_TRUE(factory.selectedItems().isEmpty());

    factory.setCurrentItem(FindSettingItem(&factory, "Warm", ""));
    EXPECT_TRUE(user.selectedItems().isEmpty());
    EXPECT_EQ(undoSteps.count(), 2);

    // A category is announced but loads nothing.
    factory.setCurrentItem(factory.topLevelItem(1));
    EXPECT_EQ(selections.count(), 3);
    EXPECT_EQ(undoSteps.count(), 2);

    // Calling the handler again reloads the selected setting and asks for another step.
    factory.setCurrentItem(FindSettingItem(&factory, "Kodak", "Film"));
    // A changed value makes the reload visible: it must go back to the file's 3.
    bridge.currentParameters.insert(ParameterCodes::GrainStrength, 99.0);
    factory.NewItemSelected();
    EXPECT_EQ(Current(ParameterCodes::GrainStrength), QVariant(3.0));
    EXPECT_EQ(undoSteps.count(), 4);
}

TEST_F(SettingsTreeWidgetTest, AFileThatCannotBeReadLoadsNothingButStillAsksForAnUndoStep)
{
    const QString path = Factory("Gone.f1s", "Gone", "", "", 5);
    SettingsTreeWidget tree(false);
    QSignalSpy undoSteps(&tree, &SettingsTreeWidget::AddUndoStep);
    // The file goes after the tree has listed it, so the row is still there to be selected.
    ASSERT_TRUE(QFile::remove(path));

    tree.setCurrentItem(tree.topLevelItem(0));

    EXPECT_EQ(Current(ParameterCodes::GrainStrength), QVariant(0.0));
    EXPECT_EQ(undoSteps.count(), 1);
}

// Files no user made, dropped among the settings, are left out of the list; the rest of
// the folder lists and loads as before.
TEST_F(SettingsTreeWidgetTest, FilesNoUserMadeAreLeftOutAndTheRestOfTheFolderLists)
{
    Factory("Warm.f1s", "Warm", "", "", 42);
    // The bytes of this valid file are reused for "Huge.f1s", whose padding alone is about
    // MaximumDocumentBytes long.
    const QByteArray dusk = [&] {
        QFile file(Factory("Dusk.f1s", "Dusk", "Mood", "", 7));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    Factory("Long.f1s", QString(SettingXml::MaximumNameLength + 1, 'L'));
    Factory("Described.f1s", "Described", "", QString(SettingXml::MaximumDescriptionLength + 1, 'd'));
    const auto write = [this](const QString& file, const QByteArray& bytes) {
        QFile out(FactoryFolder() + "/" + file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    // A large entity used many times, declared in the document itself.
    QByteArray entities = QByteArray("<?xml version=\"1.0\"?><!DOCTYPE setting [<!ENTITY a \"") + QByteArray(1000, 'a')
                          + "\">]><setting set=\"Ombrel\" filter=\"ColorFilm\" bvxml_version=\"1\"><languages>"
                            "<lang locale=\"en_US\" name=\"Entities\" category=\"\" desc=\"" + QByteArray("&a;").repeated(1000)
                          + "\"/></languages></setting>";
    // Under 5 KB on disk, but 1000 references to a 1000-character entity would expand to a
    // description of 1,000,000 characters.
    write("Entities.f1s", entities);
    // Harmless, but larger than any setting.
    write("Huge.f1s", dusk + QByteArray("\n\0", 2).repeated(int(SettingXml::MaximumDocumentBytes / 2)));

    SettingsTreeWidget tree(false);

    EXPECT_EQ(Rows(tree), QStringList({"Warm", "[Mood]", "  Dusk"}));
    tree.setCurrentItem(FindSettingItem(&tree, "Dusk", "Mood"));
    EXPECT_EQ(Current(ParameterCodes::GrainStrength), QVariant(7.0));
}

// The arguments are category, name, whether to load, and whether to clear the selection
// afterwards. The tree holds one pending request, which a timer carries out. Without load the row
// is selected while the parameters stay, unless the row was selected already: then the name and
// category alone are taken over.
TEST_F(SettingsTreeWidgetTest, AScheduledSelectionLoadsOrOnlyNamesTheSetting)
{
    Factory("Warm.f1s", "Warm", "", "", 42);
    Factory("Film__Kodak.f1s", "Kodak", "Film", "", 3);
    SettingsTreeWidget tree(false);
    QSignalSpy undoSteps(&tree, &SettingsTreeWidget::AddUndoStep);

    // The later request replaces the earlier one.
    tree.ScheduleSelectSetting("", "Warm", true, false);
    tree.ScheduleSelectSetting("Film", "Kodak", true, false);
    EXPECT_EQ(Selected(tree), "");
    WaitForScheduledSelection(tree);
    EXPECT_EQ(Selected(tree), "Kodak");
    EXPECT_EQ(Current(ParameterCodes::GrainStrength), QVariant(3.0));

    // Without load, a new selection leaves the parameters alone.
    tree.ScheduleSelectSetting("", "Warm", false, false);
    WaitForScheduledSelection(tree);
    EXPECT_EQ(Selected(tree), "Warm");
    EXPECT_EQ(Current(ParameterCodes::GrainStrength), QVariant(3.0));
    EXPECT_EQ(Current(ParameterCodes::SettingName), QVariant("Kodak"));
    EXPECT_EQ(undoSteps.count(), 1);

    // Without load for the setting already selected, only its name and category are taken.
    bridge.currentParameters.insert(ParameterCodes::SettingCategory, "Other");
    tree.ScheduleSelectSetting("", "Warm", false, false);
    WaitForScheduledSelection(tree);
    EXPECT_EQ(Current(ParameterCodes::SettingName), QVariant("Warm"));
    EXPECT_EQ(Current(ParameterCodes::SettingCategory), QVariant(""));
    EXPECT_EQ(Current(ParameterCodes::GrainStrength), QVariant(3.0));

    // ...and the user's next selection loads as usual.
    tree.setCurrentItem(FindSettingItem(&tree, "Kodak", "Film"));
    // Going by way of "Kodak" makes "Warm" a new selection, as setting the item that is already
    // current changes nothing.
    tree.setCurrentItem(FindSettingItem(&tree, "Warm", ""));
    EXPECT_EQ(Current(ParameterCodes::GrainStrength), QVariant(42.0));
}

TEST_F(SettingsTreeWidgetTest, AScheduledSelectionCanClearItselfAndForgetsAMissingSetting)
{
    Factory("Warm.f1s", "Warm", "", "", 42);
    SettingsTreeWidget tree(false);

    // The last argument clears the selection once the setting is loaded, so grain 42 stays without
    // a current item.
    tree.ScheduleSelectSetting("", "Warm", true, true);
    WaitForScheduledSelection(tree);
    EXPECT_EQ(tree.currentItem(), nullptr);
    EXPECT_EQ(Current(ParameterCodes::GrainStrength), QVariant(42.0));

    bridge.currentParameters.insert(ParameterCodes::SettingName, "Before");
    // No setting is called "Cold": the request is dropped when its timer fires, and the name
    // "Before" stays.
    tree.ScheduleSelectSetting("", "Cold", false, false);
    WaitForScheduledSelection(tree);
    EXPECT_EQ(tree.currentItem(), nullptr);
    EXPECT_EQ(Current(ParameterCodes::SettingName), QVariant("Before"));
    // The forgotten request does not come back with a later timer.
    tree.SelectASetting();
    EXPECT_EQ(tree.currentItem(), nullptr);
}

// Items are added and taken in the tree alone; the paths here need no files. Additions go to their
// sorted place, leaves ahead of categories, and a missing category such as "Film" is made in order
// and expanded.
TEST_F(SettingsTreeWidgetTest, ItemsAddedAndTakenKeepTheOrderAndNoEmptyCategory)
{
    Factory("Beta.f1s", "Beta");
    Factory("Mood__Warm.f1s", "Warm", "Mood");
    SettingsTreeWidget tree(false);

    tree.AddSettingItem("Zeta", "", "/z.f1s", "");
    tree.AddSettingItem("Alpha", "", "/a.f1s", "");
    tree.AddSettingItem("Cold", "Mood", "/c.f1s", "");
    QTreeWidgetItem* kodak = tree.AddSettingItem("Kodak", "Film", "/k.f1s", "Grainy");
    tree.AddSettingItem("Agfa", "Zoo", "/g.f1s", "");
    EXPECT_EQ(Rows(tree), QStringList({"Alpha", "Beta", "Zeta", "[Film]", "  Kodak", "[Mood]", "  Cold", "  Warm",
                                       "[Zoo]", "  Agfa"}));
    EXPECT_EQ(kodak->toolTip(0), "Grainy");
    EXPECT_TRUE(kodak->parent()->isExpanded());

    tree.setCurrentItem(kodak);
    // "Kodak" was the only setting in "Film", so the category goes with it, while "Mood" keeps
    // "Warm" after "Cold" is taken.
    tree.TakeSettingItem(kodak);
    tree.TakeSettingItem(FindSettingItem(&tree, "Cold", "Mood"));
    EXPECT_EQ(Rows(tree), QStringList({"Alpha", "Beta", "Zeta", "[Mood]", "  Warm", "[Zoo]", "  Agfa"}));
    // Taking the current item selects (and so loads) no neighbour, and nothing remembers it.
    EXPECT_TRUE(tree.selectedItems().isEmpty());
    tree.movetoNextSetting();
    // A move starts from the last selection when nothing is current, so the tree has to forget an
    // item it gives up.
    EXPECT_EQ(tree.currentItem(), nullptr);
}

} // namespace
