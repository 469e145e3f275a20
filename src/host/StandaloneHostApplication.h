#pragma once

#include "application/BaseGraphicsApplication.h"
#include "host/StandaloneHostAdapter.h"

class MainWindow;

// The stand-alone program's application object: the base's names, folders, style sheet
// and translation, with the host that keeps the run's photos, and the photos that reach
// the running program through file-open events.
class StandaloneHostApplication : public BaseGraphicsApplication
{
    Q_OBJECT

public:
    StandaloneHostApplication(int& argc, char** argv);
    // Stops the preview pyramid's pool work before the host that owns it goes.
    ~StandaloneHostApplication() override;

    // The main window once it exists (not owned), or null: it receives file-open events'
    // photos and shows the host's progress.
    void SetMainWindow(MainWindow* window);

    bool event(QEvent* event) override;

    StandaloneHostAdapter hostAdapter;

private:
    MainWindow* mainWindow = nullptr;
};
