#pragma once

#include <QProgressBar>
#include <QString>

// A progress bar with a caption written over its left part, so that one line says both
// what is loading and how far it has come.
class myProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    explicit myProgressBar(QWidget* parent = nullptr);

    // Drawn at the next paint; the owner sets it directly.
    QString caption;

protected:
    void paintEvent(QPaintEvent* event) override;
};
