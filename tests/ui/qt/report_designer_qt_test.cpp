// The report designer on real widgets: driven through its commands, the mouse
// and the keyboard over a real database, its saved templates compared with
// the same edits made on the document and read back by the engine's reader,
// its live preview against the PDF export, and the UI service's call that
// waits for it.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QUndoStack>

#include "db/cursor/query.h"
#include "qt_test_support.h"
#include "report/fr3_reader.h"
#include "report/fr3_report.h"
#include "support/api_fixture.h"
#include "ui/qt/control_adapters.h"
#include "ui/qt/report_designer.h"
#include "ui/qt/report_designer_data_tree.h"
#include "ui/qt/report_designer_inspector.h"
#include "ui/qt/report_designer_preview.h"
#include "ui/qt/report_designer_surface.h"
#include "ui/ui_controls.h"

namespace vesk::test {
namespace {

using report::BandKind;
using report::Fr3Document;
using report::ItemRef;
using report::kPxPerMm;
using report::ObjectKind;

// Discards the reader's and the engine's log messages.
const report::ReportLog Quiet = [](const std::string&) {};

std::string Template(const char* name) { return ReadText(std::string(VESK_UI_TEST_DATA "/report/") + name); }

// A template with parts the engine leaves out, which a save must keep.
const std::string kForeign =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<TfrxReport Version=\"4.9\" ScriptText.Text=\"begin ShowMessage(&#39;x&#39;) end.\">\r\n"
    "  <TfrxDialogPage Name=\"Dialog1\"><TfrxButtonControl Name=\"Button1\"/></TfrxDialogPage>\r\n"
    "  <TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" Future.Option=\"7\">\r\n"
    "    <TfrxMasterData Name=\"MasterData1\" Height=\"20\" Top=\"20\" RowCount=\"1\" OnBeforePrint=\"Check\">\r\n"
    "      <TfrxRichView Name=\"Rich1\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"20\"/>\r\n"
    "      <TfrxMemoView Name=\"Memo1\" Left=\"110\" Top=\"0\" Width=\"100\" Height=\"20\" Highlight.Color=\"255\" Text=\"x\"/>\r\n"
    "    </TfrxMasterData>\r\n"
    "  </TfrxReportPage>\r\n"
    "</TfrxReport>\r\n";

// Finds a named child of type T. When it is missing, the failure is recorded without ending the
// test and nullptr is returned.
template <class T>
T* Child(const QWidget& window, const char* name) {
  T* found = window.findChild<T*>(QLatin1String(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

class ReportDesignerQtTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    vesk::qt::install();
    Exec("create table contracts (id integer, name varchar(60), amount float)");
    std::string values;
    // Builds 90 rows such as (1,'Договор 1',1.5),(2,'Договор 2',2.5), enough to run over more than
    // one page.
    for (int i = 1; i <= 90; ++i)
      values += (i > 1 ? "," : "") + std::string("(") + std::to_string(i) + ",'Договор " + std::to_string(i) + "'," +
                std::to_string(i) + ".5)";
    Exec("insert into contracts values " + values);
  }
  void TearDown() override {
    for (TADOQuery* q : cursors_) {
      int err = 0;
      api_->dbCloseCursor(err, q);
    }
    vesk::ui::Install(nullptr);
    ApiTest::TearDown();
  }

  // Each call opens a new cursor and remembers it for TearDown. The cursor is exposed to templates
  // as "UserData".
  std::vector<report::DataSet> Data() {
    int err = 0;
    TADOQuery* q = api_->dbGetCursor(err, "select id, name, amount from contracts order by id", 1, 1);
    EXPECT_API_OK(*api_, err);
    cursors_.push_back(q);
    return {{"UserData", q}};
  }

  // A designer over `bytes` whose Save keeps the template in saved_ (or fails with `failure`).
  std::unique_ptr<qt::ReportDesigner> Open(const std::string& bytes, const std::string& failure = {}) {
    qt::DesignerOptions options;
    options.caption = QStringLiteral("Список договоров");
    options.data = Data();
    // With `failure` set, every save throws with that text, which the designer must show to the
    // user. Otherwise the written bytes go to saved_ and saves_ counts the save.
    options.save = [this, failure](const Fr3Document& doc) {
      if (!failure.empty()) throw std::runtime_error(failure);
      saved_ = doc.Write();
      ++saves_;
    };
    auto designer = std::make_unique<qt::ReportDesigner>(Fr3Document(bytes, Quiet), std::move(options));
    designer->show();
    // Waiting for exposure makes sure the mouse and key events that follow reach a mapped window.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(designer.get()));
    return designer;
  }

  std::string Path(const std::string& file) const { return (appDir() / file).string(); }

  std::vector<TADOQuery*> cursors_;
  std::string saved_;
  int saves_ = 0;
};

// A drag that enters `widget`, moves to `at` and drops `mime` there.
void DropOn(QWidget* widget, const QMimeData* mime, QPointF at) {
  // Enter, move and drop are sent in order and synchronously, as a real drag would deliver them.
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &enter);
  QDragMoveEvent move(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
  QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &drop);
}

QPoint CenterOf(qt::ReportDesigner& d, ItemRef item) {
  // ItemRect is in document coordinates. ToWidget maps its centre to surface pixels for the mouse.
  return d.Surface()->ToWidget(d.Surface()->ItemRect(item).center()).toPoint();
}

TEST_F(ReportDesignerQtTest, CommandsKeyboardAndInspectorMakeTheTemplateTheDocumentWouldWrite) {
  const std::string original = Template("list.fr3");
  auto d = Open(original);
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Список договоров"));
  qt::DesignSurface* surface = d->Surface();
  const ItemRef memo2{0, 2, 1};

  QTest::mouseClick(surface, Qt::LeftButton, {}, CenterOf(*d, memo2));
  ASSERT_EQ(d->Selection(), memo2);
  EXPECT_EQ(Child<QLineEdit>(*d, "inspector_name")->text(), QStringLiteral("Memo2"));
  for (int i = 0; i < 3; ++i) QTest::keyClick(surface, Qt::Key_Right);
  for (int i = 0; i < 2; ++i) QTest::keyClick(surface, Qt::Key_Down);
  // Plain arrows move by one pixel and Shift with an arrow resizes. Memo2 goes from (60,0,300,18)
  // to (63,2,304,18), the bounds set on `expected` below.
  for (int i = 0; i < 4; ++i) QTest::keyClick(surface, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(d->UndoStack()->count(), 1);  // the arrow keys' steps are one undo step
  // The inspector shows millimetres, so 63 pixels reads as 63 / kPxPerMm.
  EXPECT_NEAR(Child<QDoubleSpinBox>(*d, "inspector_left")->value(), 63 / kPxPerMm, 0.005);

  Child<QPlainTextEdit>(*d, "inspector_text")->setPlainText(QStringLiteral("Имя:\n[UserData.\"name\"]"));
  // Commits the typed text now, so the changes made after it are applied separately.
  d->Inspector()->CommitPending();
  Child<QComboBox>(*d, "inspector_halign")->setCurrentIndex(2);  // centre
  Child<QSpinBox>(*d, "inspector_font_size")->setValue(12);
  // Clearing the top frame leaves left, right and bottom, which is the frame set on `expected`.
  Child<QCheckBox>(*d, "inspector_frame_top")->setChecked(false);

  d->Command("designer_band_Footer")->trigger();
  // An object index of -1 refers to the band itself. The new footer becomes band 5 and is
  // selected.
  const ItemRef footer{0, 5, -1};
  ASSERT_EQ(d->Selection(), footer);
  d->Command("designer_add_memo")->trigger();
  const ItemRef added{0, 5, 0};
  ASSERT_EQ(d->Selection(), added);
  d->Command("designer_delete")->trigger();
  // Undoing the delete must bring the new memo back, so the footer holds exactly one object.
  d->UndoStack()->undo();  // the memo is back
  ASSERT_EQ(d->Document().BandAt(footer).objects.size(), 1u);

  // A field of the data tree dropped on the new band.
  QTreeWidgetItem* amount = d->Data()->topLevelItem(0)->child(2);
  ASSERT_EQ(amount->text(0), QStringLiteral("amount"));
  std::unique_ptr<QMimeData> mime(d->Data()->FieldMime(amount));
  // The drop lands 200 pixels right and 2 down from the band's top left. AddFieldMemo below is
  // given the same point.
  DropOn(surface, mime.get(), surface->ToWidget(surface->ItemRect(footer).topLeft() + QPointF(200, 2)));
  ASSERT_EQ(d->Document().BandAt(footer).objects.size(), 2u);
  SaveShot(d.get(), "report_designer");

  d->Command("designer_save")->trigger();
  ASSERT_EQ(saves_, 1);
  EXPECT_TRUE(d->UndoStack()->isClean());

  // The same edits on the document itself.
  Fr3Document expected(original, Quiet);
  expected.SetBounds(memo2, QRectF(63, 2, 304, 18));
  // A line break typed in the inspector is written as CRLF.
  expected.SetText(memo2, QStringLiteral("Имя:\r\n[UserData.\"name\"]"));
  expected.SetAlignment(memo2, report::HAlign::Center, report::VAlign::Top);
  report::FontSpec font = expected.ObjectAt(memo2).font;
  font.size = 12;
  expected.SetFont(memo2, font);
  expected.SetFrame(memo2, {report::kFrameLeft | report::kFrameRight | report::kFrameBottom, 1, Qt::black});
  expected.AddBand(0, BandKind::Footer);
  // The added memo sits 2 mm from the left, at its default size.
  expected.AddObject(footer, ObjectKind::Memo, QRectF(2 * kPxPerMm, 0, 94.48825, 18.89765));
  expected.AddFieldMemo(footer, QPointF(200, 2), QStringLiteral("UserData"), QStringLiteral("amount"));
  EXPECT_EQ(saved_, expected.Write());
  const report::ReportTemplate back = report::ReadFr3(saved_, Quiet);
  // The saved bytes, read back by the engine's reader, must equal the designer's in-memory
  // template.
  EXPECT_EQ(back, d->Document().Template());
  EXPECT_EQ(back.pages[0].bands[5].objects[1].text, QStringLiteral("[UserData.\"amount\"]"));

  // Undo takes every step back to the template as loaded; redo brings the saved one.
  while (d->UndoStack()->canUndo()) d->UndoStack()->undo();
  // Undoing every step must restore the loaded bytes exactly. Redoing them all must give the saved
  // bytes again.
  EXPECT_EQ(d->Document().Write(), original);
  while (d->UndoStack()->canRedo()) d->UndoStack()->redo();
  EXPECT_EQ(d->Document().Write(), saved_);
  d->close();
}

TEST_F(ReportDesignerQtTest, TheMouseMovesResizesAndCarriesObjectsToAnotherBand) {
  auto d = Open(Template("list.fr3"));
  qt::DesignSurface* surface = d->Surface();
  const auto drag = [&](QPoint from, QPoint by) {
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    // A drag is a press, four moves of a quarter of the distance each, and a release at the end
    // point.
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(surface, from + by * step / 4);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, from + by);
  };

  drag(CenterOf(*d, {0, 1, 0}), QPoint(30, 5));  // HeadNo within its band
  const auto& headNo = d->Document().ObjectAt({0, 1, 0});
  EXPECT_EQ(QRectF(headNo.left, headNo.top, headNo.width, headNo.height), QRectF(30, 7, 60, 18));

  const QRectF name = surface->ItemRect({0, 1, 1});  // HeadName by its bottom right handle
  d->Select({0, 1, 1});
  // Dragging the bottom right handle by (20,4) grows the object from 300 by 18 to 320 by 22.
  drag(surface->ToWidget(name.bottomRight()).toPoint(), QPoint(20, 4));
  const auto& headName = d->Document().ObjectAt({0, 1, 1});
  EXPECT_EQ(QSizeF(headName.width, headName.height), QSizeF(320, 22));

  // The report title's text dropped into the data band: it moves there.
  drag(CenterOf(*d, {0, 0, 0}), QPoint(0, 100));
  EXPECT_EQ(d->Document().BandAt({0, 0, -1}).objects.size(), 0u);
  // The carried object is appended to the data band as its fourth object and stays selected.
  EXPECT_EQ(d->Selection(), (ItemRef{0, 2, 3}));
  const auto& title = d->Document().ObjectAt({0, 2, 3});
  EXPECT_EQ(title.name, "Title");
  // The new top is 4 + 100 + 16 - 112 = 8.
  EXPECT_EQ(title.top, 4 + 100 + 16 - 112);

  // A band's caption moves the band; Shift with the arrows sizes it.
  d->Select({0, 4, -1});
  QTest::keyClick(surface, Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(surface, Qt::Key_Down);
  // Shift with Down grows the band's height by one, to 23. Down alone moves its top by one, to
  // 251.
  EXPECT_EQ(d->Document().BandAt({0, 4, -1}).height, 23);
  EXPECT_EQ(d->Document().BandAt({0, 4, -1}).top, 251);
  // Tab walks the bands and objects.
  QTest::keyClick(surface, Qt::Key_Tab);
  EXPECT_EQ(d->Selection(), (ItemRef{0, 4, 0}));
  // Move, resize, carry and the band's key presses give four undo steps in all.
  EXPECT_EQ(d->UndoStack()->count(), 4);
  EXPECT_EQ(report::ReadFr3(d->Document().Write(), Quiet), d->Document().Template());
  d->Command("designer_save")->trigger();
  d->close();
}

TEST_F(ReportDesignerQtTest, SavedTemplatesKeepWhatTheEngineLeavesOut) {
  auto d = Open(kForeign);
  d->Command("designer_save")->trigger();
  // Saving without any edit must reproduce the input byte for byte.
  EXPECT_EQ(saved_, kForeign);  // saved unedited: the same bytes
  d->Select({0, 0, 0});
  // The left arrow moves Memo1 from 110 to 109. Every part the engine does not model must still be
  // written out as loaded.
  QTest::keyClick(d->Surface(), Qt::Key_Left);
  d->Command("designer_save")->trigger();
  for (const char* kept : {"ScriptText.Text=\"begin ShowMessage(&#39;x&#39;) end.\"",
                           "<TfrxDialogPage Name=\"Dialog1\"><TfrxButtonControl Name=\"Button1\"/></TfrxDialogPage>",
                           "Future.Option=\"7\"", "OnBeforePrint=\"Check\"",
                           "<TfrxRichView Name=\"Rich1\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"20\"/>",
                           "<TfrxMemoView Name=\"Memo1\" Left=\"109\" Top=\"0\" Width=\"100\" Height=\"20\" Highlight.Color=\"255\" Text=\"x\"/>"})
    EXPECT_NE(saved_.find(kept), std::string::npos) << kept;
  EXPECT_EQ(report::ReadFr3(saved_, Quiet), d->Document().Template());
  d->close();
}

TEST_F(ReportDesignerQtTest, AFailedSaveShowsWhyAndKeepsTheWindowAndTheDocument) {
  // Every save in this designer throws with this text.
  auto d = Open(Template("one.fr3"), "нет места на диске");
  d->Select({0, 1, 0});
  QTest::keyClick(d->Surface(), Qt::Key_Down);
  const std::string before = d->Document().Write();
  QString shown;
  // The designer reports the failed save in a message box named "designer_message".
  WithOpenWindow("designer_message", [&] { d->Command("designer_save")->trigger(); }, [&](QWidget& w) {
    auto& box = dynamic_cast<QMessageBox&>(w);
    shown = box.text();
    box.button(QMessageBox::Ok)->click();
  });
  // The box text is the designer's prefix followed by the save callback's message.
  EXPECT_EQ(shown, QStringLiteral("Отчёт не сохранён: нет места на диске"));
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->Document().Write(), before);
  // A failed save leaves the window open, the document unchanged and the undo stack not clean.
  EXPECT_FALSE(d->UndoStack()->isClean());

  // Closing asks about the unsaved change; "No" closes without saving.
  bool closed = false;
  QObject::connect(d.get(), &qt::ReportDesigner::Closed, [&] { closed = true; });
  WithOpenWindow("designer_message", [&] { d->close(); }, [&](QWidget& w) {
    // Answering No to the unsaved-changes question must close the designer and emit Closed, and no
    // save is made.
    dynamic_cast<QMessageBox&>(w).button(QMessageBox::No)->click();
  });
  EXPECT_TRUE(closed);
  EXPECT_EQ(saves_, 0);
}

TEST_F(ReportDesignerQtTest, LivePreviewFollowsEditsAndMatchesThePdfExport) {
  const std::string bytes = Template("pages.fr3");  // texts, no rules: both rasterisers draw them alike
  std::vector<report::DataSet> data = Data();
  // The engine's PDF export of the same template and data is the reference the preview is compared
  // with.
  report::Fr3Report(report::ReadFr3(bytes, Quiet), Quiet).Export(report::ExportFormat::Pdf, Path("list.pdf"), data);
  const int pdfPages = PdfPageCount(Path("list.pdf"));
  ASSERT_GT(pdfPages, 1);

  auto d = Open(bytes);
  d->Command("designer_preview")->trigger();
  QCoreApplication::processEvents();
  qt::LivePreview* preview = d->Preview();
  ASSERT_EQ(preview->PageCount(), pdfPages);
  // The preview numbers pages from 0 and pdftoppm from 1, so both images show the second page.
  const QImage shown = preview->PageImage(1);
  const QImage pdf = PdfPageImage(Path("list.pdf"), 2);
  ASSERT_FALSE(pdf.isNull());
  // Sizes may differ by one pixel from rounding. The ink comparison then allows a one-pixel
  // baseline shift.
  ASSERT_LE(std::abs(pdf.width() - shown.width()), 1);
  ASSERT_LE(std::abs(pdf.height() - shown.height()), 1);
  EXPECT_EQ(DifferingInkStrips(shown, pdf), 0);
  Child<QTabWidget>(*d, "designer_tabs")->setCurrentIndex(1);
  SaveShot(d.get(), "report_designer_preview");

  // Without its dataset the data band prints no rows: one page.
  d->Edit(QStringLiteral("Набор данных"), [](Fr3Document& doc) {
    doc.SetBandDataSet({0, 5, -1}, {});
    return ItemRef{0, 5, -1};
  });
  QCoreApplication::processEvents();
  EXPECT_EQ(preview->PageCount(), 1);
  EXPECT_TRUE(preview->Error().isEmpty());
  // Undoing the change restores the dataset, and with it the full page count.
  d->UndoStack()->undo();
  QCoreApplication::processEvents();
  EXPECT_EQ(preview->PageCount(), pdfPages);
  d->close();
}

// The UI service's call: a new report for a form without a template, the
// owner's window, the caller's other work going on while it is open.
TEST_F(ReportDesignerQtTest, TheServiceWaitsForTheDesignerWhileTheApplicationRuns) {
  QMainWindow host;
  host.show();
  vesk::ui::ReportDesignerRequest request;
  request.caption = "Новая форма";
  request.data = Data();
  // The host becomes the owner, so the designer must take it as its parent window.
  request.owner = qt::Control(&host);
  std::string stored;
  request.saveTemplate = [&](const std::string& bytes) { stored = bytes; };
  int ticks = 0;
  QTimer host_work;
  QObject::connect(&host_work, &QTimer::timeout, [&] { ++ticks; });
  // This timer stands for the caller's other work. Its ticks show that the event loop keeps
  // running while RunReportDesigner waits.
  host_work.start(10);

  WithOpenWindow("vesk_report_designer", [&] { vesk::ui::Current().RunReportDesigner(request); }, [&](QWidget& w) {
    auto& d = dynamic_cast<qt::ReportDesigner&>(w);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Новая форма"));
    EXPECT_EQ(d.parentWidget(), &host);
    // The designer is not modal, so the host stays usable while it is open.
    EXPECT_FALSE(d.isModal());
    ASSERT_EQ(d.Document().Template().pages.size(), 1u);
    EXPECT_TRUE(d.Document().Template().pages[0].bands.empty());
    // The command is enabled by hand, so triggering it on a page without bands shows the
    // designer's message instead of adding a memo.
    d.Command("designer_add_memo")->setEnabled(true);
    QString message;
    WithOpenWindow("designer_message", [&] { d.Command("designer_add_memo")->trigger(); }, [&](QWidget& box) {
      message = dynamic_cast<QMessageBox&>(box).text();
      dynamic_cast<QMessageBox&>(box).button(QMessageBox::Ok)->click();
    });
    EXPECT_TRUE(message.startsWith(QStringLiteral("На странице нет бэндов")));
    d.Command("designer_band_ReportTitle")->trigger();
    d.Command("designer_add_memo")->trigger();
    Child<QPlainTextEdit>(d, "inspector_text")->setPlainText(QStringLiteral("Заявление"));
    d.Command("designer_save")->trigger();
    // qWait runs the event loop for 60 ms, so the host's timer keeps ticking.
    QTest::qWait(60);  // the host's timer runs meanwhile
    d.close();
  });
  EXPECT_GT(ticks, 2);
  const report::ReportTemplate saved = report::ReadFr3(stored, Quiet);
  ASSERT_EQ(saved.pages.size(), 1u);
  ASSERT_EQ(saved.pages[0].bands.size(), 1u);
  EXPECT_EQ(saved.pages[0].bands[0].kind, BandKind::ReportTitle);
  EXPECT_EQ(saved.pages[0].bands[0].objects.at(0).text, QStringLiteral("Заявление"));
  // After close, no top-level widget named vesk_report_designer may remain.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_NE(w->objectName(), QStringLiteral("vesk_report_designer"));
}

TEST_F(ReportDesignerQtTest, SetupModeStartsFromTheAdjustmentsAndSavesEveryObjectsBounds) {
  vesk::ui::ReportDesignerRequest request;
  request.caption = "Список";
  request.templateBytes = Template("list.fr3");
  request.data = Data();
  request.setupMode = true;
  // Adjustments are matched to objects and bands by name. "NoSuchObject" matches nothing, and
  // "pageheader1" is applied to PageHeader1, whose top becomes 70.
  request.adjustments = {{"Memo2", 70, 1, 280, 17}, {"NoSuchObject", 1, 2, 3, 4}, {"pageheader1", 0, 70, 700, 24}};
  std::vector<vesk::ui::ReportObjectBounds> stored;
  request.saveAdjustments = [&](const std::vector<vesk::ui::ReportObjectBounds>& objects) { stored = objects; };
  // Setup mode must report through saveAdjustments only. Any template save fails the test.
  request.saveTemplate = [](const std::string&) { ADD_FAILURE() << "setup mode saved the template"; };

  WithOpenWindow("vesk_report_designer", [&] { vesk::ui::Current().RunReportDesigner(request); }, [&](QWidget& w) {
    auto& d = dynamic_cast<qt::ReportDesigner&>(w);
    const auto& memo2 = d.Document().ObjectAt({0, 2, 1});
    EXPECT_EQ(QRectF(memo2.left, memo2.top, memo2.width, memo2.height), QRectF(70, 1, 280, 17));
    EXPECT_EQ(d.Document().BandAt({0, 1, -1}).top, 70);
    EXPECT_TRUE(d.UndoStack()->isClean());
    // In setup mode the commands that change the structure are disabled. Only positions and sizes
    // can be edited.
    for (const char* name : {"designer_add_memo", "designer_band_MasterData", "designer_delete"})
      EXPECT_FALSE(d.Command(name)->isEnabled()) << name;
    d.Select({0, 2, 1});
    EXPECT_FALSE(Child<QGroupBox>(d, "inspector_text_group")->isEnabled());
    EXPECT_TRUE(Child<QDoubleSpinBox>(d, "inspector_top")->isEnabled());
    // Five right arrows take Memo2 from its adjusted left of 70 to 75.
    for (int i = 0; i < 5; ++i) QTest::keyClick(d.Surface(), Qt::Key_Right);
    // Dragged over another band, an object stays in its own: the adjustments know no other.
    const QPoint from = CenterOf(d, {0, 1, 0});
    QTest::mousePress(d.Surface(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 3; ++step) QTest::mouseMove(d.Surface(), from + QPoint(0, 15 * step));
    QTest::mouseRelease(d.Surface(), Qt::LeftButton, {}, from + QPoint(0, 45));  // over the data band
    EXPECT_EQ(d.Document().BandAt({0, 1, -1}).objects.size(), 3u);
    // HeadNo stays in its own band and moves down by the 45-pixel drag, from 2 to 47.
    EXPECT_EQ(d.Document().ObjectAt({0, 1, 0}).top, 47);
    SaveShot(&d, "report_designer_setup");
    d.Command("designer_save")->trigger();
    d.close();
  });
  // The saved list holds 14 records, one for each band and object in template order. Stored names
  // use the template's spelling, such as "PageHeader1".
  ASSERT_EQ(stored.size(), 14u);  // every band and object of the template, in its order
  EXPECT_EQ(stored[0].name, "ReportTitle1");
  EXPECT_EQ(stored[8].name, "Memo2");
  EXPECT_EQ(stored[8].left, 75);
  EXPECT_EQ(stored[8].width, 280);
  EXPECT_EQ(stored[2].name, "PageHeader1");
  EXPECT_EQ(stored[2].top, 70);
  EXPECT_EQ(stored[3].name, "HeadNo");
  EXPECT_EQ(stored[3].top, 47);
  EXPECT_EQ(stored[13].name, "PageNo");
}

}  // namespace
}  // namespace vesk::test
