#pragma once

#include <QString>

// Where photos are saved until the user picks another folder: the desktop folder the
// user's XDG settings name (translated names included) where it exists, else the pictures
// folder where that exists, else the desktop folder all the same, which the first save
// makes. Many Linux desktops, and every home without a desktop session, have no desktop
// folder at all.
QString DefaultSaveFolder();

// Makes folder when it is the default save folder and missing, so that a save into the
// default never fails for a folder the user never chose. A folder the user chose is left
// alone: its absence is an error worth telling.
void MakeDefaultSaveFolderIfMissing(const QString& folder);
