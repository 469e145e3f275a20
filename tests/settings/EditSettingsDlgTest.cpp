#include "settings/editor/EditSettingsDlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "filters/SettingXml.h"
#include "support/QtPrinters.h"
#include "support/RecordingDialogService.h"

namespace {

template <typename Widget>
Widget* Find(const EditSettingsDlg& editor, const char* name)
{
    auto* widget = editor.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// The editor opens over the window of the tree it was called from, at a place of the
// program's choosing (what makes a window manager keep it there instead of putting it in
// the screen's corner).
TEST(EditSettingsDlg, OpensOverItsParentsWindow)
{
    QWidget parentWindow;
    parentWindow.setGeometry(200, 150, 500, 400);
    QWidget* tree = new QWidget(&parentWindow);
    tree->setGeometry(10, 10, 100, 100);
    parentWindow.show();
    EditSettingsDlg editor(tree, "Warm", "", {}, "", true);
    editor.show();
    EXPECT_TRUE(editor.testAttribute(Qt::WA_Moved));
    const QPoint centre = editor.frameGeometry().center();
    EXPECT_LE((centre - parentWindow.frameGeometry().center()).manhattanLength(), 4)
        << centre.x() << "," << centre.y();
}

// On the smallest screen the program is made for (800 x 630, less a title bar) the whole
// editor shows, a long name and description with it.
TEST(EditSettingsDlg, FitsTheSmallestScreen)
{
    EditSettingsDlg editor(nullptr, QString(200, 'n'), "Film", {"Film", "Mood", "Frame"}, QString(2000, 'd'), true);
    editor.adjustSize();
    EXPECT_LE(editor.width(), 800);
    EXPECT_LE(editor.height(), 600);
}

TEST(EditSettingsDlg, StartsWithTheKindOfCategoryTheSettingHas)
{
    const QStringList categories = {"Film", "Mood"};
    const struct
    {
        const char* category;
        QStringList available;
        const char* checked;
        const char* comboText;
        const char* newText;
        bool comboEnabled;
        bool newEnabled;
        bool existingEnabled;
    } cases[] = {
        {"Mood", categories, "existingButton", "Mood", "", true, false, true},
        // Letter case counts: "mood" is a new category.
        {"mood", categories, "newButton", "Film", "mood", false, true, true},
        {"", categories, "noneButton", "Film", "", false, false, true},
        {"Mood", {}, "newButton", "", "Mood", false, true, false},
        {"", {}, "noneButton", "", "", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.category) + " of " + std::to_string(c.available.size()));
        EditSettingsDlg editor(nullptr, "Warm", c.category, c.available, "Sunny", true);
        EXPECT_TRUE(Find<QRadioButton>(editor, c.checked)->isChecked());
        EXPECT_EQ(Find<QComboBox>(editor, "categoryCombo")->currentText(), c.comboText);
        EXPECT_EQ(Find<QLineEdit>(editor, "newCategoryEdit")->text(), c.newText);
        EXPECT_EQ(Find<QComboBox>(editor, "categoryCombo")->isEnabled(), c.comboEnabled);
        EXPECT_EQ(Find<QLineEdit>(editor, "newCategoryEdit")->isEnabled(), c.newEnabled);
        EXPECT_EQ(Find<QRadioButton>(editor, "existingButton")->isEnabled(), c.existingEnabled);
        EXPECT_EQ(editor.Category(), c.category);
    }
}

TEST(EditSettingsDlg, AnswersTheChosenCategoryNameAndTrimmedDescription)
{
    EditSettingsDlg editor(nullptr, "Warm", "Mood", {"Film", "Mood"}, "Sunny", true);
    EXPECT_EQ(editor.windowTitle(), "Settings Properties");
    EXPECT_EQ(Find<QLineEdit>(editor, "nameEdit")->selectedText(), "Warm");
    Find<QLineEdit>(editor, "nameEdit")->setText("  Hot ");
    Find<QPlainTextEdit>(editor, "descriptionEdit")->setPlainText("\n  Bright and\nclear  \n");

    Find<QComboBox>(editor, "categoryCombo")->setCurrentIndex(0);
    EXPECT_EQ(editor.Category(), "Film");
    Find<QRadioButton>(editor, "newButton")->setChecked(true);
    EXPECT_FALSE(Find<QComboBox>(editor, "categoryCombo")->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>(editor, "newCategoryEdit")->isEnabled());
    Find<QLineEdit>(editor, "newCategoryEdit")->setText("Summer");
    EXPECT_EQ(editor.Category(), "Summer");
    Find<QRadioButton>(editor, "noneButton")->setChecked(true);
    EXPECT_EQ(editor.Category(), "");

    EXPECT_EQ(editor.Name(), "  Hot ");
    EXPECT_EQ(editor.Description(), "Bright and\nclear");
}

TEST(EditSettingsDlg, AnEmptyNameKeepsTheEditorOpen)
{
    RecordingDialogService dialogs;
    EditSettingsDlg editor(nullptr, "", "", {}, "", true);
    editor.show();

    QTest::mouseClick(Find<QPushButton>(editor, "okButton"), Qt::LeftButton);
    EXPECT_EQ(dialogs.criticals, QStringList("The Name cannot be empty"));
    EXPECT_EQ(dialogs.titles, QStringList("Ombrel"));
    EXPECT_TRUE(editor.isVisible());

    // Spaces are a name.
    Find<QLineEdit>(editor, "nameEdit")->setText(" ");
    QTest::mouseClick(Find<QPushButton>(editor, "okButton"), Qt::LeftButton);
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_FALSE(editor.isVisible());
}

// A setting whose description is longer than any reader takes would be saved and then never
// listed again: the editor stays open and says so instead. Spaces around it do not count.
TEST(EditSettingsDlg, ADescriptionLongerThanASettingHoldsKeepsTheEditorOpen)
{
    const int longest = SettingXml::MaximumDescriptionLength;
    const struct
    {
        QString description;
        bool accepted;
    } cases[] = {
        {QString(longest, 'd'), true},
        {"  \n" + QString(longest, 'd') + "\n ", true},
        {QString(longest + 1, 'd'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description.size());
        RecordingDialogService dialogs;
        EditSettingsDlg editor(nullptr, "Warm", "", {}, "", true);
        editor.show();
        Find<QPlainTextEdit>(editor, "descriptionEdit")->setPlainText(c.description);
        QTest::mouseClick(Find<QPushButton>(editor, "okButton"), Qt::LeftButton);
        EXPECT_EQ(editor.isVisible(), !c.accepted);
        EXPECT_EQ(dialogs.criticals,
                  c.accepted ? QStringList()
                             : QStringList(QString("The description cannot be longer than %1 characters").arg(longest)));
        EXPECT_EQ(Find<QPlainTextEdit>(editor, "descriptionEdit")->toPlainText(), c.description);
    }
}

// The setting is saved in a file named after its category and name, written first under a
// temporary name ten bytes longer; one the folder cannot take would fail only after the
// editor closed, losing what was typed. The editor stays open and says why, counting the
// bytes the name takes on disk, escapes and letters outside ASCII too.
TEST(EditSettingsDlg, ANameTooLongForAFileNameKeepsTheEditorOpen)
{
    const QString letterE = QString(QChar(0xE9));
    const struct
    {
        const char* what;
        QString name;
        QString category; // a new category
        int bytes;        // of the file name; at most 245 is accepted (255 while it is written)
    } cases[] = {
        {"the longest plain name", QString(241, 'a'), "", 245},
        {"a letter more", QString(242, 'a'), "", 246},
        {"a 247-byte file name", QString(243, 'a'), "", 247},
        {"the longest name the old check let pass", QString(251, 'a'), "", 255},
        {"quotes and slashes take three bytes each", QString("Q\"/x").repeated(50), "", 404},
        {"the category and two underscores count", QString(235, 'a'), "Film", 245},
        {"a longer category", QString(235, 'a'), "Films", 246},
        {"letters outside ASCII take two bytes", letterE.repeated(121), "", 246},
        {"118 letters outside ASCII in a category", letterE.repeated(118), "Films", 247},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDialogService dialogs;
        EditSettingsDlg editor(nullptr, c.name, c.category, {}, "", true);
        editor.show();
        QTest::mouseClick(Find<QPushButton>(editor, "okButton"), Qt::LeftButton);
        const bool accepted = c.bytes <= 245;
        EXPECT_EQ(editor.isVisible(), !accepted);
        EXPECT_EQ(dialogs.criticals,
                  accepted ? QStringList()
                           : QStringList(QString("The name is too long: the setting's file name, made of its category "
                                                 "and name, takes %1 bytes, and %2 while it is written, and a file "
                                                 "name can take 255 at most. Shorten the name or the category (each "
                                                 "of \\ / : * ? \" ' < > | takes three or four bytes, a letter "
                                                 "outside English two or more).")
                                             .arg(c.bytes)
                                             .arg(c.bytes + 10)));
        EXPECT_EQ(editor.Name(), c.name) << "what the user typed stays to be shortened";
    }
}

TEST(EditSettingsDlg, TheCategoryGroupCanBeHidden)
{
    EditSettingsDlg shown(nullptr, "Warm", "", {}, "", true);
    EditSettingsDlg hidden(nullptr, "Warm", "", {}, "", false);
    EXPECT_FALSE(Find<QGroupBox>(shown, "categoryGroup")->isHidden());
    EXPECT_TRUE(Find<QGroupBox>(hidden, "categoryGroup")->isHidden());
}

} // namespace
