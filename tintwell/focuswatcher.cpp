/*
 * Filters one widget's events and turns its real focus losses into a signal, with the widget as
 * parent and owner.
 */
#include "focuswatcher.h"

#include <QFocusEvent>
#include <QWidget>

FocusWatcher::FocusWatcher(QWidget *field) : QObject(field)
{
    field->installEventFilter(this);
}

bool FocusWatcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            emit lostFocus();
    }
    // The field still gets the event.
    return QObject::eventFilter(watched, event);
}
