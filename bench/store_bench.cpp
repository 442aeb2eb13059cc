// The file store and the internal memos through the API object on an embedded
// database file: storing and reading back a 10 MB file (target: at least
// 100 MB/s each way), writing a 100 KB memo (at most 50 ms) and reading it
// back (at most 5 ms). Real time, since the commits wait for the disk. The
// raw SQLite figures beside them do the same writes and reads on the same
// file with the engine's own API: the floor that the disk and the engine's
// journal set. Reading a file back should reach at least half the raw rate.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "rtl/stream.h"

namespace {

constexpr std::size_t kFileSize = 10u << 20;
constexpr std::size_t kMemoChars = 100u * 1024;

using vesk::bench::BenchApi;
using vesk::bench::RawDatabase;

BenchApi& Bench() {
  static BenchApi bench("store-bench");
  return bench;
}

// Stores alternate between two contents: SQLite skips the pages of a blob
// that an update leaves unchanged, so storing the same bytes again would
// measure no write at all.
std::vector<std::uint8_t> FileContent(std::uint32_t seed = 12345) {
  std::vector<std::uint8_t> bytes(kFileSize);
  std::uint32_t x = seed;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 23);
  }
  return bytes;
}

// Cyrillic and Latin mixed, as the print-form settings are.
std::string MemoText() {
  std::string text;
  for (int i = 0; text.size() < kMemoChars; ++i) text += "Поле" + std::to_string(i) + "~12~34~Arial#";
  return text.substr(0, kMemoChars);
}

void BM_StoreFile(benchmark::State& state) {
  auto& b = Bench();
  TMemoryStream sources[2] = {TMemoryStream(FileContent(1)), TMemoryStream(FileContent(2))};
  int err = 0;
  const long id = b.api().dbAddUpdateFileToStore(err, "bench.xls", 0, false, &sources[0]);
  b.Check(err);
  std::size_t turn = 0;
  for (auto _ : state) {
    b.api().dbAddUpdateFileToStore(err, "bench.xls", id, false, &sources[++turn % 2]);
    b.Check(err);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_StoreFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StoreNewFile(benchmark::State& state) {
  auto& b = Bench();
  TMemoryStream source(FileContent());
  int err = 0;
  for (auto _ : state) {
    const long id = b.api().dbAddUpdateFileToStore(err, "new.xls", 0, false, &source);
    b.Check(err);
    state.PauseTiming();
    b.api().dbDeleteFileFromStore(err, id);
    b.Check(err);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_StoreNewFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadFile(benchmark::State& state) {
  auto& b = Bench();
  TMemoryStream source(FileContent());
  int err = 0;
  const long id = b.api().dbAddUpdateFileToStore(err, "read.xls", 0, false, &source);
  b.Check(err);
  for (auto _ : state) {
    TMemoryStream out;
    b.api().dbSaveFileFromStore(err, id, &out);
    b.Check(err);
    benchmark::DoNotOptimize(out.Memory());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same file store row written and read with SQLite alone: one bound
// update in one transaction, and one select of the content.

void BM_RawSqliteStoreFile(benchmark::State& state) {
  auto& b = Bench();
  const std::vector<std::uint8_t> contents[2] = {FileContent(1), FileContent(2)};
  TMemoryStream source(contents[0]);
  int err = 0;
  const long id = b.api().dbAddUpdateFileToStore(err, "raw.xls", 0, false, &source);
  b.Check(err);
  RawDatabase raw(b.DatabasePath());
  std::size_t turn = 0;
  for (auto _ : state) {
    const auto& content = contents[++turn % 2];
    raw.Exec("BEGIN IMMEDIATE");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw.db(), "update _Vesk_File_Store_ set body=? where id=?", -1, &st, nullptr);
    sqlite3_bind_blob64(st, 1, content.data(), content.size(), SQLITE_STATIC);
    sqlite3_bind_int64(st, 2, id);
    if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(raw.db()));
    sqlite3_finalize(st);
    raw.Exec("COMMIT");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_RawSqliteStoreFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawSqliteReadFile(benchmark::State& state) {
  auto& b = Bench();
  TMemoryStream source(FileContent());
  int err = 0;
  const long id = b.api().dbAddUpdateFileToStore(err, "rawread.xls", 0, false, &source);
  b.Check(err);
  RawDatabase raw(b.DatabasePath());
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw.db(), "select body from _Vesk_File_Store_ where id=?", -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, id);
    if (sqlite3_step(st) != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(raw.db()));
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(st, 0));
    std::vector<std::uint8_t> out(data, data + sqlite3_column_bytes(st, 0));
    benchmark::DoNotOptimize(out.data());
    sqlite3_finalize(st);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_RawSqliteReadFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteMemo(benchmark::State& state) {
  auto& b = Bench();
  std::string text = MemoText();
  int memoId = 0;
  int err = 0;
  b.api().dbReadWriteInternalMemo(err, text, memoId, false, "_vesk_internal_memo_");
  b.Check(err);
  for (auto _ : state) {
    b.api().dbReadWriteInternalMemo(err, text, memoId, false, "_vesk_internal_memo_");
    b.Check(err);
  }
}
BENCHMARK(BM_WriteMemo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadMemo(benchmark::State& state) {
  auto& b = Bench();
  std::string text = MemoText();
  int memoId = 0;
  int err = 0;
  b.api().dbReadWriteInternalMemo(err, text, memoId, false, "_vesk_internal_memo_");
  b.Check(err);
  for (auto _ : state) {
    std::string read;
    b.api().dbReadWriteInternalMemo(err, read, memoId, true, "_vesk_internal_memo_");
    b.Check(err);
    if (read != text) throw std::runtime_error("memo read back differs");
  }
}
BENCHMARK(BM_ReadMemo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
