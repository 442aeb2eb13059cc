// The report preview window of FastReport_Print on real widgets: a stored
// template over a real database, its pages against the PDF export.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "db/cursor/query.h"
#include "qt_test_support.h"
#include "support/api_fixture.h"
#include "support/fast_report_forms.h"
#include "support/scoped_env.h"
#include "ui/qt/report_preview.h"

namespace vesk::test {
namespace {

// Runs `show`; once the preview is up, `act` on it, then closes it.
void WithPreview(const std::function<void()>& show, const std::function<void(qt::ReportPreview&)>& act) {
  // tries counts timer ticks: 250 ticks at 20 ms gives the preview about five seconds to appear
  // before the test fails.
  int tries = 0;
  QTimer poll;
  poll.setInterval(20);
  // The timer is local, so it can only fire while show() runs an event loop. This relies on the
  // print call blocking in the modal preview until the window is closed. That is also why the
  // timer is started before show() is called.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* w = qobject_cast<qt::ReportPreview*>(QApplication::activeModalWidget());
    if (w != nullptr && w->isVisible()) {
      poll.stop();
      act(*w);
      // Closing the preview ends its modal loop, so show() returns and WithPreview can finish.
      w->close();
    } else if (++tries > 250) {
      poll.stop();
      ADD_FAILURE() << "no preview window appeared";
    }
  });
  poll.start();
  show();
}

class ReportPreviewQtTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    // The Qt front end installed here stays in place for the whole test. It is removed again by
    // ui::Install(nullptr) in TearDown.
    vesk::qt::install();
    CreateHostSchema();
    // The template is registered under the report name "Список", which both tests print and export
    // by. A non-positive result fails setup and reports the API's last message.
    ASSERT_GT(RegisterFastReportForm(*api_, "Список", ReadText(VESK_UI_TEST_DATA "/report/pages.fr3"), 5), 0)
        << api_->LastMessage();
    Exec("create table numbers (id integer)");
    // 120 rows are enough to fill more than two pages; the first test asserts this.
    for (int i = 1; i <= 120; ++i) Exec("insert into numbers (id) values (" + std::to_string(i) + ")");
  }
  void TearDown() override {
    vesk::ui::Install(nullptr);
    // The UI is uninstalled first, then every cursor handed out by Numbers() is closed.
    for (TADOQuery* q : cursors_) {
      int err = 0;
      api_->dbCloseCursor(err, q);
    }
    ApiTest::TearDown();
  }
  TADOQuery* Numbers() {
    int err = 0;
    // Each call opens a fresh cursor because the export and the print each read one. Each cursor
    // is kept in cursors_ so TearDown can close it.
    TADOQuery* q = api_->dbGetCursor(err, "select id from numbers order by id", 1, 1);
    cursors_.push_back(q);
    return q;
  }
  std::string Path(const std::string& file) const { return (appDir() / file).string(); }

  std::vector<TADOQuery*> cursors_;
};

TEST_F(ReportPreviewQtTest, ShowsThePagesWithExactlyThePreviewButtons) {
  int err = 0;
  // The PDF export of the same template and rows is the reference for page count and page images.
  // The export writes "list" with a ".pdf" extension added, which is the file read next.
  api_->FastReport_Export(err, "Список", Numbers(), "pdf", nullptr, Path("list"));
  ASSERT_API_OK(*api_, err);
  const int pdfPages = PdfPageCount(Path("list.pdf"));
  ASSERT_GT(pdfPages, 2);

  WithPreview([&] { api_->FastReport_Print(err, "Список", Numbers(), nullptr, true); }, [&](qt::ReportPreview& w) {
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Список"));
    QStringList buttons;
    // Only the toolbar's direct children are collected, in child order. Buttons whose object names
    // start with "qt_" are Qt's own and are skipped, so the list holds exactly the preview's
    // buttons.
    for (auto* b : w.findChild<QToolBar*>()->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
      if (!b->objectName().startsWith(QLatin1String("qt_"))) buttons << b->objectName();
    EXPECT_EQ(buttons, (QStringList{"preview_print", "preview_export", "preview_zoom", "preview_find", "preview_outline",
                                    "preview_page_setup", "preview_tools", "preview_navigator", "preview_quick_export"}));

    ASSERT_EQ(w.PageCount(), pdfPages);
    // Page 2 as the preview draws it and as the PDF shows it at the same resolution.
    const QImage shown = w.PageImage(1, 1);
    const QImage pdf = PdfPageImage(Path("list.pdf"), 2);
    ASSERT_FALSE(pdf.isNull());
    // Width and height may differ by one pixel to allow for rounding between the two renderers.
    ASSERT_LE(std::abs(pdf.width() - shown.width()), 1);
    ASSERT_LE(std::abs(pdf.height() - shown.height()), 1);
    EXPECT_EQ(DifferingInkStrips(shown, pdf), 0);

    w.ShowPage(w.PageCount() - 1);
    EXPECT_EQ(w.CurrentPage(), pdfPages - 1);
    // The search starts from the last page and must still find row 75, which lies on an earlier
    // page, so the page it lands on is not the first. A text that is absent returns false.
    ASSERT_TRUE(w.FindText(QStringLiteral("row 75 ")));
    const int found = w.CurrentPage();
    EXPECT_GT(found, 0);
    EXPECT_FALSE(w.FindText(QStringLiteral("no such text")));
    w.SetZoom(0.5);
    SaveShot(&w, "report_preview");

    // Landscape with 10 on every margin gives a shorter page, so the 120 rows need more pages than
    // the portrait PDF.
    w.ApplyPageSetup(true, 10, 10, 10, 10);
    EXPECT_GT(w.PageCount(), pdfPages);  // landscape: fewer rows a page
    EXPECT_GT(w.PageImage(0, 1).width(), w.PageImage(0, 1).height());
    EXPECT_TRUE(w.ExportTo(report::ExportFormat::Pdf, QString::fromStdString(Path("from-preview.pdf"))));
  });
  // err is only checked after WithPreview returns, because the print call returns only once the
  // preview has closed.
  EXPECT_API_OK(*api_, err);
  // pdfinfo gives the page size in points, and 842 x 595 is A4 lying on its side.
  EXPECT_NE(Shell("pdfinfo '" + Path("from-preview.pdf") + "'").find("842 x 595"), std::string::npos);
}

TEST_F(ReportPreviewQtTest, PrintButtonPrintsThroughThePrintCommand) {
  const std::string script = Path("print.sh");
  // The script copies its last argument, the file handed to the print command, to printed.pdf. The
  // loop leaves f at the last argument.
  std::ofstream(script) << "#!/bin/sh\nfor a; do f=$a; done\ncp \"$f\" '" << Path("printed.pdf") << "'\n";
  // The script must be executable for it to run as the print command.
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  ScopedEnv command("VESK_PRINT_COMMAND", script.c_str());
  int err = 0;
  WithPreview([&] { api_->FastReport_Print(err, "Список", Numbers(), nullptr, true); }, [&](qt::ReportPreview& w) {
    w.findChild<QToolButton*>(QStringLiteral("preview_print"))->click();
  });
  EXPECT_API_OK(*api_, err);
  // Row 120 is the last row, so finding it shows the whole report reached the print command.
  EXPECT_NE(Shell("pdftotext '" + Path("printed.pdf") + "' -").find("row 120"), std::string::npos);
}

}  // namespace
}  // namespace vesk::test
