#pragma once

// Drawing a number from a generator row of _Vesk_Generators_, in the forms
// the database kinds allow. The first two honour the busy flag that Windows
// workstations set (gen_busy=1, last_gen_date) and its stale rule, and
// heal a generator that has more than one row.

#include <chrono>
#include <optional>

#include "api/Tvesk_api.h"

namespace vesk::db {

// How long a flag counts as held: 33 seconds, the rule the Windows
// workstations apply too. VESK_GENERATOR_STALE_S shortens it for tests only.
int GeneratorStaleSeconds();

// How long a draw waits for a flag before it gives up: VESK_GENERATOR_WAIT_MS,
// 120 seconds by default (well above the stale rule, so a dead holder is
// always taken over first).
std::chrono::milliseconds GeneratorWaitLimit();

// On a database whose transactions take the write lock at their start (the
// embedded one): one transaction re-checks the flag, creates the generator
// when missing (start 1, step 1), takes the number and advances the counter,
// so one draw costs one commit. A flag held by another workstation is waited
// for outside the transaction; a stale one is taken over and cleared.
// Returns the number, or 0 with `err` set; `created`, when given, tells
// whether the committed draw inserted the generator's row.
int DrawInWriteTransaction(vesk_api& api, int& err, const AnsiString& name, bool* created = nullptr);

// On a server: the flag protocol of the Windows workstations. The counter is
// written, and the flag released, only while the row still shows the state
// this holder saw (its counter value and the date of its flag); a holder that
// lost the flag to a takeover draws again instead of returning a number that
// the new holder may hand out too. The generator must exist. Returns the
// number, or 0 with `err` set.
int DrawUnderFlag(vesk_api& api, int& err, const AnsiString& name);

// Where every workstation draws this way (PostgreSQL, which Windows
// workstations never share): one statement, one transaction, that advances
// the counter under the row's lock and returns the number, so workstations
// queue on the row and never see the same counter. nullopt when the generator
// has no row yet; more than one row is an error (the creation is race-free
// here, so only a hand-made row can be a second one).
std::optional<int> DrawWithRowLock(vesk_api& api, const AnsiString& name);

}  // namespace vesk::db
