// An example calculation module: the motor insurance premium of a car by its
// engine power. It opens its calc (the host grid's current one when it
// belongs to this module, else a new one), reads its input from its own table
// and its variables, writes the premium and the premium in words back, raises
// a warning for a powerful engine, and asks the host to show the calc.

#include <array>
#include <charconv>
#include <string>
#include <type_traits>
#include <utility>

#include "api/Tvesk_api.h"
#include "vesk_module.h"

namespace {

// The module's own table, created by the module's registration (register.sql).
constexpr const char* kTable = "example_osago_calc";

// The error code of the *Def readers when the statement gives no row.
constexpr int kNoRow = 7;

// Power coefficient of the premium by engine power (hp).
double PowerCoefficient(int hp) {
  constexpr std::array<std::pair<int, double>, 5> kSteps{{{50, 0.6}, {70, 1.0}, {100, 1.1}, {120, 1.2}, {150, 1.4}}};
  for (const auto& [upTo, k] : kSteps)
    if (hp <= upTo) return k;
  return 1.6;
}

// A number for a statement: '.' as the decimal point whatever the locale.
std::string SqlNumber(double value) {
  std::array<char, 64> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  return std::string(buffer.data(), end);
}

int ToInt(const AnsiString& text, int fallback) {
  int value = fallback;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The calc to work on: the current row of the host's grid when it is one of
// this module's calcs, else a new calc.
long OpenCalc(vesk_api_032& api, int& err) {
  const int moduleId = api.dbGetCurrentModuleID(err);
  if (err != 0) return 0;
  int hostErr = 0;
  const long current = api.dbGet_Main_Grid_Current_CalcID(hostErr);
  if (hostErr == 0 && current != 0) {
    const int owner = api.dbGetIntFromQuery(
        err, "select id_module from _vesk_calcs_ where id=" + std::to_string(current), 0);
    if (err == 0 && owner == moduleId) return current;
  }
  err = 0;
  return api.dbInsert_Empty_Calc(err);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int vesk_module_run(vesk_api_032* api) {
  if (api == nullptr) return 255;
  int err = 0;
  const long calcId = OpenCalc(*api, err);
  if (err != 0) return err;
  const std::string calc = std::to_string(calcId);

  // Input: the engine power saved with the calc, else the module's default.
  const int defaultHp = ToInt(api->vrGetVariableCurModule(err, "example_default_power_hp"), 100);
  if (err != 0) return err;
  const int hp = api->dbGetIntFromQueryDef(
      err, std::string("select power_hp from ") + kTable + " where calc_id=" + calc, defaultHp, false, 0);
  if (err == kNoRow) err = 0;  // a new calc: the default stands
  if (err != 0) return err;

  // The product's base rate, a setting kept in the database; written on first use.
  AnsiString rate = api->vrGetVariableCurProduct(err, "example_base_rate");
  if (err != 0) return err;
  if (rate.empty()) {
    rate = "4000";
    api->vrSetVariableCurProduct(err, "example_base_rate", rate);
    if (err != 0) return err;
  }

  const double premium = api->Round(ToInt(rate, 4000) * PowerCoefficient(hp));
  const AnsiString words = api->Summa_Propisyu(premium, true, false, 0);
  const AnsiString quoted = api->Internal_Prepare_SQL_Text(err, words);
  if (err != 0) return err;

  api->dbExecuteQuery(err, std::string("delete from ") + kTable + " where calc_id=" + calc);
  if (err != 0) return err;
  api->dbExecuteQuery(err, std::string("insert into ") + kTable + " (calc_id, power_hp, premium, premium_words) values (" +
                               calc + ", " + std::to_string(hp) + ", " + SqlNumber(premium) + ", '" + quoted + "')");
  if (err != 0) return err;
  api->Raschet_Set_Status_t(err, static_cast<int>(calcId), "Черновик");
  if (err != 0) return err;

  // How many times the module ran, in its own scope.
  const int runs = ToInt(api->vrGetVariableCurModule(err, "example_runs"), 0) + 1;
  api->vrSetVariableCurModule(err, "example_runs", std::to_string(runs));
  if (err != 0) return err;

  // The warning goes to the host's error/warning handler; this module has no
  // form of its own, so its API object stands for the target.
  if (hp > 150)
    api->Raise_Error_Warning(err, api, nullptr, "расчёт " + calc + ": мощность " + std::to_string(hp) +
                             " л.с. выше 150, коэффициент мощности 1,6", "", false);
  api->Internal_SetLastError("Информация: расчёт " + calc + ": премия " + SqlNumber(premium) + " (" + words + ")");

  // The host shows the calc and the module's frame, then closes the module.
  api->dbSet_Main_Grid_Current_CalcID(err, calcId);
  if (err != 0) return err;
  api->Set_Active_Frame(err, nullptr, "Расчёт ОСАГО");
  if (err != 0) return err;
  api->Module_Close_Me(err);
  return err;
}

// The host looks the entry point up by name and calls it through this type.
static_assert(std::is_same_v<decltype(&vesk_module_run), VeskModuleEntry>);
