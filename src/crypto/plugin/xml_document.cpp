#include "crypto/plugin/xml_document.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <string>

#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include "crypto/plugin/gost_digest.h"

namespace vesk::gost {

namespace {

struct ParserFree {
  void operator()(xmlParserCtxt* ctxt) const {
    if (ctxt->myDoc != nullptr) xmlFreeDoc(ctxt->myDoc);
    xmlFreeParserCtxt(ctxt);
  }
};

// What the parse keeps beside libxml2's context (its _private).
//
// libxml2 limits a text node to 10 MB unless XML_PARSE_HUGE, which also lifts
// the depth limit and the entity-amplification guard; signed documents carry
// attachments as larger Base64 text. So the text (and CDATA, which
// canonicalisation writes as text) is gathered here and added as one node when
// the next markup comes, and every other limit stays libxml2's.
struct ParseState {
  startElementNsSAX2Func startElement = nullptr;
  endElementNsSAX2Func endElement = nullptr;
  commentSAXFunc comment = nullptr;
  processingInstructionSAXFunc instruction = nullptr;
  std::string text;
  int depth = 0;
  std::string refusal;
};

xmlParserCtxt* Context(void* ctx) { return static_cast<xmlParserCtxt*>(ctx); }
ParseState& State(void* ctx) { return *static_cast<ParseState*>(Context(ctx)->_private); }

void Refuse(void* ctx, std::string reason) {
  ParseState& state = State(ctx);
  if (state.refusal.empty()) state.refusal = std::move(reason);
  xmlStopParser(Context(ctx));
}

void FlushText(void* ctx) {
  ParseState& state = State(ctx);
  if (state.text.empty()) return;
  xmlParserCtxt* ctxt = Context(ctx);
  if (ctxt->node != nullptr) {
    xmlNode* node = xmlNewDocTextLen(ctxt->myDoc, BAD_CAST state.text.data(), static_cast<int>(state.text.size()));
    if (node == nullptr || xmlAddChild(ctxt->node, node) == nullptr) {
      xmlFreeNode(node);
      Refuse(ctx, "не хватило памяти для текста документа XML");
    }
  }
  state.text.clear();
}

void OnText(void* ctx, const xmlChar* chars, int length) {
  State(ctx).text.append(reinterpret_cast<const char*>(chars), static_cast<std::size_t>(length));
}

void OnStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                    int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                    const xmlChar** attributes) {
  FlushText(ctx);
  ParseState& state = State(ctx);
  if (++state.depth > kMaxXmlDepth) {
    Refuse(ctx, "элементы XML вложены глубже " + std::to_string(kMaxXmlDepth) + " уровней");
    return;
  }
  state.startElement(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes, nbDefaulted, attributes);
}

void OnEndElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri) {
  FlushText(ctx);
  ParseState& state = State(ctx);
  --state.depth;
  state.endElement(ctx, localname, prefix, uri);
}

void OnComment(void* ctx, const xmlChar* value) {
  FlushText(ctx);
  State(ctx).comment(ctx, value);
}

void OnInstruction(void* ctx, const xmlChar* target, const xmlChar* data) {
  FlushText(ctx);
  State(ctx).instruction(ctx, target, data);
}

// Called when the DOCTYPE's name is read, before its declarations: entities
// would make the digest depend on what they point at (or grow without end),
// and signed documents (SOAP among them) carry no DTD.
void OnDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  Refuse(ctx, "документы XML с объявлением DOCTYPE не принимаются");
}

std::string SyntaxError(xmlParserCtxt* ctxt) {
  const xmlError* error = xmlCtxtGetLastError(ctxt);
  std::string message = "текст не является правильным XML";
  if (error != nullptr && error->message != nullptr) {
    std::string detail = error->message;
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) detail.pop_back();
    message += " (строка " + std::to_string(error->line) + "): " + detail;
  }
  return message;
}

}  // namespace

// The text comes as UTF-16, so an encoding named in its declaration is
// history: it is parsed as the UTF-8 it was turned into. No network. Fed in
// pieces (the push parser) so that a large input is no "huge lookup".
DocPtr ParseDocument(std::string_view xml) {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
  if (xml.size() > static_cast<std::size_t>(INT_MAX)) throw HashFailure("документ XML больше 2 ГБ");
  std::unique_ptr<xmlParserCtxt, ParserFree> ctxt(xmlCreatePushParserCtxt(nullptr, nullptr, nullptr, 0, nullptr));
  if (!ctxt) throw HashFailure("libxml2 не создала разборщик XML");
  xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NONET | XML_PARSE_IGNORE_ENC | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  xmlSwitchEncoding(ctxt.get(), XML_CHAR_ENCODING_UTF8);

  xmlSAXHandler* sax = ctxt->sax;
  ParseState state{sax->startElementNs, sax->endElementNs, sax->comment, sax->processingInstruction, {}, 0, {}};
  ctxt->_private = &state;
  sax->startElementNs = OnStartElement;
  sax->endElementNs = OnEndElement;
  sax->comment = OnComment;
  sax->processingInstruction = OnInstruction;
  sax->characters = OnText;
  sax->ignorableWhitespace = OnText;
  sax->cdataBlock = OnText;
  sax->internalSubset = OnDoctype;

  constexpr std::size_t kPiece = 1 << 16;
  for (std::size_t pos = 0; pos < xml.size() && state.refusal.empty() && ctxt->wellFormed;) {
    const std::size_t length = std::min(kPiece, xml.size() - pos);
    if (xmlParseChunk(ctxt.get(), xml.data() + pos, static_cast<int>(length), 0) != 0) break;
    pos += length;
    // Inside a CDATA section the push parser takes one small block a call:
    // let it take what it has before more comes (else a long section is a
    // "huge lookup").
    while (ctxt->instate == XML_PARSER_CDATA_SECTION && ctxt->input->end - ctxt->input->cur > 4096) {
      const xmlChar* before = ctxt->input->cur;
      if (xmlParseChunk(ctxt.get(), nullptr, 0, 0) != 0 || ctxt->input->cur == before) break;
    }
  }
  if (state.refusal.empty() && ctxt->wellFormed) xmlParseChunk(ctxt.get(), nullptr, 0, 1);
  if (!state.refusal.empty()) throw HashFailure(state.refusal);
  if (ctxt->myDoc == nullptr || !ctxt->wellFormed || xmlDocGetRootElement(ctxt->myDoc) == nullptr)
    throw HashFailure(SyntaxError(ctxt.get()));
  DocPtr doc(ctxt->myDoc);
  ctxt->myDoc = nullptr;
  return doc;
}

}  // namespace vesk::gost
