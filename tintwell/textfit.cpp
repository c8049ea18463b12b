#include "textfit.h"

#include <QFontMetrics>
#include <QHash>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace textFit {

namespace {

int advance(const QFont &font, int stretch, const QString &text)
{
    QFont narrowed = font;
    narrowed.setStretch(stretch);
    return QFontMetrics(narrowed).horizontalAdvance(text);
}

// The room a line edit gives its text: inside its frame and the margins the widget keeps.
int textRoom(const QLineEdit *field)
{
    const int frame = field->hasFrame()
                          ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field)
                          : 0;
    const QMargins margins = field->textMargins();
    // Two pixels each side inside the frame, and one for the cursor.
    return field->width() - 2 * frame - margins.left() - margins.right() - 5;
}

// Refits one field whenever its text changes, from the font it had when watching began.
class FieldFit : public QObject
{
public:
    explicit FieldFit(QLineEdit *field) : QObject(field), field(field), font(field->font())
    {
        font.setStretch(QFont::Unstretched);
        connect(field, &QLineEdit::textChanged, this, &FieldFit::refit);
        refit();
    }

private:
    struct Fit
    {
        int stretch = QFont::Unstretched;
        bool tip = false;      // wider than the field at its normal width
    };

    Fit fitOf(const QString &text) const
    {
        const int room = textRoom(field);
        Fit fit;
        if (QFontMetrics(font).horizontalAdvance(text) <= room)
            return fit;
        fit.tip = true;
        fit.stretch = fittingStretch(font, text, room, legibleStretch);
        // Cut either way: the letters keep their width.
        if (advance(font, fit.stretch, text) > room)
            fit.stretch = QFont::Unstretched;
        return fit;
    }

    void refit()
    {
        const QString text = field->text();
        // The fields show the same few hundred texts again and again; measuring is dear.
        auto known = fits.constFind(text);
        if (known == fits.constEnd()) {
            if (fits.size() > 1024)
                fits.clear();
            known = fits.insert(text, fitOf(text));
        }
        const Fit fit = *known;
        if (fit.stretch != shownStretch) {
            QFont shown = font;
            shown.setStretch(fit.stretch);
            field->setFont(shown);
            shownStretch = fit.stretch;
        }
        const QString tip = fit.tip ? text : QString();
        if (field->toolTip() != tip)
            field->setToolTip(tip);
    }

    QLineEdit *field;
    QFont font;
    int shownStretch = QFont::Unstretched;
    QHash<QString, Fit> fits;
};

} // namespace

int fittingStretch(const QFont &font, const QString &text, int room, int minimumStretch)
{
    const int natural = advance(font, QFont::Unstretched, text);
    if (natural <= room)
        return QFont::Unstretched;
    if (room <= 0)
        return minimumStretch;
    // The width follows the stretch nearly in proportion; the glyphs' rounding decides the rest.
    // Each stretch measured costs a font of its own, so every guess starts from the width last
    // measured, between the widest stretch known to fit and the narrowest known not to.
    int fits = minimumStretch - 1;
    int tooWide = QFont::Unstretched;
    int probe = std::clamp(int(std::floor(100.0 * room / natural)), minimumStretch,
                           int(QFont::Unstretched) - 1);
    while (tooWide - fits > 1) {
        const int width = advance(font, probe, text);
        (width <= room ? fits : tooWide) = probe;
        if (tooWide - fits > 1)
            probe = std::clamp(int(std::floor(double(probe) * room / width)), fits + 1, tooWide - 1);
    }
    return std::max(fits, minimumStretch);
}

namespace {

// Fits a caption just before its label is first drawn: each stretch measured costs a font of
// its own, and the window is on the screen sooner when that comes after it is mapped.
class CaptionFit : public QObject
{
public:
    explicit CaptionFit(QLabel *label) : QObject(label), label(label) { label->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == label && event->type() == QEvent::Paint) {
            label->removeEventFilter(this);
            fit(label);
            deleteLater();
        }
        return false;
    }

private:
    static void fit(QLabel *label)
    {
        QFont font = label->font();
        const int stretch = fittingStretch(font, label->text(), label->contentsRect().width(), 50);
        if (stretch != QFont::Unstretched) {
            font.setStretch(stretch);
            label->setFont(font);
        }
    }

    QLabel *label;
};

} // namespace

void fitCaption(QLabel *label)
{
    new CaptionFit(label);
}

void keepFitted(QLineEdit *field)
{
    new FieldFit(field);
}

} // namespace textFit
