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
  // The target's letter, then the text.
  static std::string Key(JetTarget target, std::string_view sql) {
    std::string key;
    key.reserve(sql.size() + 1);
    key += static_cast<char>(target);
    key += sql;
    return key;
  }

  std::shared_ptr<const std::string> Get(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (auto it = current_.find(key); it != current_.end()) return it->second;
    if (auto it = previous_.find(key); it != previous_.end()) {
      auto value = it->second;
      Put(key, value);
      return value;
    }
    return nullptr;
  }

  void Add(std::string key, std::shared_ptr<const std::string> translated) {
    std::lock_guard lock(mutex_);
    Put(std::move(key), std::move(translated));
  }

 private:
  static constexpr std::size_t kGeneration = 1024;

  void Put(std::string key, std::shared_ptr<const std::string> value) {
    if (current_.size() >= kGeneration) {
      previous_ = std::move(current_);
      current_.clear();
    }
    current_.insert_or_assign(std::move(key), std::move(value));
  }

  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<const std::string>> current_, previous_;
};

TranslationCache& Cache() {
  static TranslationCache cache;
  return cache;
}

}  // namespace

std::string TranslateJetSql(std::string_view sql, JetTarget target) {
  switch (target) {
    case JetTarget::Sqlite:
      return JetTranslator(sql).Translate();
    case JetTarget::None:
      break;
  }
  return std::string(sql);
}

std::shared_ptr<const std::string> TranslateJetSqlCached(std::string_view sql, JetTarget target) {
  std::string key = TranslationCache::Key(target, sql);
  if (auto hit = Cache().Get(key)) return hit;
  auto translated = std::make_shared<const std::string>(TranslateJetSql(sql, target));
  Cache().Add(std::move(key), translated);
  return translated;
}

}  // namespace vesk::db
