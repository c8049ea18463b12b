/*
 * An icon engine that remembers file names and reads a file only when a picture of it is wanted.
 * Adding a file or pixmap appends an entry; drawing goes from paint to pixmap, which has bestEntry
 * choose an entry, loads it if need be and fits it to the size asked for. The loaded picture stays
 * in its entry, so later requests do not read the file again. Questions about sizes are answered
 * from the entries alone, without reading any file.
 */
#include "pictureicon.h"

#include <QApplication>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace {

class PictureEngine : public QIconEngine
{
public:
    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        entries.append(Entry{fileName, size, mode, state, QPixmap(), false});
    }

    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        entries.append(Entry{QString(), pixmap.size(), mode, state, pixmap, true});
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        Entry *entry = bestEntry(size, mode, state);
        if (!entry)
            return QPixmap();
        if (!entry->loaded) {
            // Named by its ending, the format is not guessed by trying every reader in turn.
            const QByteArray format = QFileInfo(entry->file).suffix().toLower().toLatin1();
            QImageReader reader(entry->file, format);
            // An SVG has no fixed pixel size, so it is rendered at the size it was added with
            // rather than scaled as pixels afterwards.
            if (format.startsWith("svg") && entry->size.isValid())
                reader.setScaledSize(entry->size);
            entry->pixmap = QPixmap::fromImageReader(&reader);
            // Set even when the read failed: the null pixmap is kept and the file is not tried
            // again.
            entry->loaded = true;
        }
        QPixmap shown = entry->pixmap;
        // Pictures are only made smaller: for 32 x 32, one of 48 x 24 becomes 32 x 16, while one
        // of 16 x 16 is returned as it is.
        if (!shown.isNull() && (shown.width() > size.width() || shown.height() > size.height()))
            shown = shown.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // A Normal entry standing in for another mode gets that mode's look from the style, which
        // exists only under a QApplication.
        if (mode != QIcon::Normal && entry->mode != mode && qobject_cast<QApplication *>(qApp)) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            shown = QApplication::style()->generatedIconPixmap(mode, shown, &option);
        }
        return shown;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The picture is asked for in device pixels and drawn in logical ones: a 16 x 16 rectangle
        // at ratio 2 asks for 32 x 32, and a picture of 24 x 24 is drawn 12 x 12 in its middle.
        const qreal ratio = painter->device()->devicePixelRatio();
        const QPixmap shown = pixmap(rect.size() * ratio, mode, state);
        if (shown.isNull())
            return;
        QSize drawn = shown.size() / ratio;
        drawn = drawn.boundedTo(rect.size());
        QRect target(QPoint(), drawn);
        target.moveCenter(rect.center());
        painter->drawPixmap(target, shown);
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        const Entry *entry = bestEntry(size, mode, state);
        if (!entry)
            return QSize();
        const QSize own = entry->size.isValid() ? entry->size : size;
        return own.boundedTo(size);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        QList<QSize> sizes;
        for (const Entry &entry : std::as_const(entries)) {
            if (entry.mode == mode && entry.state == state && entry.size.isValid()
                && !sizes.contains(entry.size))
                sizes.append(entry.size);
        }
        return sizes;
    }

    QIconEngine *clone() const override { return new PictureEngine(*this); }
    QString key() const override { return QStringLiteral("PictureEngine"); }

private:
    struct Entry
    {
        QString file;
        QSize size;
        QIcon::Mode mode;
        QIcon::State state;
        QPixmap pixmap;
        bool loaded;
    };

    // The entry of that state and mode (or else Normal) whose size is the smallest that is at
    // least as large as asked for, or else the largest.
    Entry *bestEntry(const QSize &size, QIcon::Mode mode, QIcon::State state)
    {
        Entry *best = nullptr;
        // The state has to match in both passes; Normal entries count only when the wanted mode
        // has none.
        for (const QIcon::Mode wanted : {mode, QIcon::Normal}) {
            for (Entry &entry : entries) {
                if (entry.state != state || entry.mode != wanted)
                    continue;
                if (!best)
                    best = &entry;
                const bool fits = entry.size.width() >= size.width() && entry.size.height() >= size.height();
                const bool bestFits = best->size.width() >= size.width() && best->size.height() >= size.height();
                // Asked for 24 with entries of 16, 32 and 48, best goes from 16 to 32 and stays
                // there; asked for 64 it ends at 48. Between equal widths that both fit or both do
                // not, the one added first stays.
                if ((fits && (!bestFits || entry.size.width() < best->size.width()))
                    || (!fits && !bestFits && entry.size.width() > best->size.width()))
                    best = &entry;
            }
            if (best)
                return best;
        }
        return nullptr;
    }

    QList<Entry> entries;
};

} // namespace

QIcon pictureIcon()
{
    // The QIcon owns the engine and deletes it.
    return QIcon(new PictureEngine);
}
