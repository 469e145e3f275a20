#pragma once

// The filter window's compiled-in images (tool icons, cursors, split-view icons, thumbnail
// frames) under ":/". The filter bridge registers them for as long as it lives.
void RegisterFilterWindowResources();
void UnregisterFilterWindowResources();
