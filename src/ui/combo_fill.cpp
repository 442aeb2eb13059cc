#include "ui/combo_fill.h"

#include <stdexcept>
#include <string>

#include "db/cursor/query.h"
#include "rtl/string_list.h"
#include "ui/ui_controls.h"

namespace vesk::ui {

namespace {

// The column of a fill: the named one, else the one at `fallbackIndex`.
TField& FillColumn(TADOQuery& cursor, const AnsiString& name, int fallbackIndex) {
  return name.empty() ? cursor.Fields(fallbackIndex) : cursor.FieldByName(name);
}

}  // namespace

void FillComboBox(const char* operation, TCustomComboBox* combo, TADOQuery* cursor, TStringList* keys, bool textKeys,
                  const AnsiString& keyColumn, const AnsiString& nameColumn) {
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

}  // namespace vesk::ui
