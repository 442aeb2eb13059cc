#pragma once

// The write transaction moved down to the database layer, where the
// generators and the table creation use it too.

#include "db/write_transaction.h"

namespace vesk::store {
using db::WriteTransaction;
}  // namespace vesk::store
