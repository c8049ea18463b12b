#pragma once

#include <QMainWindow>

class Areamark : public QMainWindow
{
    Q_OBJECT
public:
    explicit Areamark(QWidget *parent = nullptr);
};
