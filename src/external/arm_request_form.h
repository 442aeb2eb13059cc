#pragma once

// The contract request dialog "Запрос данных из АРМ" without a toolkit: its
// state, its rules and what it sends. A view (the Qt module's, or a test's
// script) shows the state, writes the user's input into the fields and calls
// Send; it closes with OK once Send answers Accepted.

#include <functional>
#include <string>
#include <vector>

#include "rtl/ansi_string.h"
#include "rtl/string_list.h"

class vesk_api_006;

namespace vesk::external {

inline constexpr char kArmFormCaption[] = "Запрос данных из АРМ";
inline constexpr char kNoConnection[] = "Невозможно соединиться с сервером";
inline constexpr char kDefaultXmlVersion[] = "0.0.0.1";
inline constexpr char kSoapServerAddressVariable[] = "_vesk_global_soap_server_address_";

// Kinds 0 to 3 ask for a document's series and number, 4 and 5 for a date.
inline constexpr int kFirstDateKind = 4;

struct DocumentKind {
  AnsiString text;
  int kind = 0;
};

// The default list, as the host receives it to change: texts with the kind
// number as each line's tag.
void FillDefaultDocumentKinds(TStringList& list);

class ArmRequestForm {
 public:
  enum class SendOutcome { Invalid, Failed, Accepted };

  explicit ArmRequestForm(vesk_api_006& api);

  // Takes the host's lists and version and reads the SOAP server address;
  // false when the address is empty (the dialog is then not shown).
  bool Prepare(const TStringList& kinds, const TStringList& series, const AnsiString& xmlVersion);

  // --- what the view shows --------------------------------------------------
  const std::vector<DocumentKind>& Kinds() const { return kinds_; }
  // Index into Kinds, -1 for none.
  int SelectedKindIndex() const { return selected_; }
  void SelectKind(int index);
  // The kind number of the selected entry, -1 when none is selected.
  int Kind() const;
  bool DocumentFieldsVisible() const { return Kind() < kFirstDateKind; }
  bool DateVisible() const { return Kind() >= kFirstDateKind; }
  // Two or more series: a fixed list without a choice; else an editable field.
  const std::vector<AnsiString>& PolicySeriesList() const { return series_; }
  bool PolicySeriesIsFixedList() const { return series_.size() >= 2; }
  bool ErrorVisible() const { return !error_.empty(); }
  const AnsiString& ErrorText() const { return error_; }
  const AnsiString& Answer() const { return answer_; }

  // --- what the user typed --------------------------------------------------
  AnsiString policySeries;  // sEdit1
  AnsiString policyNumber;  // sEdit2
  AnsiString documentSeries;  // sEdit3
  AnsiString documentNumber;  // sEdit4
  AnsiString dateText;  // sDateEdit1, in the short date format

  // "Отправить запрос": validates (a plain message box names the first missing
  // field), builds the request, sends it through the host and reads the answer.
  SendOutcome Send();

  // The request document for the fields as they are.
  AnsiString RequestXml() const;

 private:
  vesk_api_006& api_;
  std::vector<DocumentKind> kinds_;
  int selected_ = -1;
  std::vector<AnsiString> series_;
  AnsiString xml_version_;
  AnsiString server_address_;
  AnsiString error_;
  AnsiString answer_;
};

// Shows the dialog modally for the form and returns the modal result (1 OK,
// 2 closed).
using ArmFormRunner = std::function<int(ArmRequestForm& form)>;

// Installs the dialog's view (the Qt module does) and returns the one before.
// Without one the dialog cannot be shown: the operation logs that and the
// result is "closed".
ArmFormRunner SetArmFormRunner(ArmFormRunner runner);

// Shows the dialog through the installed view; 0 when there is none.
int RunArmForm(ArmRequestForm& form);

}  // namespace vesk::external
