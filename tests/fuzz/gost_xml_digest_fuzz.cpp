// Arbitrary bytes as an XML document for the GOST plug-in's XML digest and
// signature check (the plug-in's sources, compiled in). HashFailure is the
// only allowed failure; a document that digests does so the same way twice.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "crypto/plugin/gost_digest.h"
#include "crypto/plugin/xml_digest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  try {
    const std::string digest = vesk::gost::DocumentDigestValue(xml);
    if (digest.empty() || vesk::gost::DocumentDigestValue(xml) != digest) std::abort();
  } catch (const vesk::gost::HashFailure&) {
  }
  try {
    vesk::gost::DocumentDigestsMatch(xml);
  } catch (const vesk::gost::HashFailure&) {
  }
  return 0;
}
