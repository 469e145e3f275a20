#include "dialog/selection/SelectingFiles.h"

#include <QRadioButton>
#include <QVBoxLayout>

#include "bridge/GeneralFilter.h"
#include "output/IHostAdapter.h"

namespace {

// The number of photos in the host's list; none without a live filter bridge.
int HostImageCount()
{
    if (!CurrentGeneralFilter || !CurrentGeneralFilter->host)
        return 0;
    return CurrentGeneralFilter->host->GetImageIds().size();
}

} // namespace

SelectingFiles::SelectingFiles(int selectedCount) : QWidget(nullptr)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The counts read as the user sees them in the strip; the two texts are not translated.
    selectedRadio = new QRadioButton(QStringLiteral("%1 selected out of %2 pictures")
                                         .arg(selectedCount)
                                         .arg(HostImageCount()),
                                     this);
    allRadio = new QRadioButton(QStringLiteral("All %1 pictures").arg(HostImageCount()), this);
    layout->addWidget(selectedRadio);
    layout->addWidget(allRadio);
}

void SelectingFiles::SetProcessSelection(bool processSelection)
{
    // Both are set: before either is checked, auto-exclusion has nothing to clear.
    selectedRadio->setChecked(processSelection);
    allRadio->setChecked(!processSelection);
}
