// FastReport_Design and FastReport_Form_Setup with the real designer window:
// the call waits while the window is open, and what its Save stores is what
// the file store and the settings memo hold afterwards.

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTest>
#include <QUndoStack>

#include "db/cursor/query.h"
#include "print/fast_report_form.h"
#include "qt_test_support.h"
#include "report/fr3_reader.h"
#include "rtl/list.h"
#include "rtl/stream.h"
#include "support/api_fixture.h"
#include "support/fast_report_forms.h"
#include "ui/qt/report_designer.h"
#include "ui/qt/report_designer_surface.h"

namespace vesk::test {
namespace {

using report::ItemRef;

// The host main window is shown, so the designer opened with no owner takes it as parent. The form
// is registered with 7, the same number the setup test then reads back as the memo id.
class ReportDesignerApiQtTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    vesk::qt::install();
    CreateHostSchema();
    file_id_ = RegisterFastReportForm(*api_, "Договоры", ReadText(VESK_UI_TEST_DATA "/report/list.fr3"), 7);
    ASSERT_GT(file_id_, 0) << api_->LastMessage();
    Exec("create table contracts (id integer, name varchar(60), amount float)");
    Exec("insert into contracts values (1, 'Первый', 10.5), (2, 'Второй', 20)");
    host_.show();
  }
  void TearDown() override {
    int err = 0;
    // The cursor is closed before the base fixture ends. It exists only if Contracts was called.
    if (cursor_) api_->dbCloseCursor(err, cursor_);
    host_.close();
    vesk::ui::Install(nullptr);
    ApiTest::TearDown();
  }
  TADOQuery* Contracts() {
    int err = 0;
    // The cursor is opened once, on first use, and reused by later calls.
    if (!cursor_) cursor_ = api_->dbGetCursor(err, "select id, name, amount from contracts order by id", 1, 1);
    return cursor_;
  }
  // Reads back the bytes the file store holds for the registered form.
  std::string Stored() {
    TMemoryStream stream;
    int err = 0;
    api_->dbSaveFileFromStore(err, file_id_, &stream);
    EXPECT_API_OK(*api_, err);
    return std::string(stream.Bytes().begin(), stream.Bytes().end());
  }
  // Runs `call` and, in the designer it opens, moves Memo2 three pixels right and saves.
  std::string MoveMemo2AndSave(const std::function<void()>& call) {
    std::string shown;
    WithOpenWindow("vesk_report_designer", call, [&](QWidget& w) {
      auto& d = dynamic_cast<qt::ReportDesigner&>(w);
      EXPECT_EQ(d.windowTitle(), QStringLiteral("Договоры"));
      EXPECT_EQ(d.parentWidget(), &host_);  // no owner given: the host's main window
      // ItemRef {page, band, object}: this is object 1 of band 2 on page 0. Each right arrow moves
      // it one pixel, so three presses take its left edge from 60 to 63.
      d.Select({0, 2, 1});
      for (int i = 0; i < 3; ++i) QTest::keyClick(d.Surface(), Qt::Key_Right);
      d.Command("designer_save")->trigger();
      // After the save the undo stack must be clean. The document's text is taken before close,
      // while the designer still exists.
      EXPECT_TRUE(d.UndoStack()->isClean());
      shown = d.Document().Write();
      d.close();
    });
    return shown;
  }

  QMainWindow host_;
  long file_id_ = 0;
  TADOQuery* cursor_ = nullptr;
};

TEST_F(ReportDesignerApiQtTest, DesignSavesTheTemplateIntoTheFileStore) {
  int err = -1;
  const std::string saved = MoveMemo2AndSave([&] { api_->FastReport_Design(err, "Договоры", Contracts(), nullptr); });
  ASSERT_API_OK(*api_, err);
  // The file store must hold exactly the bytes the designer wrote.
  EXPECT_EQ(Stored(), saved);
  const report::ReportTemplate back = report::ReadFr3(Stored(), {});
  EXPECT_EQ(back.pages[0].bands[2].objects[1].left, 63);
}

TEST_F(ReportDesignerApiQtTest, FormSetupSavesEveryObjectsPlaceAndLeavesTheTemplate) {
  const std::string before = Stored();
  TList list;
  list.Add(Contracts());
  int err = -1;
  MoveMemo2AndSave([&] { api_->FastReport_Form_Setup(err, "Договоры", &list, nullptr); });
  ASSERT_API_OK(*api_, err);
  // Setup mode leaves the template in the file store untouched. The moved places go to the
  // settings memo instead.
  EXPECT_EQ(Stored(), before);
  AnsiString memo;
  int memoId = 7;
  api_->dbReadWriteInternalMemo(err, memo, memoId, true, print::kFrSettingsMemoTable);
  ASSERT_API_OK(*api_, err);
  // Memo2's record carries the new left of 63, with top 0, width 300 and height 18 unchanged.
  EXPECT_NE(memo.find(print::SettingsRecord("Memo2", 63, 0, 300, 18)), std::string::npos) << memo;
  // An rfind at position 0 that returns 0 means the memo begins with ReportTitle1's record, so the
  // records follow the template's order.
  EXPECT_EQ(memo.rfind(print::SettingsRecord("ReportTitle1", 0, 16, 718.1102362204724, 30), 0), 0u) << memo;
}

}  // namespace
}  // namespace vesk::test
