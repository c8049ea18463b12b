/*
 * Builds a second menu from an existing one by walking its actions recursively, and ties each
 * plain item to its source in both directions. Checks and enabling flow from source to copy, while
 * a click on the copy triggers the source. Structure and captions are taken once, when the copy is
 * built.
 */
#include "samplemenu.h"

#include <QAction>
#include <QMenu>

namespace sampleMenu {

namespace {

QString mirroredName(const QString &name, const QString &sourcePrefix, const QString &prefix)
{
    // With source prefix "mnuA" and prefix "mnuB", "mnuACut" becomes "mnuBCut", while "Cut",
    // lacking the source prefix, becomes "mnuBCut" too.
    return name.startsWith(sourcePrefix) ? prefix + name.mid(sourcePrefix.size()) : prefix + name;
}

void addItems(QMenu *menu, QMenu *source, const QHash<QString, QString> &captions,
              const QString &sourcePrefix, const QString &prefix)
{
    for (QAction *from : source->actions()) {
        if (from->isSeparator()) {
            menu->addSeparator();
            continue;
        }
        const QString caption = captions.value(from->objectName(), from->text());
        if (QMenu *sub = from->menu()) {
            QMenu *copy = menu->addMenu(caption);
            copy->setObjectName(mirroredName(sub->objectName(), sourcePrefix, prefix));
            copy->menuAction()->setObjectName(mirroredName(from->objectName(), sourcePrefix, prefix));
            addItems(copy, sub, captions, sourcePrefix, prefix);
            continue;
        }
        QAction *to = menu->addAction(caption);
        to->setObjectName(mirroredName(from->objectName(), sourcePrefix, prefix));
        to->setCheckable(from->isCheckable());
        to->setChecked(from->isChecked());
        to->setEnabled(from->isEnabled());
        // No loop arises: setChecked emits toggled, but never triggered, which is what leads back
        // to the source.
        QObject::connect(from, &QAction::toggled, to, &QAction::setChecked);
        // The receiver to is also the lambda's context, so the connection ends with either action
        // and neither captured pointer is used after deletion.
        QObject::connect(from, &QAction::changed, to, [from, to] { to->setEnabled(from->isEnabled()); });
        // A checked item of an exclusive group stays checked when chosen again; the copy follows.
        QObject::connect(to, &QAction::triggered, from, [from, to] {
            from->trigger();
            to->setChecked(from->isChecked());
        });
    }
}

} // namespace

QMenu *mirror(QMenu *source, const QString &title, const QHash<QString, QString> &captions,
              const QString &sourcePrefix, const QString &prefix, QWidget *parent)
{
    auto *menu = new QMenu(title, parent);
    menu->setObjectName(prefix);
    addItems(menu, source, captions, sourcePrefix, prefix);
    return menu;
}

} // namespace sampleMenu
