#pragma once

// Tells the filter bridge that the product's own window runs the product filter (type 2),
// and the window's save and upload keys which dialogs they open. Called once at start-up,
// before any filter runs.
void RegisterProductDialog();
