/*
 * Tests the file store kept in the _Vesk_File_Store_ table through the API: adding or replacing a
 * file from a path or a stream, reading its name and body back, saving it to a file, a folder or a
 * stream, and deleting it. Each test starts from the ApiTest fixture, and the FileStoreTest
 * helpers read one row's columns by id and count rows so the tests can check the table directly. A
 * failure is checked as err 255 plus text in LastMessage. Several tests also check that
 * OpenCursorCount is back to zero. Bodies come from Content and are compared byte for byte after a
 * round trip.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scoped_env.h"
#include "db/cursor/query.h"
#include "rtl/stream.h"
#include "store/store_test_support.h"
#include "support/api_fixture.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;

// One store row's columns, read back by Row; copies counts the rows with the id, so 1 tells an
// in-place replace from a second insert (2) or a removal (0).
struct StoreRow {
  std::string name;
  int size = 0;
  bool system = false;
  bool deleted = true;
  int copies = 0;  // rows with this id
};

class FileStoreTest : public ApiTest {
 protected:
  // Reads each column with its own scalar query over the same where clause; the single
  // EXPECT_API_OK after the five queries checks err as the calls leave it.
  StoreRow Row(long id) {
    int err = 0;
    StoreRow row;
    // The id is put in as a number after a leading space, so the same tail serves every "select
    // <column>" prefix.
    const std::string where = " from _Vesk_File_Store_ where [id]=" + std::to_string(id);
    row.copies = api_->dbGetIntFromQuery(err, "select count(*)" + where, 0);
    row.name = api_->dbGetStringFromQuery(err, "select File_name" + where, 0);
    row.size = api_->dbGetIntFromQuery(err, "select File_size" + where, 0);
    row.system = api_->dbGetBoolFromQuery(err, "select system" + where, 0);
    row.deleted = api_->dbGetBoolFromQuery(err, "select deleted" + where, 0);
    EXPECT_API_OK(*api_, err);
    return row;
  }
  int RowCount() {
    int err = 0;
    const int n = api_->dbGetIntFromQuery(err, "select count(*) from _Vesk_File_Store_", 0);
    EXPECT_API_OK(*api_, err);
    return n;
  }
  // Writes the bytes under appDir so the path form of dbAddUpdateFileToStore reads a real file;
  // the name given here becomes the stored name.
  fs::path MakeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const fs::path path = appDir() / name;
    WriteBytes(path, bytes);
    return path;
  }
};

TEST_F(FileStoreTest, NewFileGetsFreshIdAndReadsBackEveryWay) {
  const auto bytes = Content(70000, 1);
  const fs::path source = MakeFile("Polis.xls", bytes);
  int err = -1;
  // A null stream makes the path the source to read, and id 0 asks for a new id.
  const long id = api_->dbAddUpdateFileToStore(err, source.string(), 0, false, nullptr);
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(id, 1);  // the first number of a new Vesk_global_generator

  const StoreRow row = Row(id);
  EXPECT_EQ(row.copies, 1);
  EXPECT_EQ(row.name, "Polis.xls");
  EXPECT_EQ(row.size, 70000);
  EXPECT_FALSE(row.system);
  EXPECT_FALSE(row.deleted);

  EXPECT_EQ(api_->dbGetFileNameInStore(err, id), "Polis.xls");
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(StoredBody(*api_, id, err), bytes);
  EXPECT_API_OK(*api_, err);

  const fs::path asFile = appDir() / "copy.bin";
  // With true the path is the target file itself; with false, as below, it is a folder and the
  // file is written inside it under the stored name.
  api_->dbSaveFileFromStore(err, id, asFile.string(), true);
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(ReadBytes(asFile), bytes);

  const fs::path folder = appDir() / "unpacked";  // does not exist yet
  api_->dbSaveFileFromStore(err, id, folder.string(), false);
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(ReadBytes(folder / "Polis.xls"), bytes);
  // Every read and save above must have closed its cursor.
  EXPECT_EQ(api_->OpenCursorCount(), 0);
}

TEST_F(FileStoreTest, StoringUnderExistingIdReplacesTheRow) {
  int err = 0;
  const long id = api_->dbAddUpdateFileToStore(err, MakeFile("a.txt", Content(10, 1)).string(), 0, false, nullptr);
  ASSERT_API_OK(*api_, err);
  const auto second = Content(300, 2);
  TMemoryStream stream(second);
  // The stream supplies the body, and the path only gives the name: "/forms/b.xls" is stored as
  // "b.xls", with system set.
  EXPECT_EQ(api_->dbAddUpdateFileToStore(err, "/forms/b.xls", id, true, &stream), id);
  ASSERT_API_OK(*api_, err);
  const StoreRow row = Row(id);
  EXPECT_EQ(row.copies, 1);
  EXPECT_EQ(row.name, "b.xls");
  EXPECT_EQ(row.size, 300);
  EXPECT_TRUE(row.system);
  EXPECT_EQ(StoredBody(*api_, id, err), second);
  // A single row in the table shows the existing row was updated, not joined by a second one.
  EXPECT_EQ(RowCount(), 1);
}

TEST_F(FileStoreTest, PositiveIdWithoutRowIsCreatedUnderThatId) {
  TMemoryStream stream(Content(5, 3));
  int err = 0;
  // With a stream, a positive id that has no row is taken as the new row's id rather than refused
  // (compare the file form with id 99 below).
  EXPECT_EQ(api_->dbAddUpdateFileToStore(err, "x.bin", 4711, false, &stream), 4711);
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(Row(4711).copies, 1);
  EXPECT_FALSE(Row(4711).deleted);
}

TEST_F(FileStoreTest, StreamIsStoredWholeWhateverItsPosition) {
  const auto bytes = Content(1000, 4);
  TMemoryStream stream(bytes);
  // The stream is left at its end; the store still takes all 1000 bytes, so it reads from the
  // start, not from the current position.
  stream.Seek(0, TSeekOrigin::soEnd);
  int err = 0;
  const long id = api_->dbAddUpdateFileToStore(err, "end.bin", 0, false, &stream);
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(Row(id).size, 1000);
  EXPECT_EQ(StoredBody(*api_, id, err), bytes);
}

TEST_F(FileStoreTest, StoredNameIsTheLastPathComponentTakenVerbatim) {
  struct Case {
    std::string given;
    std::string stored;
  };
  // Both separator kinds are cut off, and quotes and SQL text in the name are stored and written
  // back character for character.
  const std::vector<Case> cases = {
      {"C:\\forms\\Polis.xls", "Polis.xls"},
      {"/srv/forms/Полис ОСАГО.xlsx", "Полис ОСАГО.xlsx"},
      {"O'Brien.xls", "O'Brien.xls"},
      {"a'); drop table _Vesk_File_Store_; --.xls", "a'); drop table _Vesk_File_Store_; --.xls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    TMemoryStream stream(Content(20, 5));
    int err = 0;
    const long id = api_->dbAddUpdateFileToStore(err, c.given, 0, false, &stream);
    ASSERT_API_OK(*api_, err);
    EXPECT_EQ(api_->dbGetFileNameInStore(err, id), c.stored);
    const fs::path folder = appDir() / ("out" + std::to_string(id));
    api_->dbSaveFileFromStore(err, id, folder.string(), false);
    EXPECT_API_OK(*api_, err);
    EXPECT_EQ(ReadBytes(folder / c.stored), Content(20, 5));
  }
  // One row per case: none of the names touched the table's other rows.
  EXPECT_EQ(RowCount(), static_cast<int>(cases.size()));
}

TEST_F(FileStoreTest, FileFormStoresAndReplacesByExistingId) {
  const auto first = Content(100, 6);
  const auto second = Content(200, 7);
  vesk_api& base = *api_;
  int err = 0;
  // The four-argument form reads the body from the named file; its last argument sets the system
  // flag, as Row shows.
  const long id = base.dbAddUpdateFileToStore(err, MakeFile("O'Brien.xls", first).string(), 0, true);
  ASSERT_API_OK(*api_, err);
  EXPECT_GT(id, 0);
  EXPECT_EQ(Row(id).name, "O'Brien.xls");
  EXPECT_TRUE(Row(id).system);
  // Given an existing id, this form replaces name and body and keeps the id.
  EXPECT_EQ(base.dbAddUpdateFileToStore(err, MakeFile("second.xls", second).string(), id, false), id);
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(Row(id).name, "second.xls");
  EXPECT_EQ(StoredBody(*api_, id, err), second);
  EXPECT_EQ(RowCount(), 1);
}

TEST_F(FileStoreTest, FileFormWithUnknownIdFailsAndCreatesNothing) {
  vesk_api& base = *api_;
  int err = 0;
  // Unlike the stream form, this form fails on an id with no row, names "id=99" in the message and
  // creates nothing.
  base.dbAddUpdateFileToStore(err, MakeFile("a.xls", Content(10, 8)).string(), 99, false);
  EXPECT_EQ(err, 255);
  EXPECT_NE(api_->LastMessage().find("id=99"), std::string::npos) << api_->LastMessage();
  EXPECT_EQ(RowCount(), 0);
}

TEST_F(FileStoreTest, MissingSourceFileFailsBeforeAnyRowIsWritten) {
  int err = 0;
  // The missing file is reported before anything is written: 0 is returned, the message names the
  // file and the table stays empty; the four-argument form below behaves the same.
  EXPECT_EQ(api_->dbAddUpdateFileToStore(err, (appDir() / "nope.xls").string(), 0, false, nullptr), 0);
  EXPECT_EQ(err, 255);
  EXPECT_NE(api_->LastMessage().find("nope.xls"), std::string::npos) << api_->LastMessage();
  EXPECT_EQ(RowCount(), 0);

  vesk_api& base = *api_;
  EXPECT_EQ(base.dbAddUpdateFileToStore(err, (appDir() / "nope.xls").string(), 0, false), 0);
  EXPECT_EQ(err, 255);
  EXPECT_EQ(RowCount(), 0);
}

TEST_F(FileStoreTest, TableThatCannotBeCreatedGives255) {
  // A table of that name exists without an [id] column, so the probe fails and creating the table
  // fails too; the store gives 0 and 255.
  Exec("create table _Vesk_File_Store_ (something integer)");  // the probe of [id] fails, creation too
  TMemoryStream stream(Content(10, 9));
  int err = 0;
  EXPECT_EQ(api_->dbAddUpdateFileToStore(err, "a.xls", 0, false, &stream), 0);
  EXPECT_EQ(err, 255);
}

TEST_F(FileStoreTest, FailureMidwayLeavesNoPartOfTheFile) {
  int err = 0;
  const auto old = Content(500, 10);
  TMemoryStream first(old);
  const long id = api_->dbAddUpdateFileToStore(err, "old.xls", 0, false, &first);
  ASSERT_API_OK(*api_, err);
  // The content is the last write of a store; refusing it fails the store after
  // the insert and the update of name and size.
  Exec("create trigger refuse_body before update of body on _Vesk_File_Store_ "
       "begin select raise(abort, 'content refused'); end");

  TMemoryStream replacement(Content(900, 11));
  // The trigger refuses the body after the name and size have been written; the row must still
  // show the old name, size, flag and body.
  EXPECT_EQ(api_->dbAddUpdateFileToStore(err, "new.xls", id, true, &replacement), 0);
  EXPECT_EQ(err, 255);
  EXPECT_NE(api_->LastMessage().find("content refused"), std::string::npos) << api_->LastMessage();
  const StoreRow row = Row(id);
  EXPECT_EQ(row.name, "old.xls");
  EXPECT_EQ(row.size, 500);
  EXPECT_FALSE(row.system);
  EXPECT_EQ(StoredBody(*api_, id, err), old);

  TMemoryStream another(Content(900, 12));
  // A new row whose body is refused leaves no row either: the insert is undone with the rest, so
  // RowCount stays 1.
  EXPECT_EQ(api_->dbAddUpdateFileToStore(err, "another.xls", 0, false, &another), 0);
  EXPECT_EQ(err, 255);
  EXPECT_EQ(RowCount(), 1);  // the new row's insert went back with the rest
  EXPECT_EQ(api_->OpenCursorCount(), 0);
  // The connection is usable afterwards: no transaction was left open.
  Exec("drop trigger refuse_body");
  TMemoryStream last(Content(30, 13));
  // Once the trigger is gone a store succeeds again, which shows the failed ones left no
  // transaction open.
  EXPECT_GT(api_->dbAddUpdateFileToStore(err, "last.xls", 0, false, &last), 0);
  EXPECT_API_OK(*api_, err);
}

TEST_F(FileStoreTest, InsertThatNeverBecomesVisibleEndsTheWaitWith255) {
  // Shortens the wait for an inserted row to 60 milliseconds, so the failing case below ends
  // quickly and the number shows up in the message.
  ScopedEnv wait("VESK_INSERT_WAIT_MS", "60");
  Exec("create table _Vesk_File_Store_ (id integer,Body image,File_name varchar(255),File_size integer,"
       "system bit,deleted bit)");
  // Deletes each row as soon as it is inserted, so the wait after the insert can never see the
  // row.
  Exec("create trigger vanish after insert on _Vesk_File_Store_ "
       "begin delete from _Vesk_File_Store_ where id=new.id; end");
  TMemoryStream stream(Content(10, 14));
  int err = 0;
  EXPECT_EQ(api_->dbAddUpdateFileToStore(err, "a.xls", 0, false, &stream), 0);
  EXPECT_EQ(err, 255);
  EXPECT_NE(api_->LastMessage().find("Internal_Wait_For_Insert_Row"), std::string::npos) << api_->LastMessage();
  EXPECT_NE(api_->LastMessage().find("60"), std::string::npos) << api_->LastMessage();
}

TEST_F(FileStoreTest, WaitForInsertRowReturnsOnceTheRowIsThere) {
  ScopedEnv wait("VESK_INSERT_WAIT_MS", "60");
  Exec("create table t (k integer)");
  Exec("insert into t values (5)");
  const std::string before = api_->LastMessage();
  // The row is there, so the wait returns without setting a message.
  api_->Internal_Wait_For_Insert_Row("t", "k", 5);
  EXPECT_EQ(api_->LastMessage(), before);
  // The bracketed column name appears bare in the message, as "k=6", when no row with 6 turns up.
  api_->Internal_Wait_For_Insert_Row("t", "[k]", 6);
  EXPECT_NE(api_->LastMessage().find("k=6"), std::string::npos) << api_->LastMessage();
  // A table name with a semicolon is only reported; the count below shows t and its single row are
  // still there.
  api_->Internal_Wait_For_Insert_Row("t; drop table t", "k", 5);
  EXPECT_NE(api_->LastMessage().find("t; drop table t"), std::string::npos) << api_->LastMessage();
  int err = 0;
  EXPECT_EQ(api_->dbGetIntFromQuery(err, "select count(*) from t", 0), 1);
}

TEST_F(FileStoreTest, DeleteMarksSystemFilesAndRemovesOthers) {
  int err = 0;
  TMemoryStream a(Content(40, 15)), b(Content(50, 16));
  const long system = api_->dbAddUpdateFileToStore(err, "sys.xls", 0, true, &a);
  const long plain = api_->dbAddUpdateFileToStore(err, "plain.xls", 0, false, &b);
  ASSERT_API_OK(*api_, err);

  // A system file is only marked deleted: its row and body stay.
  api_->dbDeleteFileFromStore(err, system);
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(Row(system).copies, 1);
  EXPECT_TRUE(Row(system).deleted);
  EXPECT_EQ(StoredBody(*api_, system, err), Content(40, 15));
  EXPECT_API_OK(*api_, err);

  // A plain file's row is removed outright.
  api_->dbDeleteFileFromStore(err, plain);
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(Row(plain).copies, 0);
}

TEST_F(FileStoreTest, DeleteWhenTheSystemFlagCannotBeReadRemovesNothing) {
  // Without a system column the store cannot tell how to delete, so it fails and the row stays.
  Exec("create table _Vesk_File_Store_ (id integer, File_name varchar(255))");  // no system column
  Exec("insert into _Vesk_File_Store_ values (3, 'x')");
  int err = 0;
  api_->dbDeleteFileFromStore(err, 3);
  EXPECT_EQ(err, 255);
  EXPECT_EQ(api_->dbGetIntFromQuery(err, "select count(*) from _Vesk_File_Store_", 0), 1);
}

TEST_F(FileStoreTest, SavingAMissingRowFailsAndWritesNoFile) {
  int err = 0;
  TMemoryStream stream(Content(10, 17));
  api_->dbAddUpdateFileToStore(err, "a.xls", 0, false, &stream);
  ASSERT_API_OK(*api_, err);

  const fs::path target = appDir() / "missing.bin";
  // A missing id fails with "id=999" in the message and no file is created at the target.
  api_->dbSaveFileFromStore(err, 999, target.string(), true);
  EXPECT_EQ(err, 255);
  EXPECT_NE(api_->LastMessage().find("id=999"), std::string::npos) << api_->LastMessage();
  EXPECT_FALSE(fs::exists(target));

  TMemoryStream out;
  api_->dbSaveFileFromStore(err, 999, &out);
  EXPECT_EQ(err, 255);
  // The stream form fails the same way and writes nothing; a null stream is refused, and the name
  // of a missing id is an empty string with no error.
  EXPECT_EQ(out.Size(), 0);
  api_->dbSaveFileFromStore(err, 1, nullptr);
  EXPECT_EQ(err, 255);
  EXPECT_EQ(api_->dbGetFileNameInStore(err, 999), "");
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(api_->OpenCursorCount(), 0);
}

TEST_F(FileStoreTest, SavingToStreamWritesAtItsPosition) {
  int err = 0;
  TMemoryStream source(Content(64, 18));
  const long id = api_->dbAddUpdateFileToStore(err, "a.bin", 0, false, &source);
  ASSERT_API_OK(*api_, err);
  // Ten bytes of 0xEE with position 4: the 64-byte body is written from offset 4, so the stream
  // ends at 68, the first 4 bytes are kept and the last 6 are overwritten.
  TMemoryStream out(std::vector<std::uint8_t>(10, 0xEE));
  out.Seek(4, TSeekOrigin::soBeginning);
  api_->dbSaveFileFromStore(err, id, &out);
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(out.Position(), 68);
  std::vector<std::uint8_t> expected(4, 0xEE);
  const auto body = Content(64, 18);
  expected.insert(expected.end(), body.begin(), body.end());
  EXPECT_EQ(out.Bytes(), expected);
}

TEST_F(FileStoreTest, StoredNameThatLeavesTheFolderIsRefused) {
  int err = 0;
  TMemoryStream source(Content(8, 19));
  const long id = api_->dbAddUpdateFileToStore(err, "a.bin", 0, false, &source);
  ASSERT_API_OK(*api_, err);
  for (const char* name : {"../escape.bin", "..", ""}) {
    SCOPED_TRACE(name);
    // The name is changed by hand to a parent reference, a bare "..", or empty; saving into a
    // folder must refuse each, so nothing lands outside "inner".
    Exec("update _Vesk_File_Store_ set File_name='" + std::string(name) + "' where id=" + std::to_string(id));
    fs::create_directories(appDir() / "inner");
    api_->dbSaveFileFromStore(err, id, (appDir() / "inner").string(), false);
    EXPECT_EQ(err, 255);
  }
  EXPECT_FALSE(fs::exists(appDir() / "escape.bin"));
}

TEST_F(FileStoreTest, ALinkAtTheStoredNameIsNotFollowedIntoAFolder) {
  int err = 0;
  TMemoryStream source(Content(8, 23));
  const long id = api_->dbAddUpdateFileToStore(err, "a.bin", 0, false, &source);
  ASSERT_API_OK(*api_, err);
  const fs::path folder = appDir() / "inner";
  fs::create_directories(folder);
  std::ofstream(appDir() / "victim.txt") << "keep";
  for (const char* aim : {"victim.txt", "planted.txt"}) {  // an existing file, and one a write would create
    SCOPED_TRACE(aim);
    fs::remove(folder / "a.bin");
    // A link at the stored name inside the folder is refused whether its target exists (victim.txt
    // keeps "keep") or not (planted.txt is not created).
    fs::create_symlink(appDir() / aim, folder / "a.bin");
    api_->dbSaveFileFromStore(err, id, folder.string(), false);
    EXPECT_EQ(err, 255);
    EXPECT_NE(api_->LastMessage().find("a.bin\": it is a symbolic link, which is not followed here"), std::string::npos)
        << api_->LastMessage();
  }
  EXPECT_EQ(ReadBytes(appDir() / "victim.txt"), std::vector<std::uint8_t>({'k', 'e', 'e', 'p'}));
  EXPECT_FALSE(fs::exists(appDir() / "planted.txt"));
  // A path the caller names is the caller's choice, link or not.
  api_->dbSaveFileFromStore(err, id, (folder / "a.bin").string(), true);
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(ReadBytes(appDir() / "planted.txt"), Content(8, 23));
}

TEST_F(FileStoreTest, FilesUnpackedIntoTheWorkingFolderGoWithTheObjectOutsideDebugMode) {
  int err = 0;
  TMemoryStream source(Content(16, 21));
  const long id = api_->dbAddUpdateFileToStore(err, "form.xls", 0, false, &source);
  ASSERT_API_OK(*api_, err);
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug);
    // Files saved into the object's WorkingFolder are removed when the object is destroyed, unless
    // it was made in debug mode.
    auto other = MakeApi(17, nullptr, debug);
    const fs::path folder = other->WorkingFolder();
    other->dbSaveFileFromStore(err, id, folder.string(), false);
    ASSERT_API_OK(*other, err);
    EXPECT_EQ(ReadBytes(folder / "form.xls"), Content(16, 21));
    other.reset();
    EXPECT_EQ(fs::exists(folder / "form.xls"), debug);
  }
}

}  // namespace
}  // namespace vesk::test
