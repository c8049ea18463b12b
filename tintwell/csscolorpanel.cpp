#include "csscolorpanel.h"

#include "focuswatcher.h"
#include "toolkit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

namespace {

const QString notationKey = QStringLiteral("cssNotation");

void place(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(toolkit::twipsRect(left, top, width, height));
}

// ~/.config/tintwell/tintwell.conf
const QString settingsName = QStringLiteral("tintwell");

} // namespace

CssColorPanel::CssColorPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName("cssColorPanel");

    lblCssColor = new QLabel(QStringLiteral("CSS color"), this);
    lblCssColor->setObjectName("lblCssColor");
    place(lblCssColor, 0, 0, 840, 285);
    txtCssColor = new QLineEdit(this);
    txtCssColor->setObjectName("txtCssColor");
    txtCssColor->setAccessibleName(QStringLiteral("CSS color"));
    txtCssColor->setPlaceholderText(QStringLiteral("oklch(62.8% 0.2577 29.23), #ff000080, ..."));
    lblCssColor->setBuddy(txtCssColor);
    place(txtCssColor, 900, 0, 4035, 285);

    // Beside the field: why a text is not taken, or what was changed to take it.
    lblCssMessage = new QLabel(this);
    lblCssMessage->setObjectName("lblCssMessage");
    lblCssMessage->setWordWrap(true);
    lblCssMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblCssMessage->setTextFormat(Qt::PlainText);
    place(lblCssMessage, 900, 330, 4035, 600);

    cboNotation = new QComboBox(this);
    cboNotation->setObjectName("cboNotation");
    cboNotation->setAccessibleName(QStringLiteral("Notation"));
    const std::pair<const char *, cssColor::Notation> items[] = {
        {"hex", cssColor::Notation::hex},     {"rgb()", cssColor::Notation::rgb},
        {"hsl()", cssColor::Notation::hsl},   {"hwb()", cssColor::Notation::hwb},
        {"lab()", cssColor::Notation::lab},   {"lch()", cssColor::Notation::lch},
        {"oklab()", cssColor::Notation::oklab}, {"oklch()", cssColor::Notation::oklch},
        {"color(display-p3)", cssColor::Notation::p3}};
    for (const auto &[caption, notation] : items)
        cboNotation->addItem(QString::fromLatin1(caption), cssColor::notationName(notation));
    const int kept = cboNotation->findData(QSettings(settingsName, settingsName).value(notationKey).toString());
    cboNotation->setCurrentIndex(kept < 0 ? 0 : kept);
    place(cboNotation, 0, 975, 1500, 330);
    // Read before the list, so that a reader hears what the list is and not only its value.
    lblNotation = new QLabel(QStringLiteral("Notation"), this);
    lblNotation->setObjectName("lblNotation");
    lblNotation->setBuddy(cboNotation);
    place(lblNotation, 0, 660, 840, 285);

    txtCssShow = new QLineEdit(this);
    txtCssShow->setObjectName("txtCssShow");
    txtCssShow->setAccessibleName(QStringLiteral("Current color in CSS"));
    txtCssShow->setReadOnly(true);
    QPalette grey = txtCssShow->palette();
    grey.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
    txtCssShow->setPalette(grey);
    place(txtCssShow, 1560, 997, 2595, 285);

    cmdCssCopy = new QPushButton(QStringLiteral("Copy"), this);
    cmdCssCopy->setObjectName("cmdCssCopy");
    cmdCssCopy->setAccessibleDescription(QStringLiteral("Copies the current color in the chosen notation"));
    place(cmdCssCopy, 4215, 975, 720, 330);

    setTabOrder(txtCssColor, cboNotation);
    setTabOrder(cboNotation, txtCssShow);
    setTabOrder(txtCssShow, cmdCssCopy);

    connect(txtCssColor, &QLineEdit::textEdited, this, &CssColorPanel::txtCssColor_Change);
    connect(txtCssColor, &QLineEdit::returnPressed, this, &CssColorPanel::apply);
    connect(new FocusWatcher(txtCssColor), &FocusWatcher::lostFocus, this, &CssColorPanel::txtCssColor_LostFocus);
    connect(cboNotation, &QComboBox::currentIndexChanged, this, &CssColorPanel::cboNotation_Click);
    connect(cmdCssCopy, &QPushButton::clicked, this, &CssColorPanel::cmdCssCopy_Click);
}

void CssColorPanel::showColor(int red, int green, int blue)
{
    current = {red, green, blue};
    const std::optional<cssColor::Notation> notation =
        cssColor::notationFromName(cboNotation->currentData().toString());
    const QString text = cssColor::print(current, notation.value_or(cssColor::Notation::hex));
    if (txtCssShow->text() != text)
        txtCssShow->setText(text);
    txtCssShow->setCursorPosition(0);
}

// A message stays only while the text is as it was: a mended text clears it at once.
void CssColorPanel::txtCssColor_Change()
{
    edited = true;
    if (lblCssMessage->text().isEmpty())
        return;
    const QString text = txtCssColor->text();
    if (text.trimmed().isEmpty())
        lblCssMessage->clear();
    else
        showMessage(cssColor::read(text));
}

void CssColorPanel::txtCssColor_LostFocus()
{
    if (edited)
        apply();
}

void CssColorPanel::apply()
{
    edited = false;
    const QString text = txtCssColor->text();
    if (text.trimmed().isEmpty()) {
        lblCssMessage->clear();
        return;
    }
    const cssColor::Reading reading = cssColor::read(text);
    showMessage(reading);
    if (reading.ok)
        emit colorEntered(reading.color.red, reading.color.green, reading.color.blue);
}

void CssColorPanel::showMessage(const cssColor::Reading &reading)
{
    const QString text = reading.ok ? reading.notes().join(QStringLiteral("; ")) : reading.refusal();
    if (lblCssMessage->text() != text) {
        lblCssMessage->setText(text);
        lblCssMessage->setToolTip(text);
    }
}

void CssColorPanel::cboNotation_Click()
{
    QSettings(settingsName, settingsName).setValue(notationKey, cboNotation->currentData().toString());
    showColor(current.red, current.green, current.blue);
}

void CssColorPanel::cmdCssCopy_Click()
{
    toolkit::clipboardClear();
    toolkit::clipboardSetText(txtCssShow->text());
}
