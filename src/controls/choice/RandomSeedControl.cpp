#include "controls/choice/RandomSeedControl.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QPushButton>

#include "bridge/GeneralFilter.h"
#include "controls/slider/NumberLineEdit.h"

namespace {

// Four digits hold the largest seed.
constexpr int SeedDigits = 4;

} // namespace

RandomSeedControl::RandomSeedControl(int code)
    : key(code), button(new QPushButton(tr("Random Seed"))), lineEdit(new NumberLineEdit), layout(new QHBoxLayout)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    setToolTip(tr("Controls the random aspect of the filter"));
    lineEdit->setValidator(new QIntValidator(MinimumSeed, MaximumSeed, lineEdit));
    lineEdit->setMaxLength(SeedDigits);
    connect(lineEdit, &NumberLineEdit::Left, this, &RandomSeedControl::OnValueChanged);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
    layout->addWidget(lineEdit);
    layout->addStretch();
    setLayout(layout);
    connect(button, &QPushButton::clicked, this, &RandomSeedControl::OnButtonPressed);
}

void RandomSeedControl::SetValueWithKey(int code, QVariant value)
{
    if (code == key)
        ShowSeed(value.toInt());
}

int RandomSeedControl::StoredSeed() const
{
    return CurrentGeneralFilter ? CurrentGeneralFilter->currentParameters.value(key).toInt() : 0;
}

void RandomSeedControl::ShowSeed(int seed)
{
    lineEdit->setText(QStringLiteral("%1").arg(seed));
}

void RandomSeedControl::OnValueChanged()
{
    const int typed = lineEdit->text().toInt(nullptr, 10);
    const int stored = StoredSeed();
    // The field shows what the photo renders with: a seed outside the range (an emptied
    // field, or 0) goes back to the stored one instead of showing a number nothing uses.
    // A stored 0 from an old setting so stays as it is until the user types another seed.
    if (typed < MinimumSeed || typed > MaximumSeed) {
        ShowSeed(stored);
        return;
    }
    if (typed == stored)
        return;
    emit ValueChanged(key, QVariant(typed));
    emit AddUndoStep();
}

int RandomSeedControl::DrawSeed(RandomNumberGenerator& generator)
{
    return generator.NextIntInRange(MinimumSeed, MaximumSeed + 1);
}

void RandomSeedControl::OnButtonPressed()
{
    const int seed = DrawSeed(generator);
    ShowSeed(seed);
    emit ValueChanged(key, QVariant(seed));
    emit AddUndoStep();
}
