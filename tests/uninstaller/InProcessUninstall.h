#pragma once

#include <QString>

#include "uninstaller/files/UninstallReport.h"
#include "uninstaller/user/LocalUserPart.h"

class UninstallSandbox;

// The user's part of the sandbox's session, run in this process beside the root part's
// steps: the messages go to the installed dialogs (RecordingUninstallerDialogs), the user's
// steps to the sandbox's home.
LocalUserPart SandboxUserPart(const UninstallSandbox& sandbox);

// Uninstalls product from the sandbox with both parts in this process; the report of the
// whole uninstall.
UninstallReport UninstallInProcess(const UninstallSandbox& sandbox, const QString& product);
