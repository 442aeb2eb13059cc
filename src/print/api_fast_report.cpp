// The FastReport operations of the API: the designer, print and export over
// one query or a list of datasets, stretch coefficients, user settings, form ids.

#include <cstdio>
#include <vector>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "db/bound_statement.h"
#include "print/fast_report_form.h"
#include "rtl/list.h"
#include "ui/ui_services.h"

namespace {

using vesk::api::kFailed;
using vesk::api::kOk;
using vesk::print::FastReportForm;

std::vector<TADOQuery*> Datasets(const TList* list) {
  std::vector<TADOQuery*> out;
  if (list)
    for (int i = 0; i < list->Count(); ++i) out.push_back(static_cast<TADOQuery*>(list->Items(i)));
  return out;
}

// A column of the form's row; 0 when there is none.
int FormColumn(vesk_api& api, const char* column, const AnsiString& formName, int metaDataId) {
  int err = kOk;  // a failed read counts as no form
  return vesk::db::ReadBound<int>(
      api, err, std::string("select ") + column + " from _vesk_fast_reports_forms_ where [name]=? and id_meta_data=?",
      {formName, metaDataId});
}

// Runs one step of an operation; a failure sets 255 and the last error
// `prefix` + the reason. False when it failed.
template <class Body>
bool Step(vesk_api& api, int& err, const std::string& prefix, Body&& body) {
  return vesk::api::Guarded(
      api, err, false,
      [&] {
        body();
        return true;
      },
      prefix);
}

void Export(vesk_api_005& api, int& err, const AnsiString& formName, std::vector<TADOQuery*> data,
            const AnsiString& format, const AnsiString& fileName, const std::string& setupPrefix,
            const std::string& exportPrefix) {
  err = kOk;
  std::unique_ptr<FastReportForm> form;
  if (!Step(api, err, setupPrefix, [&] { form = std::make_unique<FastReportForm>(api, formName, std::move(data)); }))
    return;
  Step(api, err, exportPrefix, [&] {
    if (!form->Export(format, fileName)) err = kFailed;
  });
}

// `tellUser`: a failure while printing is also shown in a message box.
void Print(vesk_api_005& api, int& err, const AnsiString& formName, std::vector<TADOQuery*> data, bool preview,
           const std::string& prefix, bool tellUser) {
  err = kOk;
  std::unique_ptr<FastReportForm> form;
  if (!Step(api, err, prefix, [&] { form = std::make_unique<FastReportForm>(api, formName, std::move(data)); }))
    return;
  std::string failure;
  Step(api, err, prefix, [&] {
    try {
      form->Print(preview);
    } catch (const std::exception& e) {
      failure = e.what();
      throw;
    }
  });
  if (err != kOk && tellUser) vesk::api::ShowMessage(api, "Ошибка при печати:\r\n" + failure);
}

// The designer until it closes; in setup mode its Save stores the user's
// adjustments instead of the template.
void Design(vesk_api_005& api, int& err, const AnsiString& formName, std::vector<TADOQuery*> data, TComponent* owner,
            bool setupMode) {
  err = kOk;
  Step(api, err, "", [&] {
    FastReportForm form(api, formName, std::move(data));
    form.OpenDesigner(setupMode, owner);
    form.WaitForDesignerClose();
  });
}

}  // namespace

void vesk_api_005::FastReport_Design(int& err, AnsiString formName, TADOQuery* query, TComponent* owner) {
  Design(*this, err, formName, {query}, owner, false);
}

void vesk_api_005::FastReport_Print(int& err, AnsiString formName, TADOQuery* query, TComponent*, bool preview) {
  Print(*this, err, formName, {query}, preview, "005::FastReport_Print ", false);
}

void vesk_api_005::FastReport_Export(int& err, AnsiString formName, TADOQuery* query, AnsiString format,
                                     TComponent*, AnsiString fileName) {
  Export(*this, err, formName, {query}, format, fileName, "005::FastReport_Export ", "005::FastReport_Export ");
}

int vesk_api_005::Internal_Get_FastReport_Form_File_Id_By_Name(AnsiString formName) {
  return FormColumn(*this, "id_form_in_file_store", formName, meta_data_id_);
}

void vesk_api_013::FastReport_Set_Stretch_Koefs(int& err, double ky, double kx) {
  err = kOk;
  int local = kOk;  // the settings are a convenience: failures go to the log only
  char buf[64];
  std::snprintf(buf, sizeof buf, "%f", ky);  // "%f" in the C locale: "." as separator
  vrSetVariableCurModule(local, vesk::print::kStretchKyVariable, buf);
  std::snprintf(buf, sizeof buf, "%f", kx);
  vrSetVariableCurModule(local, vesk::print::kStretchKxVariable, buf);
}

void vesk_api_014::FastReport_Design(int& err, AnsiString formName, TList* datasets, TComponent* owner) {
  Design(*this, err, formName, Datasets(datasets), owner, false);
}

void vesk_api_014::FastReport_Print(int& err, AnsiString formName, TList* datasets, TComponent*, bool preview) {
  Print(*this, err, formName, Datasets(datasets), preview, "014::FastReport_Print ", true);
}

void vesk_api_014::FastReport_Export(int& err, AnsiString formName, TList* datasets, AnsiString format,
                                     TComponent*, AnsiString fileName) {
  Export(*this, err, formName, Datasets(datasets), format, fileName, "Ошибка экспорта файла " + fileName + ": ",
         "014::FastReport_Export ");
}

void vesk_api_016::FastReport_Form_Setup(int& err, AnsiString formName, TList* datasets, TComponent* owner) {
  Design(*this, err, formName, Datasets(datasets), owner, true);
}

void vesk_api_016::FastReport_Delete_Form_Settings(int&, AnsiString formName) {
  int local = kOk;  // the failures go to the log only
  vesk::db::ExecuteBound(*this, local, std::string("delete from ") + vesk::print::kFrSettingsMemoTable + " where memo_id=?",
                         {Internal_Get_FastReport_Form_Id_By_Name(formName)});
}

int vesk_api_016::Internal_Get_FastReport_Form_Id_By_Name(AnsiString formName) {
  return FormColumn(*this, "[id]", formName, meta_data_id_);
}
