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
    // The counts read as the user sees them in the strip; the texts are not translated, so
    // the one photo of a list is told in the singular here.
    const int count = HostImageCount();
    const QString selected = count == 1 ? QStringLiteral("%1 selected out of %2 picture")
                                        : QStringLiteral("%1 selected out of %2 pictures");
    selectedRadio = new QRadioButton(selected.arg(selectedCount).arg(count), this);
    allRadio = new QRadioButton(count == 1 ? QStringLiteral("The 1 picture") : QStringLiteral("All %1 pictures").arg(count),
                                this);
    layout->addWidget(selectedRadio);
    layout->addWidget(allRadio);
}

void SelectingFiles::SetProcessSelection(bool processSelection)
{
    // Both are set: before either is checked, auto-exclusion has nothing to clear.
    selectedRadio->setChecked(processSelection);
    allRadio->setChecked(!processSelection);
}
