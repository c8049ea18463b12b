/*
 * Builds the sample page and turns drags, drops and key presses on it into signals. A DragElement
 * filters the mouse and drop events of one control and emits dropped or released; SamplePage
 * handles the keys, its own in event and those of its labels and the swatch in eventFilter. Mouse
 * and keyboard meet in the dropped signal, so a listener need not tell them apart. The role keys
 * do nothing until addSwatch has been called, and showColors paints the roles and writes the tool
 * tips.
 */
#include "samplepage.h"

#include "contrast.h"
#include "toolkit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The tops are in twips and step by 240 (120, 360, 600), which leaves 840 for the simulation line.
QLabel *sampleLabel(QWidget *page, const char *name, const QString &caption, int top, int width,
                    bool link)
{
    auto *label = new QLabel(caption, page);
    label->setObjectName(name);
    // A screen reader reads the caption, as it is on the screen.
    label->setAccessibleName(caption);
    if (link) {
        QFont font = QApplication::font();
        font.setPointSizeF(7.8);
        font.setUnderline(true);
        label->setFont(font);
    }
    label->setAcceptDrops(true);
    label->setGeometry(toolkit::twipsRect(120, top, width, 252));
    return label;
}

QLabel *simulationLabel(QWidget *page)
{
    auto *label = new QLabel(page);
    label->setObjectName("txtSimulation");
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setGeometry(toolkit::twipsRect(120, 840, 3132, 240));
    label->hide();
    return label;
}

void paintRole(QWidget *widget, QPalette::ColorRole role, const colorTables::PaletteColor &rgb)
{
    // Works on a copy of the palette, so the widget's other roles keep their colors.
    QPalette palette = widget->palette();
    palette.setColor(role, toolkit::colorFromNumber(toolkit::colorNumber(rgb.red, rgb.green, rgb.blue)));
    widget->setPalette(palette);
}

bool isMenuKey(const QKeyEvent *key)
{
    // Modifiers are compared as a whole: Ctrl+Shift+F10 is not a menu key.
    return (key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier)
           || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
}

} // namespace

ControlDragData::ControlDragData(QWidget *control) : dragged(control)
{
    // The bytes stay empty because the control travels in the pointer member.
    setData(format, QByteArray());
}

// The control is also the parent, which deletes this object with it; that keeps the raw pointer in
// watched valid.
DragElement::DragElement(QWidget *control) : QObject(control), watched(control)
{
    control->setAcceptDrops(true);
    control->installEventFilter(this);
    toolkit::pressStartsDrag(control);
}

bool DragElement::eventFilter(QObject *object, QEvent *event)
{
    if (object != watched)
        return false;
    switch (event->type()) {
    // Qt sends a double click in place of a quick second press, so both types have to start a
    // drag. Other buttons are swallowed here and reported on release.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Taken here, so that a press on a label does not reach the panel behind it as well.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            startDrag();
        return true;
    case QEvent::MouseButtonRelease:
        emit released(static_cast<QMouseEvent *>(event)->button());
        return true;
    // Enter and move events derive from QDropEvent, so one cast serves all three types.
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // A drag from another program carries a different QMimeData, so the cast gives null.
        // control() is null too once the dragged widget is destroyed.
        const auto *data = dynamic_cast<const ControlDragData *>(drop->mimeData());
        QWidget *source = data ? data->control() : nullptr;
        // Only the controls of this window are dragged here; anything else is refused.
        if (!source || source->window() != watched->window()) {
            drop->ignore();
            return true;
        }
        // A control let go over itself gets this far as well, and dropped then names it as its own
        // source.
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop)
            emit dropped(source);
        return true;
    }
    default:
        return false;
    }
}

void DragElement::startDrag()
{
    // The outline of the control follows the pointer.
    QPixmap outline(watched->size());
    // A new pixmap has undefined contents until it is filled.
    outline.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the drag.
        QPainter painter(&outline);
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        // A one pixel pen draws one pixel past the width and height given. For a 100 x 20 control
        // the rectangle is 99 x 19, so the line runs from column 0 to 99 and stays inside.
        painter.drawRect(outline.rect().adjusted(0, 0, -1, -1));
    }
    // Qt deletes the drag object after exec, and the drag owns its mime data, so nothing is
    // deleted here.
    auto *drag = new QDrag(watched);
    drag->setMimeData(new ControlDragData(watched));
    drag->setPixmap(outline);
    // Taking the pointer's place within the control makes the outline start exactly over it.
    drag->setHotSpot(watched->mapFromGlobal(QCursor::pos()));
    // Runs its own event loop, so other events are handled while this call is still on the stack.
    drag->exec(Qt::MoveAction);
}

// Members are initialized in the order the header declares them. The labels have to stay declared
// before the drag elements, which are built from their pointers.
SamplePage::SamplePage(QWidget *parent)
    : QFrame(parent),
      txtText(sampleLabel(this, "txtText", "A sample text to drag and drop a color onto", 120, 3132, false)),
      txtLink(sampleLabel(this, "txtLink", "A link to drag and drop a color onto", 360, 2652, true)),
      txtVLink(sampleLabel(this, "txtVLink", "A visited link to drag and drop a color onto", 600, 3132, true)),
      txtSimulation(simulationLabel(this)),
      backElement(new DragElement(this)),
      textElement(new DragElement(txtText)),
      linkElement(new DragElement(txtLink)),
      vlinkElement(new DragElement(txtVLink))
{
    setObjectName("picBack");
    setAccessibleName("Sample page");
    setAccessibleDescription("Keys T, B, L and V make the color of the text, the background, the "
                             "link or the visited link the current color");
    setFrameStyle(QFrame::Box | QFrame::Plain);
    // Without this the Window color set by showColors would not be filled in.
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    // Key presses and keyboard menu requests that reach a label are treated like the page's own.
    for (QLabel *label : {txtText, txtLink, txtVLink})
        label->installEventFilter(this);
}

// The element belongs to the swatch, so swatchElement turns null when the swatch is destroyed.
// roleKey tests it before using the raw swatch pointer.
void SamplePage::addSwatch(QWidget *control)
{
    swatch = control;
    swatchElement = new DragElement(swatch);
    swatch->setAccessibleDescription("Keys T, B, L and V give the current color to the text, the "
                                     "background, the link or the visited link of the sample page");
    swatch->installEventFilter(this);
}

void SamplePage::showColors(const colorTables::PaletteColor &text,
                            const colorTables::PaletteColor &back,
                            const colorTables::PaletteColor &link,
                            const colorTables::PaletteColor &vlink, vision::Deficiency seen)
{
    paintRole(txtText, QPalette::WindowText, vision::simulate(text, seen));
    paintRole(this, QPalette::Window, vision::simulate(back, seen));
    paintRole(txtLink, QPalette::WindowText, vision::simulate(link, seen));
    paintRole(txtVLink, QPalette::WindowText, vision::simulate(vlink, seen));
    // The tips take the unsimulated colors together with the deficiency, not the colors just
    // painted.
    txtText->setToolTip(contrast::textTip(text, back, seen));
    txtLink->setToolTip(contrast::linkTip("Link", link, text, back, seen));
    txtVLink->setToolTip(contrast::linkTip("Visited link", vlink, text, back, seen));

    const bool simulated = seen != vision::Deficiency::Normal;
    if (simulated) {
        const QString line = QStringLiteral("Simulated: ") + vision::name(seen);
        txtSimulation->setText(line);
        txtSimulation->setAccessibleName(line);
        paintRole(txtSimulation, QPalette::WindowText, vision::simulate(text, seen));
    }
    txtSimulation->setVisible(simulated);
}

DragElement *SamplePage::roleForKey(int key) const
{
    switch (key) {
    case Qt::Key_T:
        return textElement;
    case Qt::Key_B:
        return backElement;
    case Qt::Key_L:
        return linkElement;
    case Qt::Key_V:
        return vlinkElement;
    default:
        return nullptr;
    }
}

// The keyboard's drag: on the swatch a role's key drops the swatch onto that role; on the page
// it drops that role onto the swatch.
bool SamplePage::roleKey(QKeyEvent *key, bool onSwatch)
{
    // Any modifier rules a role out, so Ctrl+T is left to other handlers.
    DragElement *role = key->modifiers() == Qt::NoModifier ? roleForKey(key->key()) : nullptr;
    if (!role || !swatchElement)
        return false;
    // With L, the swatch makes linkElement emit dropped(swatch), while the page makes
    // swatchElement emit dropped(txtLink).
    if (onSwatch)
        role->dropFrom(swatch);
    else
        swatchElement->dropFrom(role->control());
    return true;
}

// The Menu key comes as a context-menu event from the window system and as a key press from
// elsewhere; a right click comes as a release instead.
bool SamplePage::pageKey(QWidget *element, QEvent *event)
{
    bool menu = false;
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!isMenuKey(key))
            return roleKey(key, false);
        menu = true;
    } else if (event->type() == QEvent::ContextMenu) {
        // A menu request made with the mouse gives false here and takes its normal way.
        menu = static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard;
    }
    // With no pointer position to go by, the menu opens at the center of the element that got the
    // event.
    if (menu)
        emit menuRequested(element->mapToGlobal(element->rect().center()));
    return menu;
}

bool SamplePage::event(QEvent *event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    // A key that pageKey has used does not reach QFrame.
    return pageKey(this, event) || QFrame::event(event);
}

// Inside the border, clear of the labels; black or white, whichever the background lets show.
void SamplePage::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    const QColor back = palette().color(QPalette::Window);
    // Lightness runs from 0 to 255. White gives 255 and a black pen; pure blue is not above 128
    // and gets a white one.
    QPen pen(back.lightness() > 128 ? Qt::black : Qt::white, 2, Qt::DashLine);
    painter.setPen(pen);
    // The two pixel pen centered 3 pixels in covers the band from 2 to 4.
    painter.drawRect(QRectF(rect()).adjusted(3, 3, -3, -3));
}

bool SamplePage::eventFilter(QObject *watched, QEvent *event)
{
    // On the swatch just the role keys count; the menu keys are left to the swatch itself.
    if (watched == swatch)
        return event->type() == QEvent::KeyPress && roleKey(static_cast<QKeyEvent *>(event), true);
    return pageKey(static_cast<QWidget *>(watched), event);
}
