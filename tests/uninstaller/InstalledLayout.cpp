#include "InstalledLayout.h"

#include "UninstallSandbox.h"

namespace {

const QString Installation = QStringLiteral("Software/Caskel/Ombrel/installation");
const QString SecondComponent = QStringLiteral("Software/Brevane/Shared Components/Trundel");
const QString ComponentFiles = QStringLiteral("Software/Brevane/Shared Components/Quindle 3");

} // namespace

void InstallOmbrel(const UninstallSandbox& sandbox)
{
    for (const PlaceAfterUninstall& place : PlacesAfterUninstall()) {
        const QString path = QString::fromLatin1(place.path);
        if (path.endsWith(QLatin1Char('/')))
            sandbox.MakeFolder(path);
        else if (!path.startsWith(QStringLiteral("prefix/bin/")))
            sandbox.MakeFile(path);
    }
    sandbox.MakeLink("prefix/bin/brevane-uninstall", sandbox.Path("prefix/lib/Caskel/Ombrel/brevane-uninstall"));

    SettingsRegistry registry = sandbox.Registry();
    const RegistryRoot system = RegistryRoot::LocalMachine;
    const RegistryRoot user = RegistryRoot::CurrentUser;
    registry.WriteRegistryText(system, Installation, "StandalonePath32", sandbox.Path("prefix/lib/Caskel/Ombrel"));
    registry.WriteRegistryText(system, Installation + "/shortcuts", "Uninstall",
                               sandbox.Path("prefix/bin/brevane-uninstall"));
    registry.WriteRegistryText(system, Installation + "/shortcuts", "Launcher",
                               sandbox.Path("prefix/share/applications/ombrel.desktop"));
    registry.WriteRegistryText(system, Installation + "/hosts/Editor", "PluginPath",
                               sandbox.Path("prefix/lib/Editor/Plug-ins/Ombrel"));

    registry.WriteRegistryText(system, SecondComponent, "Ombrel", sandbox.Path("prefix/lib/Brevane/Trundel"));

    const QString files = QStringLiteral("prefix/lib/Brevane/Quindle 3/");
    registry.WriteRegistryText(user, ComponentFiles, "Legacy", sandbox.Path(files + "legacy.so"));
    registry.WriteRegistryText(user, ComponentFiles + "/Ombrel", "1", sandbox.Path(files + "ombrel-only.so"));
    registry.WriteRegistryText(user, ComponentFiles + "/Ombrel", "2", sandbox.Path(files + "shared.so"));
    registry.WriteRegistryText(user, ComponentFiles + "/Vellum", "1", sandbox.Path(files + "shared.so"));
    registry.WriteRegistryText(user, ComponentFiles + "/Vellum", "2", sandbox.Path(files + "vellum-only.so"));
}

const std::vector<PlaceAfterUninstall>& PlacesAfterUninstall()
{
    static const std::vector<PlaceAfterUninstall> places = {
        // Shared data: the manual goes, so do setting files and images one level down
        // (names matched without case); hidden names, dot folders, other files and
        // anything deeper stay, and a subfolder goes only once emptied.
        {"prefix/share/Caskel/Ombrel/Product Manual.pdf", false},
        {"prefix/share/Caskel/Ombrel/UPPER.PDF", false},
        {"prefix/share/Caskel/Ombrel/.hidden.pdf", true},
        {"prefix/share/Caskel/Ombrel/Styles.txt", true},
        {"prefix/share/Caskel/Ombrel/ColorFilm/Warm.f1s", false},
        {"prefix/share/Caskel/Ombrel/ColorFilm/Cool.F1S", false},
        {"prefix/share/Caskel/Ombrel/ColorFilm/.draft.f1s", true},
        {"prefix/share/Caskel/Ombrel/ColorFilm/readme.txt", true},
        {"prefix/share/Caskel/Ombrel/ColorFilm/Deeper/Old.f1s", true},
        {"prefix/share/Caskel/Ombrel/Textures/Grain.png", false},
        {"prefix/share/Caskel/Ombrel/Textures/Leak.jpg", false},
        {"prefix/share/Caskel/Ombrel/Textures/Paper.jpeg", false},
        {"prefix/share/Caskel/Ombrel/Textures/", false},
        {"prefix/share/Caskel/Ombrel/Frames/Inner/Frame.png", true},
        {"prefix/share/Caskel/Ombrel/.cache/Thumb.png", true},
        {"prefix/share/Caskel/Ombrel/Empty/", true},
        {"prefix/share/Caskel/Ombrel/", true},
        // The program folder goes whole, hidden entries included.
        {"prefix/lib/Caskel/Ombrel/brevane-uninstall", false},
        {"prefix/lib/Caskel/Ombrel/data/Textures/Frames/Edge.png", false},
        {"prefix/lib/Caskel/Ombrel/.state/last", false},
        {"prefix/lib/Caskel/Ombrel/", false},
        {"prefix/lib/Caskel/", true},
        // The second shared component goes with its last user.
        {"prefix/lib/Brevane/Trundel/trundel.so", false},
        {"prefix/lib/Brevane/Trundel/", false},
        // The preset is Ombrel's alone.
        {"home/.local/share/Adobe/Lightroom/External Editor Presets/Ombrel.lrtemplate", false},
        {"home/.local/share/Adobe/Lightroom/External Editor Presets/Vellum.lrtemplate", true},
        // Shared-component files: only those no other product lists.
        {"prefix/lib/Brevane/Quindle 3/ombrel-only.so", false},
        {"prefix/lib/Brevane/Quindle 3/shared.so", true},
        {"prefix/lib/Brevane/Quindle 3/vellum-only.so", true},
        {"prefix/lib/Brevane/Quindle 3/legacy.so", true},
        // Shortcuts: the link goes, never what it points at (that went with the program folder).
        {"prefix/bin/brevane-uninstall", false},
        {"prefix/share/applications/ombrel.desktop", false},
        {"prefix/share/applications/other.desktop", true},
        // Plug-in folders.
        {"prefix/lib/Editor/Plug-ins/Ombrel/ombrel-plugin.so", false},
        {"prefix/lib/Editor/Plug-ins/Ombrel/", false},
        {"prefix/lib/Editor/Plug-ins/Other/other-plugin.so", true},
        // Nothing of the user's own.
        {"home/.local/share/Caskel/Ombrel/My Look.f1s", true},
        {"outside/keep.txt", true},
    };
    return places;
}
