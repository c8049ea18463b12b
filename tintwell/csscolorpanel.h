#pragma once

// The CSS color row below the original controls: a field that takes any CSS color, with its
// messages beside it, and the current color in a chosen notation with a copy button.

#include <QWidget>

#include "csscolor.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CssColorPanel : public QWidget
{
    Q_OBJECT
public:
    explicit CssColorPanel(QWidget *parent = nullptr);

    // The panel's height in 1/1440 inch; its width is that of the original controls.
    static constexpr int heightTwips = 1320;

    // The current color, shown in the chosen notation with the alpha of the Alpha field.
    void showColor(int red, int green, int blue);
    // 0 to 1; the original views stay opaque, so only this row and what it copies carry it.
    double alpha() const { return currentAlpha; }
    void setAlpha(double alpha);
    // The current color as the row prints it, in a notation of its choice.
    QString printed(cssColor::Notation notation) const;
    cssColor::Notation notation() const;

    QLabel *lblCssColor = nullptr;
    QLineEdit *txtCssColor = nullptr;
    QLabel *lblCssMessage = nullptr;
    QLabel *lblNotation = nullptr;
    QComboBox *cboNotation = nullptr;
    QLineEdit *txtCssShow = nullptr;
    QPushButton *cmdCssCopy = nullptr;
    QLabel *lblCssAlpha = nullptr;
    QSpinBox *txtCssAlpha = nullptr;
    QWidget *picCssSwatch = nullptr;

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
    void txtCssAlpha_Change(int percent);

    cssColor::Rgb8 current;
    double currentAlpha = 1;
    bool edited = false;
};
