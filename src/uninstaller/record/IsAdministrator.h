#pragma once

class UninstallFolders;

// Whether the run may go on: whether this process may change what an installation put
// in place. Root may; anyone else needs write access to the system-wide settings store
// and to the prefix (an installation into a prefix of the user's own).
bool IsAdministrator(const UninstallFolders& folders);
