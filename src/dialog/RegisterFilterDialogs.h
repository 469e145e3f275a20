#pragma once

// Tells the filter bridge which dialog class runs each film filter: 0 the black-and-white
// film, 1 the colour film. Called once at start-up, before any filter runs; the product's
// own dialog (type 2) is registered by the product window.
void RegisterFilterDialogs();
