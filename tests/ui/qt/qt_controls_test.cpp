// Comp_Enable_Disable and the combo box fills on real Qt forms, and the
// clipboard.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "print/report_engine.h"
#include "rtl/list.h"
#include "ui/ui_controls.h"
#include "qt_test_support.h"
#include "rtl/ansi_string.h"
#include "support/api_fixture.h"
#include "ui/qt/control_adapters.h"

namespace vesk::test {
namespace {

using vesk::qt::Control;

// A module's input screen: a form holding a frame and an edit of its own; the
// frame holds a panel and an edit beside it; the panel holds edits and a group
// box with an edit, a combo box and a spin box.
struct InputScreen {
  // With frameOwns the frame is marked as an owner, so the widgets inside it become its components
  // rather than the form's; the Bool parameter runs every test both ways.
  explicit InputScreen(bool frameOwns) {
    form.setObjectName("Form1");
    form.setWindowTitle(QStringLiteral("Расчет"));
    auto* formLayout = new QVBoxLayout(&form);
    frame = new QFrame(&form);
    frame->setObjectName("Frame1");
    frame->setFrameShape(QFrame::StyledPanel);
    if (frameOwns) vesk::qt::MarkAsOwner(frame);
    formLayout->addWidget(frame);
    outside = new QLineEdit(QStringLiteral("вне фрейма"), &form);
    formLayout->addWidget(outside);

    auto* frameLayout = new QVBoxLayout(frame);
    panel = new QFrame(frame);
    panel->setObjectName("Panel1");
    panel->setFrameShape(QFrame::Box);
    frameLayout->addWidget(panel);
    beside = new QLineEdit(QStringLiteral("рядом с панелью"), frame);
    frameLayout->addWidget(beside);

    auto* panelLayout = new QVBoxLayout(panel);
    auto* row = new QHBoxLayout;
    label = new QLabel(QStringLiteral("Серия и номер полиса:"), panel);
    series = new QLineEdit(QStringLiteral("ААА"), panel);
    number = new QLineEdit(QStringLiteral("0123456789"), panel);
    row->addWidget(label);
    row->addWidget(series);
    row->addWidget(number);
    panelLayout->addLayout(row);
    group = new QGroupBox(QStringLiteral("Транспортное средство"), panel);
    panelLayout->addWidget(group);
    auto* groupLayout = new QHBoxLayout(group);
    vin = new QLineEdit(QStringLiteral("XTA210990Y2766389"), group);
    kind = new QComboBox(group);
    kind->addItems({QStringLiteral("Легковой"), QStringLiteral("Грузовой")});
    power = new QSpinBox(group);
    power->setValue(75);
    groupLayout->addWidget(vin);
    groupLayout->addWidget(kind);
    groupLayout->addWidget(power);
  }

  // The widgets inside the panel, which switching the panel must reach.
  std::vector<QWidget*> Inside() const { return {label, series, number, group, vin, kind, power}; }

  QWidget form;
  QFrame* frame;
  QLineEdit* outside;
  QFrame* panel;
  QLineEdit* beside;
  QLabel* label;
  QLineEdit* series;
  QLineEdit* number;
  QGroupBox* group;
  QLineEdit* vin;
  QComboBox* kind;
  QSpinBox* power;
};

// Parameter true: the frame owns its contents; false: the form owns everything.
class QtControlsTest : public QtApiTest, public ::testing::WithParamInterface<bool> {};

TEST_P(QtControlsTest, PanelInsideAFrameSwitchesWhatIsInsideItOnly) {
  InputScreen screen(GetParam());
  screen.form.show();
  int err = -1;
  // Disabling the panel disables it and each widget inside it separately.
  api_->Comp_Enable_Disable(err, Control(screen.panel), false);
  EXPECT_API_OK(*api_, err);
  EXPECT_TRUE(screen.panel->testAttribute(Qt::WA_ForceDisabled));
  for (QWidget* w : screen.Inside()) {
    // WA_ForceDisabled is set by an explicit setEnabled(false) on that widget and not by a
    // disabled parent, so this shows each child was switched itself.
    EXPECT_TRUE(w->testAttribute(Qt::WA_ForceDisabled)) << w->metaObject()->className();  // in its own right
    EXPECT_FALSE(w->isEnabled());
  }
  // The containers above the panel and the edits beside and outside it stay untouched.
  for (QWidget* w : std::vector<QWidget*>{&screen.form, screen.frame, screen.beside, screen.outside}) {
    EXPECT_FALSE(w->testAttribute(Qt::WA_ForceDisabled)) << w->objectName().toStdString();
    EXPECT_TRUE(w->isEnabled());
  }
  if (GetParam()) SaveShot(&screen.form, "controls_panel_disabled");

  // Each child was disabled in its own right, so enabling must reach each of them again;
  // re-enabling the panel alone would leave them disabled.
  api_->Comp_Enable_Disable(err, Control(screen.panel), true);
  EXPECT_API_OK(*api_, err);
  EXPECT_TRUE(screen.panel->isEnabled());
  for (QWidget* w : screen.Inside()) EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
  if (GetParam()) SaveShot(&screen.form, "controls_panel_enabled");
}

TEST_P(QtControlsTest, AdaptersFollowTheWidgetTree) {
  InputScreen screen(GetParam());
  TControl* panel = Control(screen.panel);
  EXPECT_EQ(Control(screen.panel), panel);  // one adapter per widget
  // Parent follows the Qt parent: the panel's is the frame's adapter, and the top-level form has
  // none.
  EXPECT_EQ(panel->Parent(), Control(screen.frame));
  EXPECT_EQ(Control(&screen.form)->Parent(), nullptr);
  EXPECT_EQ(panel->ComponentCount(), 0);  // a panel owns nothing
  // The form owns what is inside it, without Qt's own parts; an owning frame
  // keeps its inner widgets to itself.
  TControl* form = Control(&screen.form);
  // Without an owning frame the form owns 11: frame, outside, panel, beside, label, series,
  // number, group, vin, kind and power, with the spin box's and combo box's inner widgets left
  // out; with one it owns 2 and the frame the other 9.
  const int formCount = form->ComponentCount();
  std::vector<TComponent*> owned;
  for (int i = 0; i < formCount; ++i) owned.push_back(form->Components(i));
  const auto owns = [&](QWidget* w) { return std::find(owned.begin(), owned.end(), Control(w)) != owned.end(); };
  EXPECT_TRUE(owns(screen.frame));
  EXPECT_TRUE(owns(screen.outside));
  EXPECT_EQ(owns(screen.vin), !GetParam());
  EXPECT_EQ(formCount, GetParam() ? 2 : 11);
  EXPECT_EQ(Control(screen.frame)->ComponentCount(), GetParam() ? 9 : 0);
  // A null widget gives a null adapter.
  EXPECT_EQ(Control(nullptr), nullptr);
}

INSTANTIATE_TEST_SUITE_P(OwnedByFormOrFrame, QtControlsTest, ::testing::Bool());

class QtComboTest : public QtApiTest {};

TEST_F(QtComboTest, FillFromAStatementKeepsTheSelectedText) {
  Exec("create table kinds (id integer, name varchar(50))");
  Exec("insert into kinds values (2, 'Свидетельство о регистрации ТС'), (4, 'Дата рождения страхователя'), "
       "(3, 'Паспорт страхователя')");
  // The combo starts on a differently cased copy of one row's name, to see the selection survive
  // the refill.
  QComboBox combo;
  combo.addItem(QStringLiteral("паспорт СТРАХОВАТЕЛЯ"));  // the same text in other letter case
  combo.setCurrentIndex(0);
  int err = -1;
  // Items follow the statement's order (ids 2, 3, 4), each id stored as the item's data; the
  // earlier text is found again regardless of case, giving index 1.
  api_->Fill_ComboBox_Int(err, vesk::qt::ComboBox(&combo), "select id, name from kinds order by id", "", "");
  EXPECT_API_OK(*api_, err);
  ASSERT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.itemText(0), QStringLiteral("Свидетельство о регистрации ТС"));
  EXPECT_EQ(combo.itemData(0).toLongLong(), 2);
  EXPECT_EQ(combo.itemData(2).toLongLong(), 4);
  EXPECT_EQ(combo.currentIndex(), 1);  // found ignoring letter case, as the platform's list does
  EXPECT_EQ(combo.currentText(), QStringLiteral("Паспорт страхователя"));

  TStringList keys;
  // With key field id and text field name, each row's id goes into keys in the order the rows come
  // back, and the current text is kept again.
  api_->Fill_ComboBox_Text(err, vesk::qt::ComboBox(&combo), &keys, "select name, id from kinds where id > 2", "id",
                           "name");
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(keys.Lines(), (std::vector<std::string>{"4", "3"}));
  EXPECT_EQ(combo.currentText(), QStringLiteral("Паспорт страхователя"));
  // Only two items remain, so index 5 lies outside the list and throws.
  EXPECT_THROW(vesk::qt::ComboBox(&combo)->SetItemIndex(5), std::out_of_range);
}

TEST_F(QtUiTest, CyrillicWordThroughTheClipboard) {
  const std::string word = "Съешь ещё этих мягких французских булок";
  auto& ui = vesk::ui::Current();
  // The UI layer takes and returns UTF-16; QClipboard shows the text really reached the desktop
  // clipboard, and pasting converts back to the same UTF-8.
  ASSERT_TRUE(ui.SetClipboardText(vesk::rtl::Utf8ToUtf16(word)));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(word));  // the real clipboard has it
  const auto pasted = ui.ClipboardText();
  ASSERT_TRUE(pasted.has_value());
  EXPECT_EQ(vesk::rtl::Utf16ToUtf8(*pasted), word);

  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  // A clipboard holding only an image yields nullopt rather than an empty string.
  QGuiApplication::clipboard()->setImage(picture);  // a picture only: no text to paste
  EXPECT_EQ(ui.ClipboardText(), std::nullopt);
}

TEST_F(QtApiTest, ClipboardOperationsOfTheApiObjectUseTheDesktopClipboard) {
  const std::string word = "Страхователь";
  // The API object's clipboard calls take and return UTF-8 strings and go through the desktop
  // clipboard both ways.
  api_->ClipboardCopyAsUNICODETEXT(word);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(word));
  QGuiApplication::clipboard()->setText(QStringLiteral("Выгодоприобретатель"));
  EXPECT_EQ(api_->ClipboardPasteAsUNICODETEXT(), "Выгодоприобретатель");
}

TEST_F(QtApiTest, FastReportFormsExportThroughTheEngineTheQtModuleInstalls) {
  // Checked first, so a missing engine fails here rather than inside the export.
  ASSERT_NE(vesk::report::CurrentEngine(), nullptr);
  int err = -1;
  TList none;
  // Even an unregistered form with an empty list exports; the format's extension is added, so the
  // path ending in "empty" gives empty.pdf.
  api_->FastReport_Export(err, "Не зарегистрирована", &none, "PDF", nullptr, (appDir() / "empty").string());
  EXPECT_API_OK(*api_, err);
  EXPECT_TRUE(std::filesystem::exists(appDir() / "empty.pdf"));
}

}  // namespace
}  // namespace vesk::test
