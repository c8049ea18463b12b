#pragma once

// The CSS color row below the original controls: a field that takes any CSS color, with its
// messages beside it, and the current color in a chosen notation with a copy button.

#include <QWidget>

#include "csscolor.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CssColorPanel : public QWidget
{
    Q_OBJECT
public:
    explicit CssColorPanel(QWidget *parent = nullptr);

    // The panel's height in 1/1440 inch; its width is that of the original controls.
    static constexpr int heightTwips = 1320;

    // The current color, shown in the chosen notation.
    void showColor(int red, int green, int blue);

    QLabel *lblCssColor = nullptr;
    QLineEdit *txtCssColor = nullptr;
    QLabel *lblCssMessage = nullptr;
    QComboBox *cboNotation = nullptr;
    QLineEdit *txtCssShow = nullptr;
    QPushButton *cmdCssCopy = nullptr;

signals:
    // Return in the field, or leaving it after an edit, with a text that reads as a color.
    void colorEntered(int red, int green, int blue);

private:
    void txtCssColor_Change();
    void txtCssColor_LostFocus();
    void apply();
    void showMessage(const cssColor::Reading &reading);
    void cboNotation_Click();
    void cmdCssCopy_Click();

    cssColor::Rgb8 current;
    bool edited = false;
};
