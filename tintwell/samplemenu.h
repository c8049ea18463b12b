#pragma once

// The sample page's pop-up commands in the menu bar as well, with access keys. Each item there
// triggers the pop-up's own, so both menus do the same and show the same checks.

#include <QHash>
#include <QString>

class QMenu;
class QWidget;

namespace sampleMenu {

// A menu titled title with an item for each item of source, captioned by captions (keyed by
// the source item's object name; an item missing there keeps its caption). The items are
// named as their sources with prefix in place of the source's own prefix.
QMenu *mirror(QMenu *source, const QString &title, const QHash<QString, QString> &captions,
              const QString &sourcePrefix, const QString &prefix, QWidget *parent);

} // namespace sampleMenu
