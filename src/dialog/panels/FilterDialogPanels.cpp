// The filter dialog's building blocks of parameter pages: every film panel is one column
// of controls per tab, grouped in boxes, each control at least a fixed width.

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstring>

#include "bridge/GeneralFilter.h"
#include "controls/choice/CheckboxControl.h"
#include "controls/curves/ToneCurveControl.h"
#include "controls/slider/IntSliderControl.h"
#include "dialog/core/FilterDialog.h"
#include "dialog/panels/CreatePanelControl.h"
#include "dialog/panels/DependentControlRules.h"
#include "dialog/panels/PanelTable.h"
#include "dialog/panels/TabWidget.h"
#include "dialog/preview/Preview.h"
#include "output/host/IHostAdapter.h"
#include "parameters/ParameterCodes.h"

namespace {

// Page-wide widgets leave this much of the panel's width to the page's margins.
constexpr int PageWidthReserve = 10;
constexpr int GroupMargin = 8;
// The overall intensity never goes below a fifth: a filter at 0 would do nothing at all.
constexpr int LeastOutputIntensity = 20;
constexpr int MostOutputIntensity = 100;
// A page with many controls packs them closer.
constexpr int TightPageSpacing = 1;
constexpr int TightPageMargin = 1;

} // namespace

TabWidget* FilterDialog::AddParameterPage(const QString& title)
{
    auto* page = new TabWidget;
    settingsTabs->addTab(page, title);
    return page;
}

QGroupBox* FilterDialog::AddGroupBox(const QString& title, TabWidget* page)
{
    auto* group = new QGroupBox(title);
    group->setMinimumWidth(GetControlPanelWidth() - PageWidthReserve);
    page->Column()->addWidget(group);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(GroupMargin, GroupMargin, GroupMargin, GroupMargin);
    return group;
}

ParameterControl* FilterDialog::AddControlToPage(ParameterControl* control, TabWidget* page)
{
    RegisterControl(control);
    page->Column()->addWidget(control);
    control->setMinimumWidth(GetControlPanelWidth() - PageWidthReserve);
    return control;
}

ParameterControl* FilterDialog::AddControlToGroup(ParameterControl* control, QWidget* group)
{
    control->setMinimumWidth(GetControlWidth());
    RegisterControl(control);
    group->layout()->addWidget(control);
    return control;
}

void FilterDialog::AddCommonControls(TabWidget* page)
{
    newLayerCheckbox = new CheckboxControl(
        ParameterCodes::CreateNewLayer, tr("Output On New Layer"),
        tr("Put the output on a new layer above the current one. Turn this off when recording an action! "
           "(Photoshop only)."));
    AddControlToPage(newLayerCheckbox, page);
    // Still registered where the host cannot do it, so that loading a setting moves it.
    newLayerCheckbox->setEnabled(Host()->SupportsNewLayerOutput());
    if (CurrentGeneralFilter->filter->SupportsOutputIntensity())
        AddControlToPage(new IntSliderControl(ParameterCodes::OutputIntensity, tr("Overall Intensity"),
                                              tr("Amount the filter will affect the image."), LeastOutputIntensity,
                                              MostOutputIntensity),
                         page);
}

void FilterDialog::BuildParameterPanel(const std::vector<PanelPage>& pages, const char* context)
{
    for (const PanelPage& table : pages) {
        TabWidget* page = AddParameterPage(QApplication::translate(context, table.title));
        if (table.tight) {
            page->Column()->setSpacing(TightPageSpacing);
            page->widget()->layout()->setContentsMargins(TightPageMargin, TightPageMargin, TightPageMargin,
                                                         TightPageMargin);
        }
        if (table.commonControls)
            AddCommonControls(page);
        QGroupBox* group = nullptr;
        const char* groupTitle = nullptr;
        QHBoxLayout* row = nullptr;
        for (const PanelControl& line : table.controls) {
            ParameterControl* control = CreatePanelControl(line, context, this);
            if (line.placement != Placement::Row)
                row = nullptr;
            switch (line.placement) {
            case Placement::Group:
                if (!group || std::strcmp(groupTitle, line.group) != 0) {
                    group = AddGroupBox(QApplication::translate(context, line.group), page);
                    groupTitle = line.group;
                }
                AddControlToGroup(control, group);
                break;
            case Placement::Page:
                group = nullptr;
                AddControlToPage(control, page);
                break;
            case Placement::Row:
                group = nullptr;
                if (!row) {
                    row = new QHBoxLayout;
                    page->Column()->addLayout(row, 0);
                }
                row->addWidget(control, 0);
                RegisterControl(control);
                break;
            }
            // The curve editor's eyedroppers want the unfiltered photo while they pick.
            if (auto* toneCurve = qobject_cast<ToneCurveControl*>(control); toneCurve && preview)
                connect(toneCurve, &ToneCurveControl::ChangeShowOriginal, preview, &Preview::setShowOriginal);
        }
    }
}

void FilterDialog::UpdateDependentControlsFrom(const std::vector<DependentRule>& rules, int code, const QVariant& value)
{
    ApplyDependentRules(rules, code, value, CurrentParameters(),
                        [this](int dependent) -> QWidget* { return registeredControls.value(dependent); });
    // A control that had the focus and was just disabled leaves it to nobody.
    if (!QApplication::focusWidget())
        setFocus(Qt::TabFocusReason);
}
