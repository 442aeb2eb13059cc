// The KLADR lookups of the API object: finding the five tables through the
// global dictionary catalogue, and the read-only lookups on them.
//
// Why the values are quoted: codes and the name filter come from callers and
// the address form, so they enter the statements through QuoteText; "%" and
// "_" in the filter still act as LIKE wildcards (a prefix match by design).
// The dictionary table-name substitution stays off for these statements: the
// KLADR tables are named as the catalogue stores them.

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "api/scoped_cursor.h"
#include "db/bound_statement.h"
#include "db/cursor/query.h"
#include "db/sql/sql_text.h"
#include "kladr/house_list.h"
#include "kladr/kladr_codes.h"
#include "kladr/separated_address.h"
#include "store/global_dic_registry.h"

namespace {

using vesk::api::kFailed;
using vesk::api::kOk;
using vesk::db::QuoteText;
using vesk::kladr::KladrStateRecord;

// A statement from its parts, made in one allocation: every lookup makes one.
std::string Statement(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  std::string text;
  text.reserve(size);
  for (std::string_view part : parts) text.append(part);
  return text;
}

constexpr const char* kKladrDictionary = "КЛАДР";
constexpr const char* kNone = "Нет";

// The catalogue suffixes in the order they are looked up, and where each goes.
struct TableSlot {
  // A pointer to member, so one loop can fill any of the five table-name fields of the record.
  const char* suffix;
  std::string KladrStateRecord::*table;
};
constexpr TableSlot kTableSlots[] = {{"ALTNAMES", &KladrStateRecord::altnames_table},
                                     {"DOMA", &KladrStateRecord::doma_table},
                                     {"KLADR", &KladrStateRecord::kladr_table},
                                     {"SOCRBASE", &KladrStateRecord::socrbase_table},
                                     {"STREET", &KladrStateRecord::street_table}};

}  // namespace

// Until a dictionary database is connected, or after reset() drops it, the KLADR statements run on
// this object itself.
vesk_api_004& vesk_api_004::KladrConnection() {
  if (kladr_api_) return *kladr_api_;
  return *this;
}

// The body runs only while state is 0 and failed is unset, so after a success or a final failure,
// later calls return at once.
void vesk_api_004::KLADR_Init(int& err, AnsiString dictionary) {
  bool connectionFailed = false;
  Operation(err, kStoredNames, [&] {
    if (kladr_.state != 0 || kladr_.failed) return;
    // Drops the connection left by an earlier attempt whose connection failed, before a new one is
    // made.
    kladr_api_.reset();
    const int id = vesk::store::FindGlobalDic(*this, err, dictionary);
    if (err != kOk) return;
    const AnsiString file =
        vesk::db::ReadBound<AnsiString>(*this, err, "select [db_name] from _vesk_global_dics_ where [id]=?", {id});
    if (err != kOk) return;
    kladr_api_ = ConnectDicDatabase(err, file);
    if (err != kOk) {
      // Marked so that the code below leaves failed unset and the next lookup tries to connect
      // again.
      connectionFailed = true;
      return;
    }
    KladrStateRecord found;
    int count = 0;
    // Each suffix is matched as "%SUFFIX"; a suffix with no matching row, or with more than one,
    // leaves its field empty and is not counted.
    for (const TableSlot& slot : kTableSlots) {
      TADOQuery* q = vesk::db::OpenBound(
          *this, err, "select Table_Name from _vesk_global_dics_tables_ where deleted=0 and id_dic=? and Table_Name like ?",
          {id, std::string("%") + slot.suffix});
      if (err != kOk) return;
      vesk::api::ScopedCursor cursor(*this, q);
      if (q->RecordCount() != 1) continue;
      // The names enter every lookup statement.
      found.*slot.table = vesk::db::CheckIdentifier(q->FieldByName("Table_Name").AsString());
      ++count;
    }
    // All five tables are required; the exception makes the attempt final through the failed flag
    // below.
    if (count != 5) throw std::runtime_error("Ошибка при инициализации КЛАДР");
    found.level_mask = vesk::kladr::kLevelMask;
    found.state = 1;
    // kladr_ is replaced only after every check has passed, so a partly found set of tables is
    // never stored.
    kladr_ = std::move(found);
  });
  // A failed connection of the KLADR file is tried again by the next lookup;
  // any other failure is final for this object.
  if (err != kOk && !connectionFailed) {
    kladr_.failed = true;
    // The specific code is replaced by kFailed.
    err = kFailed;
  }
}

bool vesk_api_004::KladrReady(int& err) {
  // Reset first so a stale code from the caller is never returned; the init's own code is dropped
  // and only the resulting state is read.
  err = kOk;
  int initErr = kOk;
  KLADR_Init(initErr, kKladrDictionary);
  if (kladr_.state == 1) return true;
  err = vesk::api::kKladrNotReady;
  return false;
}

bool vesk_api_004::ResolveKladrLevel(int& err, const AnsiString& code, int& level) {
  // A negative level means the level is worked out from the code itself.
  if (level >= 0) return true;
  level = KLADR_Get_Level(err, code);
  return err == kOk;
}

AnsiString vesk_api_004::Internal_KLADR_Code_By_Level(AnsiString code, int level) {
  int err = kOk;  // no code to report
  if (!KladrReady(err)) return {};
  return Operation(err, AnsiString(), [&] { return vesk::kladr::CodeByLevel(kladr_.level_mask, code, level); });
}

int vesk_api_004::KLADR_Get_Level(int& err, AnsiString code) {
  if (!KladrReady(err)) return 0;
  // LevelOf throws for a code longer than the mask; Operation turns that into err, and the answer
  // is 0.
  return Operation(err, 0, [&] { return vesk::kladr::LevelOf(kladr_.level_mask, code); });
}

TADOQuery* vesk_api_004::KladrCursor(int& err, const AnsiString& statement) {
  vesk_api_004& connection = KladrConnection();
  SubstitutionOff off(connection);
  // Substitution is switched off on the object that actually runs the statement, so callers must
  // also release the cursor there, through KladrConnection().
  TADOQuery* q = connection.dbGetCursor(err, statement, 1, 1);
  // Copies the other object's message so this object's last message reports the failure.
  if (err != kOk && &connection != this) last_message_ = connection.LastMessage();  // logged once, by that object
  return err != kOk ? nullptr : q;
}

AnsiString vesk_api_004::KladrValue(int& err, const AnsiString& statement, const char* column) {
  TADOQuery* q = KladrCursor(err, statement);
  if (q == nullptr) return {};
  vesk::api::ScopedCursor cursor(KladrConnection(), q);
  const AnsiString value = q->IsEmpty() ? AnsiString() : q->FieldByName(column).AsString();
  // A missing row and an empty column both read as "Нет", never as an empty string.
  return value.empty() ? kNone : value;
}

void vesk_api_004::KLADR_Get_Lists(int& err, TStrings* names, TStrings* codes, AnsiString code, int level,
                                   bool withSocr) {
  KladrLists(err, names, codes, std::move(code), level, withSocr, "");
}

void vesk_api_018::KLADR_Get_Lists(int& err, TStrings* names, TStrings* codes, AnsiString code, int level,
                                   bool withSocr, AnsiString filter) {
  KladrLists(err, names, codes, std::move(code), level, withSocr, std::move(filter));
}

void vesk_api_004::KladrLists(int& err, TStrings* names, TStrings* codes, AnsiString code, int level,
                              bool withSocr, AnsiString filter) {
  if (!KladrReady(err)) return;
  Operation(err, [&] {
    if (names == nullptr || codes == nullptr) throw std::invalid_argument("KLADR_Get_Lists: не задан список");
    names->Clear();
    codes->Clear();
    if (!ResolveKladrLevel(err, code, level)) return;
    // Level 5 is a street; its houses are not listed by this method, so such a request fails.
    if (level >= 5) {
      err = kFailed;
      return;
    }
    const std::string padded = vesk::kladr::CodeByLevel(kladr_.level_mask, code, level);
    const std::string pattern = vesk::kladr::ChildPattern(kladr_.level_mask, padded, level);
    // Children of levels 0 to 3 come from the main KLADR table; those of level 4, streets, come
    // from the street table.
    const std::string& table = level <= 3 ? kladr_.kladr_table : kladr_.street_table;
    // The name filter comes first: the engine tests the conditions in their
    // order, and the filter's cheap range rejects most rows of a scan.
    const std::string condition = filter.empty() ? std::string() : "NAME like " + QuoteText(filter + "%") + " and ";
    TADOQuery* q = KladrCursor(err, Statement({"select * from ", table, " where ", condition, "CODE like ",
                                               QuoteText(pattern), " and CODE <> ", QuoteText(padded),
                                               " order by [name]"}));
    if (q == nullptr) return;
    vesk::api::ScopedCursor cursor(KladrConnection(), q);
    // The "Нет" row carries the parent's own padded code, so choosing it keeps the parent as the
    // selected object.
    names->Add(kNone);
    codes->Add(padded);
    TField& name = q->FieldByName("NAME");
    TField& socr = q->FieldByName("SOCR");
    TField& childCode = q->FieldByName("CODE");
    for (q->First(); !q->Eof(); q->Next()) {
      names->Add(vesk::kladr::DisplayText(name.AsString(), socr.AsString(), withSocr));
      codes->Add(childCode.AsString());
    }
  });
  // Both lists are cleared on any failure, including one after a partial fill, so callers never
  // see a half-filled pair.
  if (err != kOk && names != nullptr && codes != nullptr) {
    names->Clear();
    codes->Clear();
  }
}

// limit sets the first level that is refused: names and abbreviations allow up to level 5, the
// index up to 6. For example, a level-6 code asked for its name fails with kFailed.
AnsiString vesk_api_004::KladrObjectValue(int& err, const AnsiString& code, int level, int limit,
                                          const KladrStatement& statement, const char* column) {
  if (!KladrReady(err)) return {};
  return Operation(err, AnsiString(), [&]() -> AnsiString {
    if (!ResolveKladrLevel(err, code, level)) return {};
    if (level >= limit) {
      err = kFailed;
      return {};
    }
    // Levels below 5 are read from the main table, level 5 from the street table, and anything
    // above from the house table.
    const std::string& table =
        level < 5 ? kladr_.kladr_table : level == 5 ? kladr_.street_table : kladr_.doma_table;
    const std::string padded = vesk::kladr::CodeByLevel(kladr_.level_mask, code, level);
    return KladrValue(err, statement(table, QuoteText(padded), level), column);
  });
}

AnsiString vesk_api_004::KLADR_Get_Name(int& err, AnsiString code, int level) {
  return KladrObjectValue(
      err, code, level, 6,
      [](const std::string& table, const std::string& quotedCode, int) {
        return Statement({"select [name] from ", table, " where CODE = ", quotedCode});
      },
      "name");
}

AnsiString vesk_api_004::KLADR_Get_Socr(int& err, AnsiString code, int level, bool fullName) {
  return KladrObjectValue(
      err, code, level, 6,
      [this](const std::string& table, const std::string& quotedCode, int resolved) {
        // Because the t2.LEVEL test is in the where clause, an abbreviation with no socrbase row
        // at that level yields no row, and the answer is "Нет".
        return Statement({"select t1.socr,t2.socrname from ", table, " t1 left join ", kladr_.socrbase_table,
                          " t2 on t1.socr=t2.scname where t1.CODE = ", quotedCode, " and t2.LEVEL=",
                          QuoteText(std::to_string(resolved))});
      },
      fullName ? "socrname" : "socr");
}

AnsiString vesk_api_004::KLADR_Get_Index(int& err, AnsiString code, int level) {
  return KladrObjectValue(
      err, code, level, 7,
      [](const std::string& table, const std::string& quotedCode, int) {
        return Statement({"select [index] from ", table, " where CODE = ", quotedCode});
      },
      "index");
}

AnsiString vesk_api_004::KLADR_Get_Dom_Code(int& err, AnsiString streetCode, AnsiString house) {
  if (!KladrReady(err)) return {};
  return Operation(err, AnsiString(), [&]() -> AnsiString {
    // Padding to level 5 gives the 17-character street code, whose prefix match selects every
    // house row of that street.
    const std::string street = vesk::kladr::CodeByLevel(kladr_.level_mask, streetCode, 5);
    TADOQuery* q = KladrCursor(err, Statement({"select CODE, NAME, [INDEX] from ", kladr_.doma_table,
                                               " where code like ", QuoteText(street + "%")}));
    if (q == nullptr) return {};
    vesk::api::ScopedCursor cursor(KladrConnection(), q);
    std::vector<vesk::kladr::DomaRow> rows;
    rows.reserve(static_cast<std::size_t>(q->RecordCount()));
    TField& name = q->FieldByName("NAME");
    TField& code = q->FieldByName("CODE");
    TField& index = q->FieldByName("INDEX");
    for (q->First(); !q->Eof(); q->Next()) rows.push_back({code.AsString(), index.AsString(), name.AsString()});
    vesk::kladr::OrderDomaRows(rows);
    std::vector<vesk::kladr::HouseEntry> entries;
    entries.reserve(rows.size() * 8);  // a row lists a few houses
    // Entries follow the row order set by OrderDomaRows, and FindHouse takes the first match, so a
    // house listed in several rows gets the code of the first one in that order.
    for (const vesk::kladr::DomaRow& row : rows) vesk::kladr::AppendHouseEntries(entries, row.name, row.code);
    const vesk::kladr::HouseEntry* found = vesk::kladr::FindHouse(entries, house);
    // found->code views the text of a row in rows, so it is copied into the result here, while
    // rows still exists; no match gives "", not "Нет".
    return found != nullptr ? AnsiString(found->code) : AnsiString();
  });
}

AnsiString vesk_api_004::KLADR_Get_Print_Address_By_Separated(int& err, TStrings* address) {
  return Operation(err, AnsiString(), [&] {
    if (address == nullptr)
      throw std::invalid_argument("KLADR_Get_Print_Address_By_Separated: не задан список адреса");
    // No initialization is attempted here: when KLADR is not ready, the error is set, yet the
    // address is still built from the list.
    if (kladr_.state != 1) err = vesk::api::kKladrNotReady;
    return vesk::kladr::address::PrintAddress(*address);
  });
}
