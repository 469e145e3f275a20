/*
 * Makes parentless labels, which the layout they are put into adopts, and shifts a window whose
 * frame has left its screen.
 */
#include "dialog/selection/OutputDialogParts.h"

#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

QLabel* RowLabel(const QString& text, Qt::Alignment alignment)
{
    auto* label = new QLabel(text);
    label->setAlignment(alignment);
    return label;
}

QLabel* HeaderPicture(const QString& resource)
{
    auto* header = new QLabel;
    header->setPixmap(QPixmap(resource));
    header->setAlignment(Qt::AlignCenter);
    return header;
}

void KeepOnScreen(QWidget* window)
{
    if (QLayout* layout = window->layout())
        layout->activate();
    const QScreen* screen = window->screen();
    if (!screen || !window->isVisible())
        return;
    const QRect available = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    if (frame.bottom() > available.bottom())
        frame.moveBottom(available.bottom());
    // The top is tested last so that it wins: a frame 1200 high on 1080 free pixels first gets top
    // -120, then 0, which keeps the title bar reachable.
    if (frame.top() < available.top())
        frame.moveTop(available.top());
    window->move(frame.topLeft());
}
