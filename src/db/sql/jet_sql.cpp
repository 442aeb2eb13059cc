#include "db/sql/jet_sql.h"

#include <mutex>
#include <unordered_map>

#include "db/sql/jet_translator.h"

namespace vesk::db {
namespace {

// Two generations: a hit in the older one moves the entry to the newer; when
// the newer fills up it becomes the older and the oldest entries go. Close to
// LRU at the cost of one hash lookup.
class TranslationCache {
 public:
  std::shared_ptr<const std::string> Get(std::string_view sql) {
    std::lock_guard lock(mutex_);
    const std::string key(sql);
    if (auto it = current_.find(key); it != current_.end()) return it->second;
    if (auto it = previous_.find(key); it != previous_.end()) {
      auto value = it->second;
      Put(key, value);
      return value;
    }
    return nullptr;
  }

  void Add(std::string_view sql, std::shared_ptr<const std::string> translated) {
    std::lock_guard lock(mutex_);
    Put(std::string(sql), std::move(translated));
  }

 private:
  static constexpr std::size_t kGeneration = 1024;

  void Put(const std::string& key, std::shared_ptr<const std::string> value) {
    if (current_.size() >= kGeneration) {
      previous_ = std::move(current_);
      current_.clear();
    }
    current_.insert_or_assign(key, std::move(value));
  }

  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<const std::string>> current_, previous_;
};

TranslationCache& Cache() {
  static TranslationCache cache;
  return cache;
}

}  // namespace

std::string TranslateJetSql(std::string_view sql) { return JetTranslator(sql).Translate(); }

std::shared_ptr<const std::string> TranslateJetSqlCached(std::string_view sql) {
  if (auto hit = Cache().Get(sql)) return hit;
  auto translated = std::make_shared<const std::string>(TranslateJetSql(sql));
  Cache().Add(sql, translated);
  return translated;
}

}  // namespace vesk::db
