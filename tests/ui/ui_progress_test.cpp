// The progress windows: bar arithmetic, the designed layouts, and what their
// views see when core drives them.

#include <gtest/gtest.h>

#include <chrono>

#include "ui/progress_window.h"
#include "support/scripted_ui.h"

namespace vesk::ui {
namespace {

using vesk::test::ProgressRecord;
using vesk::test::ScopedScriptedUi;

TEST(ProgressBar, PositionStaysInTheRange) {
  // The arguments are minimum, maximum and step, in that order.
  ProgressBar bar(0, 100, 1);
  // Positions outside the range are clamped: 150 becomes 100 and -3 becomes 0.
  bar.SetPosition(150);
  EXPECT_EQ(bar.Position(), 100);
  bar.SetPosition(-3);
  EXPECT_EQ(bar.Position(), 0);

  bar.SetPosition(80);
  // The position, 80, is above the new maximum, so it is clamped to 50.
  bar.SetMax(50);  // a lower maximum pulls the position along
  EXPECT_EQ(bar.Position(), 50);
  // A minimum of 60 above the maximum of 50 raises the maximum to 60 too, and the position with
  // it.
  bar.SetMin(60);
  EXPECT_EQ(bar.Min(), 60);
  EXPECT_EQ(bar.Max(), 60);  // maximum below minimum: an empty range
  EXPECT_EQ(bar.Position(), 60);
}

TEST(ProgressBar, MaximumOfAnEmptyTableIsNoFailure) {
  ProgressBar bar;
  // A table with no rows gives -1. The bar reads it as a maximum of 0 rather than failing.
  bar.SetMax(0 - 1);  // row count minus one for no rows
  EXPECT_EQ(bar.Max(), 0);
  bar.SetPosition(0);
  EXPECT_EQ(bar.Position(), 0);
  bar.SetMax(9);  // the stored maximum comes back when it fits again
  bar.SetPosition(9);
  EXPECT_EQ(bar.Position(), 9);
}

TEST(ProgressBar, StepItWrapsPastTheMaximum) {
  // From 0 with step 2, steps land on 2 and then 4. 4 is past 3, so the position wraps to the
  // minimum, 0, instead of being clamped. A step of 3 from 0 lands exactly on the maximum and
  // stays there.
  ProgressBar bar(0, 3, 2);
  bar.StepIt();
  EXPECT_EQ(bar.Position(), 2);
  bar.StepIt();  // 4 is past 3
  EXPECT_EQ(bar.Position(), 0);
  bar.SetStep(3);
  bar.StepIt();
  EXPECT_EQ(bar.Position(), 3);
}

TEST(ProgressWindow, LayoutsAreTheDesignedOnes) {
  TProgress_Form progress;
  const ProgressLayout& p = progress.Layout();
  EXPECT_EQ(progress.Caption(), "Прогресс выполнения");
  EXPECT_EQ(p.client_width, 602);
  EXPECT_EQ(p.client_height, 43);
  EXPECT_EQ(p.label_font_pixels, 19);
  EXPECT_EQ(p.bar.width, 601);
  EXPECT_EQ(p.bar.height, 17);
  // The bar must fit inside the client area, and the label must end above the bar's top.
  EXPECT_LE(p.bar.top + p.bar.height, p.client_height);
  EXPECT_LE(p.label.top + p.label.height, p.bar.top);
  EXPECT_TRUE(p.border_icons && p.stays_on_top && p.centred_on_screen && p.smooth_bar && p.dialog_border);
  EXPECT_EQ(progress.ProgressBar1().Min(), 0);
  EXPECT_EQ(progress.ProgressBar1().Max(), 100);
  EXPECT_EQ(progress.ProgressBar1().Step(), 1);

  TImport_DBF_Progres_Form import;
  const ProgressLayout& i = import.Layout();
  EXPECT_EQ(import.Caption(), "Прогресс");
  EXPECT_EQ(i.client_width, 862);
  EXPECT_EQ(i.client_height, 49);
  EXPECT_EQ(i.label_name, "Label1");
  EXPECT_EQ(i.label.left, 8);
  EXPECT_EQ(i.label.top, 8);
  EXPECT_EQ(i.bar_name, "ProgressBar1");
  EXPECT_EQ(i.bar.left, 7);
  EXPECT_EQ(i.bar.top, 24);
  EXPECT_EQ(i.bar.width, 849);
  EXPECT_EQ(i.bar.height, 17);
  EXPECT_FALSE(i.border_icons);
  EXPECT_TRUE(i.stays_on_top && i.centred_on_screen);
  EXPECT_EQ(import.ProgressBar1().Max(), 100);
}

TEST(ProgressWindow, HeadlessWindowHasNoViewAndKeepsItsState) {
  // With no UI installed there is no view. Showing, moving and hiding only change the form's own
  // state.
  TProgress_Form progress;  // nothing installed: the headless default
  EXPECT_EQ(progress.View(), nullptr);
  progress.Label1().SetCaption("Шифрование");
  progress.ProgressBar1().SetMax(7);
  progress.Show();
  progress.ProgressBar1().SetPosition(5);
  // Pumping with no view does nothing, and the state stays as set.
  ProcessMessagesNow();
  EXPECT_TRUE(progress.Visible());
  EXPECT_EQ(progress.ProgressBar1().Position(), 5);
  progress.Hide();
  EXPECT_FALSE(progress.Visible());
}

TEST(ProgressWindow, ViewSeesShowEachPumpAndHideNotEachPosition) {
  // The scripted UI records every update its view receives as a ProgressRecord. The inner scope
  // destroys the form before the records are compared.
  ScopedScriptedUi ui;
  {
    TImport_DBF_Progres_Form form;
    // Building the form creates its window right away, before Show.
    EXPECT_EQ(ui->WindowsCreated(), 1);
    form.ProgressBar1().SetMax(4);
    form.Label1().SetCaption("Таблица 'KLADR' (1 из 2)");
    EXPECT_TRUE(ui->Progress().empty());  // nothing shown before Show
    form.Show();
    for (int i = 0; i <= 4; ++i) form.ProgressBar1().SetPosition(i);
    // Show sent the one record, at position 0. The five SetPosition calls sent nothing yet.
    EXPECT_EQ(ui->Progress().size(), 1u);  // positions alone reach the view at the next pump
    // The pump delivers position 4, and Hide then sends visible = false, giving the three records
    // below.
    ProcessMessages();
    form.Hide();
  }
  const std::vector<ProgressRecord> expected = {
      {1, "Прогресс", "Таблица 'KLADR' (1 из 2)", 0, 4, 0, true},
      {1, "Прогресс", "Таблица 'KLADR' (1 из 2)", 0, 4, 4, true},
      {1, "Прогресс", "Таблица 'KLADR' (1 из 2)", 0, 4, 4, false},
  };
  ASSERT_EQ(ui->Progress().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const ProgressRecord& got = ui->Progress()[i];
    const ProgressRecord& want = expected[i];
    EXPECT_EQ(got.window, want.window) << i;
    EXPECT_EQ(got.caption, want.caption) << i;
    EXPECT_EQ(got.label, want.label) << i;
    EXPECT_EQ(got.min, want.min) << i;
    EXPECT_EQ(got.max, want.max) << i;
    EXPECT_EQ(got.position, want.position) << i;
    EXPECT_EQ(got.visible, want.visible) << i;
  }
}

TEST(ProgressWindow, DestroyingAVisibleWindowHidesItsView) {
  ScopedScriptedUi ui;
  {
    TProgress_Form progress;
    progress.Show();
  }
  // Leaving the scope destroyed the shown window, which added a hidden record after the one from
  // Show.
  ASSERT_EQ(ui->Progress().size(), 2u);
  EXPECT_FALSE(ui->Progress().back().visible);
  ProcessMessagesNow();  // a pump after the window went away touches nothing
  EXPECT_EQ(ui->Progress().size(), 2u);
}

TEST(ProgressWindow, NewLabelGetsAPromptPumpDespiteTheInterval) {
  ScopedScriptedUi ui;
  // An hour-long interval makes ordinary pumps skip. Only updates that ask for a prompt pump get
  // through.
  ui->SetPumpInterval(std::chrono::hours(1));
  TProgress_Form progress;
  progress.Show();
  ProcessMessages();  // the show asked for it
  const int afterShow = ui->Pumps();
  ProcessMessages();  // within the hour: nothing
  EXPECT_EQ(ui->Pumps(), afterShow);
  // A new label caption asks for a prompt pump, so the next ProcessMessages runs even inside the
  // interval.
  progress.Label1().SetCaption("Дешифрование");
  ProcessMessages();
  EXPECT_EQ(ui->Pumps(), afterShow + 1);
  EXPECT_EQ(ui->Progress().back().label, "Дешифрование");
}

}  // namespace
}  // namespace vesk::ui
