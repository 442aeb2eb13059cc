// Comp_Enable_Disable on a form and frame of memory controls, and the combo
// box fills on a real database.

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

#include "ui/memory_controls.h"
#include "db/cursor/query.h"
#include "support/api_fixture.h"

namespace vesk::ui {
namespace {

// A control whose enabled state cannot be set.
class StuckControl : public MemoryControl {
 public:
  using MemoryControl::MemoryControl;
  // Throwing from SetEnabled gives one control that fails while its siblings can still be
  // switched.
  void SetEnabled(bool) override { throw std::runtime_error("stuck"); }
};

// Form1 owns Frame1 and Outside; Frame1 owns everything inside it:
//   Form1 > Frame1 > Panel1 > Edit1, GroupBox1 > Edit2, Edit3
//                  > EditBeside
//         > Outside
class UiEnableTest : public vesk::test::ApiTest {
 protected:
  // Fields are initialised in declaration order, so every owner and parent below exists before Own
  // is called on it. Own's receiver is the owner, and its second argument is the parent.
  MemoryControl form{"Form1"};
  MemoryControl& frame = form.Own<MemoryControl>("Frame1", &form);
  MemoryControl& outside = form.Own<MemoryControl>("Outside", &form);
  MemoryControl& panel = frame.Own<MemoryControl>("Panel1", &frame);
  // Edit1 is owned by the frame but parented to the panel. This split between owner and parent is
  // what Comp_Enable_Disable has to follow.
  MemoryControl& edit1 = frame.Own<MemoryControl>("Edit1", &panel);
  MemoryControl& group = frame.Own<MemoryControl>("GroupBox1", &panel);
  MemoryControl& edit2 = frame.Own<MemoryControl>("Edit2", &group);
  MemoryComboBox& combo = frame.Own<MemoryComboBox>("ComboBox1", &group);
  // An unnamed component without a parent sits in the frame's owned list among the controls.
  MemoryComponent& query = frame.Own<MemoryComponent>();
  // EditBeside shares the panel's owner but hangs directly on the frame. It shows what lies
  // outside the panel's subtree.
  MemoryControl& besidePanel = frame.Own<MemoryControl>("EditBeside", &frame);

  // Inside() lists the plain controls under the panel. The combo box is checked on its own.
  std::vector<MemoryControl*> Inside() { return {&panel, &edit1, &group, &edit2}; }
};

TEST_F(UiEnableTest, PanelInsideAFrameTakesEveryControlInsideItAndNothingElse) {
  int err = -1;
  // The panel owns nothing itself, so its owner's list (the frame's) is searched. Every control
  // whose parent chain reaches the panel is switched, including the panel.
  api_->Comp_Enable_Disable(err, &panel, false);
  EXPECT_API_OK(*api_, err);
  for (MemoryControl* c : Inside()) EXPECT_FALSE(c->Enabled()) << c->Name();
  EXPECT_FALSE(combo.Enabled());
  EXPECT_TRUE(besidePanel.Enabled());
  EXPECT_TRUE(frame.Enabled());
  EXPECT_TRUE(outside.Enabled());
  EXPECT_TRUE(form.Enabled());

  api_->Comp_Enable_Disable(err, &panel, true);
  EXPECT_API_OK(*api_, err);
  for (MemoryControl* c : Inside()) EXPECT_TRUE(c->Enabled()) << c->Name();
  EXPECT_TRUE(combo.Enabled());
}

TEST_F(UiEnableTest, ControlThatOwnsItsChildrenSearchesItsOwnList) {
  int err = -1;
  // The frame owns its controls, so its own list is used. This reaches EditBeside too, but not
  // Outside, which the form owns.
  api_->Comp_Enable_Disable(err, &frame, false);  // the frame owns its controls
  EXPECT_API_OK(*api_, err);
  EXPECT_FALSE(frame.Enabled());
  for (MemoryControl* c : Inside()) EXPECT_FALSE(c->Enabled()) << c->Name();
  EXPECT_FALSE(besidePanel.Enabled());
  EXPECT_TRUE(outside.Enabled());
}

TEST_F(UiEnableTest, ControlWithoutChildrenSwitchesOnlyItself) {
  int err = -1;
  // Edit2 owns nothing and no control in its owner's list has it as parent, so only Edit2 changes.
  api_->Comp_Enable_Disable(err, &edit2, false);
  EXPECT_API_OK(*api_, err);
  EXPECT_FALSE(edit2.Enabled());
  EXPECT_TRUE(group.Enabled());
  EXPECT_TRUE(edit1.Enabled());
}

TEST_F(UiEnableTest, OneFailingControlIsLoggedAndTheOthersFollow) {
  // Stuck is added to the group before EditAfter. The throw is recorded as the last message, yet
  // err stays 0 and EditAfter is still disabled.
  auto& stuck = frame.Own<StuckControl>("Stuck", &group);
  auto& after = frame.Own<MemoryControl>("EditAfter", &group);
  int err = -1;
  api_->Comp_Enable_Disable(err, &panel, false);
  EXPECT_EQ(err, 0);
  EXPECT_TRUE(stuck.Enabled());
  EXPECT_FALSE(after.Enabled());
  EXPECT_FALSE(panel.Enabled());
  EXPECT_EQ(api_->LastMessage(), "stuck");
}

TEST_F(UiEnableTest, NoOwnerOrNoControlFails) {
  // Loose is built without an owner, and Child has Loose only as parent. So no owner list exists
  // to search, and the call fails with 255, leaving Child enabled.
  MemoryControl loose("Loose");
  MemoryControl child("Child", &loose);
  int err = 0;
  api_->Comp_Enable_Disable(err, &child, false);
  EXPECT_EQ(err, 255);
  EXPECT_NE(api_->LastMessage().find("Comp_Enable_Disable"), std::string::npos);
  EXPECT_TRUE(child.Enabled());

  // A null control fails the same way.
  api_->Comp_Enable_Disable(err, nullptr, false);
  EXPECT_EQ(err, 255);
}

class UiComboTest : public vesk::test::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    // Rows are inserted out of id order so that "order by id" visibly reorders them.
    Exec("create table kinds (id integer, name varchar(50), code varchar(10))");
    Exec("insert into kinds values (3, 'Паспорт страхователя', 'P')");
    Exec("insert into kinds values (1, 'Дата рождения страхователя', 'D')");
    Exec("insert into kinds values (7, 'СТС', 'S')");
  }

  // The items as "text=value" lines.
  static std::vector<std::string> Items(const MemoryComboBox& combo) {
    std::vector<std::string> items;
    for (int i = 0; i < combo.ItemCount(); ++i)
      items.push_back(combo.ItemText(i) + "=" + std::to_string(combo.ItemValue(i)));
    return items;
  }

  MemoryComboBox combo{"ComboBox1"};
};

TEST_F(UiComboTest, IntFormFromAStatementWithEmptyColumnNamesTakesFirstAsKeySecondAsName) {
  int err = -1;
  // Empty column names take the first column as the integer value and the second as the text. The
  // statement form closes its own cursor and leaves nothing selected.
  api_->Fill_ComboBox_Int(err, &combo, "select id, name from kinds order by id", "", "");
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(Items(combo), (std::vector<std::string>{"Дата рождения страхователя=1", "Паспорт страхователя=3",
                                                    "СТС=7"}));
  EXPECT_EQ(combo.ItemIndex(), -1);
  EXPECT_EQ(api_->OpenCursorCount(), 0);
}

TEST_F(UiComboTest, RefillKeepsTheSelectedTextWhenStillThere) {
  int err = -1;
  api_->Fill_ComboBox_Int(err, &combo, "select id, name from kinds order by id", "id", "name");
  combo.SetItemIndex(2);  // СТС
  // Sorted by name descending, СТС comes first. The selection follows its text from index 2 to
  // index 0.
  api_->Fill_ComboBox_Int(err, &combo, "select id, name from kinds order by name desc", "id", "name");
  EXPECT_API_OK(*api_, err);
  ASSERT_EQ(combo.ItemIndex(), 0);
  EXPECT_EQ(combo.ItemText(0), "СТС");

  // With id 7 excluded, the selected text no longer exists, so the selection is cleared to -1.
  api_->Fill_ComboBox_Int(err, &combo, "select id, name from kinds where id <> 7", "id", "name");
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(combo.ItemCount(), 2);
  EXPECT_EQ(combo.ItemIndex(), -1);  // gone: no selection
}

TEST_F(UiComboTest, CursorFormLeavesTheCursorAfterItsLastRow) {
  int err = -1;
  // The key column is third here, so the columns are found by name rather than position.
  TADOQuery* cursor = api_->dbGetCursor(err, "select name, code, id from kinds order by id", 1, 1);
  ASSERT_API_OK(*api_, err);
  api_->Fill_ComboBox_Int(err, &combo, cursor, "ID", "Name");  // names ignore letter case
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(combo.ItemCount(), 3);
  // The cursor form reads to the end and leaves the cursor at Eof. Closing it remains the caller's
  // job.
  EXPECT_TRUE(cursor->Eof());
  api_->dbCloseCursor(err, cursor);
}

TEST_F(UiComboTest, TextFormFillsTheKeysInItemOrder) {
  // The "stale" key and the old item must both be replaced. Keys fill in item order, while every
  // item value is 0.
  TStringList keys;
  keys.Add("stale");
  combo.AddItem("Паспорт страхователя", 0);
  combo.SetItemIndex(0);
  int err = -1;
  api_->Fill_ComboBox_Text(err, &combo, &keys, "select code, name from kinds order by id", "code", "name");
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(Items(combo), (std::vector<std::string>{"Дата рождения страхователя=0", "Паспорт страхователя=0",
                                                    "СТС=0"}));
  EXPECT_EQ(keys.Lines(), (std::vector<std::string>{"D", "P", "S"}));
  // The selected text "Паспорт страхователя" survives the refill at its new index 1.
  EXPECT_EQ(combo.ItemIndex(), 1);
}

TEST_F(UiComboTest, NoRowsEmptiesComboAndKeysAndSucceeds) {
  TStringList keys;
  keys.Add("old");
  combo.AddItem("old", 5);
  int err = -1;
  // An empty result clears both the combo box and the keys list, and still counts as success.
  api_->Fill_ComboBox_Text(err, &combo, &keys, "select code, name from kinds where id < 0", "", "");
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(combo.ItemCount(), 0);
  EXPECT_EQ(keys.Count(), 0);

  combo.AddItem("old", 5);
  api_->Fill_ComboBox_Int(err, &combo, "select id, name from kinds where id < 0", "", "");
  EXPECT_API_OK(*api_, err);
  EXPECT_EQ(combo.ItemCount(), 0);
}

TEST_F(UiComboTest, KeyThatIsNoIntegerFailsAtItsRowKeepingEarlierItems) {
  Exec("insert into kinds values (9, 'Прочее', 'X')");
  int err = 0;
  // Keys by id: 1, 3, then the texts 'S' and 'X'.
  api_->Fill_ComboBox_Int(err, &combo, "select case when id < 7 then id else code end, name from kinds order by id",
                          "", "");
  EXPECT_EQ(err, 255);
  EXPECT_EQ(Items(combo), (std::vector<std::string>{"Дата рождения страхователя=1", "Паспорт страхователя=3"}));
  EXPECT_EQ(api_->OpenCursorCount(), 0);
}

TEST_F(UiComboTest, FailedStatementKeepsTheItemsAndItsMessage) {
  combo.AddItem("kept", 1);
  int err = 0;
  // A statement that cannot run leaves the old items alone. Its database message, which names the
  // table, becomes the last message.
  api_->Fill_ComboBox_Int(err, &combo, "select id, name from no_such_table", "", "");
  EXPECT_EQ(err, 255);
  EXPECT_EQ(combo.ItemCount(), 1);
  EXPECT_NE(api_->LastMessage().find("no_such_table"), std::string::npos) << api_->LastMessage();
  EXPECT_EQ(api_->OpenCursorCount(), 0);
}

// id names the case in test output, and name is the text the last message must contain. The flags
// choose which argument is null and which form runs, and column is the key column's name.
struct BadArgumentCase {
  const char* id;
  const char* name;
  bool nullCombo;
  bool nullCursor;
  bool nullKeys;
  bool textForm;
  const char* column;
};

// PrintTo lets gtest show a case by its id instead of raw bytes.
void PrintTo(const BadArgumentCase& c, std::ostream* os) { *os << c.id; }

class UiComboBadArgumentTest : public UiComboTest, public ::testing::WithParamInterface<BadArgumentCase> {};

TEST_P(UiComboBadArgumentTest, FailsWithAClearMessage) {
  const BadArgumentCase& c = GetParam();
  combo.AddItem("kept", 1);
  int err = 0;
  // A cursor is opened only when the case needs one, and opening it must itself succeed.
  TADOQuery* cursor = c.nullCursor ? nullptr : api_->dbGetCursor(err, "select id, name from kinds", 1, 1);
  ASSERT_API_OK(*api_, err);
  TStringList keys;
  TCustomComboBox* target = c.nullCombo ? nullptr : &combo;
  if (c.textForm)
    api_->Fill_ComboBox_Text(err, target, c.nullKeys ? nullptr : &keys, cursor, c.column, "");
  else
    api_->Fill_ComboBox_Int(err, target, cursor, c.column, "");
  EXPECT_EQ(err, 255);
  EXPECT_NE(api_->LastMessage().find(c.name), std::string::npos) << api_->LastMessage();
  // Only the null-argument cases promise the combo box is untouched. The unknown-column case
  // checks just the message.
  if (c.nullCombo || c.nullCursor || c.nullKeys) {
    EXPECT_EQ(combo.ItemCount(), 1);  // nothing changed
  }
  // The cursor the test opened is closed, whether or not the fill failed.
  if (cursor != nullptr) api_->dbCloseCursor(err, cursor);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UiComboBadArgumentTest,
    ::testing::Values(BadArgumentCase{"no combo box", "комбинированный список не задан", true, false, false, false, ""},
                      BadArgumentCase{"no cursor", "курсор не задан", false, true, false, false, ""},
                      BadArgumentCase{"no keys list", "список ключей не задан", false, false, true, true, ""},
                      BadArgumentCase{"unknown column", "Field 'nope' not found", false, false, false, true, "nope"}));

}  // namespace
}  // namespace vesk::ui
