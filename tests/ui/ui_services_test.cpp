// The UI-services interface: installing, the pump throttle, message box
// buttons and answers, the headless default and the API object's log.

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "ui/ui_headless.h"
#include "ui/ui_services.h"
#include "support/api_fixture.h"
#include "support/scripted_ui.h"

namespace vesk::ui {
namespace {

using namespace std::chrono_literals;
using vesk::test::ScopedScriptedUi;

// Each ScopedScriptedUi makes its services current while it lives and puts back whatever was
// current before when destroyed, so nested guards unwind in reverse order. With no guard alive,
// Current() is the shared headless default.
TEST(UiServicesInstall, HeadlessUntilInstalledAndGuardRestores) {
  EXPECT_EQ(&Current(), &DefaultHeadless());
  {
    ScopedScriptedUi outer;
    EXPECT_EQ(&Current(), &*outer);
    {
      ScopedScriptedUi inner;
      EXPECT_EQ(&Current(), &*inner);
    }
    EXPECT_EQ(&Current(), &*outer);
  }
  EXPECT_EQ(&Current(), &DefaultHeadless());
}

// Install returns ownership of the services it replaces. The built-in default is never handed out,
// so replacing it yields nullptr. Install(nullptr) returns the last installed object and falls
// back to the default.
TEST(UiServicesInstall, InstallReturnsThePreviousOne) {
  auto first = std::make_unique<HeadlessUi>();
  HeadlessUi* firstRaw = first.get();
  EXPECT_EQ(Install(std::move(first)), nullptr);  // the default is not handed out
  auto previous = Install(std::make_unique<HeadlessUi>());
  EXPECT_EQ(previous.get(), firstRaw);
  EXPECT_NE(Install(nullptr), nullptr);
  EXPECT_EQ(&Current(), &DefaultHeadless());
}

// Due is true on the first call and then only once the interval has passed since the last true
// answer. With 50ms: true at t0, false at +1 and +49, true at +50, false at +99 because the count
// restarted at +50, true at +100.
TEST(PumpThrottle, PumpsAtMostOncePerInterval) {
  PumpThrottle throttle;
  const auto t0 = std::chrono::steady_clock::time_point{} + 1h;
  EXPECT_TRUE(throttle.Due(t0, 50ms));  // the first call pumps
  EXPECT_FALSE(throttle.Due(t0 + 1ms, 50ms));
  EXPECT_FALSE(throttle.Due(t0 + 49ms, 50ms));
  EXPECT_TRUE(throttle.Due(t0 + 50ms, 50ms));
  EXPECT_FALSE(throttle.Due(t0 + 99ms, 50ms));  // counted from the last pump, not the first
  EXPECT_TRUE(throttle.Due(t0 + 100ms, 50ms));

  // Force makes only the next Due true regardless of the interval; that pump restarts the
  // interval, so +102 is false.
  throttle.Force();
  EXPECT_TRUE(throttle.Due(t0 + 101ms, 50ms));   // forced once
  EXPECT_FALSE(throttle.Due(t0 + 102ms, 50ms));  // then the interval again
}

// ProcessMessages pumps the current services only when the throttle is due. A zero interval makes
// every call due, so five calls give five pumps.
TEST(PumpThrottle, ProcessMessagesPumpsThroughTheCurrentServices) {
  ScopedScriptedUi ui;
  ui->SetPumpInterval(0ms);
  for (int i = 0; i < 5; ++i) ProcessMessages();
  EXPECT_EQ(ui->Pumps(), 5);

  // With the real interval a tight loop pumps once, or a few times on a very
  // slow machine, never once per iteration.
  ui->SetPumpInterval(kPumpInterval);
  // Pumps unconditionally, restarting the interval so the loop starts from a known point.
  ProcessMessagesNow();
  const int before = ui->Pumps();
  for (int i = 0; i < 100000; ++i) ProcessMessages();
  // Loose bound: a throttle that ignored the interval would pump 100000 times here.
  EXPECT_LT(ui->Pumps() - before, 1000);

  // RequestPump does not pump by itself; it makes the next ProcessMessages pump once, even inside
  // the interval.
  RequestPump();
  const int requested = ui->Pumps();
  ProcessMessages();
  EXPECT_EQ(ui->Pumps(), requested + 1);
}

// Flags sent to the box, the buttons expected in order, the answer of the default button and the
// answer that declines.
struct ButtonCase {
  unsigned flags;
  std::vector<int> buttons;
  int defaultAnswer;
  int declining;
};

// gtest prints parameters through PrintTo; only the flags are printed so failure names stay short.
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << "flags " << c.flags; }

class MessageBoxButtonsTest : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(MessageBoxButtonsTest, ButtonsDefaultAndDeclining) {
  const ButtonCase& c = GetParam();
  EXPECT_EQ(MessageBoxButtons(c.flags), c.buttons);
  EXPECT_EQ(DefaultMessageBoxAnswer(c.flags), c.defaultAnswer);
  EXPECT_EQ(CancellingMessageBoxAnswer(c.flags), c.declining);
}

// As the rows expect, MB_DEFBUTTONn picks the n-th button and falls back to the first when the set
// is shorter. Declining is IDCANCEL when offered, else IDNO, else IDABORT, and IDOK for a lone OK.
// Icon bits change neither.
INSTANTIATE_TEST_SUITE_P(
    AllSets, MessageBoxButtonsTest,
    ::testing::Values(ButtonCase{MB_OK | MB_ICONINFORMATION, {IDOK}, IDOK, IDOK},
                      ButtonCase{MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK, IDCANCEL},
                      ButtonCase{MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, {IDABORT, IDRETRY, IDIGNORE}, IDRETRY, IDABORT},
                      ButtonCase{MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL, IDCANCEL},
                      ButtonCase{MB_YESNO | MB_ICONERROR, {IDYES, IDNO}, IDYES, IDNO},
                      ButtonCase{MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, IDNO},
                      ButtonCase{MB_YESNO | MB_DEFBUTTON3, {IDYES, IDNO}, IDYES, IDNO},  // no third button
                      ButtonCase{MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL}));

// Without a policy the headless services answer with the declining button and write one
// information line, made of the caption and the text, to the request's logger and to the log sink.
// A request without a logger still gets its answer.
TEST(HeadlessUi, DeclinesLogsAndHasNoClipboard) {
  HeadlessUi ui;
  std::vector<AnsiString> logged;
  std::vector<AnsiString> sunk;
  ui.SetLogSink([&](const AnsiString& line) { sunk.push_back(line); });
  const MessageBoxRequest request{"Продолжить без проверки БСО?", "Проверка БСО", MB_YESNO | MB_ICONERROR,
                                  [&](const AnsiString& line) { logged.push_back(line); }};
  EXPECT_EQ(ui.ShowMessageBox(request), IDNO);
  EXPECT_EQ(logged, std::vector<AnsiString>{"Информация: Проверка БСО: Продолжить без проверки БСО?"});
  EXPECT_EQ(sunk, logged);

  EXPECT_EQ(ui.ShowMessageBox({"БСО найден", "Проверка БСО", MB_OK | MB_ICONINFORMATION, {}}), IDOK);

  // Headless has no clipboard: setting fails and reading gives nullopt rather than an empty
  // string.
  EXPECT_FALSE(ui.SetClipboardText(u"слово"));
  EXPECT_EQ(ui.ClipboardText(), std::nullopt);
}

// When the box is shown, icon bits are ignored, so the YESNO answer serves MB_ICONQUESTION.
// SetAnswer throws for a key with icon bits or for an answer that is not one of the set's buttons.
TEST(HeadlessUi, PolicyAnswersPerButtonSet) {
  HeadlessUi ui;
  ui.SetAnswer(MB_YESNO, IDYES);
  EXPECT_EQ(ui.ShowMessageBox({"?", "c", MB_YESNO | MB_ICONQUESTION, {}}), IDYES);
  EXPECT_EQ(ui.ShowMessageBox({"?", "c", MB_OKCANCEL, {}}), IDCANCEL);  // other sets keep the policy

  // Sets without an answer now get their default button: IDOK for OKCANCEL, IDNO for YESNOCANCEL
  // with MB_DEFBUTTON2.
  ui.SetUnanswered(HeadlessUi::Unanswered::kDefaultButton);
  EXPECT_EQ(ui.ShowMessageBox({"?", "c", MB_OKCANCEL, {}}), IDOK);
  EXPECT_EQ(ui.ShowMessageBox({"?", "c", MB_YESNOCANCEL | MB_DEFBUTTON2, {}}), IDNO);

  // Drops the per-set answers but keeps the unanswered mode, so YESNO falls to its default button.
  ui.ClearAnswers();
  EXPECT_EQ(ui.ShowMessageBox({"?", "c", MB_YESNO, {}}), IDYES);  // the default button now

  EXPECT_THROW(ui.SetAnswer(MB_YESNO, IDOK), std::invalid_argument);
  EXPECT_THROW(ui.SetAnswer(MB_YESNO | MB_ICONERROR, IDYES), std::invalid_argument);
}

class UiMessageBoxApiTest : public vesk::test::ApiTest {};

// Through the API, a box answered headless becomes the object's LastMessage and an information
// line in its log. ShowMessage uses the application title as its caption.
TEST_F(UiMessageBoxApiTest, HeadlessBoxGoesToTheObjectsLogAsInformation) {
  ScopedUiServices headless(std::make_unique<HeadlessUi>());
  EXPECT_EQ(vesk::api::ShowMessageBox(*api_, "Ошибка открытия книги Microsoft Excel!", "Ошибка",
                                      MB_OK | MB_ICONERROR),
            IDOK);
  EXPECT_EQ(api_->LastMessage(), "Информация: Ошибка: Ошибка открытия книги Microsoft Excel!");
  ASSERT_GE(log_.Count(), 1);
  EXPECT_NE(log_.Strings(log_.Count() - 1).find("Информация: Ошибка: Ошибка открытия книги"), std::string::npos);

  vesk::api::ShowMessage(*api_, "Не указана серия полиса");
  EXPECT_EQ(api_->LastMessage(),
            "Информация: " + headless.Services().ApplicationTitle() + ": Не указана серия полиса");
}

// A box the services actually show leaves LastMessage unchanged; only the scripted services record
// its caption and flags.
TEST_F(UiMessageBoxApiTest, ShownBoxIsNotLogged) {
  ScopedScriptedUi ui;
  ui->Answer(IDYES);
  const AnsiString before = api_->LastMessage();
  EXPECT_EQ(vesk::api::ShowMessageBox(*api_, "Продолжить?", "Проверка БСО", MB_YESNO | MB_ICONERROR), IDYES);
  EXPECT_EQ(api_->LastMessage(), before);
  ASSERT_EQ(ui->Boxes().size(), 1u);
  EXPECT_EQ(ui->Boxes()[0].caption, "Проверка БСО");
  EXPECT_EQ(ui->Boxes()[0].flags, MB_YESNO | MB_ICONERROR);
}

}  // namespace
}  // namespace vesk::ui
