#pragma once

#include <QMainWindow>

class Areamark : public QMainWindow
{
    Q_OBJECT
public:
    explicit Areamark(QWidget *parent = nullptr);

    QString imagePath;
    QString mapName;

    QString mapMarkup() const;
    void mnuFileSaveHTML_Click();
};
