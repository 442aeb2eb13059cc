#pragma once

// What the benchmark programs share: an API object on an embedded database
// file in its own application folder, and a second connection to that file
// with SQLite alone for the raw figures beside it.

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "api/Tvesk_api.h"

namespace vesk::bench {

// The application folder (under the temporary folder, on the file system the
// raw figures use too) and a top-level API object on system/bench.db.
class BenchApi {
 public:
  explicit BenchApi(const std::string& name)
      : BenchApi(std::filesystem::temp_directory_path() / ("vesk-" + name + "-" + std::to_string(::getpid())), false) {}
  // On a folder of the caller's choice; `keep` leaves it behind (a cache of
  // generated data between runs).
  BenchApi(std::filesystem::path folder, bool keep) : folder_(std::move(folder)), keep_(keep) {
    std::filesystem::create_directories(folder_ / "system");
    ::setenv("VESK_APP_DIR", folder_.c_str(), 1);
    api_ = std::make_unique<vesk_api_032>(17, nullptr, false, HostCallback(), nullptr, nullptr);
    int err = 0;
    api_->BuildConnectionString(err, "Access", "", "", "", "bench.db");
    api_->dbConnect(err);
    Check(err);
  }
  ~BenchApi() {
    api_.reset();
    if (!keep_) std::filesystem::remove_all(folder_);
  }
  BenchApi(const BenchApi&) = delete;
  BenchApi& operator=(const BenchApi&) = delete;

  vesk_api_032& api() { return *api_; }
  std::string DatabasePath() const { return (folder_ / "system" / "bench.db").string(); }
  void Check(int err) {
    if (err != 0) throw std::runtime_error(api_->LastMessage());
  }
  void Exec(const std::string& sql) {
    int err = 0;
    api_->dbExecuteQuery(err, sql);
    Check(err);
  }

 private:
  std::filesystem::path folder_;
  bool keep_ = false;
  std::unique_ptr<vesk_api_032> api_;
};

// A connection to the same file with the engine's own API and its defaults.
class RawDatabase {
 public:
  explicit RawDatabase(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open " + path);
    sqlite3_busy_timeout(db_, 10000);
  }
  ~RawDatabase() { sqlite3_close_v2(db_); }
  RawDatabase(const RawDatabase&) = delete;
  RawDatabase& operator=(const RawDatabase&) = delete;

  sqlite3* db() { return db_; }
  void Exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  // "journal_mode=wal synchronous=2": what decides the cost of a commit.
  std::string Durability() { return "journal_mode=" + Pragma("journal_mode") + " synchronous=" + Pragma("synchronous"); }

 private:
  std::string Pragma(const std::string& name) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, ("PRAGMA " + name).c_str(), -1, &st, nullptr);
    std::string value = sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "?";
    sqlite3_finalize(st);
    return value;
  }

  sqlite3* db_ = nullptr;
};

}  // namespace vesk::bench
