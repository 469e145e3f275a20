#pragma once

#include "host/window/MainWindow.h"

class QPushButton;

// The product's main window: kept off the screen, it starts the product's own dialog by
// itself as soon as the event loop runs, with or without photos. What the user sees is
// that dialog, which has this window as its parent.
class ProductMainWindow : public MainWindow
{
    Q_OBJECT

public:
    explicit ProductMainWindow(StandaloneHostAdapter* adapter);

public slots:
    void AddedFilesFromCommandLine() override;
    void OnRunOmbrelSelected();
    void OnRunColorFilmSelected();
    void autorunIfAutomated();

private:
    QPushButton* runOmbrelButton = nullptr;
    QPushButton* runColorFilmButton = nullptr;
};
