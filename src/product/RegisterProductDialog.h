#pragma once

// Tells the filter bridge that the product's own window runs the product filter (type 2),
// and the window's save key which dialog it opens. Called once at start-up, before any
// filter runs.
void RegisterProductDialog();
