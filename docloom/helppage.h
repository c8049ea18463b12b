#pragma once

#include "modxml.h"
#include "filewriter.h"
#include "runreport.h"

#include <QByteArray>
#include <QString>

// One help page: its name, and the page template filled for one node.
namespace modMain {

// topic + "_" + element + "_" + attribute + "_" + value + ".htm".
QByteArray pageName(const QByteArray &topic, const QByteArray &element, const QByteArray &attribute,
                    const QByteArray &value);
// False for a name that would not name a file directly inside the help folder.
bool safePageName(const QByteArray &name);

// The page of the node filled into a copy of the template.
QByteArray renderHelpPage(const modXml::IdIndex &ids, const QByteArray &topic, const QByteArray &element,
                          const QByteArray &attribute, pugi::xml_node node, QByteArray pageTemplate,
                          bool isDefault);

// Renders the page and writes it into the help folder (helpFolder, that of baseFolder); returns
// its page name, also when it could not be written (the report tells).
QByteArray writeHelpPage(const modXml::IdIndex &ids, const QString &baseFolder, toolkit::WriteFolder &helpFolder,
                         const QByteArray &topic, const QByteArray &element, const QByteArray &attribute,
                         const QByteArray &value, pugi::xml_node node, const QByteArray &pageTemplate,
                         bool isDefault, RunReport &report);

// The line of links to the node's children of the given kind, or "" when it has none.
QByteArray overviewList(const QByteArray &topic, const QByteArray &element, const QByteArray &attribute,
                        pugi::xml_node node, const char *kind, const QByteArray &heading);

// The sample markup with its indentation and highlighting; the element's own name is
// emphasised when one is given.
QByteArray renderSample(QByteArray sample, const QByteArray &element);

} // namespace modMain
