/*
 * Builds a fixed-size form for a setting's texts, checks them when OK is pressed, and hands them
 * back through getters that read the widgets directly. The constructor creates the fields, then
 * picks the category button that matches the category passed in. From then on the checked radio
 * button alone decides which category field counts. Pressing OK runs the checks in accept(), and a
 * failed one shows a message and leaves the dialog open with the typed texts intact. The settings
 * folder used by the last check comes from a setter, so it has to be set before the user can press
 * OK.
 */
#include "settings/editor/EditSettingsDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "application/BaseGraphicsApplication.h"
#include "application/HostDialogService.h"
#include "application/display/PlaceOverParent.h"
#include "filters/SettingFilePath.h"
#include "filters/SettingXml.h"

namespace {

// The description stays a few lines high, so the editor keeps a compact fixed size.
constexpr int DescriptionMaximumHeight = 70;

} // namespace

// The widgets are made without a parent; adding them to the grid makes them children of the
// dialog, which then frees them.
EditSettingsDlg::EditSettingsDlg(QWidget* parent, const QString& name, const QString& category,
                                 const QStringList& categories, const QString& description, bool showCategory)
    : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(tr("Settings Properties"));

    auto* grid = new QGridLayout(this);
    // The window follows the layout's size hint and cannot be resized by the user, so it also
    // shrinks when the category group is hidden.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    nameEdit = new QLineEdit(name);
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    nameEdit->setToolTip(tr("You can edit the setting name here.\nThe setting name is displayed on the Settings tab."));
    grid->addWidget(new QLabel(tr("Setting Name:    ")), 0, 0);
    grid->addWidget(nameEdit, 0, 2, 1, 3);

    QWidget* categoryGroup = CreateCategoryGroup(categories);
    grid->addWidget(categoryGroup, 1, 0, 1, 5);

    descriptionEdit = new QPlainTextEdit(description);
    descriptionEdit->setObjectName(QStringLiteral("descriptionEdit"));
    descriptionEdit->setMaximumHeight(DescriptionMaximumHeight);
    descriptionEdit->setToolTip(tr("Enter the description of your setting here. It will be displayed as a tooltip\n"
                                   "when you hover your mouse over the setting on the Settings tab."));
    // Level with the description's first line rather than the middle of the box.
    grid->addWidget(new QLabel(tr("Description:     ")), 5, 0, Qt::AlignTop);
    grid->addWidget(descriptionEdit, 5, 2, 1, 3);

    auto* okButton = new QPushButton(tr("OK"));
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(tr("Cancel"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(okButton, &QPushButton::clicked, this, &EditSettingsDlg::accept);
    connect(cancelButton, &QPushButton::clicked, this, &EditSettingsDlg::reject);
    grid->addWidget(okButton, 7, 3);
    grid->addWidget(cancelButton, 7, 4);

    // Needs the radio buttons, their connections and the filled combo box, so it runs after
    // CreateCategoryGroup.
    ChooseInitialCategory(category);
    // Hiding the group does not change its state: Category() still returns the category passed in.
    // The call comes after the group has joined the grid, since showing a widget without a parent
    // would open it as a window of its own.
    categoryGroup->setVisible(showCategory);

    nameEdit->setFocus();
    // With the whole name selected, typing replaces it at once.
    nameEdit->selectAll();
}

void EditSettingsDlg::showEvent(QShowEvent* event)
{
    PlaceOverParent(*this);
    QDialog::showEvent(event);
}

// Returns the group without a parent; the caller puts it in a layout that takes ownership. No
// radio button is checked yet, which is left to ChooseInitialCategory.
QWidget* EditSettingsDlg::CreateCategoryGroup(const QStringList& categories)
{
    auto* group = new QGroupBox(tr("Category"));
    group->setObjectName(QStringLiteral("categoryGroup"));
    group->setToolTip(tr("You can change the category using these controls. You can select\n"
                         "None, use one of the existing categories or create a new one."));
    noneButton = new QRadioButton(tr("None"));
    noneButton->setObjectName(QStringLiteral("noneButton"));
    existingButton = new QRadioButton(tr("Existing"));
    existingButton->setObjectName(QStringLiteral("existingButton"));
    newButton = new QRadioButton(tr("New"));
    newButton->setObjectName(QStringLiteral("newButton"));
    categoryCombo = new QComboBox;
    categoryCombo->setObjectName(QStringLiteral("categoryCombo"));
    categoryCombo->addItems(categories);
    newCategoryEdit = new QLineEdit;
    newCategoryEdit->setObjectName(QStringLiteral("newCategoryEdit"));

    auto* grid = new QGridLayout(group);
    grid->addWidget(noneButton, 0, 0);
    grid->addWidget(existingButton, 1, 0);
    grid->addWidget(categoryCombo, 1, 1, 1, 3);
    grid->addWidget(newButton, 2, 0);
    grid->addWidget(newCategoryEdit, 2, 1, 1, 3);

    // Only the field of the chosen kind of category can be edited.
    connect(noneButton, &QRadioButton::toggled, this, [this](bool on) {
        // A change of choice emits toggled from two buttons, the one switched off and the one
        // switched on; only the latter sets the fields, so the order of the signals does not
        // matter.
        if (on) {
            categoryCombo->setEnabled(false);
            newCategoryEdit->setEnabled(false);
        }
    });
    connect(existingButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            categoryCombo->setEnabled(true);
            newCategoryEdit->setEnabled(false);
        }
    });
    connect(newButton, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            categoryCombo->setEnabled(false);
            newCategoryEdit->setEnabled(true);
        }
    });

    // With nothing to pick from, "Existing" cannot be chosen, which leaves "None" and "New".
    if (categories.isEmpty()) {
        categoryCombo->setEnabled(false);
        existingButton->setEnabled(false);
    }
    return group;
}

// Checking a button here also enables the matching field through the toggled connections. With
// "Color" and "Film" on offer, "Film" checks "Existing" at index 1, "Grain" checks "New" with that
// text filled in, and an empty category checks "None".
void EditSettingsDlg::ChooseInitialCategory(const QString& category)
{
    // findText matches whole text and case by default, so "film" does not find "Film" and is
    // treated as new.
    const int existing = category.isEmpty() ? -1 : categoryCombo->findText(category);
    if (existing >= 0) {
        existingButton->setChecked(true);
        categoryCombo->setCurrentIndex(existing);
    } else if (!category.isEmpty()) {
        newButton->setChecked(true);
        newCategoryEdit->setText(category);
    } else {
        noneButton->setChecked(true);
        categoryCombo->setCurrentIndex(0);
    }
}

QString EditSettingsDlg::Name() const
{
    return nameEdit->text();
}

// A field that is disabled keeps its text, so the buttons are asked first. "New" with an empty
// field gives the same result as "None".
QString EditSettingsDlg::Category() const
{
    if (existingButton->isChecked())
        return categoryCombo->currentText();
    if (newButton->isChecked())
        return newCategoryEdit->text();
    return QString();
}

QString EditSettingsDlg::Description() const
{
    return descriptionEdit->toPlainText().trimmed();
}

// The checks run in order and stop at the first failure, so the user sees one message at a time.
void EditSettingsDlg::accept()
{
    if (nameEdit->text().isEmpty()) {
        HostDialogService::Current().ShowCritical(this, BaseGraphicsApplication::ProductName(),
                                                  tr("The Name cannot be empty"));
        return;
    }
    // Every reader refuses a setting with a longer description, so saved it would be lost.
    if (Description().size() > SettingXml::MaximumDescriptionLength) {
        HostDialogService::Current().ShowCritical(
            this, BaseGraphicsApplication::ProductName(),
            tr("The description cannot be longer than %1 characters").arg(SettingXml::MaximumDescriptionLength));
        return;
    }
    // The setting is saved in a file named after its category and name: one the file
    // system refuses would fail only once the editor had closed, and lose what was typed.
    const QString refused = WhySettingNameRefused(Category(), Name(), settingsFolder);
    if (!refused.isEmpty()) {
        HostDialogService::Current().ShowCritical(this, BaseGraphicsApplication::ProductName(), refused);
        return;
    }
    // Reached only when each check has passed; this closes the dialog with the accepted result.
    QDialog::accept();
}

void EditSettingsDlg::grabFocus()
{
    // Keyboard input reaches the name field only while its window is the active one.
    activateWindow();
    nameEdit->setFocus();
}
