#pragma once

// What the tests of the main window share: the window opened on the test data with the toolkit's
// double on, and typing into its fields as a user would.

#include <QLineEdit>
#include <QTest>
#include <memory>

#include "frmmain.h"
#include "testdouble.h"

namespace formTest {

// False when the window never became active, so that keys would go nowhere.
inline bool open(std::unique_ptr<frmMain> &form)
{
    toolkit::testDouble::enable();
    form = std::make_unique<frmMain>(QStringLiteral(TINTWELL_TEST_DATA));
    form->show();
    return QTest::qWaitForWindowActive(form.get());
}

inline void close(std::unique_ptr<frmMain> &form)
{
    form.reset();
    toolkit::testDouble::disable();
}

// Replaces the field's text by typing.
inline void type(QLineEdit *field, const QString &text)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, text);
}

inline void typeAndLeave(QLineEdit *field, const QString &text)
{
    type(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
}

} // namespace formTest
