/*
 * Drives the palette rows of a whole frmMain through keys, clicks, menu actions and drops, and
 * checks the results in the swatches' tool tips and in the bytes of the .gpl files. init empties
 * the palette folder and opens a window on it, and cleanup closes that window, so every test
 * starts from the same empty store. Tests that need palettes on disk write the files first and
 * then close and open the window again, because the folder is read when a window opens. Dialog
 * answers are queued in testDouble before the command that asks for them.
 */
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "formtest.h"
#include "palettepanel.h"
#include "palettestore.h"

using namespace formTest;
using toolkit::testDouble::Kind;

// The palettes below the main window's controls, driven through the window.
class tst_PalettePanel : public QObject
{
    Q_OBJECT

    std::unique_ptr<frmMain> form;
    QString folder;

    // Looked up by object name on each call, not kept, so the helpers still reach the right panel
    // after a test has closed the window and opened another.
    PalettePanel *panel() { return form->findChild<PalettePanel *>("palettePanel"); }
    // The row of the palette the commands work on.
    QListWidget *swatches() { return panel()->lstPalette; }
    qsizetype paletteCount() { return panel()->palettes().size(); }
    QString currentName() { return panel()->palettes().at(panel()->currentPalette()).palette.name; }
    QString message() { return form->findChild<QLabel *>("lblPaletteMessage")->text(); }
    QLineEdit *field(const char *name) { return form->findChild<QLineEdit *>(name); }

    QByteArray file(const QString &name)
    {
        QFile f(folder + u'/' + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }

    // The folder is made first because init has removed it. A QVERIFY that fails in here ends just
    // this helper, not the test that called it, though the test is still marked as failed.
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(folder);
        QFile f(folder + u'/' + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The color typed into the CSS color field, then added with Ctrl+D.
    void addByKeys(const QString &color)
    {
        typeAndLeave(field("txtCssColor"), color);
        QTest::keyClick(form.get(), Qt::Key_D, Qt::ControlModifier);
    }

    // The tool tips of the swatches, or a mark where a swatch reads another name than it shows.
    QStringList tips()
    {
        QStringList list;
        for (int i = 0; i < swatches()->count(); ++i) {
            const QListWidgetItem *item = swatches()->item(i);
            // The accessible text must equal the tool tip; where it does not, the mark takes the
            // tip's place and the caller's QCOMPARE fails, so every use of tips checks both.
            list << (item->data(Qt::AccessibleTextRole).toString() == item->toolTip() ? item->toolTip()
                                                                                       : QStringLiteral("(names differ)"));
        }
        return list;
    }

    void keyOnList(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        swatches()->setFocus();
        QTest::keyClick(swatches(), key, modifiers);
    }

private slots:
    void init()
    {
        folder = paletteStore::folder();
        // This guard stands before the removal below. If the folder is not under the test's data
        // home, QVERIFY returns from init and nothing is deleted.
        QVERIFY(folder.contains(u"data-home"));   // never the user's own
        QDir(folder).removeRecursively();
        // A plain file may stand where the folder belongs, left by folderNotWritable when it stops
        // halfway; removeRecursively is for folders, so the file is removed by itself.
        QFile::remove(folder);
        QVERIFY(open(form));
    }
    void cleanup() { close(form); }

    void firstRunHasUnsorted()
    {
        QCOMPARE(paletteCount(), 1);
        QCOMPARE(currentName(), "Unsorted");
        QCOMPARE(swatches()->count(), 0);
        QVERIFY(!QDir(folder).exists());   // nothing written until something is kept
    }

    // Add, rename, move, delete, each undone with Ctrl+Z in the panel, the file following.
    void commandsAndUndo()
    {
        // The first color comes by Ctrl+D and the second by the button, so both ways of adding are
        // covered. The hex alpha 80 is 128 in the file, and one such color is enough for the
        // Channels line, after which the opaque teal is written with 255.
        addByKeys("#ff000080");
        typeAndLeave(field("txtCssColor"), "teal");
        QTest::mouseClick(form->findChild<QPushButton *>("cmdAddToPalette"), Qt::LeftButton);
        QCOMPARE(tips(), (QStringList{"#ff000080 Red", "#008080 Teal"}));
        const QByteArray two("GIMP Palette\nName: Unsorted\nChannels: RGBA\n#\n255   0   0 128\tRed\n  0 128 128 255\tTeal\n");
        QCOMPARE(file("Unsorted.gpl"), two);

        swatches()->setCurrentRow(0);
        keyOnList(Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(tips(), (QStringList{"#008080 Teal", "#ff000080 Red"}));
        QCOMPARE(swatches()->currentRow(), 1);

        toolkit::testDouble::answerForm(QStringList{"Half red"});
        swatches()->setFocus();
        // The position is taken after the move, when red is in row 1. The single click before the
        // double click must not open the rename dialog, so exactly one dialog is counted.
        const QPoint second = swatches()->visualItemRect(swatches()->item(1)).center();
        QTest::mouseClick(swatches()->viewport(), Qt::LeftButton, {}, second);
        QTest::mouseDClick(swatches()->viewport(), Qt::LeftButton, {}, second);
        QCOMPARE(toolkit::testDouble::shown(Kind::FormDialog).size(), 1);
        QCOMPARE(toolkit::testDouble::shown(Kind::FormDialog).last().fields.front().text, "Red");
        QCOMPARE(tips(), (QStringList{"#008080 Teal", "#ff000080 Half red"}));

        swatches()->setCurrentRow(0);
        keyOnList(Qt::Key_Delete);
        QCOMPARE(tips(), (QStringList{"#ff000080 Half red"}));
        QCOMPARE(file("Unsorted.gpl"), QByteArray("GIMP Palette\nName: Unsorted\nChannels: RGBA\n#\n255   0   0 128\tHalf red\n"));

        // The undo steps run backwards: the first brings teal back, the second the old name, the
        // third the old order. The two adds lie below them and are not undone here, so the file
        // returns to the bytes in two.
        keyOnList(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(tips(), (QStringList{"#008080 Teal", "#ff000080 Half red"}));
        keyOnList(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(tips(), (QStringList{"#008080 Teal", "#ff000080 Red"}));
        keyOnList(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(tips(), (QStringList{"#ff000080 Red", "#008080 Teal"}));
        QCOMPARE(file("Unsorted.gpl"), two);
        keyOnList(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(tips(), (QStringList{"#008080 Teal", "#ff000080 Red"}));

        // Outside the panel Ctrl+Z is the field's own.
        typeAndLeave(field("txtCssColor"), "blue");
        field("txtCssColor")->setFocus();
        QTest::keyClick(field("txtCssColor"), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(tips(), (QStringList{"#008080 Teal", "#ff000080 Red"}));
    }

    // Every palette is a row under its name; the row that had the focus takes the commands.
    void eachPaletteItsRow()
    {
        writeFile("A.gpl", "GIMP Palette\nName: Alpha\n#\n1 1 1\n");
        writeFile("B.gpl", "GIMP Palette\nName: Beta\n#\n2 2 2\tTwo\n3 3 3\n");
        // init opened the window on an empty folder, so it has to be opened again to load the two
        // files. Their rows are numbered in the order loaded, Alpha as 0 and Beta as 1.
        close(form);
        QVERIFY(open(form));
        QCOMPARE(form->findChild<QLabel *>("lblPalette0")->text(), "Alpha");
        QCOMPARE(form->findChild<QLabel *>("lblPalette1")->text(), "Beta");
        QCOMPARE(form->findChild<QListWidget *>("lstPalette0")->count(), 1);
        QListWidget *beta = form->findChild<QListWidget *>("lstPalette1");
        QCOMPARE(beta->count(), 2);
        QCOMPARE(beta->accessibleName(), "Beta");
        beta->setFocus();
        QCOMPARE(swatches(), beta);
        // Nothing has been typed, so the current color is still the start black. Saving rewrites
        // all of B.gpl with padded numbers, while A.gpl keeps its unpadded 1 1 1, which shows that
        // it was not written again.
        QTest::keyClick(beta, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(file("B.gpl"), QByteArray("GIMP Palette\nName: Beta\n#\n  2   2   2\tTwo\n  3   3   3\n  0   0   0\tBlack\n"));
        QCOMPARE(file("A.gpl"), QByteArray("GIMP Palette\nName: Alpha\n#\n1 1 1\n"));
        form->findChild<QListWidget *>("lstPalette0")->setFocus();
        QCOMPARE(currentName(), "Alpha");
    }

    // A click takes the color the way the color dialog's answer does, with its alpha.
    void clickChooses()
    {
        writeFile("Site.gpl", "GIMP Palette\nName: Site\nChannels: RGBA\n#\n 51 102 153 64\tBrand\n");
        close(form);
        QVERIFY(open(form));
        QCOMPARE(currentName(), "Site");
        QTest::mouseClick(swatches()->viewport(), Qt::LeftButton, {},
                          swatches()->visualItemRect(swatches()->item(0)).center());
        QCOMPARE(field("redByte")->text(), "51");
        QCOMPARE(field("blueHex")->text(), "99");
        // The file's alpha of 64 is 64/255, about 25 percent in the spin box; 25 percent of 255 is
        // 63.75, which rounds to 64 again and gives the 40 at the end of the hex text.
        QCOMPARE(form->findChild<QSpinBox *>("txtCssAlpha")->value(), 25);
        QCOMPARE(field("txtCssShow")->text(), "#33669940");
        QCOMPARE(tips(), QStringList{"#33669940 Brand"});
    }

    // The second line has two numbers instead of three, yet reading goes on and keeps the blue
    // after it. With no Name line the row is called after the file.
    void unreadableFileListedNeverWritten()
    {
        const QByteArray bad("GIMP Palette\n1 2\n0 0 255\tBlue\n");
        writeFile("Broken.gpl", bad);
        close(form);
        QVERIFY(open(form));
        QCOMPARE(form->findChild<QLabel *>("lblPalette0")->text(), "Broken (cannot be read)");
        QCOMPARE(message(), "Broken.gpl:2: expected 3 numbers 0 to 255, found 2 (shown as read, never written)");
        QCOMPARE(tips(), QStringList{"#0000ff Blue"});
        addByKeys("red");
        QCOMPARE(toolkit::testDouble::messages().size(), 1);
        QVERIFY(toolkit::testDouble::messages().front().startsWith("The palette \"Broken\" could not be read"));
        QCOMPARE(file("Broken.gpl"), bad);
    }

    void paletteMadeRenamedDeleted()
    {
        toolkit::testDouble::answerForm(QStringList{"Site colors"});
        form->findChild<QAction *>("mnuPaletteNew")->trigger();
        QCOMPARE(currentName(), "Site colors");
        // A palette made by command is written at once, even while empty, unlike the Unsorted of a
        // first run.
        QCOMPARE(file("Site colors.gpl"), QByteArray("GIMP Palette\nName: Site colors\n#\n"));
        addByKeys("teal");

        toolkit::testDouble::answerForm(QStringList{"Shop"});
        form->findChild<QAction *>("mnuPaletteRename")->trigger();
        QCOMPARE(file("Site colors.gpl"), QByteArray("(none)"));
        QCOMPARE(file("Shop.gpl"), QByteArray("GIMP Palette\nName: Shop\n#\n  0 128 128\tTeal\n"));

        // It holds a color: asked first, and No keeps it.
        toolkit::testDouble::answerMessage(toolkit::Answer::No);
        form->findChild<QAction *>("mnuPaletteDelete")->trigger();
        QCOMPARE(toolkit::testDouble::messages().last(), "Delete the palette \"Shop\" with its 1 colors?");
        QCOMPARE(paletteCount(), 2);
        toolkit::testDouble::answerMessage(toolkit::Answer::Yes);
        form->findChild<QAction *>("mnuPaletteDelete")->trigger();
        QCOMPARE(paletteCount(), 1);
        QCOMPARE(file("Shop.gpl"), QByteArray("(none)"));

        // An empty one goes without a question.
        const qsizetype asked = toolkit::testDouble::messages().size();
        form->findChild<QAction *>("mnuPaletteDelete")->trigger();
        QCOMPARE(toolkit::testDouble::messages().size(), asked);
        QCOMPARE(currentName(), "Unsorted");   // never without a palette
    }

    // A folder that cannot be written: said in the panel, the colors kept until it can be.
    void folderNotWritable()
    {
        QDir().mkpath(QFileInfo(folder).path());
        {
            // A plain file in the folder's place makes every write fail, whatever rights the user
            // running the test has; taking away write permission would not stop root. The inner
            // scope closes the file before the panel tries to save.
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        addByKeys("red");
        QVERIFY2(message().startsWith("\"Unsorted\" is not saved: "), qPrintable(message()));
        QCOMPARE(tips(), QStringList{"#ff0000 Red"});
        QVERIFY(QFile::remove(folder));
        // The second add saves the whole palette, so red, which was held in memory, reaches the
        // file together with lime and the message goes away.
        addByKeys("lime");
        QCOMPARE(message(), QString());
        QCOMPARE(file("Unsorted.gpl"), QByteArray("GIMP Palette\nName: Unsorted\n#\n255   0   0\tRed\n  0 255   0\n"));
    }

    // A recent pick dragged in, as another program's color or a text would be.
    void dropped_data()
    {
        QTest::addColumn<bool>("asColor");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip");
        QTest::newRow("a color") << true << "" << "#102030";
        QTest::newRow("a CSS color text") << false << "rgb(16 32 48 / 50%)" << "#10203080";
    }
    void dropped()
    {
        QFETCH(bool, asColor);
        QFETCH(QString, text);
        QFETCH(QString, tip);
        QMimeData data;
        if (asColor)
            data.setColorData(QColor(16, 32, 48));
        else
            data.setText(text);
        QWidget *target = swatches()->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(tips(), QStringList{tip});
    }

    void importAndExport()
    {
        QTemporaryDir outside;
        const QString sheet = outside.filePath("site.css");
        QFile f(sheet);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(":root { --brand: #336699; }\nbody { color: rgb(1 2); background: white }\n");
        f.close();
        toolkit::testDouble::answerFile(sheet);
        form->findChild<QAction *>("mnuPaletteImport")->trigger();
        QCOMPARE(currentName(), "site");
        // The custom property gives its swatch a name without the dashes; white comes from an
        // ordinary declaration and gets none. The bad color earlier on the same line does not stop
        // white from being read.
        QCOMPARE(tips(), (QStringList{"#336699 brand", "#ffffff"}));
        QCOMPARE(toolkit::testDouble::messages().last(),
                 "2 colors imported; these lines could not be read:\r\n" + sheet
                     + ":2: cannot read \"rgb(1 2)\": column 8: expected a number, a percentage or \"none\", not \")\"");
        QCOMPARE(file("site.gpl"), QByteArray("GIMP Palette\nName: site\n#\n 51 102 153\tbrand\n255 255 255\n"));

        toolkit::testDouble::answerFile(outside.filePath("out.css"));
        form->findChild<QAction *>("mnuPaletteExport")->trigger();
        QFile out(outside.filePath("out.css"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), QByteArray(":root {\n  --brand: #336699;\n  --color-1: #ffffff;\n}\n"));
    }
};

QTEST_MAIN(tst_PalettePanel)
#include "tst_palettepanel.moc"
