#pragma once

#include <QString>
#include <cstddef>
#include <functional>

// A real full disk: runs work on a thread of its own whose mount namespace is private, with
// a tmpfs of the given size mounted on folder (which must exist), gone with the thread.
// False, without running work, where the system does not allow it (an ordinary user, no
// mount namespaces): the caller runs the test again in a user namespace (RunAgainInUserNamespace).
bool RunOnSmallTmpfs(const QString& folder, std::size_t bytes, const std::function<void()>& work);
