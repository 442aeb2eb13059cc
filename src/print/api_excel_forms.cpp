// Excel print forms: a workbook template of the file store filled with a
// calculation's values and printed (or shown). The full-scan print reads every
// cell of the used range; the mask print only the cells recorded in
// _Vesk_Excel_Forms_Masks_, a table Windows workstations share.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "api/scoped_cursor.h"
#include "db/bound_statement.h"
#include "db/cursor/query.h"
#include "print/excel.h"
#include "print/excel_markers.h"
#include "rtl/ansi_string.h"
#include "schema/internal_tables.h"
#include "ui/progress_window.h"
#include "ui/ui_services.h"

namespace {

namespace fs = std::filesystem;
using vesk::api::kFailed;
using vesk::api::kOk;
using vesk::api::ScopedCursor;
using vesk::db::OpenBound;

constexpr const char* kGlobalVariable = "_Vesk_global_variable_";
constexpr const char* kNextRow = "NEXT_ROW";
constexpr const char* kStaleMask = "Данные о форме не актуальны, необходимо пересоздание";
constexpr const char* kTableCreationOnly =
    "Просто для создания таблицы, если ее нет... VESK_API_INTERNAL_NOT_ERROR_FISHKA :)";
// The file-store id of a form or file of the metadata version; 0 when there is none.
int StoredFileId(vesk_api& api, const char* table, int metaDataId, const AnsiString& name) {
  int err = kOk;  // a failed read counts as no file
  return vesk::db::ReadBound<int>(
      api, err, std::string("select id_form_in_file_store from ") + table + " where id_meta_data=? and [name]=?",
      {metaDataId, name});
}

void RequirePlainName(const std::string& name) {
  if (!vesk::print::IsPlainName(name)) throw std::invalid_argument("недопустимое имя таблицы или поля: '" + name + "'");
}

bool TrueText(const AnsiString& value) {
  const AnsiString t = vesk::rtl::Trim(value);
  return t == "True" || t == "1";
}

void RemoveFile(const AnsiString& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

}  // namespace

AnsiString vesk_api_001::UnpackExcelTemplate(int fileId) {
  int err = kOk;
  const AnsiString name = dbGetFileNameInStore(err, fileId);
  const AnsiString path = working_folder_ + "/" + name;
  std::error_code ec;
  if (debug_mode_ && !name.empty() && fs::is_regular_file(path, ec)) return path;
  if (name.empty()) throw std::runtime_error("в хранилище нет файла формы (id=" + std::to_string(fileId) + ")");
  dbSaveFileFromStore(err, fileId, working_folder_, false);
  if (err != kOk) throw std::runtime_error(LastMessage());
  return path;
}

// ---- text replacement -------------------------------------------------------

namespace {

// A1 with the class's own single-field replacement.
template <class Api>
AnsiString ReplaceAllFields(Api& api, AnsiString text, int calcId, bool formula) {
  auto report = [&](const std::string& what) { api.Internal_SetLastError(" Ошибка при замене поля EXCEL: " + what); };
  return vesk::print::ReplaceMarkers(
      std::move(text), formula, [&](const std::string& marker) { return api.Zamena1polya_excel(marker, calcId); },
      report, report);
}

}  // namespace

AnsiString vesk_api_001::ZamenaVsehPoley_excel(AnsiString text, int calcId, bool formula) {
  return ReplaceAllFields(*this, std::move(text), calcId, formula);
}

AnsiString vesk_api_002::ZamenaVsehPoley_excel(AnsiString text, int calcId, bool formula) {
  return ReplaceAllFields(*this, std::move(text), calcId, formula);
}

AnsiString vesk_api_001::Zamena1polya_excel(AnsiString marker, int calcId) {
  int err = kOk;  // no code to report: the failure goes to the log only
  return Operation(err, AnsiString(), [&]() -> AnsiString {
    const vesk::print::FieldMarker m = vesk::print::SplitMarker(marker);
    if (m.table == kGlobalVariable) {
      int own = 0;
      return vrGetVariable(own, m.column, 0, 0, 0, 0, 0, 0);
    }
    auto position = excel_row_positions_.begin();
    while (position != excel_row_positions_.end() && position->first != m.table) ++position;
    if (m.column == kNextRow) {
      if (position != excel_row_positions_.end()) {
        ++position->second;
      } else {
        excel_row_positions_.emplace_back(m.table, 1);
      }
      return "";
    }
    int local = kOk;
    ScopedCursor meta(*this, OpenBound(*this, local,
                                       "select * from _vesk_meta_data_tables_ where id_meta_data=? and "
                                       "(meta_table_name=? or table_name=?)",
                                       {meta_data_id_, m.table, m.table}));
    if (local != kOk) throw std::runtime_error(LastMessage());
    if (meta->IsEmpty()) throw std::runtime_error("нет таблицы '" + m.table + "' в метаданных");
    const AnsiString table = meta->FieldByName("table_name").AsString();
    const AnsiString calcColumn = meta->FieldByName("calc_id_field_name").AsString();
    const int tableId = meta->FieldByName("id").AsInteger();
    AnsiString column = vesk::db::ReadBound<AnsiString>(
        *this, local, "select column_name from _vesk_meta_data_columns_ where meta_column_name=? and id_table=?",
        {m.column, tableId});
    if (column.empty()) column = m.column;
    meta.Close(local);
    RequirePlainName(column);
    RequirePlainName(table);
    RequirePlainName(calcColumn);
    local = kOk;
    ScopedCursor data(*this,
                      OpenBound(*this, local, "select " + column + " from " + table + " where " + calcColumn + "=?",
                                {calcId}));
    if (local != kOk) throw std::runtime_error(LastMessage());
    if (position != excel_row_positions_.end()) {
      if (data->RecordCount() <= position->second) return "";
      data->MoveBy(position->second);
    }
    const AnsiString value = data->IsEmpty() || data->Eof() ? AnsiString() : data->Fields(0).AsString();
    if (debug_mode_) Internal_SetLastError("Значение поля при печати... " + table + "->" + column + "='" + value + "'");
    return value;
  });
}

AnsiString vesk_api_002::Zamena1polya_excel(AnsiString marker, int calcId) {
  int err = kOk;  // no code to report: the failure goes to the log only
  return Operation(err, AnsiString(), [&]() -> AnsiString {
    const vesk::print::FieldMarker m = vesk::print::SplitMarker(marker);
    if (m.table == kGlobalVariable) {
      int own = 0;
      return vrGetVariable(own, m.column, 0, 0, 0, 0, 0, 0);
    }
    if (meta_tables_cursor_ == nullptr)
      throw std::runtime_error("нет метаданных для поля " + marker + " (объект создан без версии метаданных)");
    int found = 0;
    dbFindRecord(found, meta_tables_cursor_, "meta_table_name", m.table, 1);
    if (found != 0) dbFindRecord(found, meta_tables_cursor_, "table_name", m.table, 1);
    if (found != 0) return "";
    const int tableId = meta_tables_cursor_->FieldByName("id").AsInteger();
    const AnsiString table = meta_tables_cursor_->FieldByName("table_name").AsString();
    const AnsiString calcColumn = meta_tables_cursor_->FieldByName("calc_id_field_name").AsString();
    if (tableId <= 0) return "";
    AnsiString column = m.column;
    if (auto columns = meta_columns_cursors_.find(tableId); columns != meta_columns_cursors_.end()) {
      dbFindRecord(found, columns->second, "meta_column_name", m.column, 1);
      if (found == 0) column = columns->second->FieldByName("column_name").AsString();
    }
    TADOQuery* cursor = nullptr;
    if (auto open = excel_cursors_.find(tableId); open != excel_cursors_.end()) {
      cursor = open->second;
    } else {
      RequirePlainName(table);
      RequirePlainName(calcColumn);
      int local = kOk;
      cursor = OpenBound(*this, local, "select * from " + table + " where " + calcColumn + "=?", {calcId});
      if (local != kOk || cursor == nullptr) throw std::runtime_error(LastMessage());
      excel_cursors_[tableId] = cursor;
    }
    if (column == kNextRow) {
      if (!cursor->Eof()) cursor->Next();
      return "";
    }
    AnsiString value;
    if (!cursor->Eof()) {
      TField* field = cursor->FindField(column);
      if (field == nullptr) throw std::runtime_error("нет поля '" + column + "' в таблице " + table);
      value = field->AsString();
    }
    if (debug_mode_) Internal_SetLastError("Значение поля при печати... " + table + "->" + column + "='" + value + "'");
    return value;
  });
}

// ---- prints -----------------------------------------------------------------

namespace {

// Check boxes named by markers (A6); `before` runs before each box is set.
template <class Api, class Before>
void FillCheckBoxes(Api& api, vesk::print::Excel& excel, int calcId, TProgress_Form& progress, Before before) {
  const int count = excel.GetCheckBoxCount();
  for (int i = 1; i <= count; ++i) {
    const AnsiString name = excel.GetCheckBoxName(i);
    const AnsiString value = api.ZamenaVsehPoley_excel(name, calcId, false);
    if (value != name) {
      before(name, value);
      excel.SetCheckBoxValue(i, TrueText(value));
    }
    progress.ProgressBar1().StepIt();
    vesk::ui::ProcessMessages();
  }
}

// Fills the cells the mask records. False when a cell no longer holds
// the recorded text: the mask is stale, and the user is told so when
// `tellStale` holds.
template <class Api>
bool FillByMask(Api& api, vesk::print::Excel& excel, TADOQuery& mask, int calcId, TProgress_Form& progress,
                bool tellStale) {
  bool current = true;
  for (mask.First(); !mask.Eof() && current; mask.Next()) {
    const int row = mask.FieldByName("X").AsInteger();
    const int column = mask.FieldByName("Y").AsInteger();
    AnsiString text = mask.FieldByName("Field_dlya_zamena_value").AsString();
    const AnsiString inCell = excel.GetCellFormula(row, column);
    if (text.empty()) text = inCell;
    if (text != inCell) {
      if (tellStale) vesk::api::ShowMessage(api, kStaleMask);
      current = false;
    } else if (!text.empty()) {
      const AnsiString value = api.ZamenaVsehPoley_excel(text, calcId, text[0] == '=');
      if (value != text) excel.SetCellValue(row, column, value);
    }
    progress.ProgressBar1().StepIt();
    vesk::ui::ProcessMessages();
  }
  return current;
}

}  // namespace

void vesk_api_001::Excel_PrintForm(int& err, AnsiString formName, int calcId) {
  // Each print starts at the first records: positions left by an earlier print
  // on this object would shift every NEXT_ROW block of the next one.
  excel_row_positions_.clear();
  Operation(err, [&] {
    const int fileId = StoredFileId(*this, "_vesk_excel_forms_", meta_data_id_, formName);
    const AnsiString path = UnpackExcelTemplate(fileId);
    vesk::print::Excel excel(*this);
    excel.OpenTemplate(path, fileId);
    excel.SetVisible(debug_mode_);
    const auto range = excel.ScanRange();
    const int boxes = excel.GetCheckBoxCount();
    TProgress_Form progress;
    progress.Label1().SetCaption("Подготовка формы '" + formName + "'");
    progress.ProgressBar1().SetMax(boxes + (range.last.row - range.first.row + 1) * (range.last.column - range.first.column + 1));
    progress.Show();
    FillCheckBoxes(*this, excel, calcId, progress, [](const AnsiString&, const AnsiString&) {});
    for (int row = range.first.row; row <= range.last.row; ++row) {
      for (int column = range.first.column; column <= range.last.column; ++column) {
        const AnsiString text = excel.GetCellFormula(row, column);
        if (!text.empty()) {
          const AnsiString value = ZamenaVsehPoley_excel(text, calcId, text[0] == '=');
          if (value != text) excel.SetCellValue(row, column, value);
        }
        progress.ProgressBar1().StepIt();
        vesk::ui::ProcessMessages();
      }
    }
    if (!debug_mode_) excel.PrintOut();
    excel.Close();
    progress.Hide();
    if (!debug_mode_) RemoveFile(path);
  });
}

void vesk_api_002::Excel_Generate_PrintFrom_Mask(int& err, AnsiString formName, int metaDataId) {
  EnsureTable(vesk::schema::kExcelFormsMasksProbe, vesk::schema::ExcelFormsMasksScript(), true);
  Operation(err, [&] {
    if (metaDataId == 0) metaDataId = meta_data_id_;
    if (metaDataId == 0) throw std::runtime_error("Excel_Generate_PrintFrom_Mask - не найдены метаданные");
    const int fileId = StoredFileId(*this, "_vesk_excel_forms_", metaDataId, formName);
    if (fileId == 0) throw std::runtime_error("Excel_Generate_PrintFrom_Mask - не найдена форма '" + formName + "'");
    int local = kOk;
    vesk::db::ExecuteBound(*this, local, "delete from _Vesk_Excel_Forms_Masks_ where id_form_in_file_store=?",
                           {fileId});
    const AnsiString path = UnpackExcelTemplate(fileId);
    if (debug_mode_) Internal_SetLastError("Excel_Generate_PrintFrom_Mask Временный файл: " + path);
    vesk::print::Excel excel(*this);
    excel.OpenTemplate(path, fileId);
    const auto range = excel.ScanRange();
    TProgress_Form progress;
    progress.Label1().SetCaption("Подготовка данных для формы '" + formName + "'");
    progress.ProgressBar1().SetMax((range.last.row - range.first.row + 1) * (range.last.column - range.first.column + 1));
    progress.Show();
    auto insert = [&](int row, int column, const AnsiString& text) {
      int statement = kOk;
      const int id = dbGenerateId(statement, "_Vesk_Excel_Forms_Masks_");
      // Long texts are not kept (the column holds 255 characters); the print
      // then takes the cell's own text.
      const AnsiString kept = vesk::rtl::Length(text) >= 256 ? AnsiString() : text;
      if (statement == kOk)
        vesk::db::ExecuteBound(*this, statement,
                               "insert into _Vesk_Excel_Forms_Masks_ ([id],id_form_in_file_store,[X],[Y],"
                               "Field_dlya_zamena_value)values(?,?,?,?,?)",
                               {id, fileId, row, column, kept});
    };
    bool any = false;
    for (int row = range.first.row; row <= range.last.row; ++row) {
      for (int column = range.first.column; column <= range.last.column; ++column) {
        const AnsiString text = excel.GetCellFormula(row, column);
        if (vesk::rtl::Length(text) > 2 && text.find("##") != std::string::npos) {
          insert(row, column, text);
          any = true;
        }
        progress.ProgressBar1().StepIt();
        vesk::ui::ProcessMessages();
      }
    }
    if (!any) insert(1, 1, excel.GetCellFormula(1, 1));
    excel.Close();
    progress.Hide();
    if (!debug_mode_) RemoveFile(path);
  });
}

void vesk_api_002::Excel_PrintForm(int& err, AnsiString formName, int calcId, bool show) {
  // A stale mask is rebuilt once and the form printed again: a mask still stale
  // then (a database that alters the stored texts) would repeat that for ever.
  for (int rebuilds = 0;; ++rebuilds) {
    err = kOk;
    bool stale = false;
    try {
      const int fileId = StoredFileId(*this, "_vesk_excel_forms_", meta_data_id_, formName);
      int ignored = kOk;
      Excel_Generate_PrintFrom_Mask(ignored, kTableCreationOnly, 0);
      int local = kOk;
      ScopedCursor mask(*this, OpenBound(*this, local,
                                         "select * from _Vesk_Excel_Forms_Masks_ where id_form_in_file_store=? order "
                                         "by [id]",
                                         {fileId}));
      if (local != kOk) throw std::runtime_error(LastMessage());
      struct CursorsClosed {
        vesk_api_002& api;
        ~CursorsClosed() {
          int ignored = 0;
          for (auto& [id, cursor] : api.excel_cursors_) api.dbCloseCursor(ignored, cursor);
          api.excel_cursors_.clear();
        }
      } cursorsClosed{*this};
      if (mask->IsEmpty()) {
        if (rebuilds == 0) vesk::api::ShowMessage(*this, kStaleMask);
        stale = true;
      } else {
        const AnsiString path = UnpackExcelTemplate(fileId);
        if (debug_mode_) Internal_SetLastError("Excel_PrintForm Временный файл: " + path);
        vesk::print::Excel excel(*this);
        excel.OpenTemplate(path, fileId);
        excel.SetVisible(debug_mode_);
        const int boxes = excel.GetCheckBoxCount();
        TProgress_Form progress;
        progress.Label1().SetCaption("Подготовка формы '" + formName + "'");
        progress.ProgressBar1().SetMax(mask->RecordCount() + boxes);
        progress.Show();
        FillCheckBoxes(*this, excel, calcId, progress, [&](const AnsiString& name, const AnsiString& value) {
          if (debug_mode_) Internal_SetLastError("Значение CheckBox при печати... " + name + " = " + value);
        });
        stale = !FillByMask(*this, excel, *mask, calcId, progress, rebuilds == 0);
        if (show) {
          excel.SetVisible(true);
        } else if (!debug_mode_ && !stale) {
          excel.PrintOut();
        }
        excel.Close();
        progress.Hide();
        if (!debug_mode_) RemoveFile(path);
      }
    } catch (const std::exception& e) {
      Internal_SetLastError(e.what());
      vesk_api_001::Excel_PrintForm(err, formName, calcId);
      return;
    }
    if (!stale) return;
    if (rebuilds == 1) {
      Internal_SetLastError("Excel_PrintForm - данные о форме '" + formName +
                            "' не совпадают с шаблоном и после пересоздания маски");
      err = kFailed;
      return;
    }
    Excel_Generate_PrintFrom_Mask(err, formName, 0);
    if (err != kOk) return;
  }
}

int vesk_api_002::Internal_Get_Excel_Form_File_Id_By_Name(AnsiString formName) {
  return StoredFileId(*this, "_vesk_excel_forms_", meta_data_id_, formName);
}

int vesk_api_002::Internal_Get_Additional_File_Id_By_Name(AnsiString fileName) {
  return StoredFileId(*this, "_vesk_addditional_files_", meta_data_id_, fileName);
}
