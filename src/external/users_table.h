#pragma once

// The host's users table _vesk_polzovateli_ as the external services use it:
// the current user's agent numbers, and the refresh from an agent answer.

#include <optional>
#include <string_view>

#include "rtl/ansi_string.h"

class vesk_api_001;
class vesk_api_008;

namespace vesk::external {

struct AgentData;

inline constexpr std::string_view kUsersTable = "_vesk_polzovateli_";

// The current user's id from _vesk_global_tekushi_polzovatel_id_: 0 when the
// variable is empty or unreadable, nullopt when it holds anything but a
// decimal number. Why: the id goes into a statement, so only a number does.
std::optional<long long> CurrentUserId(vesk_api_001& api);

// The first column, as text, of `column` in the user's row; "" when there is
// no row or the read fails (the caller only looks at emptiness).
AnsiString UserColumn(vesk_api_001& api, long long userId, std::string_view column);

// The current user's `column` ("" for an id that is no number).
AnsiString CurrentUserColumn(vesk_api_001& api, std::string_view column);

// Writes the agent's name, branch code and department into every live row of
// the personal number, appending one row (a new id, deleted 0, the number)
// when there is none. The append and the writes are one write transaction and
// the append is an insert-if-absent, so workstations refreshing the same new
// agent at once leave one row. Throws on failure.
void RefreshUsersFromAgent(vesk_api_008& api, const AnsiString& lnr, const AgentData& agent);

}  // namespace vesk::external
