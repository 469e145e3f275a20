#include "InProcessUninstall.h"

#include "UninstallSandbox.h"
#include "uninstaller/root/ProductUninstaller.h"

LocalUserPart SandboxUserPart(const UninstallSandbox& sandbox)
{
    const UninstallFolders folders = sandbox.Folders();
    return LocalUserPart(folders.userSettings, folders.userData, QString());
}

UninstallReport UninstallInProcess(const UninstallSandbox& sandbox, const QString& product)
{
    LocalUserPart user = SandboxUserPart(sandbox);
    return ProductUninstaller(sandbox.Folders(), user).UninstallProduct(product);
}
