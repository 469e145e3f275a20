#pragma once

#include <QDialog>

// What the filter bridge knows of a filter dialog: a dialog that builds its window and
// restores its saved state when asked, just before it runs. The dialog classes live in
// the folders above the bridge and reach it through CreateFilterDialog's registration.
class RunnableFilterDialog : public QDialog
{
    Q_OBJECT

public:
    using QDialog::QDialog;

    // Builds the window, restores the saved state and the last setting, sets the title.
    // Called once, between construction and exec().
    virtual void InitializeDialog() = 0;
};
