#pragma once

namespace vesk::db {

/// How a statement of the library is written. Jet SQL is what modules send
/// and what the library's common statements use: a driver whose engine reads
/// another SQL translates it. Native is the engine's own SQL for what only
/// that engine has (PostgreSQL's UPDATE ... RETURNING, advisory locks,
/// sequences), passed as written; dialect code chooses it, never the text's
/// content.
enum class SqlForm {
  Jet,    ///< Jet SQL, translated where the engine reads another SQL
  Native  ///< the engine's own SQL, as written
};

}  // namespace vesk::db
