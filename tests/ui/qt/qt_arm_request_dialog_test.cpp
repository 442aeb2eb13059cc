// The contract request dialog on real widgets: its components, the kinds
// switching the fields, an error shown in its panel, and closing with OK.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "api/host_commands.h"
#include "external/arm_request_form.h"
#include "schema/internal_tables.h"
#include "support/api_fixture.h"
#include "support/scripted_host.h"
#include "ui/qt/arm_request_dialog.h"
#include "qt_test_support.h"

namespace vesk::test {
namespace {

namespace hc = vesk::api::host_command;
using vesk::external::ArmRequestForm;

// Two API objects share test.db: api_ creates the variables table and the SOAP server address, and
// hosted_ connects with ScriptedHost as its host, so the dialog's requests reach host_ and get its
// scripted replies.
class QtArmDialogTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    vesk::qt::install();
    int err = 0;
    api_->dbExecuteQueryGO(err, vesk::schema::VariablesScript());
    api_->vrSetVariable(err, vesk::external::kSoapServerAddressVariable, "https://orx5.site.ru", 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(err, 0) << api_->LastMessage();
    hosted_ = std::make_unique<vesk_api_032>(17, nullptr, false, host_.Callback(), host_.Object(), &log_);
    hosted_->BuildConnectionString(err, "Access", "", "", "", "test.db");
    hosted_->dbConnect(err);
    ASSERT_EQ(err, 0) << hosted_->LastMessage();
  }
  // hosted_ goes first, then the UI installation, then the base fixture: SetUp in reverse.
  void TearDown() override {
    hosted_.reset();
    vesk::ui::Install(nullptr);
    ApiTest::TearDown();
  }
  // Builds a prepared request form with the default document kinds and the given series; Prepare
  // must succeed for the dialog to have lists to show.
  std::unique_ptr<ArmRequestForm> Form(const std::vector<std::string>& series) {
    auto form = std::make_unique<ArmRequestForm>(*hosted_);
    TStringList kinds, list;
    vesk::external::FillDefaultDocumentKinds(kinds);
    for (const auto& s : series) list.Add(s);
    EXPECT_TRUE(form->Prepare(kinds, list, ""));
    return form;
  }
  template <class T>
  T* Find(QWidget& dialog, const char* name) {
    T* w = dialog.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  ScriptedHost host_;
  std::unique_ptr<vesk_api_032> hosted_;
};

TEST_F(QtArmDialogTest, ComponentsAndKinds) {
  auto form = Form({"ААА", "ВВВ", "ХХХ"});
  vesk::qt::TGet_Arm_data_form dialog(*form);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Запрос данных из АРМ");
  auto* series = Find<QComboBox>(dialog, "sEdit1");
  auto* kinds = Find<QComboBox>(dialog, "sComboBox1");
  ASSERT_TRUE(series && kinds);
  EXPECT_FALSE(series->isEditable());
  // With several series none is chosen; with one it is preselected, as ErrorIsShownThenOkCloses
  // shows.
  EXPECT_EQ(series->currentIndex(), -1);
  EXPECT_EQ(series->count(), 3);
  // Six default kinds; the first is current and shows the text edits, not the date edit.
  EXPECT_EQ(kinds->count(), 6);
  EXPECT_EQ(kinds->currentText(), "Водительское удостоверение страхователя");
  EXPECT_EQ(Find<QPushButton>(dialog, "sSpeedButton1")->text(), "Отправить запрос");
  EXPECT_EQ(Find<QPushButton>(dialog, "sSpeedButton2")->text(), "Закрыть");
  EXPECT_TRUE(Find<QLineEdit>(dialog, "sEdit3")->isVisible());
  EXPECT_FALSE(Find<QLineEdit>(dialog, "sDateEdit1")->isVisible());
  EXPECT_FALSE(Find<QFrame>(dialog, "sPanel3")->isVisible());
  SaveShot(&dialog, "arm_request_form");

  // Kind index 5 hides both text edits and shows the date edit, and the model's Kind follows the
  // combo.
  kinds->setCurrentIndex(5);
  EXPECT_EQ(form->Kind(), 5);
  EXPECT_FALSE(Find<QLineEdit>(dialog, "sEdit3")->isVisible());
  EXPECT_FALSE(Find<QLineEdit>(dialog, "sEdit4")->isVisible());
  EXPECT_TRUE(Find<QLineEdit>(dialog, "sDateEdit1")->isVisible());
  SaveShot(&dialog, "arm_request_form_date");
}

TEST_F(QtArmDialogTest, ErrorIsShownThenOkCloses) {
  auto form = Form({"ХХХ"});
  vesk::qt::TGet_Arm_data_form dialog(*form);
  dialog.show();
  EXPECT_EQ(Find<QComboBox>(dialog, "sEdit1")->currentText(), "ХХХ");
  Find<QLineEdit>(dialog, "sEdit2")->setText("0123456789");
  Find<QComboBox>(dialog, "sComboBox1")->setCurrentIndex(4);
  Find<QLineEdit>(dialog, "sDateEdit1")->setText("01.03.2024");
  // The host answers the request with an Error element: its text lands in Error_Memo, the error
  // panel appears and the dialog stays open.
  host_.On(hc::kSoapRequest, HostReply().Answer("<A><Error>Договор не найден</Error></A>"));
  Find<QPushButton>(dialog, "sSpeedButton1")->click();
  EXPECT_TRUE(Find<QFrame>(dialog, "sPanel3")->isVisible());
  EXPECT_EQ(Find<QPlainTextEdit>(dialog, "Error_Memo")->toPlainText(), "Договор не найден");
  EXPECT_TRUE(dialog.isVisible());
  SaveShot(&dialog, "arm_request_form_error");

  // A reply with data closes the dialog with result 1, and the request that was sent carried the
  // date from sDateEdit1 as pol_zakl_date.
  host_.On(hc::kSoapRequest, HostReply().Answer("<A><pol_ser>ХХХ</pol_ser></A>"));
  Find<QPushButton>(dialog, "sSpeedButton1")->click();
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_NE(host_.Calls().back().text.find("<pol_zakl_date>01.03.2024</pol_zakl_date>"), std::string::npos);
}

}  // namespace
}  // namespace vesk::test
