#pragma once

// What the form tests share: pictures made on the fly, the form's controls by name, and the
// mouse on the picture area.

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include "areamark.h"

namespace formTest {

inline void savePicture(const QString &path, QSize size, const QColor &color, const char *format = nullptr)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QVERIFY(image.save(path, format));
}

// Whether forms made from now on ask for an alternative text after a link, as Edit > Ask for
// Alternative Text keeps it between runs. Tests of other things answer the link prompt alone.
inline void askAltText(bool on)
{
    QSettings(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/areamark.conf",
              QSettings::IniFormat)
        .setValue("edit/askAlternativeText", on);
}

inline QWidget *picMapOf(Areamark &form)
{
    return form.findChild<QWidget *>("picMap");
}

inline QAction *item(Areamark &form, const char *name)
{
    return form.findChild<QAction *>(name);
}

inline void drag(QWidget *area, QPoint from, QPoint to)
{
    QTest::mousePress(area, Qt::LeftButton, {}, from);
    QTest::mouseMove(area, to);
    QTest::mouseRelease(area, Qt::LeftButton, {}, to);
}

inline void click(QWidget *area, QPoint at)
{
    QTest::mouseClick(area, Qt::LeftButton, {}, at);
}

// A move with the given buttons held, delivered to the area wherever the point lies.
inline void move(QWidget *area, QPoint to, Qt::MouseButtons held = Qt::NoButton)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(to), area->mapToGlobal(QPointF(to)), Qt::NoButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(area, &event);
}

inline QColor pixel(QWidget *area, QPoint at)
{
    return QColor(area->grab().toImage().pixel(at));
}

// What the window shows of the picture area once the pending paints are done.
inline QImage onScreen(QWidget *area)
{
    QCoreApplication::processEvents();
    const QPoint at = area->mapTo(area->window(), QPoint(0, 0));
    return area->screen()
        ->grabWindow(area->window()->winId(), at.x(), at.y(), area->width(), area->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

inline QImage fullRepaint(QWidget *area)
{
    return area->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace formTest
