#pragma once

// The XML form of the hash: what an enveloped XMLDSig reference with URI=""
// and a GOST R 34.11-94 digest method digests, and the check of such
// references in a signed document.

#include <string>
#include <string_view>

namespace vesk::gost {

// Base64 of the hash of the document's Exclusive C14N 1.0 form (without
// comments) with every ds:Signature element left out: the ds:DigestValue of
// an enveloped reference to the whole document. HashFailure for what is not
// well-formed XML and for a document with a DOCTYPE.
std::string DocumentDigestValue(std::string_view utf8Xml);

// True when the document's signatures hold at least one GOST R 34.11-94
// reference to the whole document (URI="") and every such reference's
// ds:DigestValue is the digest its transforms give. HashFailure as above, and
// for a transform other than the enveloped signature and the C14N family.
bool DocumentDigestsMatch(std::string_view utf8Xml);

}  // namespace vesk::gost
