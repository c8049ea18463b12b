#include <QAction>
#include <QAbstractButton>
#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include "abouttext.h"
#include "formtest.h"
#include "frmabout.h"
#include "frmmain.h"
#include "testdouble.h"

namespace {

QString accessibleText(QWidget *widget, QAccessible::Text kind = QAccessible::Name)
{
    // The fallback text makes a widget without an interface fail as a readable mismatch instead of
    // a crash.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(kind) : QStringLiteral("<no interface>");
}

// Every name a screen reader finds walking the window's accessibility tree.
void collectNames(QAccessibleInterface *face, QStringList &names)
{
    // A child index can yield no interface, so the walk checks here, once for the root and all
    // children alike.
    if (!face)
        return;
    names.append(face->text(QAccessible::Name));
    for (int i = 0; i < face->childCount(); ++i)
        collectNames(face->child(i), names);
}

// The text a label or frame shows, without the access key's marker.
QString visibleText(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *box = qobject_cast<QGroupBox *>(widget))
        return box->title();
    // The last cast is not checked: callers may pass only labels, group boxes and buttons. "&Pick"
    // is returned as "Pick".
    return qobject_cast<QAbstractButton *>(widget)->text().remove(u'&');
}

} // namespace

class tst_Accessibility : public QObject
{
    Q_OBJECT

    std::unique_ptr<frmMain> form;

private slots:
    void init() { QVERIFY(formTest::open(form)); }
    void cleanup() { formTest::close(form); }

    void sampleLabelsReadTheirCaptions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("text") << "txtText" << "A sample text to drag and drop a color onto";
        QTest::newRow("link") << "txtLink" << "A link to drag and drop a color onto";
        QTest::newRow("visited link") << "txtVLink" << "A visited link to drag and drop a color onto";
    }
    void sampleLabelsReadTheirCaptions()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QCOMPARE(accessibleText(form->findChild<QLabel *>(name)), caption);
    }

    // Labels, frame captions and button captions: what is on the screen is what is read. A
    // simulation shows the line that names it.
    void everyStaticTextIsRead()
    {
        form->findChild<QAction *>("mnuEditSimulateTritanopia")->trigger();
        QList<QWidget *> texts;
        for (QLabel *label : form->findChildren<QLabel *>())
            texts.append(label);
        for (QGroupBox *box : form->findChildren<QGroupBox *>())
            texts.append(box);
        for (QAbstractButton *button : form->findChildren<QAbstractButton *>()) {
            if (!button->text().isEmpty())
                texts.append(button);
        }
        // The sample page's labels and its simulation line, the frames, the button; the CSS
        // color row's label, its alpha's label, its message and its button, the notation list's
        // label; "Pick from Screen"; the palettes' heading, message, two buttons and the name of
        // the one palette.
        QCOMPARE(texts.size(), 4 + 5 + 1 + 4 + 1 + 1 + 5);
        QStringList tree;
        collectNames(QAccessible::queryAccessibleInterface(form.get()), tree);
        for (QWidget *widget : texts) {
            QCOMPARE(accessibleText(widget), visibleText(widget));
            QVERIFY2(tree.contains(visibleText(widget)), qPrintable(widget->objectName()));
        }
    }

    void frameCaptions()
    {
        QCOMPARE(accessibleText(form->findChild<QGroupBox *>("rgbPercent")), "RGB Percentage for CSS");
        QCOMPARE(accessibleText(form->findChild<QGroupBox *>("rgbSetSpace")), "RGB");
    }

    void aboutTextIsRead()
    {
        frmAbout about;
        about.show();
        // Being exposed is enough here, as no keys are typed into this window.
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        auto *info = about.findChild<QLabel *>("lblInfo");
        QCOMPARE(accessibleText(info), aboutText::aboutBody());
        QStringList tree;
        collectNames(QAccessible::queryAccessibleInterface(&about), tree);
        QVERIFY(tree.contains(aboutText::aboutBody()));
        // The list is searched for a whole entry, so a longer name that merely contains these
        // words would not fail this.
        QVERIFY(!tree.contains("About Tintwell"));
    }

    void contrastIsDescribed()
    {
        const QString description = accessibleText(form->findChild<QLabel *>("txtLink"), QAccessible::Description);
        // The ratios belong to the colors the window opens with, so other starting colors would
        // change them. 4.81 is above the 4.5 that AA asks of normal text, and 4.36 is above the 3
        // asked between a link and its surrounding text.
        QCOMPARE(description, "Link on the background: 4.81:1, passes AA\n"
                              "Link beside the text: 4.36:1, stands out from the text (3:1)");
    }

    void keysOfTheKeyboardDragAreDescribed()
    {
        // Only the part naming the keys is compared, leaving the rest of the description free to
        // change.
        QVERIFY(accessibleText(form->findChild<QWidget *>("colShow"), QAccessible::Description).contains("T, B, L and V"));
        QVERIFY(accessibleText(form->findChild<QWidget *>("picBack"), QAccessible::Description).contains("T, B, L and V"));
    }
};

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
