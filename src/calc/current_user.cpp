#include "calc/current_user.h"

#include <charconv>

#include "api/Tvesk_api.h"
#include "api/error_codes.h"
#include "rtl/ansi_string.h"

using vesk::api::kFailed;
using vesk::api::kOk;

namespace vesk::calc {

std::optional<long long> ParseDecimalId(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<std::string> CurrentUserIdForInsert(vesk_api_001& api, int& err, std::string_view operation) {
  int readErr = kOk;
  const AnsiString text = api.vrGetVariable(readErr, AnsiString(kCurrentUserVariable), 0, 0, 0, 0, 0, 0);
  const std::string prefix = std::string(operation) + ": ";
  if (readErr != kOk) {
    api.Internal_SetLastError(prefix + "не удалось прочитать идентификатор текущего пользователя (" +
                              std::string(kCurrentUserVariable) + "), расчёт не записан");
    err = kFailed;
    return std::nullopt;
  }
  const auto id = ParseDecimalId(text);
  if (!id) {
    api.Internal_SetLastError(prefix + "идентификатор текущего пользователя (" + std::string(kCurrentUserVariable) +
                              ") не является целым числом: \"" + text + "\", расчёт не записан");
    err = kFailed;
    return std::nullopt;
  }
  return std::to_string(*id);
}

}  // namespace vesk::calc
