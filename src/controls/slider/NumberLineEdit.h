#pragma once

#include <QLineEdit>
#include <QPair>
#include <QString>
#include <QTimer>
#include <functional>

class QLabel;

// The text field of the number boxes: the parameter spin boxes, the seed and the zoom.
// Ctrl+Z and Ctrl+Y undo and redo the dialog's parameters, never the typing. Nothing the
// field cannot take goes without a word: a key it refuses (a letter, a digit too many, a
// number beyond its range, another language's decimal point) and a typed text it cannot
// keep when its number is taken (Enter, leaving it) have a tip appear under it for a
// while that says which numbers it takes, written as the field writes them.
class NumberLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    // The least and the most number the field takes, as it writes them.
    using Range = std::function<QPair<QString, QString>()>;

    explicit NumberLineEdit(QWidget* parent = nullptr);

    // Where the range is not its validator's (a QIntValidator's or QDoubleValidator's).
    void SetRange(Range range) { rangeOf = std::move(range); }
    // Its number is being taken (Enter, leaving it): where the user's text is one the field
    // cannot take as it is, says which numbers it takes. Called before the owner holds the
    // text to the range or puts the number before it back, which the user did not type.
    void JudgeTypedText();

signals:
    // The field lost the focus: its owner takes the number now. Sent after the tip, so
    // that the typed text is judged before the owner replaces it.
    void Left();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Shows under the field which numbers it takes.
    void ShowRange();
    QPair<QString, QString> ValidatorRange() const;

    Range rangeOf;
    QLabel* tip = nullptr;
    QTimer tipShown;
};
