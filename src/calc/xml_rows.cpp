// A cursor's row as an XML element and back: one child element per field the
// field filter takes, holding the value's text on this workstation (names and
// texts XML cannot carry escaped, see xml_row_escapes.h).

#include <pugixml.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/scoped_cursor.h"
#include "calc/wide_row_split.h"
#include "calc/xml_row_escapes.h"
#include "db/cursor/field_type.h"
#include "db/cursor/query.h"
#include "rtl/ansi_string.h"
#include "rtl/date_time.h"

namespace {

// "#"-separated names compared in upper case; EXCLUDE anywhere inverts; empty
// takes every field.
class FieldFilter {
 public:
  explicit FieldFilter(const AnsiString& filter)
      : text_(vesk::rtl::UpperCase(filter.empty() ? AnsiString("EXCLUDE##") : filter)),
        exclude_(text_.find("EXCLUDE") != std::string::npos) {}

  bool Takes(const std::string& field) const {
    const bool listed = text_.find("#" + vesk::rtl::UpperCase(field) + "#") != std::string::npos;
    return exclude_ ? !listed : listed;
  }

 private:
  std::string text_;
  bool exclude_;
};

// The sub-statements of a wide row; empty when the caller's cursor is used alone.
std::vector<std::string> SplitStatements(TADOQuery& cursor) {
  std::vector<std::string> names;
  for (int i = 0; i < cursor.FieldCount(); ++i) names.push_back(cursor.Fields(i).FieldName());
  return vesk::calc::WideRowStatements(cursor.SQL().Text(), names);
}

// The element's text into the field, converted by the field's type with this
// workstation's separators; the empty text is null.
void AssignText(TField& field, std::string text) {
  const auto& fs = vesk::rtl::FormatSettings();
  const TFieldType type = field.DataType();
  if (text.empty()) {
    field.Clear();
  } else if (vesk::db::IsFloatType(type)) {
    for (char& c : text)
      if (c == ',' || c == '.') c = fs.DecimalSeparator;
    field.SetAsFloat(vesk::rtl::StrToFloat(text));
  } else if (vesk::db::IsDateTimeType(type)) {
    for (char& c : text)
      if (c == '.' || c == '/' || c == '-') c = fs.DateSeparator;
    field.SetAsDateTime(type == TFieldType::ftDate ? vesk::rtl::StrToDate(text) : vesk::rtl::StrToDateTime(text));
  } else {
    field.SetAsString(text);
  }
}

}  // namespace

void vesk_api_002::XML_Save_Query_Row(int& err, pugi::xml_node element, TADOQuery* cursor, AnsiString filter) {
  Operation(err, [&] {
    if (!element) throw std::invalid_argument("XML_Save_Query_Row: не передан XML-элемент");
    if (cursor == nullptr) throw std::invalid_argument("XML_Save_Query_Row: не передан курсор");
    const FieldFilter taken(filter);
    for (int i = 0; i < cursor->FieldCount(); ++i) {
      TField& field = cursor->Fields(i);
      if (!taken.Takes(field.FieldName())) continue;
      element.append_child(vesk::calc::XmlElementName(field.FieldName()).c_str())
          .text()
          .set(vesk::calc::XmlText(field.AsString()).c_str());
    }
  });
}

void vesk_api_002::XML_Load_Query_Row(int& err, pugi::xml_node element, TADOQuery* cursor, AnsiString filter) {
  std::vector<std::unique_ptr<vesk::api::ScopedCursor>> parts;
  Operation(err, [&] {
    if (!element) throw std::invalid_argument("XML_Load_Query_Row: не передан XML-элемент");
    if (cursor == nullptr) throw std::invalid_argument("XML_Load_Query_Row: не передан курсор");
    const FieldFilter taken(filter);
    std::vector<TADOQuery*> targets;
    const auto statements = SplitStatements(*cursor);
    if (statements.empty()) targets.push_back(cursor);
    for (const std::string& statement : statements) {
      TADOQuery* part = dbGetCursor(err, statement, 0, 1);
      if (err != vesk::api::kOk) throw std::runtime_error("XML_Load_Query_Row: " + LastMessage());
      parts.push_back(std::make_unique<vesk::api::ScopedCursor>(*this, part));
      targets.push_back(part);
    }
    for (TADOQuery* target : targets) {
      target->Edit();
      for (int i = 0; i < target->FieldCount(); ++i) {
        TField& field = target->Fields(i);
        if (!taken.Takes(field.FieldName())) continue;
        // Under its escaped name, or as a document of the original library may
        // name it: a valid name with a text like an escape in it, unchanged.
        pugi::xml_node child = element.child(vesk::calc::XmlElementName(field.FieldName()).c_str());
        if (!child) child = element.child(field.FieldName().c_str());
        if (!child) continue;
        try {
          AssignText(field, vesk::calc::TextFromXml(child.text().get()));
        } catch (const std::exception& e) {
          Internal_SetLastError(e.what());
        }
      }
      target->Post();
    }
  });
}
