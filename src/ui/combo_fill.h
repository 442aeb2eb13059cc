#pragma once

// Filling a combo box from the rows of a cursor: what Fill_ComboBox_Int and
// Fill_ComboBox_Text do, and the address form's country list.

#include "rtl/ansi_string.h"

class TADOQuery;
class TCustomComboBox;
class TStringList;

namespace vesk::ui {

// Refills `combo` from the rows of `cursor` with the name column's texts.
// Without text keys each item carries the key column's integer; with them
// `keys` is emptied and receives the key column's text of each row instead.
// A column named "" is the first (key) or second (name) of the cursor. The
// selected item's text is selected again when a new item has it. Throws with
// `operation` in the message when an argument is missing or a key is no
// integer (the fill stops at that row).
void FillComboBox(const char* operation, TCustomComboBox* combo, TADOQuery* cursor, TStringList* keys, bool textKeys,
                  const AnsiString& keyColumn, const AnsiString& nameColumn);

// The integer-key form.
inline void FillComboBox(const char* operation, TCustomComboBox* combo, TADOQuery* cursor, const AnsiString& keyColumn,
                         const AnsiString& nameColumn) {
  FillComboBox(operation, combo, cursor, nullptr, false, keyColumn, nameColumn);
}

}  // namespace vesk::ui
