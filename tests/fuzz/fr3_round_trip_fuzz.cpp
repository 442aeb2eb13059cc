// Arbitrary bytes as a report template, read and written back by the editable
// document. Fr3Error (and std::invalid_argument from an edit) are the only
// allowed failures. What is written reads back as the same template and
// writes the same bytes again; a memo text set on the first object (the
// input's first line) reads back exactly.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "report/fr3_document.h"
#include "report/fr3_reader.h"

namespace {

void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "round trip broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vesk::report;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ReportLog quiet = [](const std::string&) {};
  std::string written;
  try {
    Fr3Document doc(bytes, quiet);
    written = doc.Write();
  } catch (const Fr3Error&) {
    return 0;
  }
  Fr3Document again(written, quiet);
  const std::string rewritten = again.Write();
  Require(rewritten == written, "the written template writes other bytes when read again");
  Require(again.Template().pages.size() == Fr3Document(rewritten, quiet).Template().pages.size(),
          "the written template reads with another page count");

  // The first object of the first band that has one gets a text from the input.
  const auto& pages = again.Template().pages;
  for (int p = 0; p < static_cast<int>(pages.size()); ++p)
    for (int b = 0; b < static_cast<int>(pages[p].bands.size()); ++b) {
      if (pages[p].bands[b].objects.empty()) continue;
      const ItemRef item{p, b, 0};
      const QString text = QString::fromUtf8(bytes.substr(0, std::min<std::size_t>(bytes.find('\n'), 200)));
      try {
        again.SetText(item, text);
      } catch (const std::invalid_argument&) {
        return 0;
      }
      Fr3Document edited(again.Write(), quiet);
      Require(edited.ObjectAt(item).text == again.ObjectAt(item).text, "a text set reads back changed");
      return 0;
    }
  return 0;
}
