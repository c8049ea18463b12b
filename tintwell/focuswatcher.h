#pragma once

#include <QObject>

// The lost-focus event of one field. Another window or a pop-up menu taking the focus is not
// leaving the field.
class FocusWatcher : public QObject
{
    Q_OBJECT
public:
    // Watches field and lives as long as it does.
    explicit FocusWatcher(QWidget *field);

signals:
    void lostFocus();
    // The focus was taken by a mouse press and the handling of lostFocus showed a modal
    // window, which took the release of that press; the press itself arrives afterwards.
    void pressOutlived();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
