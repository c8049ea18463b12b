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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
