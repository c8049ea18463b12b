#include "focuswatcher.h"

#include "toolkit.h"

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
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            const int shownBefore = toolkit::modalWindowsShown();
            emit lostFocus();
            if (reason == Qt::MouseFocusReason && toolkit::modalWindowsShown() != shownBefore)
                emit pressOutlived();
        }
    }
    return QObject::eventFilter(watched, event);
}
