// The Qt module's tests need a QApplication; without a display they run on
// the offscreen platform, with a screen the size of a workstation's.

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.isEmpty() || platform == "offscreen")
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VESK_UI_OFFSCREEN_CONFIG);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
