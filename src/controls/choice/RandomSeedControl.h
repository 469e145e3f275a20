#pragma once

#include "controls/ParameterControl.h"
#include "imaging/model/RandomNumberGenerator.h"

class QHBoxLayout;
class NumberLineEdit;
class QPushButton;

// The random seed of the effect: a field for 1 to 9999 and a button that draws a new seed.
// A typed seed counts once the field loses the focus; one it cannot take is said under it
// (NumberLineEdit).
class RandomSeedControl : public ParameterControl
{
    Q_OBJECT

public:
    explicit RandomSeedControl(int code);

    QVector<int> GetKeys() override { return {key}; }

    static constexpr int MinimumSeed = 1;
    static constexpr int MaximumSeed = 9999;

    // The next seed of the generator, from the range the field accepts, so the field can
    // show every seed drawn.
    static int DrawSeed(RandomNumberGenerator& generator);

signals:
    void AddUndoStep();

public slots:
    void SetValueWithKey(int code, QVariant value) override;
    // Commits the typed seed when it differs from the stored one.
    virtual void OnValueChanged();
    void OnButtonPressed();

private:
    // The seed the current parameters hold; 0 without a filter.
    int StoredSeed() const;
    void ShowSeed(int seed);

    int key;
    QPushButton* button;
    NumberLineEdit* lineEdit;
    QHBoxLayout* layout;
    // Seeded once from the clock: successive presses draw successive seeds.
    RandomNumberGenerator generator;
};
