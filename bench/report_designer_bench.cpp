// The report designer on a 20-page template with 300 objects, on the
// offscreen platform: opening it (the template read, the window built and
// first drawn; target under 1 s), and dragging an object (target under 16 ms
// a frame): each frame of a drag, the frame that starts one (the page drawn
// once without the dragged object) and the drop (the edit made, read back and
// drawn). A whole-surface repaint while dragging is the worst frame; the
// argument is the zoom in percent.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <memory>
#include <string>

#include "bench_support.h"
#include "db/cursor/query.h"
#include "report/fr3_document.h"
#include "ui/qt/report_designer.h"
#include "ui/qt/report_designer_surface.h"

namespace {

using vesk::report::ItemRef;

constexpr int kPages = 20;

void EnsureApplication() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "report_designer_bench";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
}

// 20 pages of a page header (3 texts), a data band (6 texts and a line) and a
// summary (4 texts and a shape): 15 objects a page, 300 in all.
std::string BigTemplate() {
  std::string t = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"4.9\">\n";
  const auto memo = [](const std::string& name, int left, int width, const std::string& text) {
    return "      <TfrxMemoView Name=\"" + name + "\" Left=\"" + std::to_string(left) + "\" Top=\"2\" Width=\"" +
           std::to_string(width) + "\" Height=\"18\" Font.Height=\"-13\" Font.Name=\"Arial\" Frame.Typ=\"15\" Text=\"" + text +
           "\"/>\n";
  };
  for (int p = 1; p <= kPages; ++p) {
    const std::string n = std::to_string(p);
    t += "  <TfrxReportPage Name=\"Page" + n + "\" PaperWidth=\"210\" PaperHeight=\"297\">\n";
    t += "    <TfrxPageHeader Name=\"PageHeader" + n + "\" Height=\"24\" Top=\"20\">\n";
    for (int i = 0; i < 3; ++i) t += memo("H" + n + "_" + std::to_string(i), i * 230, 220, "Heading " + std::to_string(i));
    t += "    </TfrxPageHeader>\n    <TfrxMasterData Name=\"MasterData" + n +
         "\" Height=\"24\" Top=\"70\" DataSet=\"UserData\" DataSetName=\"UserData\">\n";
    for (int i = 0; i < 6; ++i)
      t += memo("M" + n + "_" + std::to_string(i), i * 115, 110, "[UserData.&#34;f" + std::to_string(i % 3) + "&#34;]");
    t += "      <TfrxLineView Name=\"L" + n + "\" Left=\"0\" Top=\"22\" Width=\"700\" Height=\"0\"/>\n";
    t += "    </TfrxMasterData>\n    <TfrxReportSummary Name=\"ReportSummary" + n + "\" Height=\"60\" Top=\"120\">\n";
    for (int i = 0; i < 4; ++i) t += memo("S" + n + "_" + std::to_string(i), i * 170, 160, "Total [SUM(&#60;UserData.&#34;f2&#34;&#62;, MasterData" + n + ")]");
    t += "      <TfrxShapeView Name=\"B" + n + "\" Left=\"600\" Top=\"30\" Width=\"80\" Height=\"24\" Shape=\"skEllipse\"/>\n";
    t += "    </TfrxReportSummary>\n  </TfrxReportPage>\n";
  }
  return t + "</TfrxReport>\n";
}

class Fixture {
 public:
  Fixture() : api_("report-designer") {
    EnsureApplication();
    api_.Exec("create table c (f0 integer, f1 varchar(40), f2 float)");
    api_.Exec("insert into c values (1, 'Первый', 10.5), (2, 'Второй', 20)");
    int err = 0;
    query_ = api_.api().dbGetCursor(err, "select * from c", 1, 1);
    api_.Check(err);
  }
  ~Fixture() {
    int err = 0;
    api_.api().dbCloseCursor(err, query_);
  }
  std::unique_ptr<vesk::qt::ReportDesigner> Open() const {
    vesk::qt::DesignerOptions options;
    options.caption = QStringLiteral("Большая форма");
    options.data = {{"UserData", query_}};
    options.save = [](const vesk::report::Fr3Document&) {};
    auto designer = std::make_unique<vesk::qt::ReportDesigner>(vesk::report::Fr3Document(bytes_), std::move(options));
    designer->show();
    QCoreApplication::processEvents();  // laid out and drawn
    return designer;
  }

  const std::string& Bytes() const { return bytes_; }

 private:
  vesk::bench::BenchApi api_;
  TADOQuery* query_ = nullptr;
  std::string bytes_ = BigTemplate();
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void Send(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// Counts the surface's paint events, to show that a frame is drawn.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

void BM_ReadTemplate(benchmark::State& state) {
  const std::string& bytes = Shared().Bytes();
  for (auto _ : state) {
    vesk::report::Fr3Document doc(bytes);
    benchmark::DoNotOptimize(doc.Template().pages.size());
  }
}
BENCHMARK(BM_ReadTemplate)->Unit(benchmark::kMillisecond);

void BM_OpenDesigner(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    auto designer = f.Open();
    designer->Surface()->repaint();
    state.PauseTiming();
    designer.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenDesigner)->Unit(benchmark::kMillisecond);

// A designer at `zoom` percent with the first page's first data text to press.
struct Drag {
  explicit Drag(int zoom = 100) {
    surface->SetZoom(zoom / 100.0);
    QCoreApplication::processEvents();
    start = surface->ToWidget(surface->ItemRect({0, 1, 2}).center());
  }
  std::unique_ptr<vesk::qt::ReportDesigner> designer = Shared().Open();
  vesk::qt::DesignSurface* surface = designer->Surface();
  QPointF start;

  void Press() { Send(surface, QEvent::MouseButtonPress, start, Qt::LeftButton); }
  void MoveTo(QPointF at) { Send(surface, QEvent::MouseMove, at, Qt::LeftButton); }
  void Release(QPointF at) { Send(surface, QEvent::MouseButtonRelease, at, Qt::NoButton); }
};

void BM_DragFrame(benchmark::State& state) {
  Drag drag;
  drag.Press();
  drag.MoveTo(drag.start + QPointF(10, 0));  // the drag begins
  QCoreApplication::processEvents();
  PaintCounter paints(drag.surface);
  int i = 0;
  for (auto _ : state) {
    drag.MoveTo(drag.start + QPointF(10 + i % 200, (i % 40) - 20));
    QCoreApplication::processEvents();  // the changed part drawn, as the window system asks for it
    ++i;
  }
  state.counters["paints_per_frame"] = static_cast<double>(paints.count) / std::max(1, i);
  drag.Release(drag.start + QPointF(10, 0));
}
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMillisecond);

void BM_DragFrameWholeSurface(benchmark::State& state) {
  Drag drag(static_cast<int>(state.range(0)));
  drag.Press();
  drag.MoveTo(drag.start + QPointF(10, 0));
  int i = 0;
  for (auto _ : state) {
    drag.MoveTo(drag.start + QPointF(10 + i % 200, (i % 40) - 20));
    drag.surface->repaint();
    ++i;
  }
  drag.Release(drag.start + QPointF(10, 0));
}
BENCHMARK(BM_DragFrameWholeSurface)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_DragStartFrame(benchmark::State& state) {
  Drag drag(static_cast<int>(state.range(0)));
  PaintCounter paints(drag.surface);
  int frames = 0;
  for (auto _ : state) {
    drag.Press();
    drag.MoveTo(drag.start + QPointF(10, 0));
    drag.surface->repaint();  // the whole surface, the page drawn anew without the object
    ++frames;
    state.PauseTiming();
    drag.Release(drag.start);  // back where it was: no edit
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["paints"] = paints.count;
  state.counters["frames"] = frames;
}
BENCHMARK(BM_DragStartFrame)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_Drop(benchmark::State& state) {
  Drag drag;
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QPointF from = drag.surface->ToWidget(drag.surface->ItemRect({0, 1, 2}).center());
    Send(drag.surface, QEvent::MouseButtonPress, from, Qt::LeftButton);
    const QPointF to = from + QPointF(i % 2 == 0 ? 8 : -8, 0);
    drag.MoveTo(to);
    QCoreApplication::processEvents();
    state.ResumeTiming();
    drag.Release(to);  // the move becomes an undoable edit of the document
    QCoreApplication::processEvents();
    ++i;
  }
}
BENCHMARK(BM_Drop)->Unit(benchmark::kMillisecond);

}  // namespace
