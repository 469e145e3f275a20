#pragma once

#include <QString>
#include <vector>

class UninstallSandbox;

// Ombrel installed into a sandbox with everything the uninstall steps look at: shared
// data with files at several depths, the program folder, the second shared component
// used by Ombrel alone, an external-editor preset, shared-component files of which one
// is also listed by another product ("Vellum") and one comes from the older layout,
// shortcuts and a plug-in folder, with their settings.
void InstallOmbrel(const UninstallSandbox& sandbox);

// Where each installed place should end up after Ombrel is uninstalled.
struct PlaceAfterUninstall
{
    const char* path; // relative to the sandbox
    bool stays;
};
const std::vector<PlaceAfterUninstall>& PlacesAfterUninstall();
