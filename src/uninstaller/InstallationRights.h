#pragma once

class UninstallFolders;

// Whether this process may change what an installation put in place: root may; anyone
// else needs write access to the system-wide settings store and to the shared data
// location (for installations into a prefix of their own).
bool HasInstallationRights(const UninstallFolders& folders);
