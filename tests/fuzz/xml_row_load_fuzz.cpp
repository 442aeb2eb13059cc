// Arbitrary bytes as the XML element XML_Load_Query_Row loads into a cursor's
// row (text, number, date, memo and flag fields) on an embedded database in a
// temporary application folder. The first line is the field filter. The
// operation reports failures through its error code; only a crash, a
// sanitizer report or an error without a message is a finding.

#include <pugixml.hpp>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "api/Tvesk_api.h"

namespace {

struct Database {
  std::unique_ptr<vesk_api_032> api;
  TADOQuery* cursor = nullptr;
};

void Require(bool condition) {
  if (!condition) std::abort();
}

Database& Shared() {
  static Database db = [] {
    char folder[] = "/tmp/vesk-xml-row-fuzz-XXXXXX";
    Require(::mkdtemp(folder) != nullptr);
    std::filesystem::create_directories(std::filesystem::path(folder) / "system");
    ::setenv("VESK_APP_DIR", folder, 1);
    Database d;
    d.api = std::make_unique<vesk_api_032>(0, nullptr, false, nullptr, nullptr, nullptr);
    int err = 0;
    d.api->BuildConnectionString(err, "Access", "", "", "", "fuzz.db");
    d.api->dbConnect(err);
    Require(err == 0);
    d.api->dbExecuteQuery(err, "create table polis (id integer, name varchar(50), summa float, born datetime, "
                               "note text, flag bit)");
    d.api->dbExecuteQuery(err, "insert into polis (id) values (1)");
    Require(err == 0);
    d.cursor = d.api->dbGetCursor(err, "select * from polis where id=1", 0, 1);
    Require(err == 0 && d.cursor != nullptr);
    return d;
  }();
  return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Database& db = Shared();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t eol = text.find('\n');
  const std::string filter(text.substr(0, std::min<std::size_t>(eol, 200)));
  const std::string_view xml = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size())) return 0;
  int err = -1;
  db.api->XML_Load_Query_Row(err, doc.document_element(), db.cursor, filter);
  Require(err == 0 || !db.api->LastMessage().empty());
  return 0;
}
