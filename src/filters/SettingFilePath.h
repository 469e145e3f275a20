#pragma once

#include <QString>

// Where a setting of a category and name lives: folder, then the filter's class name,
// then "category__name.f1s" ("name.f1s" without a category). Characters that file systems
// refuse or read as separators are written as "-1-" to "-10-", so no name can reach
// outside the filter's folder.
QString SettingFilePath(const QString& category, const QString& name, const QString& folder,
                        const QString& filterClassName);

// The file name alone, escaped as above.
QString SettingFileName(const QString& category, const QString& name);

// How many bytes the file name of a setting of that category and name takes on disk: an
// escaped character takes three or four, a letter outside ASCII two or more.
int SettingFileNameBytes(const QString& category, const QString& name);

// Why a setting of that category and name cannot be written into settingsFolder (the
// filter's folder of user settings), in the user's words; empty when it can. The one check
// for saving, renaming and moving a setting into a category: it counts the name the file
// takes while it is written (AtomicFileReplacement) against what the folder takes, and a
// folder not made yet as the common limit.
QString WhySettingNameRefused(const QString& category, const QString& name, const QString& settingsFolder);
