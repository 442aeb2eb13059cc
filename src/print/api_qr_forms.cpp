// QuickReport forms: stored positions of a report form's printable elements
// per metadata version and form name, applied before each print and set in
// the field position editor.

#include <stdexcept>
#include <string>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "db/sql/sql_text.h"
#include "print/pole_settings_model.h"
#include "print/qr_form.h"
#include "print/qr_settings_text.h"
#include "ui/ui_services.h"

namespace {

constexpr const char* kMemoTable = "_vesk_internal_memo_";

std::string SettingsRowFilter(int metaDataId, const AnsiString& formName) {
  return " from _Vesk_QR_Forms_Settings_ where id_meta_data=" + std::to_string(metaDataId) +
         " and Form_name=" + vesk::db::QuoteText(formName);
}

vesk::print::QrReportForm& ReportForm(void* form) {
  if (form == nullptr) throw std::invalid_argument("не задана форма отчета");
  return *static_cast<vesk::print::QrReportForm*>(form);
}

}  // namespace

void vesk_api_001::QR_Form_Prepare(int& err, void* form, AnsiString formName) {
  vesk::api::GuardedVoid(*this, err, [&] {
    Internal_QR_Form_CheckAndCreateShema(false);
    err = 0;
    vesk::print::QrReportForm& reportForm = ReportForm(form);
    int memoId = dbGetIntFromQuery(err, "select id_memo_nastroiki" + SettingsRowFilter(meta_data_id_, formName), 0);
    if (memoId <= 0) {
      err = 0;  // never set up: the designed positions stay
      return;
    }
    AnsiString text;
    dbReadWriteInternalMemo(err, text, memoId, true, kMemoTable);
    if (err != 0) return;
    if (!vesk::print::ApplyQrSettings(reportForm, text)) err = 255;
  });
}

void vesk_api_001::QR_Form_Setup(int& err, void* form, AnsiString formName) {
  err = 0;
  vesk::api::GuardedVoid(*this, err, [&] {
    vesk::print::QrReportForm& reportForm = ReportForm(form);
    int prepareErr = 0;
    QR_Form_Prepare(prepareErr, form, formName);

    reportForm.SetCaption(formName);
    reportForm.ShowForEditing();
    vesk::print::PoleSettingsModel editor(reportForm);
    vesk::ui::Current().RunPoleSettingsEditor(editor);
    if (editor.Outcome() != vesk::print::PoleSettingsModel::Result::Ok) {
      reportForm.Hide();
      return;
    }
    AnsiString text = vesk::print::QrSettingsOf(reportForm);

    // Database failures stay local: the caller learns of them from the log.
    int local = 0;
    int memoId = dbGetIntFromQuery(local, "select id_memo_nastroiki" + SettingsRowFilter(meta_data_id_, formName), 0);
    if (local == 0 && memoId <= 0) {
      const int id = dbGenerateId(local, "_Vesk_QR_Forms_Settings_");
      int newMemo = 0;
      AnsiString empty;
      if (local == 0) dbReadWriteInternalMemo(local, empty, newMemo, false, kMemoTable);
      // One statement that inserts only when no workstation has made the row
      // meanwhile, so two first setups of a form never leave two rows.
      if (local == 0)
        dbExecuteQuery(local, "insert into _Vesk_QR_Forms_Settings_ ([id],id_meta_data,Form_name,id_memo_nastroiki) "
                              "select " + std::to_string(id) + "," + std::to_string(meta_data_id_) + "," +
                                  vesk::db::QuoteText(formName) + "," + std::to_string(newMemo) +
                                  " where not exists (select 1" + SettingsRowFilter(meta_data_id_, formName) + ")");
      if (local == 0)
        memoId = dbGetIntFromQuery(local, "select min(id_memo_nastroiki)" + SettingsRowFilter(meta_data_id_, formName), 0);
    }
    if (editor.RestoreDefaultsChosen()) text.clear();
    if (local == 0 && memoId > 0) dbReadWriteInternalMemo(local, text, memoId, false, kMemoTable);
    reportForm.Hide();
  });
}

void vesk_api_016::QR_Delete_Form_Settings(int& /*err*/, AnsiString formName) {
  int local = 0;
  vesk::api::GuardedVoid(*this, local, [&] {
    int memoId =
        static_cast<int>(dbGetLongFromQuery(local, "select id_memo_nastroiki" + SettingsRowFilter(meta_data_id_, formName), 0));
    if (local != 0 || memoId <= 0) return;
    AnsiString empty;
    dbReadWriteInternalMemo(local, empty, memoId, false, kMemoTable);
  });
}
