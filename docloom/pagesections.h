#pragma once

#include <QByteArray>
#include <pugixml.hpp>

namespace modMain {

// What a page has, for the parts of the template shown only when filled.
struct PageFilling
{
    bool description = false;
    bool sample = false;
    bool keywords = false;
    bool contains = false;
};

// Each "<!-- ifDescription -->...<!-- /ifDescription -->" (and Sample, Keywords, Contains) of
// the page: its markers go, and its content too when the page has nothing of that kind. A
// start marker without its end marker after it stays as written.
void fillSections(QByteArray &page, const PageFilling &filling);

// Whether the template holds any such section.
bool hasSections(const QByteArray &pageTemplate);

// On an element's page, the links to the pages of the elements nested directly in it, in
// document order, joined by " | "; "" on other pages and for an element that holds none.
QByteArray containsList(const QByteArray &topic, pugi::xml_node node);

// Whether the text holds more than blanks and line ends.
bool hasText(const QByteArray &text);

} // namespace modMain
