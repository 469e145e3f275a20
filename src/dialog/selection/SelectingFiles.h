#pragma once

#include <QWidget>

class QRadioButton;

// The choice every output dialog (save to disk, the uploads) offers first: every photo of
// the host's list, or only those selected in the strip, each with its count. The widget
// only shows the choice; its owner keeps the selected ids, stores the choice and picks the
// ids by allRadio when the run starts. GUI thread.
class SelectingFiles : public QWidget
{
    Q_OBJECT

public:
    // selectedCount: how many ids the owner's selection holds. Made without a parent: the
    // owner's layout adopts it.
    explicit SelectingFiles(int selectedCount);

    // Checks the selected-photos choice when processSelection is true, else all photos.
    void SetProcessSelection(bool processSelection);

    QRadioButton* selectedRadio = nullptr;
    QRadioButton* allRadio = nullptr;

private slots:
    // Writes both choices' counts from the host's list as it is now.
    void ShowCounts();

private:
    int selectedCount;
};
