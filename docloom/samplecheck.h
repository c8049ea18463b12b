#pragma once

#include "modxml.h"

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace modMain {

// The markup language a syntax file describes: its elements, the attributes each takes and
// the values those list. Samples are read as markup of it. Names compare exactly, letter case
// included.
class SampleLanguage
{
public:
    struct Finding
    {
        int line;
        QString text;
    };

    // Takes in an element the walk pages, with its attributes and their values. An element
    // named in several places takes the attributes of all; an attribute lists values only
    // where every place that defines it lists some.
    void addElement(pugi::xml_node element);

    // Reads the text the sample shows (a <tab/> as a blank) as markup and appends what the
    // language lacks. A sample is markup when it begins with a tag or one of its tags names
    // an element of the language; any other sample is plain text and gives nothing.
    void checkSample(pugi::xml_node sample, const modXml::LineTable &lines, std::vector<Finding> &out) const;

private:
    // Names as written, and by their ASCII lower case the first of them, to suggest.
    class Names
    {
    public:
        bool add(std::string_view name);   // false when it was there
        bool contains(std::string_view name) const { return exact.count(std::string(name)) != 0; }
        // The name written in other letter case, or "".
        std::string otherCase(std::string_view name) const;

    private:
        std::unordered_set<std::string> exact;
        std::unordered_map<std::string, std::string> folded;
    };
    struct Attribute
    {
        bool anyValue = false;              // some definition lists no value
        Names values;
        std::vector<std::string> listed;    // the values in the order first seen
    };
    struct Element
    {
        Names attributeNames;
        std::unordered_map<std::string, Attribute> attributes;
    };

    QString valueFinding(const std::string &element, const std::string &attribute, const Attribute &definition,
                         std::string_view value) const;

    Names elementNames;
    std::unordered_map<std::string, Element> elements;
};

} // namespace modMain
