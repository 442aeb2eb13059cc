// QuickReport forms: stored positions of a report form's printable elements
// per metadata version and form name, applied before each print and set in
// the field position editor.

#include <stdexcept>
#include <string>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "db/bound_statement.h"
#include "print/pole_settings_model.h"
#include "print/qr_form.h"
#include "print/qr_settings_text.h"
#include "ui/ui_services.h"

namespace {

using vesk::api::kOk;

constexpr const char* kMemoTable = "_vesk_internal_memo_";
constexpr const char* kSettingsRow = " from _Vesk_QR_Forms_Settings_ where id_meta_data=? and Form_name=?";

// The memo id of a form's settings row (`column` the expression that reads it).
int SettingsMemoId(vesk_api& api, int& err, const char* column, int metaDataId, const AnsiString& formName) {
  return vesk::db::ReadBound<int>(api, err, std::string("select ") + column + kSettingsRow, {metaDataId, formName});
}

vesk::print::QrReportForm& ReportForm(void* form) {
  if (form == nullptr) throw std::invalid_argument("не задана форма отчета");
  return *static_cast<vesk::print::QrReportForm*>(form);
}

}  // namespace

void vesk_api_001::QR_Form_Prepare(int& err, void* form, AnsiString formName) {
  Operation(err, [&] {
    Internal_QR_Form_CheckAndCreateShema(false);
    vesk::print::QrReportForm& reportForm = ReportForm(form);
    int memoId = SettingsMemoId(*this, err, "id_memo_nastroiki", meta_data_id_, formName);
    if (memoId <= 0) {
      err = kOk;  // never set up: the designed positions stay
      return;
    }
    AnsiString text;
    dbReadWriteInternalMemo(err, text, memoId, true, kMemoTable);
    if (err != kOk) return;
    if (!vesk::print::ApplyQrSettings(reportForm, text)) err = vesk::api::kFailed;
  });
}

void vesk_api_001::QR_Form_Setup(int& err, void* form, AnsiString formName) {
  Operation(err, [&] {
    vesk::print::QrReportForm& reportForm = ReportForm(form);
    int prepareErr = kOk;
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
    int local = kOk;
    int memoId = SettingsMemoId(*this, local, "id_memo_nastroiki", meta_data_id_, formName);
    if (local == kOk && memoId <= 0) {
      const int id = dbGenerateId(local, "_Vesk_QR_Forms_Settings_");
      int newMemo = 0;
      AnsiString empty;
      if (local == kOk) dbReadWriteInternalMemo(local, empty, newMemo, false, kMemoTable);
      // One statement that inserts only when no workstation has made the row
      // meanwhile, so two first setups of a form never leave two rows.
      if (local == kOk)
        vesk::db::ExecuteBound(*this, local,
                               std::string("insert into _Vesk_QR_Forms_Settings_ ([id],id_meta_data,Form_name,"
                                           "id_memo_nastroiki) select ?,?,?,? where not exists (select 1") +
                                   kSettingsRow + ")",
                               {id, meta_data_id_, formName, newMemo, meta_data_id_, formName});
      if (local == kOk) memoId = SettingsMemoId(*this, local, "min(id_memo_nastroiki)", meta_data_id_, formName);
    }
    if (editor.RestoreDefaultsChosen()) text.clear();
    if (local == kOk && memoId > 0) dbReadWriteInternalMemo(local, text, memoId, false, kMemoTable);
    reportForm.Hide();
  });
}

void vesk_api_016::QR_Delete_Form_Settings(int& /*err*/, AnsiString formName) {
  int local = kOk;  // the failures go to the log only
  Operation(local, [&] {
    int memoId = SettingsMemoId(*this, local, "id_memo_nastroiki", meta_data_id_, formName);
    if (local != kOk || memoId <= 0) return;
    AnsiString empty;
    dbReadWriteInternalMemo(local, empty, memoId, false, kMemoTable);
  });
}
