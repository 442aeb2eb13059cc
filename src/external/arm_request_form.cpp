/*
 * Holds the state of the ARM request dialog and turns it into a SOAP request. Prepare loads the
 * host's kinds, series and version and the server address; the view fills the public fields and
 * selects a kind; Send validates them, posts RequestXml through the host and reads the answer. The
 * selected kind decides which request elements get values, and the others are written empty. The
 * view is a process-wide callable installed with SetArmFormRunner and invoked by RunArmForm.
 */
#include "external/arm_request_form.h"

#include <pugixml.hpp>

#include <sstream>
#include <stdexcept>

#include "api/Tvesk_api.h"
#include "api/error_codes.h"
#include "external/users_table.h"
#include "rtl/date_time.h"
#include "ui/ui_services.h"

using vesk::api::kOk;

namespace vesk::external {

namespace {

// The series and number elements of kinds 0 to 3, the date elements of 4 and 5.
constexpr const char* kSeriesElements[] = {"vu_ser", "pts_ser", "sor_ts_ser", "doc_ser"};
constexpr const char* kNumberElements[] = {"vu_num", "pts_num", "sor_ts_num", "doc_num"};
constexpr const char* kDateElements[] = {"pol_zakl_date", "strah_date_rojden"};
constexpr char kIndent[] = "         ";  // nine spaces per level

}  // namespace

void FillDefaultDocumentKinds(TStringList& list) {
  list.Clear();
  list.AddObject("Водительское удостоверение страхователя", 0);
  list.AddObject("ПТС", 1);
  list.AddObject("Свидетельство о регистрации ТС", 2);
  list.AddObject("Паспорт страхователя", 3);
  list.AddObject("Дата заключения договора", 4);
  list.AddObject("Дата рождения страхователя", 5);
}

ArmRequestForm::ArmRequestForm(vesk_api_006& api) : api_(api) {}

bool ArmRequestForm::Prepare(const TStringList& kinds, const TStringList& series, const AnsiString& xmlVersion) {
  xml_version_ = xmlVersion.empty() ? AnsiString(kDefaultXmlVersion) : xmlVersion;
  kinds_.clear();
  // The kind number comes from each line's object tag, so the host may reorder or relabel entries
  // without changing what is sent.
  for (int i = 0; i < kinds.Count(); ++i) kinds_.push_back({kinds[i], static_cast<int>(kinds.Objects(i))});
  // The first entry is selected by default, so a non-empty list never starts without a kind.
  selected_ = kinds_.empty() ? -1 : 0;
  int err = kOk;
  server_address_ = api_.vrGetVariable(err, kSoapServerAddressVariable, 0, 0, 0, 0, 0, 0);
  answer_.clear();
  error_.clear();
  series_.assign(series.Lines().begin(), series.Lines().end());
  // A single series is filled in for the user; with none or several, the field starts empty.
  policySeries = series_.size() == 1 ? series_[0] : AnsiString();
  return !server_address_.empty();
}

void ArmRequestForm::SelectKind(int index) {
  // An out-of-range index clears the selection instead of keeping the old one.
  selected_ = index >= 0 && index < static_cast<int>(kinds_.size()) ? index : -1;
}

int ArmRequestForm::Kind() const { return selected_ >= 0 ? kinds_[static_cast<std::size_t>(selected_)].kind : -1; }

AnsiString ArmRequestForm::RequestXml() const {
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "WINDOWS-1251";
  decl.append_attribute("standalone") = "no";
  pugi::xml_node root = doc.append_child("ROOT");
  root.append_attribute("XML_Gen_Date") = rtl::DateTimeToStr(rtl::Now()).c_str();
  root.append_attribute("xml_version") = xml_version_.c_str();
  const auto element = [&root](const char* name, const AnsiString& text) {
    root.append_child(name).text().set(text.c_str());
  };
  element("pol_ser", policySeries);
  element("pol_num", policyNumber);
  const int kind = Kind();
  // All four series and number pairs are always written, and only the selected kind's pair carries
  // the typed values: kind 1 fills pts_ser and pts_num and leaves the other pairs empty.
  for (int k = 0; k < kFirstDateKind; ++k) {
    element(kSeriesElements[k], kind == k ? documentSeries : AnsiString());
    element(kNumberElements[k], kind == k ? documentNumber : AnsiString());
  }
  for (int k = kFirstDateKind; k < kFirstDateKind + 2; ++k) {
    AnsiString date;
    // A date text that does not parse leaves the element empty; a parsed one is rewritten through
    // DateToStr.
    if (kind == k)
      if (const auto parsed = rtl::TryStrToDate(rtl::Trim(dateText))) date = rtl::DateToStr(*parsed);
    element(kDateElements[k - kFirstDateKind], date);
  }
  element("user_dwr", CurrentUserColumn(api_, "DWR"));
  std::ostringstream out;
  doc.save(out, kIndent, pugi::format_indent, pugi::encoding_utf8);
  return out.str();
}

ArmRequestForm::SendOutcome ArmRequestForm::Send() {
  const auto invalid = [this](const std::string& message) {
    vesk::api::ShowMessage(api_, message);
    return SendOutcome::Invalid;
  };
  if (rtl::Trim(policySeries).empty()) return invalid("Не указана серия полиса");
  if (rtl::Trim(policyNumber).empty()) return invalid("Не указан номер полиса");
  // With no kind selected, Kind() is -1, so the series and number checks apply. The date branch is
  // reached only with a selection, which keeps the index below valid.
  if (DocumentFieldsVisible()) {
    if (rtl::Trim(documentSeries).empty()) return invalid("Не указана серия");
    if (rtl::Trim(documentNumber).empty()) return invalid("Не указан номер");
  } else if (!rtl::TryStrToDate(rtl::Trim(dateText))) {
    return invalid("Неверная " + kinds_[static_cast<std::size_t>(selected_)].text);
  }

  error_.clear();
  answer_.clear();
  try {
    int err = kOk;
    answer_ = api_.Get_Data_From_ORX5_SOAP_Server(err, RequestXml());
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(answer_.data(), answer_.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed || !doc.document_element())
      throw std::runtime_error(std::string("ответ сервера не является XML: ") + parsed.description());
    const pugi::xml_node failure = doc.document_element().child("Error");
    // Any answer that parses and has no Error child counts as accepted.
    if (!failure) return SendOutcome::Accepted;
    error_ = failure.child_value();
    // Why: an empty text would leave the user without any sign of the failure.
    if (error_.empty()) error_ = "Сервер вернул ошибку без описания";
  } catch (const std::exception& e) {
    // When no answer text came back, the failure is shown as no connection; otherwise the
    // exception text is shown. Either way it is logged.
    error_ = rtl::Trim(answer_).empty() ? AnsiString(kNoConnection) : AnsiString(e.what());
    api_.Internal_SetLastError(std::string("ошибка при soap запросе договора из АРМ: ") + e.what());
  }
  return SendOutcome::Failed;
}

namespace {

ArmFormRunner& Runner() {
  // This is a function-local static, so the runner exists on first use regardless of static
  // initialization order.
  static ArmFormRunner runner;
  return runner;
}

}  // namespace

ArmFormRunner SetArmFormRunner(ArmFormRunner runner) {
  ArmFormRunner previous = std::move(Runner());
  Runner() = std::move(runner);
  return previous;
}

int RunArmForm(ArmRequestForm& form) {
  // An empty runner yields 0, which the operation logs as the dialog not being shown.
  return Runner() ? Runner()(form) : 0;
}

}  // namespace vesk::external
