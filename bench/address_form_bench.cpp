// The address form on full-size KLADR data, as a user drives it: reopening an
// address by its street code, a keystroke in the region filter and in a
// city's street filter (each rebuilds its level and every level below it,
// with the type names and the index), and a house typed on a street. The
// target: no noticeable delay, a keystroke well under 100 ms.
// The data: kladr_full_data.h, shared with kladr_bench.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "api/Tvesk_api.h"
#include "bench_support.h"
#include "kladr_full_data.h"
#include "kladr/address_form_model.h"
#include "kladr/api_address_lookups.h"

namespace {

using vesk::kladr::AddressFormModel;

// A street of the first city of region 13: 1,350 streets in that city, two
// DOMA rows on each street.
const std::string kCityStreet = vesk::bench::kladr_data::CityStreet(13, 1, 7);

class FormData {
 public:
  FormData() : lookups_(std::make_unique<vesk::kladr::ApiAddressLookups>(vesk::bench::kladr_data::Data().api())) {}

  // A form prepared from `address`.
  std::unique_ptr<AddressFormModel> Form(TStringList& address) {
    auto form = std::make_unique<AddressFormModel>(*lookups_);
    form->Prepare(address, true);
    return form;
  }

 private:
  std::unique_ptr<vesk::kladr::ApiAddressLookups> lookups_;
};

FormData& Data() {
  static FormData data;
  return data;
}

TStringList ByCode() {
  TStringList address;
  address.Add(std::string("Код КЛАДР=") + kCityStreet);
  return address;
}

void BM_ReopenByStreetCode(benchmark::State& state) {
  TStringList address = ByCode();
  for (auto _ : state) {
    auto form = Data().Form(address);
    if (form->CurrentCode() != kCityStreet) state.SkipWithError("the street was not chosen by its code");
  }
}

// Two keystrokes that each fill the list: the filter grows and shrinks by one letter.
void Keystrokes(benchmark::State& state, int level, const char* shorter, const char* longer) {
  TStringList address = ByCode();
  auto form = Data().Form(address);
  bool grow = true;
  std::size_t rows = 0;
  for (auto _ : state) {
    form->SetFilter(level, grow ? longer : shorter);
    grow = !grow;
    rows += static_cast<std::size_t>(form->Entries(level).Count());
  }
  if (rows == 0) state.SkipWithError("the filter found nothing");
  state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}

void BM_Keystroke_RegionFilter(benchmark::State& state) { Keystrokes(state, 1, "Мо", "Мос"); }
void BM_Keystroke_StreetFilter(benchmark::State& state) { Keystrokes(state, 5, "Л", "Ле"); }
void BM_Keystroke_StreetFilterEmptied(benchmark::State& state) { Keystrokes(state, 5, "", "Л"); }

// A house number typed on a street: the house check and the index, each keystroke.
void BM_Keystroke_House(benchmark::State& state) {
  TStringList address = ByCode();
  auto form = Data().Form(address);
  bool odd = true;
  for (auto _ : state) {
    form->SetHouse(odd ? "55" : "5");
    odd = !odd;
    if (!form->HouseFound()) state.SkipWithError("the house is in the street's ranges");
  }
}

}  // namespace

BENCHMARK(BM_ReopenByStreetCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke_RegionFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke_StreetFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke_StreetFilterEmptied)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke_House)->Unit(benchmark::kMillisecond);
