#pragma once

#include <QString>

// Where the program's shared data lives is known to the filter bridge, which is built
// above the engine; it installs this query when it starts. The query must answer on any
// thread, because compositions are cleared inside the render's setup task.
using SharedDataFolderQuery = QString (*)();

void SetSharedDataFolderQuery(SharedDataFolderQuery query);

// The shared data folder followed by "/Textures/"; just "/Textures/" while no query is
// installed or the shared data folder is missing, so relative layer names fail as
// missing files instead of resolving somewhere unexpected.
QString TexturesFolder();
