// Reading a 1,000,000-record DBF table of KLADR's layout (CP866 names)
// through a cursor: open, then walk every record reading every field, beside
// the same rows in a native SQLite table read the same way. Target: at least
// 500,000 records per second from the DBF table; the ratio to SQLite is
// reported by comparing the two benchmarks' records per second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "db/connection.h"
#include "db/connection_kinds.h"
#include "db/cursor/query.h"
#include "rtl/code_page.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kRecords = 1000000;

struct Field {
  const char* name;
  int width;
};
// KLADR.DBF: NAME 40, SOCR 10, CODE 13, INDEX 6, GNINMB 4, UNO 4, OCATD 11, STATUS 1.
constexpr Field kFields[] = {{"NAME", 40}, {"SOCR", 10}, {"CODE", 13}, {"INDEX", 6},
                             {"GNINMB", 4}, {"UNO", 4},   {"OCATD", 11}, {"STATUS", 1}};

void Put(std::string& s, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string Padded(std::string text, int width) {
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

// Writes KLADR.DBF with `kRecords` records into `folder`.
void WriteKladr(const fs::path& folder) {
  const std::uint32_t headerLength = 32 + 32 * std::size(kFields) + 1;
  std::uint32_t recordLength = 1;
  for (const Field& f : kFields) recordLength += static_cast<std::uint32_t>(f.width);
  std::string header(32, '\0');
  header[0] = 0x03;
  header[1] = 10;
  header[2] = 8;
  header[3] = 30;
  Put(header, 4, kRecords, 4);
  Put(header, 8, headerLength, 2);
  Put(header, 10, recordLength, 2);
  for (const Field& f : kFields) {
    std::string d(32, '\0');
    d.replace(0, std::string(f.name).size(), f.name);
    d[11] = 'C';
    d[16] = static_cast<char>(f.width);
    header += d;
  }
  header += '\x0D';
  std::ofstream out(folder / "KLADR.DBF", std::ios::binary);
  out << header;
  std::vector<std::string> names, socr;
  for (const char* n : {"Москва ", "Тверская ", "Новосибирск ", "Петропавловск-Камчатский ", "Ёлкино "})
    names.push_back(vesk::rtl::FromUtf8(n, vesk::rtl::CodePage::Cp866));
  for (const char* s : {"г", "ул", "г", "г", "д"}) socr.push_back(vesk::rtl::FromUtf8(s, vesk::rtl::CodePage::Cp866));
  std::string record;
  for (std::uint32_t i = 0; i < kRecords; ++i) {
    const std::string n = std::to_string(i);
    const std::string index = std::to_string(100000 + i % 900000);
    record.assign(1, ' ');
    record.append(Padded(names[i % 5] + n, 40));
    record.append(Padded(socr[i % 5], 10));
    record.append(Padded(std::string(13 - std::min<std::size_t>(13, n.size()), '0').append(n), 13));
    record.append(Padded(index, 6));
    record.append(Padded(std::string("77").append(std::to_string(i % 100)), 4));
    record.append(Padded(std::string(), 4));
    record.append(Padded(std::string("45286").append(index), 11));
    record.append(Padded(std::to_string(i % 3), 1));
    out << record;
  }
  out << '\x1A';
}

class BenchData {
 public:
  BenchData() {
    folder_ = fs::temp_directory_path() / ("vesk-dbf-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder_ / "dbf");
    WriteKladr(folder_ / "dbf");
    dbf_ = std::make_unique<TADOConnection>(
        vesk::db::BuildConnection("DBF", "", "Admin", "", (folder_ / "dbf").string()).connection_string);
    dbf_->Open();
  }
  ~BenchData() {
    dbf_.reset();
    sqlite_.reset();
    fs::remove_all(folder_);
  }
  TADOConnection& dbf() { return *dbf_; }
  // The same rows in a native table, copied through cursors at first use.
  TADOConnection& sqlite() {
    if (!sqlite_) {
      sqlite_ = std::make_unique<TADOConnection>("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" +
                                                 (folder_ / "kladr.db").string());
      sqlite_->Open();
      sqlite_->Execute("create table KLADR (NAME varchar(40), SOCR varchar(10), CODE varchar(13),"
                       " \"INDEX\" varchar(6), GNINMB varchar(4), UNO varchar(4), OCATD varchar(11), STATUS varchar(1))");
      Copy();
    }
    return *sqlite_;
  }

 private:
  void Copy() {
    TADOQuery source(dbf_.get());
    source.SetSQLText("select * from KLADR");
    source.Open();
    sqlite_->BeginTrans();
    std::vector<Variant> row(std::size(kFields));
    for (; !source.Eof(); source.Next()) {
      for (int i = 0; i < source.FieldCount(); ++i) row[static_cast<std::size_t>(i)] = Variant(source.Fields(i).AsString());
      sqlite_->Execute("insert into KLADR values (?, ?, ?, ?, ?, ?, ?, ?)", row);
    }
    sqlite_->CommitTrans();
  }

  fs::path folder_;
  std::unique_ptr<TADOConnection> dbf_;
  std::unique_ptr<TADOConnection> sqlite_;
};

BenchData& Data() {
  static BenchData data;
  return data;
}

// Open a cursor on the whole table and read every field of every record.
void ReadAll(benchmark::State& state, TADOConnection& conn) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    TADOQuery q(&conn);
    q.SetLockType(TLockType::ltReadOnly);
    q.SetSQLText("select * from KLADR");
    q.Open();
    for (; !q.Eof(); q.Next())
      for (int i = 0; i < q.FieldCount(); ++i) bytes += q.Fields(i).AsString().size();
    if (q.RecordCount() != static_cast<int>(kRecords)) state.SkipWithError("wrong record count");
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRecords);
}

void BM_DbfCursor(benchmark::State& state) { ReadAll(state, Data().dbf()); }
void BM_SqliteCursor(benchmark::State& state) { ReadAll(state, Data().sqlite()); }

BENCHMARK(BM_DbfCursor)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_SqliteCursor)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
