#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "print/pole_settings_model.h"
#include "print/qr_form.h"
#include "print/qr_settings_text.h"
#include "support/api_fixture.h"
#include "support/scripted_ui.h"

namespace vesk::test {
namespace {

using vesk::print::PoleSettingsModel;
using vesk::print::QrElement;
using vesk::print::QrReportForm;
using vesk::print::QrScroll;

// A report form in memory: elements with a name and a place, some printable.
class MemoryElement : public QrElement {
 public:
  MemoryElement(std::string name, int left, int top) : name_(std::move(name)), left_(left), top_(top) {}
  AnsiString Name() const override { return name_; }
  int Left() const override { return left_; }
  int Top() const override { return top_; }
  void SetLeft(int left) override { left_ = left; }
  void SetTop(int top) override { top_ = top; }
  void SetMarked(bool marked) override { marked_ = marked; }
  bool Marked() const { return marked_; }

 private:
  std::string name_;
  int left_, top_;
  bool marked_ = false;
};

class MemoryForm : public QrReportForm {
 public:
  // A policy blank: three printable fields and one panel that is not printed.
  MemoryForm() {
    Add("Nomer", 100, 40, true);
    Add("Panel1", 0, 0, false);
    Add("Familiya", 120, 200, true);
    Add("Summa", 300, 520, true);
  }
  void Add(const std::string& name, int left, int top, bool printable) {
    elements_.push_back(std::make_unique<MemoryElement>(name, left, top));
    printable_.push_back(printable);
  }
  std::vector<QrElement*> Printables() override {
    std::vector<QrElement*> out;
    for (std::size_t i = 0; i < elements_.size(); ++i)
      if (printable_[i]) out.push_back(elements_[i].get());
    return out;
  }
  QrElement* FindComponent(std::string_view name) override {
    for (auto& e : elements_)
      if (e->Name() == name) return e.get();
    return nullptr;
  }
  MemoryElement& operator[](std::string_view name) { return static_cast<MemoryElement&>(*FindComponent(name)); }
  void SetCaption(std::string_view caption) override { caption_ = caption; }
  void ShowForEditing() override { shown_ = true; }
  void Hide() override { shown_ = false; }
  QrScroll HorizontalScroll() const override { return {800, 0}; }
  QrScroll VerticalScroll() const override { return {vertical_max_, vertical_}; }
  void SetHorizontalScroll(int position) override { horizontal_ = position; }
  void SetVerticalScroll(int position) override { vertical_ = position; }

  std::string caption_;
  bool shown_ = false;
  int horizontal_ = 0;
  int vertical_ = 0;
  int vertical_max_ = 900;

 private:
  std::vector<std::unique_ptr<MemoryElement>> elements_;
  std::vector<bool> printable_;
};

TEST(PoleSettingsModel, SelectionMarksOneElementAndShowsItsPlace) {
  MemoryForm form;
  PoleSettingsModel editor(form);
  EXPECT_EQ(editor.Names(), (std::vector<AnsiString>{"Nomer", "Familiya", "Summa"}));
  EXPECT_EQ(editor.ListIndex(), 0);
  EXPECT_TRUE(form["Nomer"].Marked());
  EXPECT_EQ(editor.X(), 100);
  EXPECT_EQ(editor.Y(), 40);

  editor.Choose(2);
  EXPECT_FALSE(form["Nomer"].Marked());
  EXPECT_TRUE(form["Summa"].Marked());
  editor.SetX(315.9);  // truncated, not rounded
  editor.SetY(-4.7);
  EXPECT_EQ(form["Summa"].Left(), 315);
  EXPECT_EQ(form["Summa"].Top(), -4);

  editor.Save();
  EXPECT_FALSE(form["Summa"].Marked()) << "closing unmarks the selection";
  EXPECT_EQ(editor.Outcome(), PoleSettingsModel::Result::Ok);
}

TEST(PoleSettingsModel, ScrollingShiftingAndClosing) {
  MemoryForm form;
  PoleSettingsModel editor(form);
  editor.ScrollVertically(450);
  EXPECT_EQ(form.vertical_, 450);
  EXPECT_EQ(editor.FrameTop(), 100 + 450 * 90 / 900);
  editor.ScrollHorizontally(30);
  EXPECT_EQ(form.horizontal_, 30);

  editor.ShiftAll(10.9, -5.2);
  EXPECT_EQ(form["Nomer"].Left(), 110);
  EXPECT_EQ(form["Familiya"].Top(), 195);
  EXPECT_EQ(form["Panel1"].Left(), 0) << "only printable elements move";

  editor.RestoreDefaults();
  EXPECT_EQ(editor.Outcome(), PoleSettingsModel::Result::Ok);
  EXPECT_TRUE(editor.RestoreDefaultsChosen());

  MemoryForm flat;
  flat.vertical_max_ = 0;
  PoleSettingsModel noRange(flat);
  noRange.ScrollVertically(0);  // nothing to divide by: the frame stays
  EXPECT_EQ(noRange.FrameTop(), 100);
  noRange.Cancel();
  EXPECT_EQ(noRange.Outcome(), PoleSettingsModel::Result::Cancel);
}

TEST(QrSettingsText, WritesEveryPrintableAndAppliesWhatItCan) {
  MemoryForm form;
  EXPECT_EQ(vesk::print::QrSettingsOf(form), "Nomer~100~40#Familiya~120~200#Summa~300~520#");

  EXPECT_TRUE(vesk::print::ApplyQrSettings(form, "Nomer~7~8##Summa~1~2#"));
  EXPECT_EQ(form["Nomer"].Left(), 7);
  EXPECT_EQ(form["Summa"].Top(), 2);

  // A name the form no longer has, and a record that is not a number, fail
  // alone: the records after them are still applied.
  EXPECT_FALSE(vesk::print::ApplyQrSettings(form, "Gone~1~1#Nomer~x~1#Familiya~5~6#"));
  EXPECT_EQ(form["Nomer"].Left(), 7);
  EXPECT_EQ(form["Familiya"].Left(), 5);
  EXPECT_TRUE(vesk::print::ApplyQrSettings(form, ""));
}

// UI services whose field position editor runs a scripted user.
class EditorUi : public ScriptedUi {
 public:
  std::function<void(PoleSettingsModel&)> user;
  int runs = 0;
  void RunPoleSettingsEditor(PoleSettingsModel& editor) override {
    ++runs;
    if (user) user(editor);
    if (editor.Outcome() == PoleSettingsModel::Result::Open) editor.Cancel();
  }
};

class QrFormsTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    if (IsSkipped()) return;
    auto ui = std::make_unique<EditorUi>();
    ui_ = ui.get();
    guard_ = std::make_unique<vesk::ui::ScopedUiServices>(std::move(ui));
  }
  void TearDown() override {
    guard_.reset();
    ApiTest::TearDown();
  }
  std::string StoredText(const std::string& formName) {
    int err = 0;
    int memoId = api_->dbGetIntFromQuery(
        err, "select id_memo_nastroiki from _Vesk_QR_Forms_Settings_ where Form_name='" + formName + "'", 0);
    if (err != 0) return "<no row>";
    AnsiString text;
    api_->dbReadWriteInternalMemo(err, text, memoId, true, "_vesk_internal_memo_");
    return text;
  }
  int Rows(const std::string& formName) {
    int err = 0;
    return api_->dbGetIntFromQuery(
        err, "select count(*) from _Vesk_QR_Forms_Settings_ where Form_name='" + formName + "'", 0);
  }

  EditorUi* ui_ = nullptr;
  std::unique_ptr<vesk::ui::ScopedUiServices> guard_;
};

TEST_F(QrFormsTest, NeverSetUpKeepsTheDesignedPlaces) {
  MemoryForm form;
  int err = -1;
  api_->QR_Form_Prepare(err, &form, "Полис");
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(form["Nomer"].Left(), 100);
}

TEST_F(QrFormsTest, AMoveSavedInTheEditorIsAppliedToAFreshForm) {
  ui_->user = [](PoleSettingsModel& editor) {
    editor.Choose(1);  // Familiya
    editor.SetX(editor.X() + 15);
    editor.Save();
  };
  MemoryForm form;
  int err = -1;
  api_->QR_Form_Setup(err, &form, "Полис");
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(form.caption_, "Полис");
  EXPECT_FALSE(form.shown_) << "the report form is hidden again";
  EXPECT_EQ(StoredText("Полис"), "Nomer~100~40#Familiya~135~200#Summa~300~520#");

  MemoryForm fresh;
  api_->QR_Form_Prepare(err, &fresh, "Полис");
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(fresh["Familiya"].Left(), 135);

  // A stored name the form no longer has: 255, the others still placed.
  MemoryForm renamed;
  renamed.Add("Extra", 1, 1, true);
  ui_->user = [](PoleSettingsModel& editor) { editor.Save(); };
  api_->QR_Form_Setup(err, &renamed, "Полис");
  MemoryForm without;
  api_->QR_Form_Prepare(err, &without, "Полис");
  EXPECT_EQ(err, 255);
  EXPECT_EQ(without["Familiya"].Left(), 135);
}

TEST_F(QrFormsTest, CancelKeepsAndRestoreOrDeleteEmptiesTheSettings) {
  int err = 0;
  MemoryForm form;
  ui_->user = [](PoleSettingsModel& editor) {
    editor.ShiftAll(5, 5);
    editor.Save();
  };
  api_->QR_Form_Setup(err, &form, "Бланк");
  const std::string saved = StoredText("Бланк");
  EXPECT_EQ(saved, "Nomer~105~45#Familiya~125~205#Summa~305~525#");

  ui_->user = [](PoleSettingsModel& editor) {
    editor.ShiftAll(50, 50);
    editor.Cancel();
  };
  MemoryForm other;
  api_->QR_Form_Setup(err, &other, "Бланк");
  EXPECT_EQ(StoredText("Бланк"), saved) << "Cancel stores nothing";

  ui_->user = [](PoleSettingsModel& editor) { editor.RestoreDefaults(); };
  api_->QR_Form_Setup(err, &other, "Бланк");
  EXPECT_EQ(StoredText("Бланк"), "");
  EXPECT_EQ(Rows("Бланк"), 1);

  ui_->user = [](PoleSettingsModel& editor) { editor.Save(); };
  api_->QR_Form_Setup(err, &other, "Бланк");
  EXPECT_NE(StoredText("Бланк"), "");
  int untouched = 77;
  api_->QR_Delete_Form_Settings(untouched, "Бланк");
  EXPECT_EQ(untouched, 77) << "the caller's code is not touched";
  EXPECT_EQ(StoredText("Бланк"), "");
  MemoryForm designed;
  api_->QR_Form_Prepare(err, &designed, "Бланк");
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(designed["Nomer"].Left(), 100);
}

TEST_F(QrFormsTest, FormNamesWithQuotesAndMetadataVersionsStayApart) {
  CreateHostSchema();
  Exec("insert into _vesk_meta_data_ (id,versiya,id_product,deleted) values (5,'1.0',1,0),(6,'2.0',1,0)");
  Exec("insert into _vesk_moduli_ (id,id_produkta,versiya_meta_data,deleted) values (51,1,'1.0',0),(61,1,'2.0',0)");
  auto v1 = MakeApi(51, api_.get());
  auto v2 = MakeApi(61, api_.get());
  int err = 0;
  ASSERT_EQ(v1->dbGetCurrentMetaDataID(err), 5);

  const std::string name = "Полис O'Brien";
  ui_->user = [](PoleSettingsModel& editor) {
    editor.ShiftAll(1, 0);
    editor.Save();
  };
  MemoryForm a;
  v1->QR_Form_Setup(err, &a, name);
  ASSERT_API_OK(*v1, err);
  ui_->user = [](PoleSettingsModel& editor) {
    editor.ShiftAll(2, 0);
    editor.Save();
  };
  MemoryForm b;
  v2->QR_Form_Setup(err, &b, name);

  MemoryForm check1, check2;
  v1->QR_Form_Prepare(err, &check1, name);
  v2->QR_Form_Prepare(err, &check2, name);
  EXPECT_EQ(check1["Nomer"].Left(), 101);
  EXPECT_EQ(check2["Nomer"].Left(), 102);
}

TEST_F(QrFormsTest, HeadlessEditorCancelsAndANullFormFails) {
  guard_.reset();  // the default services: nobody to answer
  MemoryForm form;
  int err = -1;
  api_->QR_Form_Setup(err, &form, "Без окна");
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(Rows("Без окна"), 0);
  api_->QR_Form_Prepare(err, nullptr, "Без окна");
  EXPECT_EQ(err, 255);
}

using QrFormsOnBackends = OnBackends<QrFormsTest>;
INSTANTIATE_TEST_SUITE_P(Backends, QrFormsOnBackends, ::testing::ValuesIn(ApiBackends()));

TEST_P(QrFormsOnBackends, FirstSetupsFromSeveralWorkstationsMakeOneRow) {
  int err = 0;
  api_->Internal_QR_Form_CheckAndCreateShema(false);
  std::vector<pid_t> children;
  for (int i = 0; i < 5; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      auto child = MakeApi();
      ui_->user = [i](PoleSettingsModel& editor) {
        editor.ShiftAll(i, 0);
        editor.Save();
      };
      MemoryForm form;
      int childErr = 0;
      child->QR_Form_Setup(childErr, &form, "Гонка");
      ::_exit(childErr == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(Rows("Гонка"), 1);
  MemoryForm form;
  api_->QR_Form_Prepare(err, &form, "Гонка");
  EXPECT_API_OK(*api_, err);
  // Each workstation shifts from what it read: one that starts after another
  // saved builds on that, so the shifts of 0..4 can add up, never beyond.
  EXPECT_GE(form["Nomer"].Left(), 100);
  EXPECT_LE(form["Nomer"].Left(), 100 + 0 + 1 + 2 + 3 + 4);
}

}  // namespace
}  // namespace vesk::test
