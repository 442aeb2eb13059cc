// The progress windows on real widgets, driven the way core drives them.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

#include "ui/progress_window.h"
#include "qt_test_support.h"

namespace vesk::test {
namespace {

using vesk::qt::ProgressWidget;
using vesk::ui::ProcessMessages;
using vesk::ui::ProcessMessagesNow;

// Each test gets the Qt services installed by QtUiTest and removed after it.
class QtProgressTest : public QtUiTest {};

// The label shows its whole text: nothing elided, nothing clipped.
void ExpectWholeLabel(const QLabel& label, const QString& text) {
  // The width and height checks use the label's own font. A label at least one text advance wide
  // and one line high shows the text unclipped.
  EXPECT_EQ(label.text(), text);
  const QFontMetrics metrics(label.font());
  EXPECT_GE(label.width(), metrics.horizontalAdvance(text));
  EXPECT_GE(label.height(), metrics.height());
}

TEST_F(QtProgressTest, LongOperationDrivesTheProgressWindow) {
  TProgress_Form progress;
  // This maps the core form to its Qt window. It gives nullptr when the services are not
  // installed, as the last test shows.
  QWidget* window = ProgressWidget(progress);
  ASSERT_NE(window, nullptr);
  auto* label = window->findChild<QLabel*>("Label1");
  auto* bar = window->findChild<QProgressBar*>("ProgressBar1");
  ASSERT_NE(label, nullptr);
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(window->isVisible());

  const int blocks = 200000;  // one step per block, as the cipher's stream pass goes
  progress.Label1().SetCaption("Шифрование");
  // A maximum of blocks - 1 lets positions 0 to blocks - 1 run from an empty bar to a full one.
  progress.ProgressBar1().SetMax(blocks - 1);
  progress.Show();
  EXPECT_TRUE(window->isVisible());
  for (int i = 0; i < blocks; ++i) {
    progress.ProgressBar1().SetPosition(i);
    // ProcessMessages is called once per step, the way core calls it. Each check below comes after
    // ProcessMessagesNow, so it reads the widgets as they stand at that point.
    ProcessMessages();
    // 200000 * 3 / 5 = 120000, so the screenshot shows the bar at 60 percent.
    if (i == blocks * 3 / 5) {
      ProcessMessagesNow();
      EXPECT_EQ(bar->value(), i);
      SaveShot(window, "progress_form");
    }
  }
  ProcessMessagesNow();
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), blocks - 1);
  EXPECT_EQ(bar->value(), blocks - 1);

  EXPECT_EQ(window->objectName(), "Progress_Form");
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Прогресс выполнения"));
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_EQ(window->minimumSize(), window->maximumSize());  // a dialog frame: fixed size
  // The window is 602 wide and the bar 601, one pixel narrower.
  EXPECT_EQ(window->width(), 602);
  EXPECT_GE(window->height(), 43);
  EXPECT_EQ(label->font().pixelSize(), 19);
  EXPECT_EQ(bar->size(), QSize(601, 17));
  // The bar's last row is the window's last row, so nothing lies below it.
  EXPECT_EQ(bar->geometry().bottom() + 1, window->height());  // the bar closes the window
  EXPECT_FALSE(bar->isTextVisible());
  ExpectWholeLabel(*label, QStringLiteral("Шифрование"));

  progress.Hide();
  EXPECT_FALSE(window->isVisible());
}

TEST_F(QtProgressTest, ImportFormHasNoBorderIconsAndItsDesignedPlaces) {
  TImport_DBF_Progres_Form form;
  QWidget* window = ProgressWidget(form);
  ASSERT_NE(window, nullptr);
  auto* label = window->findChild<QLabel*>("Label1");
  auto* bar = window->findChild<QProgressBar*>("ProgressBar1");
  ASSERT_NE(label, nullptr);
  ASSERT_NE(bar, nullptr);

  form.Label1().SetCaption("Таблица 'KLADR' (3 из 12)");
  // Position 3 of 12 is set before Show. The value must still be shown once the window appears.
  form.ProgressBar1().SetMax(12);
  form.ProgressBar1().SetPosition(3);
  form.Show();
  ProcessMessagesNow();

  EXPECT_EQ(window->windowTitle(), QStringLiteral("Прогресс"));
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowSystemMenuHint));
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // The import form has its own design: 862 wide, with the bar at x 7 and 849 wide.
  EXPECT_EQ(window->width(), 862);
  EXPECT_EQ(label->pos(), QPoint(8, 8));
  EXPECT_EQ(bar->x(), 7);
  EXPECT_EQ(bar->size(), QSize(849, 17));
  // The bar sits at 24 unless the font needs a taller label; then the window grows with it.
  EXPECT_EQ(window->height() - bar->y(), 49 - 24);
  EXPECT_EQ(bar->value(), 3);
  ExpectWholeLabel(*label, QStringLiteral("Таблица 'KLADR' (3 из 12)"));
  SaveShot(window, "import_dbf_progress_form");
}

TEST_F(QtProgressTest, LongLabelWidensTheWindowInsteadOfBeingCut) {
  TProgress_Form progress;
  QWidget* window = ProgressWidget(progress);
  ASSERT_NE(window, nullptr);
  auto* label = window->findChild<QLabel*>("Label1");
  auto* bar = window->findChild<QProgressBar*>("ProgressBar1");
  const QString text = QStringLiteral("Копируем таблицу из _vesk_calcs_ в _vesk_calcs_arhiv_2024_goda_");
  // SetCaption takes a std::string, so the text goes in as UTF-8.
  progress.Label1().SetCaption(text.toStdString());
  progress.Show();
  ProcessMessagesNow();
  ExpectWholeLabel(*label, text);
  // The text does not fit in 602, so the window widens.
  EXPECT_GT(window->width(), 602);
  EXPECT_EQ(bar->width(), window->width() - 1);  // the bar widens with the window
  SaveShot(window, "progress_form_long_label");

  // Once a short caption fits again, the window returns to 602 and the bar to 601.
  progress.Label1().SetCaption("Дешифрование");  // back to the designed size
  ProcessMessagesNow();
  EXPECT_EQ(window->width(), 602);
  EXPECT_EQ(bar->width(), 601);
}

TEST_F(QtProgressTest, LabelWiderThanTheScreenIsShortenedInTheMiddleWithTheWholeTextAsTip) {
  TProgress_Form progress;
  QWidget* window = ProgressWidget(progress);
  auto* label = window->findChild<QLabel*>("Label1");
  QString text = QStringLiteral("Подготовка формы '");
  // Thirty repeats make the caption wider than any screen, which forces the middle of the text to
  // be shortened.
  for (int i = 0; i < 30; ++i) text += QStringLiteral("Полис ОСАГО ");
  text += QStringLiteral("конец'");
  progress.Label1().SetCaption(text.toStdString());
  progress.Show();
  ProcessMessagesNow();
  ASSERT_NE(window->screen(), nullptr);
  // The window never grows past the screen's available width.
  EXPECT_LE(window->width(), window->screen()->availableGeometry().width());
  EXPECT_TRUE(label->text().startsWith(QStringLiteral("Подготовка формы")));
  EXPECT_TRUE(label->text().endsWith(QStringLiteral("конец'")));
  // The start and end are kept, the text is shorter and it still fits in the label. The full text
  // moves to the tooltip.
  EXPECT_LT(label->text().size(), text.size());
  EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->text()));
  EXPECT_EQ(label->toolTip(), text);
}

TEST_F(QtProgressTest, EmptyRangeShowsAnEmptyBarNotABusyOne) {
  TImport_DBF_Progres_Form form;
  // A maximum of -1 gives an empty range. A bar whose minimum and maximum are equal would show a
  // busy indicator, so the bar must keep minimum below maximum with the value at the minimum.
  form.ProgressBar1().SetMax(-1);  // no rows
  form.Show();
  ProcessMessagesNow();
  auto* bar = ProgressWidget(form)->findChild<QProgressBar*>("ProgressBar1");
  EXPECT_LT(bar->minimum(), bar->maximum());
  EXPECT_EQ(bar->value(), bar->minimum());
}

TEST_F(QtProgressTest, WindowClosedByTheUserStaysClosedUntilShownAgain) {
  TProgress_Form progress;
  QWidget* window = ProgressWidget(progress);
  progress.Show();
  // The user's close must not be undone by the form. Only a Hide followed by a new Show brings the
  // window back.
  window->close();
  ProcessMessagesNow();
  EXPECT_FALSE(window->isVisible());
  progress.Hide();
  progress.Show();
  EXPECT_TRUE(window->isVisible());
}

// This test has no fixture, so nothing is installed and there is no widget to find.
TEST(QtProgressHeadless, WithoutInstallThereIsNoWidget) {
  TProgress_Form progress;
  EXPECT_EQ(ProgressWidget(progress), nullptr);
}

}  // namespace
}  // namespace vesk::test
