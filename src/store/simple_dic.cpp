// Simple dictionaries: catalogs of texts grouped by namespace in
// _Vesk_simple_dic_catalog_, their values in _Vesk_simple_dic_values_. Nothing
// is removed: deletion marks a row.

#include <string>
#include <vector>

#include "api/Tvesk_api.h"
#include "api/api_call.h"
#include "api/error_codes.h"
#include "api/locked_insert.h"
#include "api/scoped_cursor.h"
#include "db/bound_statement.h"
#include "db/cursor/query.h"

using vesk::api::kFailed;
using vesk::api::kOk;
using vesk::db::ExecuteBound;
using vesk::db::ReadBound;

namespace {

constexpr const char* kCatalogGenerator = "_Vesk_simple_dic_catalog_";
constexpr const char* kValuesGenerator = "_Vesk_simple_dic_values_";

}  // namespace

int vesk_api_001::dbSimpleDic_AddDicCatalog(int& err, AnsiString name, AnsiString nameSpace) {
  return Operation(err, kStoredNames, 0, [&]() -> int {
    Internal_SimpleDic_CheckAndCreateShema(false);
    auto duplicate = [&](int id) {
      Internal_SetLastError("Справочник '" + name + "' уже существует в пространстве имен '" + nameSpace + "'");
      err = vesk::api::kDuplicateCatalog;
      return id;
    };
    const int existing = dbSimpleDic_GetCatalogId(err, name, nameSpace);
    if (err != kOk) return 0;
    if (existing > 0) return duplicate(existing);
    const int id = dbGenerateId(err, kCatalogGenerator);
    if (err != kOk) return 0;
    // Two workstations adding the same catalog at once: the second waits for
    // the first and then finds its catalog.
    return vesk::api::WithAnchorLock(
        *this, *connection_, "update _Vesk_Generators_ set Step=Step where Table_name=?", {kCatalogGenerator}, err,
        [&]() -> int {
          const int found = dbSimpleDic_GetCatalogId(err, name, nameSpace);
          if (err != kOk) return 0;
          if (found > 0) return duplicate(found);
          ExecuteBound(*this, err,
                       "insert into _Vesk_simple_dic_catalog_ ([id],[name],namespace,deleted)values(?,?,?,0)",
                       {id, name, nameSpace});
          return id;
        });
  });
}

namespace {

// The catalog and value updates: 255 unless the statement changed a row.
void ExecuteOnOneRow(vesk_api& api, int& err, const std::string& statement, const std::vector<Variant>& values,
                     const std::string& missing) {
  const int rows = ExecuteBound(api, err, statement, values);
  if (err != kOk || rows > 0) return;
  api.Internal_SetLastError(missing);
  err = kFailed;
}

}  // namespace

void vesk_api_001::dbSimpleDic_UpdateDicCatalog(int& err, AnsiString newName, int catalogId, AnsiString nameSpace) {
  Operation(err, kStoredNames, [&] {
    ExecuteOnOneRow(*this, err, "update _Vesk_simple_dic_catalog_ set [name]=? where namespace=? and [id]=?",
                    {newName, nameSpace, catalogId},
                    "dbSimpleDic_UpdateDicCatalog: нет справочника id=" + std::to_string(catalogId) +
                        " в пространстве имен '" + nameSpace + "'");
  });
}

void vesk_api_001::dbSimpleDic_DeleteDicCatalog(int& err, int catalogId, AnsiString nameSpace) {
  Operation(err, kStoredNames, [&] {
    ExecuteOnOneRow(*this, err, "update _Vesk_simple_dic_catalog_ set deleted=1 where namespace=? and [id]=?",
                    {nameSpace, catalogId},
                    "dbSimpleDic_DeleteDicCatalog: нет справочника id=" + std::to_string(catalogId) +
                        " в пространстве имен '" + nameSpace + "'");
  });
}

int vesk_api_001::dbSimpleDic_GetCatalogId(int& err, AnsiString name, AnsiString nameSpace) {
  return Operation(err, kStoredNames, 0, [&] {
    return ReadBound<int>(*this, err,
                          "select [id] from _Vesk_simple_dic_catalog_ where deleted=0 and namespace=? and [name]=?",
                          {nameSpace, name});
  });
}

void vesk_api_001::dbSimpleDic_GetCatalogData(int& err, int catalogId, AnsiString& name, AnsiString& nameSpace) {
  Operation(err, kStoredNames, [&] {
    vesk::api::ScopedCursor q(
        *this, vesk::db::OpenBound(*this, err, "select * from _Vesk_simple_dic_catalog_ where [id]=?", {catalogId}));
    if (err != kOk) return;
    try {
      if (!q->IsEmpty()) {
        AnsiString readName = q->FieldByName("name").AsString();
        nameSpace = q->FieldByName("namespace").AsString();
        name = std::move(readName);
      }
    } catch (const std::exception&) {
      // A failure while reading leaves the out-arguments as they were.
    }
  });
}

bool vesk_api_001::dbSimpleDic_CheckNameSpaceExists(int& err, AnsiString nameSpace) {
  return Operation(err, kStoredNames, false, [&] {
    return ReadBound<int>(*this, err, "select count(*) from _Vesk_simple_dic_catalog_ where deleted=0 and namespace=?",
                          {nameSpace}) > 0;
  });
}

int vesk_api_001::dbSimpleDic_AddValue(int& err, AnsiString text, int catalogId, int link, bool checkDuplicates) {
  return Operation(err, kStoredNames, 0, [&]() -> int {
    auto duplicate = [&](int id) {
      Internal_SetLastError("Дублируешееся значение '" + text + "' каталог=" + std::to_string(catalogId) +
                            " линк=" + std::to_string(link));
      err = vesk::api::kDuplicateValue;
      return id;
    };
    if (checkDuplicates) {
      const int existing = dbSimpleDic_GetValueId(err, catalogId, text, link);
      if (err != kOk) return 0;
      if (existing > 0) return duplicate(existing);
    }
    const int id = dbGenerateId(err, kValuesGenerator);
    if (err != kOk) return 0;
    const auto insert = [&] {
      ExecuteBound(*this, err,
                   "insert into _Vesk_simple_dic_values_ ([id],cat_id,[link],[value],deleted)values(?,?,?,?,0)",
                   {id, catalogId, link, text});
    };
    if (!checkDuplicates) {
      insert();
      return id;
    }
    // The same value added from two workstations at once: the catalog's row
    // is the lock, the check runs again under it.
    return vesk::api::WithAnchorLock(
        *this, *connection_, "update _Vesk_simple_dic_catalog_ set deleted=deleted where [id]=?", {catalogId}, err,
        [&]() -> int {
          const int found = dbSimpleDic_GetValueId(err, catalogId, text, link);
          if (err != kOk) return 0;
          if (found > 0) return duplicate(found);
          insert();
          return id;
        });
  });
}

void vesk_api_001::dbSimpleDic_UpdateValue(int& err, AnsiString newText, int valueId) {
  Operation(err, kStoredNames, [&] {
    ExecuteOnOneRow(*this, err, "update _Vesk_simple_dic_values_ set [value]=? where [id]=?", {newText, valueId},
                    "dbSimpleDic_UpdateValue: нет значения id=" + std::to_string(valueId));
  });
}

void vesk_api_001::dbSimpleDic_DeleteValue(int& err, int valueId) {
  Operation(err, kStoredNames, [&] {
    ExecuteOnOneRow(*this, err, "update _Vesk_simple_dic_values_ set deleted=1 where [id]=?", {valueId},
                    "dbSimpleDic_DeleteValue: нет значения id=" + std::to_string(valueId));
  });
}

int vesk_api_001::dbSimpleDic_GetValueId(int& err, int catalogId, AnsiString text, int link) {
  return Operation(err, kStoredNames, 0, [&] {
    return ReadBound<int>(
        *this, err, "select [id] from _Vesk_simple_dic_values_ where cat_id=? and [link]=? and deleted=0 and [value]=?",
        {catalogId, link, text});
  });
}

AnsiString vesk_api_001::dbSimpleDic_GetValue(int& err, int valueId) {
  return Operation(err, kStoredNames, AnsiString(), [&] {
    return ReadBound<AnsiString>(*this, err, "select [value] from _Vesk_simple_dic_values_ where [id]=?", {valueId});
  });
}

TADOQuery* vesk_api_001::dbSimpleDic_GetQuery(int& err, int catalogId, int keepValueId, int link) {
  return Operation(err, kStoredNames, static_cast<TADOQuery*>(nullptr), [&] {
    std::vector<Variant> values{catalogId};
    std::string linkFilter;
    if (link != kAnySimpleDicLink) {
      linkFilter = " and [link]=?";
      values.emplace_back(link);
    }
    values.emplace_back(keepValueId);
    return vesk::db::OpenBound(*this, err,
                               "select * from _Vesk_simple_dic_values_ where cat_id=?" + linkFilter +
                                   " and (deleted=0 or [id]=?) order by [value]",
                               values);
  });
}
