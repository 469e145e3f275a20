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

// The most bytes one name in a folder may take on the file systems the program runs on.
constexpr int MostFileNameBytes = 255;

// How many bytes the file name of a setting of that category and name takes on disk: an
// escaped character takes three or four, a letter outside ASCII two or more.
int SettingFileNameBytes(const QString& category, const QString& name);
