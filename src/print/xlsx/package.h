#pragma once

// The zip package of an .xlsx workbook: its parts read on demand, with limits
// that keep a damaged file or a zip bomb from taking the machine's memory, and
// written back with only the replaced parts recompressed (every other part's
// stored bytes are copied unchanged).

#include <map>
#include <optional>
#include <string>
#include <vector>

typedef struct zip zip_t;

namespace vesk::print::xlsx {

// The most one part may hold once unpacked, and all parts read together.
inline constexpr std::size_t kMaxPartBytes = 64u << 20;
inline constexpr std::size_t kMaxReadBytes = 256u << 20;

class Package {
 public:
  // Throws std::runtime_error with the reason when the bytes are no zip file.
  explicit Package(std::string bytes);
  static Package FromFile(const std::string& path);
  // A package with no parts yet: they are added with Replace.
  static Package New();
  ~Package();
  Package(Package&& other) noexcept;
  Package& operator=(Package&&) = delete;
  Package(const Package&) = delete;

  bool Has(const std::string& name) const;
  // The part's content (the replaced one when replaced); nullopt when absent.
  std::optional<std::string> Read(const std::string& name);
  void Replace(const std::string& name, std::string content);
  void Remove(const std::string& name);

  // Writes the package to `path` (replaced atomically).
  void Save(const std::string& path) const;

 private:
  Package() = default;

  std::string bytes_;
  zip_t* zip_ = nullptr;  // null for a new package
  std::size_t read_total_ = 0;
  std::map<std::string, std::string> replaced_;
  std::vector<std::string> removed_;
};

// "xl/worksheets/sheet1.xml" + "../drawings/a.vml" -> "xl/drawings/a.vml";
// a target beginning with "/" is from the package root.
std::string ResolvePartName(const std::string& sourcePart, const std::string& target);

}  // namespace vesk::print::xlsx
