// Control helpers of the API object: switching a control with everything
// inside it, and filling combo boxes from a cursor or a statement.

#include <stdexcept>
#include <string>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "ui/ui_controls.h"
#include "db/cursor/query.h"
#include "rtl/string_list.h"

using vesk::api::GuardedVoid;

namespace {

// True when `ancestor` is the parent of `control`, its parent's parent, and so on.
bool IsInside(const TControl& control, const TControl* ancestor) {
  for (const TControl* p = control.Parent(); p != nullptr; p = p->Parent()) {
    if (p == ancestor) return true;
  }
  return false;
}

// The column of a fill: the named one, else the one at `fallbackIndex`.
TField& FillColumn(TADOQuery& cursor, const AnsiString& name, int fallbackIndex) {
  return name.empty() ? cursor.Fields(fallbackIndex) : cursor.FieldByName(name);
}

// Refills `combo` from the rows of `cursor` with the name column's texts.
// Without `keys` each item carries the key column's integer; with `keys` the
// list is emptied and receives the key column's text of each row instead. The
// selected item's text is selected again when a new item has it.
void FillComboBox(const char* operation, TCustomComboBox* combo, TADOQuery* cursor, TStringList* keys,
                  bool textKeys, const AnsiString& keyColumn, const AnsiString& nameColumn) {
  // Checked before anything changes, so that a failed statement leaves the list as it was.
  const std::string op = operation;
  if (combo == nullptr) throw std::invalid_argument(op + ": комбинированный список не задан");
  if (cursor == nullptr) throw std::invalid_argument(op + ": курсор не задан");
  if (textKeys && keys == nullptr) throw std::invalid_argument(op + ": список ключей не задан");

  const int selected = combo->ItemIndex();
  const AnsiString remembered = selected >= 0 ? combo->ItemText(selected) : AnsiString();
  combo->ClearItems();
  if (textKeys) keys->Clear();
  if (cursor->IsEmpty()) return;

  cursor->First();
  TField& key = FillColumn(*cursor, keyColumn, 0);
  TField& name = FillColumn(*cursor, nameColumn, 1);
  for (; !cursor->Eof(); cursor->Next()) {
    if (textKeys) {
      combo->AddItem(name.AsString(), 0);
      keys->Add(key.AsString());
    } else {
      const int value = key.AsInteger();  // a key that is no integer stops the fill at its row
      combo->AddItem(name.AsString(), value);
    }
  }
  if (selected >= 0) combo->SetItemIndex(combo->IndexOfItem(remembered));
}

}  // namespace

void vesk_api::Comp_Enable_Disable(int& err, TControl* control, bool enabled) {
  err = 0;
  GuardedVoid(*this, err, [&] {
    if (control == nullptr) throw std::invalid_argument("Comp_Enable_Disable: элемент управления не задан");
    // The form or frame that owns the control's neighbours: the first in the
    // parent chain that owns anything.
    TControl* owner = control;
    while (owner->ComponentCount() == 0) {
      owner = owner->Parent();
      if (owner == nullptr)
        throw std::runtime_error("Comp_Enable_Disable: не найдена форма или фрейм, владеющие элементом управления");
    }
    const int count = owner->ComponentCount();
    for (int i = 0; i < count; ++i) {
      try {
        auto* inner = dynamic_cast<TControl*>(owner->Components(i));
        if (inner != nullptr && IsInside(*inner, control)) inner->SetEnabled(enabled);
      } catch (const std::exception& e) {
        Internal_SetLastError(e.what());  // one control failing leaves the others to follow
      }
    }
    control->SetEnabled(enabled);
  });
}

void vesk_api_007::Fill_ComboBox_Int(int& err, TCustomComboBox* combo, TADOQuery* cursor, AnsiString keyColumn,
                                     AnsiString nameColumn) {
  err = 0;
  GuardedVoid(*this, err,
              [&] { FillComboBox("Fill_ComboBox_Int", combo, cursor, nullptr, false, keyColumn, nameColumn); });
}

void vesk_api_007::Fill_ComboBox_Int(int& err, TCustomComboBox* combo, AnsiString statement, AnsiString keyColumn,
                                     AnsiString nameColumn) {
  TADOQuery* cursor = dbGetCursor(err, std::move(statement), 1, 1);
  // A failed statement is logged by dbGetCursor; its text stays the last
  // message and the combo box keeps its items.
  if (err != 0) return;
  Fill_ComboBox_Int(err, combo, cursor, std::move(keyColumn), std::move(nameColumn));
  int closeErr = 0;
  dbCloseCursor(closeErr, cursor);
}

void vesk_api_007::Fill_ComboBox_Text(int& err, TCustomComboBox* combo, TStringList* keys, TADOQuery* cursor,
                                      AnsiString keyColumn, AnsiString nameColumn) {
  err = 0;
  GuardedVoid(*this, err,
              [&] { FillComboBox("Fill_ComboBox_Text", combo, cursor, keys, true, keyColumn, nameColumn); });
}

void vesk_api_007::Fill_ComboBox_Text(int& err, TCustomComboBox* combo, TStringList* keys, AnsiString statement,
                                      AnsiString keyColumn, AnsiString nameColumn) {
  TADOQuery* cursor = dbGetCursor(err, std::move(statement), 1, 1);
  if (err != 0) return;
  Fill_ComboBox_Text(err, combo, keys, cursor, std::move(keyColumn), std::move(nameColumn));
  int closeErr = 0;
  dbCloseCursor(closeErr, cursor);
}
