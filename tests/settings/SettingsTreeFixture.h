#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "bridge/GeneralFilter.h"
#include "filters/SettingXml.h"
#include "host/StandaloneHostAdapter.h"
#include "parameters/ParameterCodes.h"
#include "settings/editor/EditSettingsDlg.h"
#include "settings/editor/StoreSettingTexts.h"
#include "settings/trees/SettingsTreeWidget.h"
#include "support/AnswerSettingEditor.h"
#include "support/ApplicationDataFolders.h"
#include "support/QtPrinters.h"
#include "support/RecordingDialogService.h"
#include "support/SettingsSandbox.h"

// A product filter over the stand-alone host, with private factory and user settings
// folders, the settings store in a sandbox and message boxes recorded: what a settings tree
// needs to list, load and write settings.
class SettingsTreeFixture : public ::testing::Test
{
protected:
    static constexpr int ProductFilterType = 2;

    SettingsTreeFixture()
    {
        QDir().mkpath(FactoryFolder());
        QDir().mkpath(UserFolder());
    }

    QString FactoryFolder() const { return folders.SharedProgramFolder() + "/ColorFilm"; }
    QString UserFolder() const { return folders.UserProgramFolder() + "/ColorFilm"; }

    // Writes a setting file of this product and filter in the system's language; its grain
    // strength tells settings apart once loaded.
    static QString WriteSetting(const QString& path, const QString& name, const QString& category,
                                const QString& description = QString(), double grain = 10,
                                const QString& filterName = QStringLiteral("ColorFilm"))
    {
        ParameterMap map;
        StoreSettingTexts(map, name, category, description);
        map.insert(ParameterCodes::GrainStrength, grain);
        EXPECT_TRUE(SettingXml::WriteFile(path, map, filterName)) << path.toStdString();
        return path;
    }
    QString Factory(const QString& file, const QString& name, const QString& category = QString(),
                    const QString& description = QString(), double grain = 10) const
    {
        return WriteSetting(FactoryFolder() + "/" + file, name, category, description, grain);
    }
    QString User(const QString& file, const QString& name, const QString& category = QString(),
                 const QString& description = QString(), double grain = 10) const
    {
        return WriteSetting(UserFolder() + "/" + file, name, category, description, grain);
    }

    // The tree as the user reads it: categories as "[name]", their settings indented.
    static QStringList Rows(const QTreeWidget& tree)
    {
        QStringList rows;
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = tree.topLevelItem(i);
            if (item->childCount() == 0) {
                rows << item->text(0);
                continue;
            }
            rows << "[" + item->text(0) + "]";
            for (int j = 0; j < item->childCount(); ++j)
                rows << "  " + item->child(j)->text(0);
        }
        return rows;
    }

    static QString PathOf(const QTreeWidgetItem* item) { return item->data(0, Qt::UserRole).toString(); }
    static QString Selected(const QTreeWidget& tree)
    {
        return tree.currentItem() ? tree.currentItem()->text(0) : QString();
    }

    QVariant Current(int code) const { return bridge.currentParameters.value(code); }

    static void AnswerEditor(std::function<void(EditSettingsDlg&)> fill, bool accept = true)
    {
        AnswerSettingEditor(std::move(fill), accept);
    }

    // The editor's fields, found as the user finds them.
    static void Type(EditSettingsDlg& editor, const char* field, const QString& text)
    {
        editor.findChild<QLineEdit*>(QString::fromLatin1(field))->setText(text);
    }
    static void Check(EditSettingsDlg& editor, const char* button)
    {
        editor.findChild<QRadioButton*>(QString::fromLatin1(button))->setChecked(true);
    }
    static void Describe(EditSettingsDlg& editor, const QString& text)
    {
        editor.findChild<QPlainTextEdit*>(QStringLiteral("descriptionEdit"))->setPlainText(text);
    }

    // Shows a tree as the user sees it, so that its items have places on the screen.
    static void Show(SettingsTreeWidget& tree)
    {
        tree.resize(300, 400);
        tree.expandAll();
        tree.show();
    }

    // Right-clicks an item (empty space for null) and picks the menu entry of that text;
    // answers the entries of the menu that opened, none when none did.
    static QStringList RightClick(SettingsTreeWidget& tree, QTreeWidgetItem* item, const QString& entry = QString())
    {
        Show(tree);
        auto entries = std::make_shared<QStringList>();
        QTimer::singleShot(0, [entries, entry] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions()) {
                *entries << action->text();
                if (!entry.isEmpty() && action->text() == entry)
                    menu->setActiveAction(action);
            }
            QTest::keyClick(menu, entry.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
        });
        const QPoint position = item ? tree.visualItemRect(item).center() : QPoint(150, tree.viewport()->height() - 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, position, tree.viewport()->mapToGlobal(position));
        QApplication::sendEvent(tree.viewport(), &event);
        QApplication::processEvents();
        return *entries;
    }

    // Lets the tree's scheduled selection happen; however late its timer fires.
    static void WaitForScheduledSelection(const SettingsTreeWidget& tree)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !tree.SelectionScheduled(); }, 20000));
    }

    ApplicationDataFolders folders;
    SettingsSandbox sandbox;
    RecordingDialogService dialogs;
    StandaloneHostAdapter host;
    GeneralFilter bridge{&host, ProductFilterType};
};
