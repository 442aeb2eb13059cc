// The cost of the pump call core makes in every iteration of a loop over
// bytes or rows: headless, and with a live progress window whose position is
// set each time, as the table copy and the cipher do.

#include <benchmark/benchmark.h>

#include "ui/progress_window.h"
#include "ui/ui_services.h"

namespace {

void BM_ProcessMessagesHeadless(benchmark::State& state) {
  for (auto _ : state) vesk::ui::ProcessMessages();
}
BENCHMARK(BM_ProcessMessagesHeadless);

void BM_ProgressStepAndPump(benchmark::State& state) {
  TProgress_Form progress;
  progress.ProgressBar1().SetMax(1 << 30);
  progress.Show();
  int position = 0;
  for (auto _ : state) {
    progress.ProgressBar1().SetPosition(++position);
    vesk::ui::ProcessMessages();
  }
}
BENCHMARK(BM_ProgressStepAndPump);

}  // namespace
