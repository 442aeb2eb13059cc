#include "crypto/plugin/xml_digest.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

#include <libxml/c14n.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>

#include "crypto/base64.h"
#include "crypto/plugin/gost_digest.h"
#include "crypto/plugin/xml_document.h"

namespace vesk::gost {

namespace {

constexpr const char* kDsigNs = "http://www.w3.org/2000/09/xmldsig#";
constexpr const char* kExcC14nNs = "http://www.w3.org/2001/10/xml-exc-c14n#";
constexpr const char* kEnvelopedSignature = "http://www.w3.org/2000/09/xmldsig#enveloped-signature";
// GOST R 34.11-94 digest methods: RFC 4051's and the CryptoPro name for it.
constexpr const char* kGostDigestMethods[] = {"http://www.w3.org/2001/04/xmldsig-more#gostr3411",
                                              "urn:ietf:params:xml:ns:cpxmlsec:algorithms:gostr3411"};

struct Canonicalization {
  const char* algorithm;
  xmlC14NMode mode;
};
// With URI="" comments are never part of the node-set, so the "WithComments"
// forms give the same octets as the plain ones.
constexpr Canonicalization kCanonicalizations[] = {
    {"http://www.w3.org/TR/2001/REC-xml-c14n-20010315", XML_C14N_1_0},
    {"http://www.w3.org/TR/2001/REC-xml-c14n-20010315#WithComments", XML_C14N_1_0},
    {"http://www.w3.org/2006/12/xml-c14n11", XML_C14N_1_1},
    {"http://www.w3.org/2006/12/xml-c14n11#WithComments", XML_C14N_1_1},
    {"http://www.w3.org/2001/10/xml-exc-c14n#", XML_C14N_EXCLUSIVE_1_0},
    {"http://www.w3.org/2001/10/xml-exc-c14n#WithComments", XML_C14N_EXCLUSIVE_1_0},
};

struct XmlFree {
  void operator()(xmlChar* text) const { xmlFree(text); }
};
using XmlText = std::unique_ptr<xmlChar, XmlFree>;

const char* Chars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

bool IsElement(const xmlNode* node, const char* ns, const char* name) {
  return node->type == XML_ELEMENT_NODE && node->ns != nullptr && xmlStrEqual(node->ns->href, BAD_CAST ns) &&
         xmlStrEqual(node->name, BAD_CAST name);
}

std::vector<xmlNode*> Children(xmlNode* parent, const char* ns, const char* name) {
  std::vector<xmlNode*> found;
  for (xmlNode* child = parent->children; child != nullptr; child = child->next)
    if (IsElement(child, ns, name)) found.push_back(child);
  return found;
}

xmlNode* Child(xmlNode* parent, const char* ns, const char* name) {
  const auto found = Children(parent, ns, name);
  return found.empty() ? nullptr : found.front();
}

// Every ds:Signature element of the document; one inside another is found too.
void CollectSignatures(xmlNode* node, std::vector<xmlNode*>& found) {
  for (; node != nullptr; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    if (IsElement(node, kDsigNs, "Signature")) found.push_back(node);
    CollectSignatures(node->children, found);
  }
}

std::string Attribute(xmlNode* element, const char* name, bool* present = nullptr) {
  XmlText value(xmlGetNoNsProp(element, BAD_CAST name));
  if (present != nullptr) *present = value != nullptr;
  return value ? Chars(value.get()) : "";
}

// What a canonicalisation leaves out and how it writes the rest.
struct DigestRecipe {
  std::vector<xmlNode*> excluded;
  xmlC14NMode mode = XML_C14N_EXCLUSIVE_1_0;
  std::vector<std::string> inclusivePrefixes;
};

// Every node of the excluded subtrees, attributes included, found once, so
// that the visibility test below costs the same at any depth.
std::unordered_set<const void*> HiddenNodes(const std::vector<xmlNode*>& excluded) {
  std::unordered_set<const void*> hidden;
  std::vector<xmlNode*> pending(excluded.begin(), excluded.end());
  while (!pending.empty()) {
    xmlNode* node = pending.back();
    pending.pop_back();
    if (!hidden.insert(node).second) continue;
    if (node->type == XML_ELEMENT_NODE)
      for (xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next)
        hidden.insert(attribute);
    for (xmlNode* child = node->children; child != nullptr; child = child->next) pending.push_back(child);
  }
  return hidden;
}

// Called by libxml2 for every node; namespace nodes come with their element
// as parent (the two structures keep `type` at the same place).
int IsVisible(void* hidden, xmlNode* node, xmlNode* parent) {
  const void* n = node != nullptr && node->type != XML_NAMESPACE_DECL ? static_cast<const void*>(node) : parent;
  return static_cast<const std::unordered_set<const void*>*>(hidden)->count(n) == 0 ? 1 : 0;
}

int WriteToHasher(void* hasher, const char* bytes, int length) {
  static_cast<GostHasher*>(hasher)->Write(std::string_view(bytes, static_cast<std::size_t>(length)));
  return length;
}

// The canonical octets go straight into the hash.
Digest DigestOf(xmlDoc* doc, DigestRecipe& recipe) {
  GostHasher hasher;
  xmlOutputBuffer* out = xmlOutputBufferCreateIO(WriteToHasher, nullptr, &hasher, nullptr);
  if (out == nullptr) throw HashFailure("libxml2 не создала буфер вывода");
  std::vector<xmlChar*> prefixes;
  for (auto& prefix : recipe.inclusivePrefixes) prefixes.push_back(BAD_CAST prefix.data());
  prefixes.push_back(nullptr);
  auto hidden = HiddenNodes(recipe.excluded);
  const int written = xmlC14NExecute(doc, IsVisible, &hidden, recipe.mode,
                                     recipe.inclusivePrefixes.empty() ? nullptr : prefixes.data(), 0, out);
  const int closed = xmlOutputBufferClose(out);
  if (written < 0 || closed < 0) throw HashFailure("libxml2 не смогла привести документ XML к канонической форме");
  return hasher.Finish();
}

bool IsGostDigestMethod(const std::string& algorithm) {
  return std::find(std::begin(kGostDigestMethods), std::end(kGostDigestMethods), algorithm) !=
         std::end(kGostDigestMethods);
}

std::vector<std::string> SplitPrefixList(const std::string& list) {
  std::vector<std::string> prefixes;
  std::size_t pos = 0;
  while (pos < list.size()) {
    const std::size_t start = list.find_first_not_of(" \t\r\n", pos);
    if (start == std::string::npos) break;
    const std::size_t end = std::min(list.find_first_of(" \t\r\n", start), list.size());
    prefixes.push_back(list.substr(start, end - start));
    pos = end;
  }
  return prefixes;
}

// The recipe of a reference's transforms. Without a canonicalisation among
// them XMLDSig turns the node-set into octets with inclusive C14N 1.0.
DigestRecipe RecipeOf(xmlNode* reference, xmlNode* signature) {
  DigestRecipe recipe;
  recipe.mode = XML_C14N_1_0;
  xmlNode* transforms = Child(reference, kDsigNs, "Transforms");
  if (transforms == nullptr) return recipe;
  for (xmlNode* transform : Children(transforms, kDsigNs, "Transform")) {
    const std::string algorithm = Attribute(transform, "Algorithm");
    if (algorithm == kEnvelopedSignature) {
      recipe.excluded.push_back(signature);
      continue;
    }
    const auto* c14n = std::find_if(std::begin(kCanonicalizations), std::end(kCanonicalizations),
                                    [&](const Canonicalization& c) { return algorithm == c.algorithm; });
    if (c14n == std::end(kCanonicalizations))
      throw HashFailure("преобразование \"" + algorithm + "\" ссылки подписи не поддерживается");
    recipe.mode = c14n->mode;
    if (xmlNode* inclusive = Child(transform, kExcC14nNs, "InclusiveNamespaces"))
      recipe.inclusivePrefixes = SplitPrefixList(Attribute(inclusive, "PrefixList"));
  }
  return recipe;
}

}  // namespace

std::string DocumentDigestValue(std::string_view utf8Xml) {
  DocPtr doc = ParseDocument(utf8Xml);
  DigestRecipe recipe;
  CollectSignatures(xmlDocGetRootElement(doc.get()), recipe.excluded);
  const Digest digest = DigestOf(doc.get(), recipe);
  return vesk::crypto::EncodeBase64(digest);
}

bool DocumentDigestsMatch(std::string_view utf8Xml) {
  DocPtr doc = ParseDocument(utf8Xml);
  std::vector<xmlNode*> signatures;
  CollectSignatures(xmlDocGetRootElement(doc.get()), signatures);
  bool found = false;
  for (xmlNode* signature : signatures) {
    xmlNode* signedInfo = Child(signature, kDsigNs, "SignedInfo");
    if (signedInfo == nullptr) continue;
    for (xmlNode* reference : Children(signedInfo, kDsigNs, "Reference")) {
      bool hasUri = false;
      if (!Attribute(reference, "URI", &hasUri).empty() || !hasUri) continue;
      xmlNode* method = Child(reference, kDsigNs, "DigestMethod");
      xmlNode* value = Child(reference, kDsigNs, "DigestValue");
      if (method == nullptr || value == nullptr || !IsGostDigestMethod(Attribute(method, "Algorithm"))) continue;
      found = true;
      DigestRecipe recipe = RecipeOf(reference, signature);
      const Digest digest = DigestOf(doc.get(), recipe);
      XmlText stored(xmlNodeGetContent(value));
      const auto storedBytes = vesk::crypto::DecodeBase64(stored ? Chars(stored.get()) : "");
      if (!std::equal(storedBytes.begin(), storedBytes.end(), digest.begin(), digest.end())) return false;
    }
  }
  return found;
}

}  // namespace vesk::gost
