/*
 * Holds a zip archive in memory and layers edits over it. Read opens entries through libzip on
 * demand. Replace and Remove record changes in a map and a list without touching the archive. Save
 * applies them to a copy of the original bytes and writes the result to disk. Has and Read look at
 * replacements first, then removals, then the archive, so a later Replace undoes a Remove and a
 * Remove drops a pending replacement. read_total_ grows with every archive read, so the limits
 * cover the whole package across calls.
 */
#include "print/xlsx/package.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "rtl/replacing_file.h"
#include "rtl/stream.h"

namespace vesk::print::xlsx {

Package::Package(std::string bytes) : bytes_(std::move(bytes)) {
  zip_error_t error;
  zip_error_init(&error);
  // The source points into bytes_ without owning it (last flag 0), so bytes_ must outlive zip_.
  // The destructor therefore discards zip_ before the members go.
  zip_source_t* source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error);
  if (source != nullptr) {
    zip_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    // Only a successful open hands the source to the archive; after a failure it is still freed
    // here.
    if (zip_ == nullptr) zip_source_free(source);
  }
  if (zip_ == nullptr) {
    const std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw std::runtime_error("the workbook is not an .xlsx package (" + reason + ")");
  }
  zip_error_fini(&error);
}

Package Package::FromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open the workbook " + path);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  try {
    return Package(std::move(bytes).str());
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
}

Package Package::New() { return Package(); }

Package::~Package() {
  if (zip_ != nullptr) zip_discard(zip_);
}

Package::Package(Package&& other) noexcept
    : bytes_(std::move(other.bytes_)),
      zip_(other.zip_),
      read_total_(other.read_total_),
      replaced_(std::move(other.replaced_)),
      removed_(std::move(other.removed_)) {
  other.zip_ = nullptr;
}

bool Package::Has(const std::string& name) const {
  if (replaced_.count(name) != 0) return true;
  if (std::find(removed_.begin(), removed_.end(), name) != removed_.end()) return false;
  return zip_ != nullptr && zip_name_locate(zip_, name.c_str(), 0) >= 0;
}

std::optional<std::string> Package::Read(const std::string& name) {
  // A replaced part is returned as a copy and does not count against read_total_.
  if (auto it = replaced_.find(name); it != replaced_.end()) return it->second;
  if (!Has(name)) return std::nullopt;
  const zip_int64_t index = zip_name_locate(zip_, name.c_str(), 0);
  zip_file_t* file = zip_fopen_index(zip_, static_cast<zip_uint64_t>(index), 0);
  if (file == nullptr) throw std::runtime_error("the workbook part " + name + " cannot be read: " + zip_strerror(zip_));
  // The sizes in the directory may lie: read in pieces and stop at the limit.
  std::string content;
  char buffer[65536];
  for (;;) {
    const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
    if (n < 0) {
      const std::string reason = zip_file_strerror(file);
      zip_fclose(file);
      throw std::runtime_error("the workbook part " + name + " is damaged: " + reason);
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
    // Both limits are checked after each piece. With the 64 KiB buffer, a part stops at most one
    // piece past 64 MiB, and a total already at 250 MiB leaves 6 MiB for this part.
    if (content.size() > kMaxPartBytes || read_total_ + content.size() > kMaxReadBytes) {
      zip_fclose(file);
      throw std::runtime_error("the workbook part " + name + " unpacks to more than the limit of " +
                               std::to_string(kMaxPartBytes >> 20) + " MB");
    }
  }
  zip_fclose(file);
  read_total_ += content.size();
  return content;
}

void Package::Replace(const std::string& name, std::string content) {
  // Taking the name off the removal list keeps Save from deleting it, and the replacement is then
  // added over any stored entry of that name.
  removed_.erase(std::remove(removed_.begin(), removed_.end(), name), removed_.end());
  replaced_[name] = std::move(content);
}

void Package::Remove(const std::string& name) {
  replaced_.erase(name);
  removed_.push_back(name);
}

// The new package is made in memory and written beside `path` under a name of
// its own (see ReplacingFile), never through a name someone could plant.
void Package::Save(const std::string& path) const {
  zip_error_t error;
  zip_error_init(&error);
  // The buffer source frees its data with free() once written into: it gets a
  // malloc'd copy of its own.
  void* copy = bytes_.empty() ? nullptr : std::malloc(bytes_.size());
  if (copy != nullptr) std::memcpy(copy, bytes_.data(), bytes_.size());
  if (!bytes_.empty() && copy == nullptr) throw std::runtime_error("cannot write the workbook " + path + ": out of memory");
  zip_source_t* buffer = zip_source_buffer_create(copy, bytes_.size(), copy != nullptr ? 1 : 0, &error);
  if (buffer == nullptr) std::free(copy);
  // With no archive in the buffer, ZIP_TRUNCATE lets it open as an empty zip. Otherwise the
  // original entries are opened for editing.
  zip_t* target = buffer == nullptr ? nullptr : zip_open_from_source(buffer, zip_ == nullptr ? ZIP_TRUNCATE : 0, &error);
  if (target == nullptr) {
    const std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    if (buffer != nullptr) zip_source_free(buffer);
    throw std::runtime_error("cannot write the workbook " + path + ": " + reason);
  }
  zip_error_fini(&error);
  zip_source_keep(buffer);  // it receives the written archive and is read below
  // Every later failure ends here. zip_discard drops the archive's hold on the buffer and
  // zip_source_free the kept reference, so the buffer is freed once.
  auto fail = [&](const std::string& what) {
    const std::string reason = zip_strerror(target);
    zip_discard(target);
    zip_source_free(buffer);
    throw std::runtime_error("cannot write the workbook " + path + " (" + what + "): " + reason);
  };
  for (const std::string& name : removed_) {
    const zip_int64_t index = zip_name_locate(target, name.c_str(), 0);
    if (index >= 0 && zip_delete(target, static_cast<zip_uint64_t>(index)) != 0) fail(name);
  }
  for (const auto& [name, content] : replaced_) {
    // The source points into replaced_ without copying. The const method leaves replaced_
    // unchanged until zip_close has read it.
    zip_source_t* source = zip_source_buffer(target, content.data(), content.size(), 0);
    if (source == nullptr) fail(name);
    if (zip_file_add(target, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(source);
      fail(name);
    }
  }
  // zip_close writes the new archive into the kept buffer source, compressing the added parts and
  // copying the others as stored.
  if (zip_close(target) != 0) fail("closing");

  std::string archive;
  // The written archive is read back in 64 KiB pieces. A read error clears it, and it is then
  // reported as an empty package.
  if (zip_source_open(buffer) == 0) {
    char piece[65536];
    zip_int64_t n;
    while ((n = zip_source_read(buffer, piece, sizeof piece)) > 0) archive.append(piece, static_cast<std::size_t>(n));
    zip_source_close(buffer);
    if (n < 0) archive.clear();
  }
  zip_source_free(buffer);
  if (archive.empty()) throw std::runtime_error("cannot write the workbook " + path + ": the package came out empty");
  try {
    vesk::rtl::ReplaceFile(path, archive);
  } catch (const EStreamError& e) {
    throw std::runtime_error("cannot write the workbook " + path + ": " + e.what());
  }
}

std::string ResolvePartName(const std::string& sourcePart, const std::string& target) {
  std::vector<std::string> parts;
  std::string base;
  // A target starting with "/" ignores the source. Otherwise it is joined to the source's folder:
  // "xl/workbook.xml" and "worksheets/sheet1.xml" give "xl/worksheets/sheet1.xml". A source
  // without a slash adds no folder.
  if (!target.empty() && target[0] == '/') {
    base = target.substr(1);
  } else {
    const auto slash = sourcePart.rfind('/');
    base = (slash == std::string::npos ? std::string() : sourcePart.substr(0, slash + 1)) + target;
  }
  std::size_t start = 0;
  // The loop runs to start == size so the piece after the last slash is taken. ".." pops a folder
  // but stops at the root, while "." and the empty pieces of doubled slashes are skipped, so
  // "a/./b//../c" becomes "a/c".
  while (start <= base.size()) {
    const auto end = std::min(base.find('/', start), base.size());
    const std::string piece = base.substr(start, end - start);
    if (piece == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!piece.empty() && piece != ".") {
      parts.push_back(piece);
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

}  // namespace vesk::print::xlsx
