#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

// The setting editor: a setting's name, its category (none, one the tree already has, or a
// new one) and its description. Saving the current parameters and editing a user setting
// both run it modally and read the edited texts back when it was accepted.
class EditSettingsDlg : public QDialog
{
    Q_OBJECT

public:
    // categories: the categories offered under "Existing", in the order shown. Without
    // showCategory the category group is hidden.
    EditSettingsDlg(QWidget* parent, const QString& name, const QString& category, const QStringList& categories,
                    const QString& description, bool showCategory);

    // The edited texts: the name as typed, the chosen category (empty for none), the
    // description without leading and trailing white space.
    QString Name() const;
    QString Category() const;
    QString Description() const;
    // The filter's folder of user settings, where the edited setting is written: its
    // name is judged for it (WhySettingNameRefused).
    void SetSettingsFolder(const QString& folder) { settingsFolder = folder; }

public slots:
    // Refuses an empty name with a message and keeps the editor open.
    void accept() override;
    // Brings the editor to the front with the name field focused.
    void grabFocus();

protected:
    // Opens over the window it was called from.
    void showEvent(QShowEvent* event) override;

private:
    QWidget* CreateCategoryGroup(const QStringList& categories);
    void ChooseInitialCategory(const QString& category);

    QRadioButton* noneButton = nullptr;
    QRadioButton* existingButton = nullptr;
    QRadioButton* newButton = nullptr;
    QComboBox* categoryCombo = nullptr;
    QLineEdit* newCategoryEdit = nullptr;
    QLineEdit* nameEdit = nullptr;
    QPlainTextEdit* descriptionEdit = nullptr;
    QString settingsFolder;
};
