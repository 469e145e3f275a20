#pragma once

#include <QString>

class QWidget;

// The file steps that saving, editing, exporting and dragging settings share, with the
// questions and messages they show (titled with the product name).

// Asks before a file at path is replaced by the setting called name. False only when such
// a file exists and the user refuses.
bool ConfirmSettingReplace(QWidget* parent, const QString& path, const QString& name);

// Removes the file at path. False, after telling the user, only when the file exists and
// cannot be removed; a missing file counts as removed.
bool DeleteSettingFile(QWidget* parent, const QString& path);

// Copies a setting file byte for byte. The target is replaced only once the whole copy is
// on disk, so a failed copy leaves a file already there as it was. False on any failure.
bool CopySettingFile(const QString& sourcePath, const QString& targetPath);
