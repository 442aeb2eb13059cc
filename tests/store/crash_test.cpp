// A workstation that dies while storing a file or rewriting a memo leaves the
// old content or the new one, never a mixture. A child process with its own
// API object on the same database is stopped at a chosen point of the write
// (a source stream that stops delivering, or an engine hook inside the
// transaction) and killed with SIGKILL; the parent then reads what is there.
// Parent and child synchronise through pipes only.

#include <dlfcn.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/sqlite/sqlite_driver.h"
#include "rtl/stream.h"
#include "store/store_test_support.h"
#include "support/api_fixture.h"
#include "support/scripted_ui.h"
#include "ui/ui_services.h"

namespace vesk::test {
namespace {

constexpr char kPaused = 'P';
constexpr char kDone = 'D';
constexpr char kRelease = 'R';

// Exit codes of a child that could not get to its pause.
constexpr int kChildSetupFailed = 10;
constexpr int kChildOperationFailed = 11;
constexpr int kChildLostParent = 12;

struct ChildPipes {
  int toParent = -1;
  int fromParent = -1;
};

// In the child: tells the parent it has reached the pause and waits until the
// parent releases it (or kills it).
void PauseHere(const ChildPipes& pipes) {
  if (::write(pipes.toParent, &kPaused, 1) != 1) ::_exit(kChildLostParent);
  char answer = 0;
  if (::read(pipes.fromParent, &answer, 1) != 1) ::_exit(kChildLostParent);
}

// A child process that runs `body` and exits; its only links to the parent
// are the two pipes.
class Child {
 public:
  explicit Child(const std::function<int(const ChildPipes&)>& body) {
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      const int code = body(ChildPipes{up[1], down[0]});
      if (code == 0 && ::write(up[1], &kDone, 1) != 1) ::_exit(kChildLostParent);
      ::_exit(code);
    }
    ::close(up[1]);
    ::close(down[0]);
    from_child_ = up[0];
    to_child_ = down[1];
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0 && !reaped_) Kill();
    if (from_child_ >= 0) ::close(from_child_);
    if (to_child_ >= 0) ::close(to_child_);
  }

  bool Started() const { return pid_ > 0; }
  // The child's next signal byte; 0 when it ended without one.
  char Next() {
    char c = 0;
    return ::read(from_child_, &c, 1) == 1 ? c : 0;
  }
  void Release() { ASSERT_EQ(::write(to_child_, &kRelease, 1), 1); }
  void Kill() {
    ::kill(pid_, SIGKILL);
    Reap();
  }
  // The exit status; -signal when it was killed.
  int Reap() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int from_child_ = -1;
  int to_child_ = -1;
};

// A source that delivers its bytes up to `pauseAt`, then pauses the child
// before delivering the rest.
class PausingStream : public TStream {
 public:
  PausingStream(std::vector<std::uint8_t> bytes, std::int64_t pauseAt, ChildPipes pipes)
      : data_(std::move(bytes)), pause_at_(pauseAt), pipes_(pipes) {}
  std::int64_t Read(void* buffer, std::int64_t count) override {
    if (pos_ >= pause_at_ && !paused_) {
      paused_ = true;
      PauseHere(pipes_);
    }
    const std::int64_t limit = paused_ ? static_cast<std::int64_t>(data_.size()) : pause_at_;
    const std::int64_t n = std::max<std::int64_t>(0, std::min(count, limit - pos_));
    std::memcpy(buffer, data_.data() + pos_, static_cast<std::size_t>(n));
    pos_ += n;
    return n;
  }
  std::int64_t Write(const void*, std::int64_t) override { throw EStreamError("read-only"); }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    const std::int64_t base = origin == TSeekOrigin::soBeginning ? 0
                              : origin == TSeekOrigin::soCurrent ? pos_
                                                                 : static_cast<std::int64_t>(data_.size());
    pos_ = base + offset;
    return pos_;
  }
  void SetSize(std::int64_t) override { throw EStreamError("read-only"); }

 private:
  std::vector<std::uint8_t> data_;
  std::int64_t pause_at_;
  ChildPipes pipes_;
  std::int64_t pos_ = 0;
  bool paused_ = false;
};

constexpr int kChildModule = 17;

// The fixture's API object class on the shared test database, made in the child.
std::unique_ptr<vesk_api_032> ChildApi(int moduleId = kChildModule) {
  auto api = std::make_unique<vesk_api_032>(moduleId, nullptr, false, HostCallback(), nullptr, nullptr);
  int err = 0;
  api->BuildConnectionString(err, "Access", "", "", "", "test.db");
  if (err == 0) api->dbConnect(err);
  if (err != 0) ::_exit(kChildSetupFailed);
  return api;
}

// Makes the SQL function vesk_test_pause() of the child's connection pause the
// child, so a TEMP trigger (seen by this connection only) can stop a write
// inside its transaction. The test program does not link SQLite itself; the
// library's copy is found in the process.
void InstallPauseFunction(vesk_api& api, const ChildPipes& pipes) {
  using CreateFunction = int (*)(sqlite3*, const char*, int, int, void*, void (*)(sqlite3_context*, int, sqlite3_value**),
                                 void (*)(sqlite3_context*, int, sqlite3_value**), void (*)(sqlite3_context*),
                                 void (*)(void*));
  auto create = reinterpret_cast<CreateFunction>(::dlsym(RTLD_DEFAULT, "sqlite3_create_function_v2"));
  int err = 0;
  TADOConnection* connection = api.dbGetConnection(err);
  auto* driver = dynamic_cast<vesk::db::SqliteDriver*>(&connection->driver());
  if (create == nullptr || driver == nullptr) ::_exit(kChildSetupFailed);
  static ChildPipes hookPipes;
  hookPipes = pipes;
  const int rc = create(
      driver->handle(), "vesk_test_pause", 0, SQLITE_UTF8, &hookPipes,
      [](sqlite3_context*, int, sqlite3_value**) { PauseHere(hookPipes); }, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) ::_exit(kChildSetupFailed);
}

void ChildExec(vesk_api& api, const std::string& sql) {
  int err = 0;
  api.dbExecuteQuery(err, sql);
  if (err != 0) ::_exit(kChildSetupFailed);
}

enum class Outcome { Killed, Released };

// The working folders of a module's API objects in system/temp.
std::vector<std::string> WorkingFolders(const std::filesystem::path& appDir, int moduleId) {
  std::vector<std::string> out;
  const std::string prefix = std::to_string(moduleId) + "_";
  for (const auto& e : std::filesystem::directory_iterator(appDir / "system" / "temp"))
    if (e.path().filename().string().starts_with(prefix)) out.push_back(e.path().filename().string());
  return out;
}

// Files in `folder` whose names end with `suffix`.
std::vector<std::string> FilesEndingWith(const std::filesystem::path& folder, std::string_view suffix) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename().string().ends_with(suffix)) out.push_back(e.path().filename().string());
  return out;
}

// The folder name of an API object's working folder, alone in a list.
std::vector<std::string> OwnFolder(const vesk_api_001& api) {
  return {std::filesystem::path(api.WorkingFolder()).filename().string()};
}

// What the parent checks once a child was stopped (the parent's own objects
// gone, and its next one of the same module): killed, the child's working
// folder is still there and the next start removes it; released, the child
// removed it itself.
void ExpectWorkingFolderGoesAtTheNextStart(const std::filesystem::path& appDir, Outcome outcome,
                                           std::unique_ptr<vesk_api_032>& next,
                                           const std::function<std::unique_ptr<vesk_api_032>()>& start) {
  EXPECT_EQ(WorkingFolders(appDir, kChildModule).size(), outcome == Outcome::Killed ? 1u : 0u);
  next = start();
  EXPECT_EQ(WorkingFolders(appDir, kChildModule), OwnFolder(*next));
}

struct FileCase {
  const char* name;
  bool existingRow;  // replace the stored file, or store a new one
  const char* pauseTrigger;  // empty: pause in the source stream at half its size
  Outcome outcome;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class FileCrashTest : public ApiTest, public ::testing::WithParamInterface<FileCase> {};

constexpr std::size_t kOldSize = 3u << 20;
constexpr std::size_t kNewSize = 5u << 20;

TEST_P(FileCrashTest, OldFileOrNewFileNeverAMixture) {
  const FileCase& c = GetParam();
  const auto oldBytes = Content(kOldSize, 1);
  const auto newBytes = Content(kNewSize, 2);
  int err = 0;
  TMemoryStream first(oldBytes);
  const long oldId = api_->dbAddUpdateFileToStore(err, "old.xls", 0, false, &first);
  ASSERT_API_OK(*api_, err);
  api_.reset();  // the child inherits no open connection

  Child child([&](const ChildPipes& pipes) {
    auto api = ChildApi();
    if (*c.pauseTrigger != '\0') {
      InstallPauseFunction(*api, pipes);
      ChildExec(*api, c.pauseTrigger);
    }
    PausingStream source(newBytes, *c.pauseTrigger != '\0' ? kNewSize + 1 : kNewSize / 2, pipes);
    int childErr = 0;
    api->dbAddUpdateFileToStore(childErr, "new.xls", c.existingRow ? oldId : 0, true, &source);
    return childErr == 0 ? 0 : kChildOperationFailed;
  });
  ASSERT_TRUE(child.Started());
  ASSERT_EQ(child.Next(), kPaused) << "exit " << child.Reap();
  if (c.outcome == Outcome::Killed) {
    child.Kill();
  } else {
    child.Release();
    ASSERT_EQ(child.Next(), kDone) << "exit " << child.Reap();
    ASSERT_EQ(child.Reap(), 0);
  }

  ExpectWorkingFolderGoesAtTheNextStart(appDir(), c.outcome, api_, [&] { return MakeApi(); });
  const bool expectNew = c.outcome == Outcome::Released;
  const int rows = api_->dbGetIntFromQuery(err, "select count(*) from _Vesk_File_Store_", 0);
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(rows, expectNew && !c.existingRow ? 2 : 1);
  EXPECT_EQ(StoredBody(*api_, oldId, err), expectNew && c.existingRow ? newBytes : oldBytes);
  EXPECT_EQ(api_->dbGetFileNameInStore(err, oldId), expectNew && c.existingRow ? "new.xls" : "old.xls");
  EXPECT_EQ(api_->dbGetIntFromQuery(err, "select File_size from _Vesk_File_Store_ where id=" + std::to_string(oldId), 0),
            static_cast<int>(expectNew && c.existingRow ? kNewSize : kOldSize));
  if (expectNew && !c.existingRow) {
    const int newId = api_->dbGetIntFromQuery(err, "select id from _Vesk_File_Store_ where File_name='new.xls'", 0);
    EXPECT_EQ(StoredBody(*api_, newId, err), newBytes);
  }
  // A later store works: no lock or half-open transaction was left behind.
  TMemoryStream after(Content(10, 3));
  EXPECT_GT(api_->dbAddUpdateFileToStore(err, "after.xls", 0, false, &after), 0);
  EXPECT_API_OK(*api_, err);
}

constexpr const char* kAfterContent =
    "create temp trigger pause_store after update of body on main._Vesk_File_Store_ "
    "begin select vesk_test_pause(); end";
constexpr const char* kAfterInsert =
    "create temp trigger pause_store after insert on main._Vesk_File_Store_ "
    "begin select vesk_test_pause(); end";

INSTANTIATE_TEST_SUITE_P(
    Store, FileCrashTest,
    ::testing::Values(FileCase{"ReplaceKilledWhileReadingTheSource", true, "", Outcome::Killed},
                      FileCase{"ReplaceKilledAfterTheContentWasWritten", true, kAfterContent, Outcome::Killed},
                      FileCase{"NewKilledAfterTheInsert", false, kAfterInsert, Outcome::Killed},
                      FileCase{"ReplaceReleasedAfterTheContent", true, kAfterContent, Outcome::Released},
                      FileCase{"NewReleasedWhileReadingTheSource", false, "", Outcome::Released}),
    [](const ::testing::TestParamInfo<FileCase>& p) { return std::string(p.param.name); });

std::string Numbered(std::size_t chars) {
  std::string s;
  for (std::size_t i = 0; s.size() < chars; ++i) s += std::to_string(i) + ";";
  return s.substr(0, chars);
}

class MemoCrashTest : public ApiTest, public ::testing::WithParamInterface<Outcome> {};

TEST_P(MemoCrashTest, OldMemoOrNewMemoNeverAMixture) {
  constexpr const char* kTable = "_vesk_internal_memo_";
  const std::string oldText = Numbered(100 * 1024);
  const std::string newText = "new:" + Numbered(120 * 1024);
  int err = 0;
  std::string text = oldText;
  int memoId = 0;
  api_->dbReadWriteInternalMemo(err, text, memoId, false, kTable);
  ASSERT_API_OK(*api_, err);
  api_.reset();

  Child child([&](const ChildPipes& pipes) {
    auto api = ChildApi();
    InstallPauseFunction(*api, pipes);
    // Halfway through the new pieces: the old rows are deleted by then.
    ChildExec(*api, std::string("create temp trigger pause_memo after insert on main.") + kTable +
                        " when (select count(*) from main." + kTable +
                        " where memo_id=new.memo_id) = 240 begin select vesk_test_pause(); end");
    std::string replacement = newText;
    int id = memoId;
    int childErr = 0;
    api->dbReadWriteInternalMemo(childErr, replacement, id, false, kTable);
    return childErr == 0 ? 0 : kChildOperationFailed;
  });
  ASSERT_TRUE(child.Started());
  ASSERT_EQ(child.Next(), kPaused) << "exit " << child.Reap();
  if (GetParam() == Outcome::Killed) {
    child.Kill();
  } else {
    child.Release();
    ASSERT_EQ(child.Next(), kDone) << "exit " << child.Reap();
    ASSERT_EQ(child.Reap(), 0);
  }

  ExpectWorkingFolderGoesAtTheNextStart(appDir(), GetParam(), api_, [&] { return MakeApi(); });
  std::string stored;
  int id = memoId;
  api_->dbReadWriteInternalMemo(err, stored, id, true, kTable);
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(stored.size(), GetParam() == Outcome::Killed ? oldText.size() : newText.size());
  EXPECT_TRUE(stored == (GetParam() == Outcome::Killed ? oldText : newText));
}

INSTANTIATE_TEST_SUITE_P(Memo, MemoCrashTest, ::testing::Values(Outcome::Killed, Outcome::Released),
                         [](const ::testing::TestParamInfo<Outcome>& p) {
                           return std::string(p.param == Outcome::Killed ? "Killed" : "Released");
                         });

// UI services whose first pump pauses the child: the day backup pumps after
// each step of its copy, with the partial file written so far.
class PausingUi : public ScriptedUi {
 public:
  explicit PausingUi(ChildPipes pipes) : pipes_(pipes) {}
  void ProcessPendingEvents() override {
    if (!paused_) {
      paused_ = true;
      PauseHere(pipes_);
    }
  }

 private:
  ChildPipes pipes_;
  bool paused_ = false;
};

// Two workstations are copying the day's backup; one is killed. The next start
// removes the killed one's working folder, the next backup its partial copy;
// what belongs to the one still running stays.
TEST_F(ApiTest, LeftoversOfAKilledProcessGoAndThoseOfARunningOneStay) {
  Exec("create table big (t text)");
  Exec("insert into big values ('" + std::string(4000, 'x') + "')");
  for (int i = 0; i < 8; ++i) Exec("insert into big select t from big");  // about a megabyte
  const auto backups = appDir() / "backups";
  std::filesystem::create_directories(backups);
  api_.reset();

  auto backupChild = [&](int moduleId) {
    return [&, moduleId](const ChildPipes& pipes) {
      vesk::ui::ScopedUiServices ui(std::make_unique<PausingUi>(pipes));
      auto api = ChildApi(moduleId);
      std::ofstream(std::filesystem::path(api->WorkingFolder()) / "form.xls") << "work";
      int childErr = 0;
      api->dbDoDayBackUpCopy(childErr, backups.string(), 3);
      return childErr == 0 ? 0 : kChildOperationFailed;
    };
  };
  constexpr int kRunningModule = kChildModule + 1;
  Child killed(backupChild(kChildModule));
  Child running(backupChild(kRunningModule));
  ASSERT_TRUE(killed.Started() && running.Started());
  ASSERT_EQ(killed.Next(), kPaused) << "exit " << killed.Reap();
  ASSERT_EQ(running.Next(), kPaused) << "exit " << running.Reap();
  ASSERT_EQ(FilesEndingWith(backups, ".partial").size(), 2u);
  killed.Kill();
  ASSERT_EQ(WorkingFolders(appDir(), kChildModule).size(), 1u);

  api_ = MakeApi(kChildModule);
  EXPECT_EQ(WorkingFolders(appDir(), kChildModule), OwnFolder(*api_));
  EXPECT_EQ(WorkingFolders(appDir(), kRunningModule).size(), 1u);
  EXPECT_EQ(FilesEndingWith(backups, ".partial").size(), 2u);  // until the next backup into the folder

  int err = 0;
  api_->dbDoDayBackUpCopy(err, backups.string(), 3);
  ASSERT_API_OK(*api_, err);
  const auto partials = FilesEndingWith(backups, ".partial");
  ASSERT_EQ(partials.size(), 1u);
  EXPECT_EQ(FilesEndingWith(backups, ".bkp").size(), 1u);

  running.Release();
  ASSERT_EQ(running.Next(), kDone) << "exit " << running.Reap();
  ASSERT_EQ(running.Reap(), 0);
  EXPECT_EQ(WorkingFolders(appDir(), kRunningModule), std::vector<std::string>{});
  EXPECT_EQ(FilesEndingWith(backups, ".partial"), std::vector<std::string>{});
}

}  // namespace
}  // namespace vesk::test
