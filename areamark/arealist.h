#pragma once

// The list of areas: a panel beside the picture with one row for each area of the map in its
// order, and the buttons that reorder, remove and change them.

#include "shapestore.h"

#include <QStringList>
#include <QWidget>

class QPushButton;
class QTreeWidget;

class AreaList : public QWidget
{
    Q_OBJECT
public:
    explicit AreaList(QWidget *parent = nullptr);

    // Shows the areas of the store with the one at selected (-1 for none) as the current row.
    void showAreas(const ShapeStore &store, int selected);
    // Gives the keys to the list, on its current row when there is one.
    void focusCurrentRow();

signals:
    // A row was chosen by the user; -1 when none is.
    void rowChosen(int index);
    void moveUp();
    void moveDown();
    void deleteArea();
    void properties();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateButtons();

    QTreeWidget *rows = nullptr;
    QPushButton *upButton = nullptr;
    QPushButton *downButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *propertiesButton = nullptr;
    bool filling = false;
};
