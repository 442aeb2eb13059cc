// Message boxes on real widgets: caption, text, buttons, icon, owner, answer.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <ostream>

#include "ui/ui_services.h"
#include "qt_test_support.h"

namespace vesk::test {
namespace {

// Returns the first visible message box among the top-level windows, or nullptr when none is shown
// yet. A box that has an owner is still a window, so it is found here too.
QMessageBox* OpenBox() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (box != nullptr && box->isVisible()) return box;
  }
  return nullptr;
}

// Calls `show` (which opens a modal box) and, once the box is up, `act` on it.
// Gives up after five seconds: the box, if any, is then rejected.
int WithOpenBox(const std::function<int()>& show, const std::function<void(QMessageBox&)>& act) {
  // Counts ticks without a box. At 10 ms a tick, 500 ticks is about five seconds before the
  // failure is recorded.
  int tries = 0;
  QTimer poll;
  poll.setInterval(10);
  // `show` blocks in the box's own event loop, so the timer must be connected and started before
  // `show` runs. Its ticks are then delivered inside that loop.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (QMessageBox* box = OpenBox()) {
      // Stopping first keeps `act` from running a second time on the same box while it is still
      // visible.
      poll.stop();
      act(*box);
    } else if (++tries > 500) {
      poll.stop();
      // This records a failure without ending the test.
      ADD_FAILURE() << "no message box appeared";
    }
  });
  poll.start();
  // `show` returns only after the box is closed, and its result is the answer. `poll` lives until
  // then because it belongs to this frame.
  return show();
}

// Buttons are matched by their visible caption, because the cases name them that way. The result
// is nullptr when no caption matches.
QAbstractButton* ButtonWithText(QMessageBox& box, const QString& text) {
  for (QAbstractButton* b : box.buttons()) {
    if (b->text() == text) return b;
  }
  return nullptr;
}

// One parameter row. `shot` names the screenshot and the printed case. `flags` are the MB_ bits
// passed to ShowMessageBox. `icon`, `buttons` and `defaultButton` are what the box must show.
// `press` is the caption clicked, and `answer` is the ID the call must then return.
struct BoxCase {
  const char* shot;
  const char* text;
  const char* caption;
  unsigned flags;
  QMessageBox::Icon icon;
  std::vector<QString> buttons;  // in the platform order of Windows
  QString defaultButton;
  QString press;
  int answer;
};

// This makes gtest print a case by its shot name.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.shot; }

class QtMessageBoxTest : public QtUiTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(QtMessageBoxTest, ShowsTheBoxAndReturnsThePressedButton) {
  const BoxCase& c = GetParam();
  // A shown main window gives ShowMessageBox an owner to pick, and the check below expects the
  // box's parent to be this window.
  QMainWindow main;
  main.setWindowTitle(QStringLiteral("АРМ агента"));
  main.resize(800, 600);
  main.show();

  const int answer = WithOpenBox(
      [&] { return vesk::ui::ShowMessageBox(c.text, c.caption, c.flags); },
      [&](QMessageBox& box) {
        EXPECT_EQ(box.parentWidget(), &main);
        EXPECT_EQ(box.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(box.icon(), c.icon);
        EXPECT_FALSE(box.text().contains(QLatin1Char('\r')));
        // CRLF in the text must reach the box as LF. For example, "ошибки:\r\nBSO_ser" is expected
        // as "ошибки:\nBSO_ser".
        EXPECT_EQ(box.text(), QString::fromUtf8(c.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        std::vector<QString> texts;
        for (QAbstractButton* b : box.buttons()) texts.push_back(b->text());
        std::vector<QString> expected = c.buttons;
        // Both lists are sorted, so only the set of captions is compared, not their order.
        std::sort(texts.begin(), texts.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(texts, expected);
        ASSERT_NE(box.defaultButton(), nullptr);
        EXPECT_EQ(box.defaultButton()->text(), c.defaultButton);
        // The screenshot is taken while the box is still up, before the click closes it.
        SaveShot(&box, std::string("message_box_") + c.shot);
        QAbstractButton* press = ButtonWithText(box, c.press);
        ASSERT_NE(press, nullptr);
        press->click();
      });
  // Pressing a button other than the default still returns that button's ID. For example,
  // "question" has "Нет" as default but presses "Отмена" and expects IDCANCEL.
  EXPECT_EQ(answer, c.answer);
}

// Without an MB_DEFBUTTON flag the first button is the default. MB_DEFBUTTON2 on MB_YESNOCANCEL
// makes "Нет" the default. MB_OKCANCEL without an icon flag gives NoIcon.
INSTANTIATE_TEST_SUITE_P(
    Boxes, QtMessageBoxTest,
    ::testing::Values(
        BoxCase{"bso_offer",
                "При проверке БСО возникли ошибки:\r\nBSO_ser=АА\r\nBSO_num=1234567\r\n\r\nЗапрос: "
                "АА,1234567,3,00123,45\r\n\r\nПродолжить без проверки БСО?",
                "Проверка БСО", MB_YESNO | MB_ICONERROR, QMessageBox::Critical, {"Да", "Нет"}, "Да", "Да", IDYES},
        BoxCase{"bso_found", "БСО найден", "Проверка БСО", MB_OK | MB_ICONINFORMATION, QMessageBox::Information,
                {"ОК"}, "ОК", "ОК", IDOK},
        BoxCase{"excel", "Невозможно открыть Microsoft Excel!Возможно Excel не установлен на компьютере.", "Ошибка",
                MB_OK | MB_ICONERROR, QMessageBox::Critical, {"ОК"}, "ОК", "ОК", IDOK},
        BoxCase{"question", "Сохранить изменения?", "Вопрос", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2,
                QMessageBox::Question, {"Да", "Нет", "Отмена"}, "Нет", "Отмена", IDCANCEL},
        BoxCase{"warning", "Файл занят другой программой", "Внимание", MB_ABORTRETRYIGNORE | MB_ICONWARNING,
                QMessageBox::Warning, {"Прервать", "Повторить", "Пропустить"}, "Прервать", "Повторить", IDRETRY},
        BoxCase{"okcancel", "Удалить запись?", "Удаление", MB_OKCANCEL, QMessageBox::NoIcon, {"ОК", "Отмена"}, "ОК",
                "ОК", IDOK}));

TEST_F(QtUiTest, BoxClosedWithoutAButtonDeclines) {
  // Closing a Yes/No box without a button must read as IDNO.
  const int answer = WithOpenBox([] { return vesk::ui::ShowMessageBox("Продолжить?", "Вопрос", MB_YESNO); },
                                 [](QMessageBox& box) { box.close(); });
  EXPECT_EQ(answer, IDNO);
}

TEST_F(QtUiTest, PlainMessageHasTheApplicationTitleAndNoOwnerWithoutWindows) {
  // ApplicationTitle is expected to return this display name. It is cleared at the end, so later
  // tests start without it.
  QApplication::setApplicationDisplayName(QStringLiteral("АРМ агента"));
  WithOpenBox([] { return vesk::ui::ShowMessageBox("Не указана серия полиса", vesk::ui::Current().ApplicationTitle(),
                                                   MB_OK); },
              [](QMessageBox& box) {
                EXPECT_EQ(box.windowTitle(), QStringLiteral("АРМ агента"));
                // No window is shown in this test, so the box has no owner.
                EXPECT_EQ(box.parentWidget(), nullptr);
                SaveShot(&box, "message_box_plain");
                box.button(QMessageBox::Ok)->click();
              });
  QApplication::setApplicationDisplayName(QString());
}

}  // namespace
}  // namespace vesk::test
