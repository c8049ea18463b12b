#include "modmain.h"

#include "modmisc.h"
#include "toolkit.h"

namespace modMain {

void RunReport::noteWritten(bool written, const QString &path)
{
    if (written)
        return;
    if (unwritten == 0)
        firstUnwritten = path;
    ++unwritten;
}

int Main()
{
    return mainFor(toolkit::programFolder());
}

int mainFor(const QString &programFolder)
{
    const std::optional<QString> baseFolder = modMisc::parentFolder(programFolder);
    if (!baseFolder) {
        toolkit::messageBox(QStringLiteral("The folder ") + programFolder
                                + QStringLiteral(" has no parent folder to hold tool and help."),
                            toolkit::Buttons::Ok, toolkit::Icon::Warning, QStringLiteral("Docloom"));
        return 1;
    }
    const RunReport report = generateHelp(*baseFolder);
    toolkit::messageBox(doneText(report), toolkit::Buttons::Ok, toolkit::Icon::None,
                        QStringLiteral("Plotmark Help Creator"));
    return report.succeeded() ? 0 : 1;
}

QString doneText(const RunReport &report)
{
    QString text = QStringLiteral("Done.");
    if (report.unwritten == 1)
        text += QStringLiteral("\r\n1 file could not be written: ") + report.firstUnwritten;
    else if (report.unwritten > 1)
        text += QStringLiteral("\r\n%1 files could not be written, the first: %2")
                    .arg(report.unwritten)
                    .arg(report.firstUnwritten);
    return text;
}

namespace {

QByteArray nameOf(pugi::xml_node node)
{
    return modXml::attributeOrEmpty(node, "name");
}

QByteArray linkedName(const QByteArray &liClass, const QByteArray &spanClass, const QByteArray &page,
                      const QByteArray &name)
{
    return "<li class=\"" + liClass + "\"><span class=\"" + spanClass + "\"><a href=\"" + page + "\">" + name
           + "</a></span>";
}

QByteArray enclosed(const QByteArray &items)
{
    return items.isEmpty() ? items : "<ul>" + items + "</ul>";
}

} // namespace

RunReport generateHelp(const QString &baseFolder)
{
    RunReport report;
    const std::optional<QByteArray> pageTemplate = modMisc::readWholeFile(baseFolder + QStringLiteral("/tool/help.tpl"));
    std::optional<QByteArray> indexTemplate = modMisc::readWholeFile(baseFolder + QStringLiteral("/tool/help_index.tpl"));
    report.allRead = pageTemplate && indexTemplate;
    const QByteArray page = pageTemplate.value_or(QByteArray());
    QByteArray index = indexTemplate.value_or(QByteArray());

    pugi::xml_document document;
    if (modXml::loadXmlFile(baseFolder + QStringLiteral("/tool/syntax.xml"), document).errorCode != 0)
        report.allRead = false;
    const modXml::IdIndex ids = modXml::indexIds(document);

    for (pugi::xml_node topic : modXml::descendants(document, "topic")) {
        const QByteArray t = nameOf(topic);
        writeHelpPage(ids, baseFolder, t, {}, {}, {}, topic, page, false, report);
        QByteArray elementItems;
        for (pugi::xml_node element : modXml::descendants(topic, "element")) {
            const QByteArray e = nameOf(element);
            const QByteArray pE = writeHelpPage(ids, baseFolder, t, e, {}, {}, element, page, false, report);
            elementItems += linkedName("element", "element", pE, e);
            QByteArray attributeItems;
            for (pugi::xml_node attribute : modXml::children(element, "attribute")) {
                const QByteArray a = nameOf(attribute);
                const QByteArray pA = writeHelpPage(ids, baseFolder, t, e, a, {}, attribute, page, false, report);
                attributeItems += linkedName("attribute", "attribute", pA, a);
                QByteArray valueItems;
                for (pugi::xml_node value : modXml::children(attribute, "value")) {
                    const QByteArray v = nameOf(value);
                    const bool isDefault = modXml::attributeOrEmpty(value, "default") == "true";
                    const QByteArray pV = writeHelpPage(ids, baseFolder, t, e, a, v, value, page, isDefault, report);
                    // A value item stays open: the next item or the list's end closes it.
                    valueItems += linkedName(modMisc::chooseValue<QByteArray>(isDefault, "defaultValue", "value"),
                                             "value", pV, v);
                }
                attributeItems += enclosed(valueItems) + "</li>";
            }
            elementItems += enclosed(attributeItems) + "</li>";
        }
        modMisc::replaceAll(index, QByteArray("[" + t + "]"), QByteArray("<ul>" + elementItems + "</ul>"));
    }

    const QString indexPath = baseFolder + QStringLiteral("/help/index.htm");
    report.noteWritten(modMisc::writeWholeFile(indexPath, index), indexPath);
    return report;
}

} // namespace modMain
