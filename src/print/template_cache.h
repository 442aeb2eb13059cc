#pragma once

// Legacy .xls templates of the file store, converted to .xlsx once per stored
// version and kept in <app folder>/system/cache/templates as
// "<file id>-<SHA-256 of the .xls>.xlsx". A conversion is written under a
// temporary name in that folder and renamed into place, so an entry is whole
// or absent; a lock file there makes other processes that need the same
// template wait for the conversion instead of running their own. Keeping a
// file's new version removes the entries of its older ones; past
// VESK_TEMPLATE_CACHE_MB (200 by default) the entries used longest ago go.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace vesk::print {

// The folder of the cache (not made).
std::string TemplateCacheFolder();

// The .xlsx of stored file `fileId`, whose bytes are unpacked at `xlsPath`:
// the kept entry, or a new one converted by LibreOffice. Throws with the
// reason.
std::string CachedXlsxOf(const std::string& xlsPath, long fileId);

// Removes the cache's entries used longest ago (by modification time, which a
// use renews) until they take at most `maxBytes`. An entry used within `recent`
// stays whatever the size: another process may be about to read it.
void PruneTemplateCache(const std::filesystem::path& folder, std::uintmax_t maxBytes,
                        std::chrono::seconds recent = std::chrono::minutes(10));

}  // namespace vesk::print
