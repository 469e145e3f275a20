#include "dialog/selection/SelectingFiles.h"

#include <QRadioButton>
#include <QVBoxLayout>

#include "bridge/GeneralFilter.h"
#include "output/host/IHostAdapter.h"

namespace {

// The number of photos in the host's list; none without a live filter bridge.
int HostImageCount()
{
    IHostAdapter* host = CurrentHost();
    return host ? host->GetImageIds().size() : 0;
}

} // namespace

SelectingFiles::SelectingFiles(int selectedCount) : QWidget(nullptr), selectedCount(selectedCount)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    selectedRadio = new QRadioButton(this);
    allRadio = new QRadioButton(this);
    layout->addWidget(selectedRadio);
    layout->addWidget(allRadio);
    ShowCounts();
    // Photos handed to the program while the dialog is open (a second start's, a drop's)
    // are among all of its photos when a run begins: the count says so.
    IHostAdapter* host = CurrentHost();
    if (host && host->IsStandalone())
        connect(host->GetQObject(), SIGNAL(FilesAdded(QList<int>)), this, SLOT(ShowCounts()));
}

void SelectingFiles::ShowCounts()
{
    // The counts read as the user sees them in the strip; the texts are not translated, so
    // the one photo of a list is told in the singular here.
    const int count = HostImageCount();
    const QString selected = count == 1 ? QStringLiteral("%1 selected out of %2 picture")
                                        : QStringLiteral("%1 selected out of %2 pictures");
    selectedRadio->setText(selected.arg(selectedCount).arg(count));
    allRadio->setText(count == 1 ? QStringLiteral("The 1 picture") : QStringLiteral("All %1 pictures").arg(count));
}

void SelectingFiles::SetProcessSelection(bool processSelection)
{
    // Both are set: before either is checked, auto-exclusion has nothing to clear.
    selectedRadio->setChecked(processSelection);
    allRadio->setChecked(!processSelection);
}
