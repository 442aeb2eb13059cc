// Control helpers of the API object: switching a control with everything
// inside it, and filling combo boxes from a cursor or a statement.

#include <stdexcept>
#include <string>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "ui/combo_fill.h"
#include "ui/ui_controls.h"
#include "db/cursor/query.h"
#include "rtl/string_list.h"

using vesk::ui::FillComboBox;
using vesk::api::kOk;

namespace {

// True when `ancestor` is the parent of `control`, its parent's parent, and so on.
bool IsInside(const TControl& control, const TControl* ancestor) {
  for (const TControl* p = control.Parent(); p != nullptr; p = p->Parent()) {
    if (p == ancestor) return true;
  }
  return false;
}

}  // namespace

void vesk_api::Comp_Enable_Disable(int& err, TControl* control, bool enabled) {
  Operation(err, [&] {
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
  Operation(err, [&] { FillComboBox("Fill_ComboBox_Int", combo, cursor, nullptr, false, keyColumn, nameColumn); });
}

void vesk_api_007::Fill_ComboBox_Int(int& err, TCustomComboBox* combo, AnsiString statement, AnsiString keyColumn,
                                     AnsiString nameColumn) {
  TADOQuery* cursor = dbGetCursor(err, std::move(statement), 1, 1);
  // A failed statement is logged by dbGetCursor; its text stays the last
  // message and the combo box keeps its items.
  if (err != kOk) return;
  Fill_ComboBox_Int(err, combo, cursor, std::move(keyColumn), std::move(nameColumn));
  int closeErr = kOk;
  dbCloseCursor(closeErr, cursor);
}

void vesk_api_007::Fill_ComboBox_Text(int& err, TCustomComboBox* combo, TStringList* keys, TADOQuery* cursor,
                                      AnsiString keyColumn, AnsiString nameColumn) {
  Operation(err, [&] { FillComboBox("Fill_ComboBox_Text", combo, cursor, keys, true, keyColumn, nameColumn); });
}

void vesk_api_007::Fill_ComboBox_Text(int& err, TCustomComboBox* combo, TStringList* keys, AnsiString statement,
                                      AnsiString keyColumn, AnsiString nameColumn) {
  TADOQuery* cursor = dbGetCursor(err, std::move(statement), 1, 1);
  if (err != kOk) return;
  Fill_ComboBox_Text(err, combo, keys, cursor, std::move(keyColumn), std::move(nameColumn));
  int closeErr = kOk;
  dbCloseCursor(closeErr, cursor);
}
