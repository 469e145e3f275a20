#pragma once

#include <QVariant>
#include <QVector>
#include <QWidget>

// A widget that edits one or more effect parameters, named by their four-character codes.
// It reports each user edit with ValueChanged, shows the values the dialog pushes through
// SetValueWithKey (ignoring codes it does not serve, since every control hears every
// code) without echoing them back, and ends each user gesture with the signal
// AddUndoStep(), which each concrete control that records undo steps declares itself.
class ParameterControl : public QWidget
{
    Q_OBJECT

public:
    // Controls are made without a parent; the panel's layout adopts them.
    explicit ParameterControl(QWidget* parent = nullptr) : QWidget(parent) {}

    // The codes this control serves.
    virtual QVector<int> GetKeys() = 0;

signals:
    void ValueChanged(int key, QVariant value);

public slots:
    virtual void SetValueWithKey(int key, QVariant value) = 0;
};
