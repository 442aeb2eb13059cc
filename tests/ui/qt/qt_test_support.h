#pragma once

// Shared by the Qt module's tests: the Qt services installed for each test,
// and screenshots of every window under ui-shots/ in the build folder, so a
// person can look at them (names end in "@2x" under QT_SCALE_FACTOR=2).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>
#include <ostream>
#include <string>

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

// Writes `widget` as ui-shots/<name>.png and returns the file's path.
inline std::string SaveShot(QWidget* widget, const std::string& name) {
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

}  // namespace vesk::test
