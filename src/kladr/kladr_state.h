#pragma once

/// @file
/// The KLADR state record of an API object: whether the five KLADR tables were
/// found, their full names, and the level mask the code arithmetic reads.

#include <string>

namespace vesk::kladr {

/// What vesk_api_004::KladrState() shows of an object's KLADR tables.
struct KladrStateRecord {
  int state = 0;  ///< 0 not initialized, 1 tables found and lookups may run
  ///@{
  /// The full names of the five KLADR tables (ALTNAMES, DOMA, KLADR, SOCRBASE,
  /// STREET) as registered in the global dictionary; "" until found.
  std::string altnames_table;
  std::string doma_table;
  std::string kladr_table;
  std::string socrbase_table;
  std::string street_table;
  ///@}
  std::string level_mask;  ///< "1122233344455556666" once initialized
  bool failed = false;     ///< an initialization failed; never retried on that object
};

}  // namespace vesk::kladr
