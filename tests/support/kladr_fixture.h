#pragma once

// The small KLADR data set of the tests as the global dictionary "КЛАДР":
// KLADR, STREET and DOMA of tests/data/kladr_small (see make_kladr_small.py
// there for what they hold) with the real SOCRBASE and ALTNAMES of
// tests/data/kladr, imported through the library's DBF import.

#include <string>

class vesk_api_004;

namespace vesk::test {

// The folders of the two halves of the data set.
std::string KladrSmallFolder();
std::string KladrRealFolder();

// Imports the five tables into `api`'s database (or the dictionary's own
// file, when the dictionary is registered with one), the table names
// prefixed by `prefix` + "_" when it is not empty. Fails the test on error.
void ImportKladrFixture(vesk_api_004& api, const std::string& prefix = "");

}  // namespace vesk::test
