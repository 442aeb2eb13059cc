// The one shape of an API operation, and the library's own statements with
// their values bound.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/api_call.h"
#include "api/error_codes.h"
#include "api/scoped_cursor.h"
#include "db/bound_statement.h"
#include "db/cursor/query.h"
#include "support/api_fixture.h"

namespace vesk::test {
namespace {

// An API object whose operation shape a test can run bodies through.
class OperationProbe : public vesk_api_032 {
 public:
  using vesk_api_032::vesk_api_032;
  using vesk_api::kStoredNames;
  using vesk_api::Operation;
  using vesk_api::OperationForm;
  using vesk_api::TableNames;
};

// A probe of module 10, whose metadata version 12 registers the dictionary
// table "tarif", so the table-name substitution shows in a statement.
class OperationTest : public ModuleApiTest {
 protected:
  void SetUp() override {
    ModuleApiTest::SetUp();
    Exec("insert into _vesk_meta_data_tables_ (id,id_meta_data,table_name,is_spravochnik,deleted) "
         "values (1,12,'tarif',1,0)");
    probe_ = std::make_unique<OperationProbe>(10, api_.get(), false, HostCallback(), nullptr, &log_);
  }
  void TearDown() override {
    probe_.reset();
    ModuleApiTest::TearDown();
  }
  std::string Rewritten() { return probe_->dbReplaseSpravochnikTablesInString("select * from tarif"); }

  std::unique_ptr<OperationProbe> probe_;
};

TEST_F(OperationTest, OneExitGivesTheCodeTheResultAndTheMessage) {
  struct Case {
    const char* name;
    std::function<int(int& err)> body;
    int result;
    int err;
    const char* message;  // the last message afterwards; null: unchanged
  } cases[] = {
      {"a plain result", [](int&) { return 7; }, 7, api::kOk, nullptr},
      {"a code the body sets",
       [](int& err) {
         err = api::kNoRow;
         return 3;
       },
       3, api::kNoRow, nullptr},
      {"a failure thrown", [](int&) -> int { throw std::runtime_error("сломалось"); }, -1, api::kFailed,
       "Prefix: сломалось"},
      {"something else thrown", [](int&) -> int { throw 42; }, -1, api::kFailed, "Prefix: unknown failure"},
  };
  for (const Case& c : cases) {
    probe_->Internal_SetLastError("before");
    int err = 99;  // a code left by an earlier call
    const int result = probe_->Operation(err, OperationProbe::OperationForm{OperationProbe::TableNames::Substituted,
                                                                            "Prefix: "},
                                         -1, [&] { return c.body(err); });
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(err, c.err) << c.name;
    EXPECT_EQ(probe_->LastMessage(), c.message ? c.message : "before") << c.name;
  }
}

TEST_F(OperationTest, StoredNamesHoldForTheBodyOnlyOnEveryWayOut) {
  ASSERT_EQ(Rewritten(), "select * from tarif_12");
  int err = 0;
  std::string inside;
  probe_->Operation(err, OperationProbe::kStoredNames, [&] { inside = Rewritten(); });
  EXPECT_EQ(inside, "select * from tarif");
  EXPECT_EQ(Rewritten(), "select * from tarif_12");

  probe_->Operation(err, OperationProbe::kStoredNames, [&] {
    inside = Rewritten();
    throw std::runtime_error("midway");
  });
  EXPECT_EQ(err, api::kFailed);
  EXPECT_EQ(inside, "select * from tarif");
  EXPECT_EQ(Rewritten(), "select * from tarif_12");

  // An operation of substituted names inside one of stored names keeps them
  // stored: the switch is the caller's until its operation ends.
  probe_->Operation(err, OperationProbe::kStoredNames, [&] {
    probe_->Operation(err, [&] { inside = Rewritten(); });
  });
  EXPECT_EQ(inside, "select * from tarif");
}

class BoundStatementTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    Exec("create table names (id integer, name varchar(40))");
  }
};

// Texts a quoted literal would have to escape, and texts that look like SQL,
// reach the database as they are and are found as they are.
TEST_F(BoundStatementTest, TextsTravelAsValues) {
  const std::vector<std::string> texts = {"O'Brien", "'; drop table names; --", "50%_off", "Д'Артаньян", "",
                                          "[id]", "a\"b"};
  int err = -1;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    db::ExecuteBound(*api_, err, "insert into names (id, name) values (?, ?)", {static_cast<int>(i), texts[i]});
    ASSERT_API_OK(*api_, err);
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(db::ReadBound<int>(*api_, err, "select id from names where name=?", {texts[i]}, -1),
              static_cast<int>(i))
        << texts[i];
    EXPECT_API_OK(*api_, err);
    EXPECT_EQ(db::ReadBound<AnsiString>(*api_, err, "select name from names where id=?", {static_cast<int>(i)}),
              texts[i]);
  }
  EXPECT_EQ(db::ReadBound<int>(*api_, err, "select count(*) from names where name like ?", {"O'%"}), 1);
  EXPECT_EQ(db::ReadBound<int>(*api_, err, "select count(*) from names", {}), static_cast<int>(texts.size()));
  EXPECT_EQ(api_->OpenCursorCount(), 0);
}

TEST_F(BoundStatementTest, CursorsAreTheObjectsOwnAndEditableOnRequest) {
  Exec("insert into names values (1, 'один')");
  Exec("insert into names values (2, 'два')");
  int err = -1;
  {
    api::ScopedCursor rows(*api_, db::OpenBound(*api_, err, "select * from names where id>=? order by id", {1}));
    ASSERT_API_OK(*api_, err);
    EXPECT_EQ(api_->OpenCursorCount(), 1);
    EXPECT_EQ(rows->RecordCount(), 2);
    // A refresh runs the statement again with the same values.
    api_->dbRefreshCursor(err, &*rows, 0);
    EXPECT_API_OK(*api_, err);
    EXPECT_EQ(rows->RecordCount(), 2);
  }
  EXPECT_EQ(api_->OpenCursorCount(), 0);
  {
    api::ScopedCursor row(*api_, db::OpenBound(*api_, err, "select * from names where name=?", {"два"},
                                               db::CursorUse::Editable));
    ASSERT_API_OK(*api_, err);
    row->Edit();
    row->FieldByName("name").SetAsString("двадцать");
    row->Post();
  }
  EXPECT_EQ(db::ReadBound<AnsiString>(*api_, err, "select name from names where id=?", {2}), "двадцать");
}

TEST_F(BoundStatementTest, FailuresReportTheStatementAndLeaveNoCursor) {
  int err = -1;
  EXPECT_EQ(db::OpenBound(*api_, err, "select nothing from nowhere where x=?", {1}), nullptr);
  EXPECT_EQ(err, api::kFailed);
  EXPECT_NE(api_->LastMessage().find(" SQL: select nothing from nowhere where x=?"), std::string::npos)
      << api_->LastMessage();
  EXPECT_EQ(db::ReadBound<int>(*api_, err, "select id from names where id=?", {1}, -5, 3), -5);
  EXPECT_EQ(err, api::kFailed);
  EXPECT_EQ(db::ExecuteBound(*api_, err, "insert into nowhere values (?)", {1}), -1);
  EXPECT_EQ(err, api::kFailed);
  EXPECT_NE(api_->LastMessage().find(" SQL: insert into nowhere values (?)"), std::string::npos);
  EXPECT_EQ(api_->OpenCursorCount(), 0);
}

}  // namespace
}  // namespace vesk::test
