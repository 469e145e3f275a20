/*
 * Judges paths by their text alone, without looking at the disk.
 */
#include "uninstaller/install/PrivateFolder.h"

namespace PrivateFolder {

bool Holds(const std::string& programFolder, const std::string& path)
{
    // The slash added below keeps "lib/.installing2" from counting as inside "lib/.installing".
    const std::string own = programFolder + "/" + Name;
    return path == own || path.compare(0, own.size() + 1, own + "/") == 0;
}

} // namespace PrivateFolder
