// Jet's aggregates that SQLite lacks: First and Last (the value of the first
// and last row the group reads, Null included) and StDev, StDevP, Var, VarP
// (sample and population deviation and variance over the values that are not
// Null; Null where there are too few).

#include <cmath>
#include <new>

#include "db/sqlite/sqlite_jet_function_args.h"
#include "db/sqlite/sqlite_jet_functions.h"

namespace vesk::db {
namespace {

using namespace jetfn;

struct Kept {
  sqlite3_value* value;
  bool seen;
};

template <bool Last>
void KeepStep(sqlite3_context* ctx, int, Args argv) {
  auto* k = static_cast<Kept*>(sqlite3_aggregate_context(ctx, sizeof(Kept)));
  if (!k) return sqlite3_result_error_nomem(ctx);
  if (k->seen && !Last) return;
  sqlite3_value_free(k->value);
  k->value = sqlite3_value_dup(argv[0]);
  k->seen = true;
}

void KeepFinal(sqlite3_context* ctx) {
  auto* k = static_cast<Kept*>(sqlite3_aggregate_context(ctx, 0));
  if (!k || !k->value) return sqlite3_result_null(ctx);
  sqlite3_result_value(ctx, k->value);
  sqlite3_value_free(k->value);
  k->value = nullptr;
}

// Welford's running mean and sum of squared deviations.
struct Spread {
  double count, mean, m2;
};

void SpreadStep(sqlite3_context* ctx, int, Args argv) {
  if (IsNull(argv[0])) return;
  auto* s = static_cast<Spread*>(sqlite3_aggregate_context(ctx, sizeof(Spread)));
  if (!s) return sqlite3_result_error_nomem(ctx);
  const auto x = NumberArg(ctx, argv[0], "StDev");
  if (!x) return;
  s->count += 1;
  const double delta = *x - s->mean;
  s->mean += delta / s->count;
  s->m2 += delta * (*x - s->mean);
}

template <bool Population, bool Root>
void SpreadFinal(sqlite3_context* ctx) {
  auto* s = static_cast<Spread*>(sqlite3_aggregate_context(ctx, 0));
  const double n = s ? s->count : 0;
  if (n < (Population ? 1 : 2)) return sqlite3_result_null(ctx);
  const double variance = s->m2 / (Population ? n : n - 1);
  sqlite3_result_double(ctx, Root ? std::sqrt(variance) : variance);
}

struct AggregateDef {
  const char* name;
  void (*step)(sqlite3_context*, int, sqlite3_value**);
  void (*final)(sqlite3_context*);
};

constexpr AggregateDef kAggregates[] = {
    {"jet_first", KeepStep<false>, KeepFinal},
    {"jet_last", KeepStep<true>, KeepFinal},
    {"jet_stdev", SpreadStep, SpreadFinal<false, true>},
    {"jet_stdevp", SpreadStep, SpreadFinal<true, true>},
    {"jet_var", SpreadStep, SpreadFinal<false, false>},
    {"jet_varp", SpreadStep, SpreadFinal<true, false>},
};

}  // namespace

void RegisterJetAggregates(sqlite3* db) {
  for (const AggregateDef& a : kAggregates)
    sqlite3_create_function_v2(db, a.name, 1, SQLITE_UTF8, nullptr, nullptr, a.step, a.final, nullptr);
}

}  // namespace vesk::db
