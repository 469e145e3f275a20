/*
 * Adds two start buttons to the base window and begins a filter run without waiting for a click.
 * The constructor ties the buttons' visibility to the base's states and posts autorunIfAutomated,
 * which calls RunFilter once the event loop serves it. The two button slots reach the same
 * RunFilter, each with its own filter type.
 */
#include "host/window/ProductMainWindow.h"

#include <QLayout>
#include <QPushButton>
#include <QState>
#include <QTimer>

#include "application/BaseGraphicsApplication.h"

namespace {

constexpr int ProductFilterType = 2;
constexpr int ColorFilmFilterType = 1;

} // namespace

ProductMainWindow::ProductMainWindow(StandaloneHostAdapter* adapter) : MainWindow(adapter)
{
    setWindowIcon(BaseGraphicsApplication::ApplicationIcon());
    runOmbrelButton = new QPushButton(tr("Run Ombrel"));
    runOmbrelButton->setObjectName(QStringLiteral("runOmbrelButton"));
    runColorFilmButton = new QPushButton(tr("Run Color Film"));
    runColorFilmButton->setObjectName(QStringLiteral("runColorFilmButton"));
    for (QPushButton* button : {runOmbrelButton, runColorFilmButton}) {
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setMinimumSize(150, 0);
        centralWidget()->layout()->addWidget(button);
        centralWidget()->layout()->setAlignment(button, Qt::AlignHCenter);
        // The states set these values when they are entered, so the buttons leave the screen when
        // the dialog comes up. The base constructor must have made the states and the central
        // layout by now: they are used here unchecked.
        initialState->assignProperty(button, "visible", true);
        dialogState->assignProperty(button, "visible", false);
        processingState->assignProperty(button, "visible", false);
    }
    connect(runOmbrelButton, &QPushButton::clicked, this, &ProductMainWindow::OnRunOmbrelSelected);
    connect(runColorFilmButton, &QPushButton::clicked, this, &ProductMainWindow::OnRunColorFilmSelected);
    // After the state machine's start, which the base posted: the run begins in the
    // initial state.
    QTimer::singleShot(0, this, &ProductMainWindow::autorunIfAutomated);
    // Shown, the window counts as visible for the toolkit but puts nothing on the screen.
    setAttribute(Qt::WA_DontShowOnScreen);
}

void ProductMainWindow::AddedFilesFromCommandLine()
{
    // A state applies its assignments only on entry, so hide() is needed as well for a state the
    // machine is already in.
    initialState->assignProperty(runOmbrelButton, "visible", false);
    runOmbrelButton->hide();
    runColorFilmButton->hide();
    MainWindow::AddedFilesFromCommandLine();
}

void ProductMainWindow::OnRunOmbrelSelected()
{
    RunFilter(ProductFilterType);
}

void ProductMainWindow::OnRunColorFilmSelected()
{
    RunFilter(ColorFilmFilterType);
}

void ProductMainWindow::autorunIfAutomated()
{
    // The flag is read when the timer fires, so a change made after construction still counts.
    if (automated)
        RunFilter(ProductFilterType);
}
