#pragma once

// Shared by the Qt module's tests: the Qt services installed for each test,
// and screenshots of every window under ui-shots/ in the build folder, so a
// person can look at them (names end in "@2x" under QT_SCALE_FACTOR=2).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTimer>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <cstdio>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/api_fixture.h"
#include "ui/ui_services.h"
#include "ui/qt/install.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vesk::test {

class QtUiTest : public ::testing::Test {
 protected:
  void SetUp() override { vesk::qt::install(); }
  void TearDown() override { vesk::ui::Install(nullptr); }
};

// An API object on a test database with the Qt services installed.
class QtApiTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    vesk::qt::install();
  }
  void TearDown() override {
    vesk::ui::Install(nullptr);
    ApiTest::TearDown();
  }
};

// Writes `widget` as ui-shots/<name>.png and returns the file's path.
inline std::string SaveShot(QWidget* widget, const std::string& name) {
  QCoreApplication::processEvents();  // pending layout changes first (scroll bars, sizes)
  const QString dir = QStringLiteral(VESK_UI_SHOTS_DIR);
  QDir().mkpath(dir);
  const qreal ratio = widget->devicePixelRatioF();
  const QString suffix = ratio > 1.0 ? QStringLiteral("@%1x").arg(ratio) : QString();
  const QString file = dir + QLatin1Char('/') + QString::fromStdString(name) + suffix + QStringLiteral(".png");
  EXPECT_TRUE(widget->grab().save(file)) << file.toStdString();
  return file.toStdString();
}

// Runs `show` (which opens a window with object name `name`, usually modal)
// and `act` on that window once it is visible. Gives up after five seconds,
// closing whatever modal window is open, so a window nobody answers fails the
// test instead of waiting.
inline void WithOpenWindow(const char* name, const std::function<void()>& show,
                           const std::function<void(QWidget&)>& act) {
  const auto open = [name]() -> QWidget* {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->objectName() == QLatin1String(name)) return w;
    return nullptr;
  };
  int tries = 0;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QWidget* w = open()) {
      poll.stop();
      act(*w);
    } else if (++tries > 250) {
      poll.stop();
      ADD_FAILURE() << "no window " << name << " appeared";
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    }
  });
  poll.start();
  show();
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What a shell command line writes to its standard output.
inline std::string Shell(const std::string& line) {
  std::string out;
  if (FILE* p = popen(line.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

inline int PdfPageCount(const std::string& pdf) {
  const std::string pages = Shell("pdfinfo '" + pdf + "' | sed -n 's/^Pages: *//p'");
  return pages.empty() ? 0 : std::stoi(pages);
}

// Page `page` (from 1) of a PDF in grey at 96 dpi, as poppler draws it.
inline QImage PdfPageImage(const std::string& pdf, int page) {
  const std::string prefix = pdf + "-page";
  Shell("pdftoppm -r 96 -f " + std::to_string(page) + " -l " + std::to_string(page) + " -gray -png '" + pdf + "' '" +
        prefix + "'");
  for (const std::string& number : {std::to_string(page), (page < 10 ? "0" : "") + std::to_string(page)}) {
    QImage image(QString::fromStdString(prefix + "-" + number + ".png"));
    if (!image.isNull()) return image.convertToFormat(QImage::Format_Grayscale8);
  }
  return {};
}

// How many horizontal strips of 20 pixels differ in ink (dark pixels) by more
// than a fifth between two drawings of a page, a strip of `b` taken up to a
// pixel higher or lower (text rasterisers place baselines a pixel apart): 0
// when they hold the same rows of text and rules.
inline int DifferingInkStrips(const QImage& a, const QImage& b) {
  const auto rows = [](const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    std::vector<int> ink(static_cast<std::size_t>(grey.height()));
    for (int y = 0; y < grey.height(); ++y)
      for (int x = 0; x < grey.width(); ++x) ink[static_cast<std::size_t>(y)] += qGray(grey.pixel(x, y)) < 128;
    return ink;
  };
  const std::vector<int> ra = rows(a), rb = rows(b);
  const int height = static_cast<int>(std::min(ra.size(), rb.size()));
  const auto sum = [height](const std::vector<int>& r, int from) {
    int n = 0;
    for (int y = std::max(0, from); y < std::min(height, from + 20); ++y) n += r[static_cast<std::size_t>(y)];
    return n;
  };
  int differing = 0;
  for (int s = 0; s < height / 20; ++s) {
    const int x = sum(ra, s * 20);
    bool same = false;
    for (int shift = -1; shift <= 1 && !same; ++shift) {
      const int y = sum(rb, s * 20 + shift);
      same = std::abs(x - y) <= std::max(20, (x + y) / 5);
    }
    if (!same) ++differing;
  }
  return differing;
}

}  // namespace vesk::test
