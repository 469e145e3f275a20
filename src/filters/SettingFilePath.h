#pragma once

#include <QString>

// Where a setting of a category and name lives: folder, then the filter's class name,
// then "category__name.f1s" ("name.f1s" without a category). Characters that file systems
// refuse or read as separators are written as "-1-" to "-10-", so no name can reach
// outside the filter's folder.
QString SettingFilePath(const QString& category, const QString& name, const QString& folder,
                        const QString& filterClassName);
