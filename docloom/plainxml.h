#pragma once

#include <string_view>

// The quick look that spares most syntax files the slow full check of well-formedness.
namespace modXml {

// True only for a text that is surely well-formed XML: UTF-8, names of ASCII letters, digits,
// "_", "-" and ".", the five predefined entities and character references, no document type.
// False says nothing either way.
bool plainWellFormed(std::string_view text);

} // namespace modXml
