/*
 * Builds a row of controls that reads a typed CSS color and prints the current color back in a
 * chosen notation. A typed text goes from apply() to cssColor::read(); when it reads, its alpha is
 * kept here and its bytes leave as colorEntered, for the receiver to hand back through
 * showColor(). Changes of color, alpha and notation meet in showColor(), which prints current with
 * currentAlpha and repaints the swatch. The edited flag ties typing to leaving the field, so that
 * a text is applied once.
 */
#include "csscolorpanel.h"

#include "focuswatcher.h"
#include "toolkit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace {

// The stored value is the notation's name and not its place in the list, so the list can be
// reordered without changing a user's choice.
const QString notationKey = QStringLiteral("cssNotation");

void place(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(toolkit::twipsRect(left, top, width, height));
}

// ~/.config/tintwell/tintwell.conf
const QString settingsName = QStringLiteral("tintwell");

// The color with its alpha over a checkerboard, so that a see-through color shows as one.
class AlphaSwatch : public QWidget
{
public:
    explicit AlphaSwatch(QWidget *parent) : QWidget(parent) {}
    void setColor(const QColor &c)
    {
        if (c != color) {
            color = c;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // A quarter of the height, but at least 3 pixels: a height of 19 gives 4. The floor also
        // keeps the loops moving, since a height under 4 would give a step of 0.
        const int cell = std::max(3, height() / 4);
        // x and y are multiples of cell, so their sum divided by cell is column plus row: odd
        // squares are grey, even ones white.
        for (int y = 0; y < height(); y += cell)
            for (int x = 0; x < width(); x += cell)
                painter.fillRect(x, y, cell, cell, ((x + y) / cell) % 2 ? QColor(0xCC, 0xCC, 0xCC) : Qt::white);
        painter.fillRect(rect(), color);
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    QColor color = Qt::black;
};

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
    place(txtCssColor, 900, 0, 2475, 285);

    lblCssAlpha = new QLabel(QStringLiteral("Alpha"), this);
    lblCssAlpha->setObjectName("lblCssAlpha");
    place(lblCssAlpha, 3435, 0, 540, 285);
    txtCssAlpha = new QSpinBox(this);
    txtCssAlpha->setObjectName("txtCssAlpha");
    txtCssAlpha->setAccessibleName(QStringLiteral("Alpha"));
    txtCssAlpha->setRange(0, 100);
    txtCssAlpha->setSuffix(QStringLiteral(" %"));
    txtCssAlpha->setValue(100);
    lblCssAlpha->setBuddy(txtCssAlpha);
    place(txtCssAlpha, 3975, 0, 960, 285);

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
    // The name goes along as item data, which notation() and the stored setting use; the caption
    // is for the eye. Notation::percent has no entry, so the row cannot choose it.
    for (const auto &[caption, notation] : items)
        cboNotation->addItem(QString::fromLatin1(caption), cssColor::notationName(notation));
    // findData() gives -1 for a name that is not in the list, as on a first start, and hex is
    // taken then.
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
    place(txtCssShow, 1560, 997, 2235, 285);

    picCssSwatch = new AlphaSwatch(this);
    picCssSwatch->setObjectName("picCssSwatch");
    picCssSwatch->setAccessibleName(QStringLiteral("Current color with its alpha"));
    place(picCssSwatch, 3855, 997, 300, 285);

    cmdCssCopy = new QPushButton(QStringLiteral("Copy"), this);
    cmdCssCopy->setObjectName("cmdCssCopy");
    cmdCssCopy->setAccessibleDescription(QStringLiteral("Copies the current color in the chosen notation"));
    place(cmdCssCopy, 4215, 975, 720, 330);

    setTabOrder(txtCssColor, txtCssAlpha);
    setTabOrder(txtCssAlpha, cboNotation);
    setTabOrder(cboNotation, txtCssShow);
    setTabOrder(txtCssShow, cmdCssCopy);

    connect(txtCssColor, &QLineEdit::textEdited, this, &CssColorPanel::txtCssColor_Change);
    connect(txtCssColor, &QLineEdit::returnPressed, this, &CssColorPanel::apply);
    connect(new FocusWatcher(txtCssColor), &FocusWatcher::lostFocus, this, &CssColorPanel::txtCssColor_LostFocus);
    // Connected after the list is filled and the stored choice is set, so building the row does
    // not write the setting back.
    connect(cboNotation, &QComboBox::currentIndexChanged, this, &CssColorPanel::cboNotation_Click);
    connect(cmdCssCopy, &QPushButton::clicked, this, &CssColorPanel::cmdCssCopy_Click);
    connect(txtCssAlpha, &QSpinBox::valueChanged, this, &CssColorPanel::txtCssAlpha_Change);
}

cssColor::Notation CssColorPanel::notation() const
{
    return cssColor::notationFromName(cboNotation->currentData().toString()).value_or(cssColor::Notation::hex);
}

QString CssColorPanel::printed(cssColor::Notation notation) const
{
    return cssColor::print(current, notation, currentAlpha);
}

// The field shows whole percents; the alpha read from a color keeps its own value until the
// field is changed.
void CssColorPanel::setAlpha(double alpha)
{
    currentAlpha = std::clamp(alpha, 0.0, 1.0);
    // Without the blocker the rounded percentage would come back through txtCssAlpha_Change(): an
    // alpha of 0.502 would show as 50 and then be kept as 0.5.
    const QSignalBlocker quiet(txtCssAlpha);
    txtCssAlpha->setValue(int(std::nearbyint(currentAlpha * 100)));
    showColor(current.red, current.green, current.blue);
}

void CssColorPanel::txtCssAlpha_Change(int percent)
{
    currentAlpha = percent / 100.0;
    showColor(current.red, current.green, current.blue);
}

void CssColorPanel::showColor(int red, int green, int blue)
{
    // Stored before printed() runs, as that reads current. The alpha is left alone, so a new color
    // keeps the last one.
    current = {red, green, blue};
    const QString text = printed(notation());
    // The alpha becomes a byte here: 0.5 gives 127.5, which is rounded to 128.
    static_cast<AlphaSwatch *>(picCssSwatch)->setColor(QColor(red, green, blue, int(std::nearbyint(currentAlpha * 255))));
    if (txtCssShow->text() != text)
        txtCssShow->setText(text);
    txtCssShow->setCursorPosition(0);
}

// A message stays only while the text is as it was: a mended text clears it at once.
void CssColorPanel::txtCssColor_Change()
{
    // While no message shows, typing is not judged, so a half-typed color raises no complaint;
    // once apply() has shown one, the text is read again at each edit.
    edited = true;
    if (lblCssMessage->text().isEmpty())
        return;
    const QString text = txtCssColor->text();
    if (text.trimmed().isEmpty())
        lblCssMessage->clear();
    else
        showMessage(cssColor::read(text));
}

// Passing through the field without an edit applies nothing; otherwise an old text would replace a
// color set elsewhere since.
void CssColorPanel::txtCssColor_LostFocus()
{
    if (edited)
        apply();
}

void CssColorPanel::apply()
{
    // Cleared first, so that Return followed by leaving the field applies the text once.
    edited = false;
    const QString text = txtCssColor->text();
    if (text.trimmed().isEmpty()) {
        lblCssMessage->clear();
        return;
    }
    const cssColor::Reading reading = cssColor::read(text);
    showMessage(reading);
    // The alpha comes before the signal: the receiver answers with showColor(), which prints the
    // new bytes with the alpha held at that moment.
    if (reading.ok)
        setAlpha(reading.alpha);
    if (reading.ok)
        emit colorEntered(reading.color.red, reading.color.green, reading.color.blue);
}

void CssColorPanel::showMessage(const cssColor::Reading &reading)
{
    // A reading that needed no change has no notes, so the joined text is empty and clears the
    // label.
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
