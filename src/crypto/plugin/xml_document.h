#pragma once

// Parsing of the documents the plug-in hashes: libxml2 with its default
// limits (depth, names, attribute values, entity amplification), a DOCTYPE
// refused before anything in it is read, and text nodes of any length.

#include <memory>
#include <string_view>

#include <libxml/tree.h>

namespace vesk::gost {

struct DocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// Elements nested deeper than this are refused.
inline constexpr int kMaxXmlDepth = 256;

// The document tree of a UTF-8 text; HashFailure for what is not well-formed
// XML, for a DOCTYPE and for elements nested deeper than kMaxXmlDepth.
DocPtr ParseDocument(std::string_view utf8Xml);

}  // namespace vesk::gost
