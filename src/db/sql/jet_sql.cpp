/*
 * Holds the entry points of Jet translation. Translate runs a JetTranslator for SQLite or
 * PostgreSQL and returns the text unchanged for None. Results go into a process-wide
 * two-generation cache keyed by target, typed flag and text, and are shared through shared_ptr, so
 * a caller's result stays alive after eviction. Typed results are reused only while the schema's
 * signatures still match. JetParameters reads a PARAMETERS clause from the tokens alone, without
 * translating.
 */
#include "db/sql/jet_sql.h"

#include <mutex>
#include <unordered_map>

#include "db/sql/jet_translator.h"
#include "db/sql/sql_text.h"

namespace vesk::db {
namespace {

// Two generations: a hit in the older one moves the entry to the newer; when
// the newer fills up it becomes the older and the oldest entries go. Close to
// LRU at the cost of one hash lookup.
class TranslationCache {
 public:
  // The target's letter, whether a schema gave the columns' types, then the text.
  static std::string Key(JetTarget target, bool typed, std::string_view sql) {
    // For example, Sqlite, typed, "SELECT 1" gives "stSELECT 1". The typed flag keeps translations
    // made with and without column types apart.
    std::string key;
    key.reserve(sql.size() + 2);
    key += static_cast<char>(target);
    key += typed ? 't' : '-';
    key += sql;
    return key;
  }

  // The mutex guards both maps, so Get and Add may be called from any thread.
  std::shared_ptr<const JetTranslation> Get(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (auto it = current_.find(key); it != current_.end()) return it->second;
    if (auto it = previous_.find(key); it != previous_.end()) {
      auto value = it->second;
      // The copy goes into current_, but the entry also stays in previous_ until the next
      // rotation. This Put may itself rotate the generations.
      Put(key, value);
      return value;
    }
    return nullptr;
  }

  void Add(std::string key, std::shared_ptr<const JetTranslation> translated) {
    std::lock_guard lock(mutex_);
    Put(std::move(key), std::move(translated));
  }

 private:
  static constexpr std::size_t kGeneration = 1024;

  void Put(std::string key, std::shared_ptr<const JetTranslation> value) {
    // Once current_ holds 1024 entries, it becomes previous_ and the former previous_ entries are
    // dropped. At most 2048 entries are kept.
    if (current_.size() >= kGeneration) {
      previous_ = std::move(current_);
      // A moved-from map's contents are unspecified, so clear() is needed for current_ to start
      // empty.
      current_.clear();
    }
    current_.insert_or_assign(std::move(key), std::move(value));
  }

  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<const JetTranslation>> current_, previous_;
};

TranslationCache& Cache() {
  static TranslationCache cache;
  return cache;
}

// With a null schema, the translator prints without column types and records no tables for them.
JetTranslation Translate(std::string_view sql, JetTarget target, jet::JetSchema* schema) {
  JetTranslation out;
  switch (target) {
    case JetTarget::Sqlite:
    case JetTarget::Postgres: {
      JetTranslator translator(sql, schema, target);
      out.sql = translator.Translate();
      // The read tables, the definition flag and the plan are collected only after Translate() has
      // run.
      out.tablesRead = std::move(translator.TablesRead());
      out.definition = translator.IsDefinition();
      out.plan = translator.Plan();
      return out;
    }
    case JetTarget::None:
      break;
  }
  out.sql = sql;
  return out;
}

// Every table the translation read still has the columns it had then.
bool StillHolds(const JetTranslation& t, jet::JetSchema& schema) {
  for (const jet::SchemaDependency& d : t.tablesRead) {
    // A table missing now reads as 0, so a table recorded as missing still holds only while it
    // stays missing.
    const jet::SchemaTable* table = schema.Table(d.table);
    if ((table ? table->signature : 0) != d.signature) return false;
  }
  return true;
}

}  // namespace

std::vector<JetParameter> JetParameters(std::string_view sql) {
  const std::vector<JetToken> tokens = LexJet(sql);
  std::vector<JetParameter> out;
  std::size_t i = 0;
  // A statement declares parameters only when its first word is PARAMETERS. Otherwise the result
  // is empty.
  if (tokens[i].kind != JetTokenKind::Word || !SameWord(tokens[i].text, "parameters")) return out;
  ++i;
  while (tokens[i].kind == JetTokenKind::Word || tokens[i].kind == JetTokenKind::Name) {
    JetParameter p;
    p.name = tokens[i].kind == JetTokenKind::Name ? UnquoteSqlSection(tokens[i].text) : std::string(tokens[i].text);
    ++i;
    // The type runs up to a ',' or ';' outside parentheses and is cut from sql by offsets. So
    // "PARAMETERS [p a] Long, q Decimal(10, 2); SELECT..." gives {"p a","Long"} and
    // {"q","Decimal(10, 2)"}.
    int depth = 0;
    const std::size_t typeStart = tokens[i].offset;
    std::size_t typeEnd = typeStart;
    for (; tokens[i].kind != JetTokenKind::End; ++i) {
      const std::string_view t = tokens[i].text;
      if (tokens[i].kind == JetTokenKind::Symbol && depth == 0 && (t == "," || t == ";")) break;
      if (t == "(") ++depth;
      if (t == ")") --depth;
      typeEnd = tokens[i].offset + t.size();
    }
    p.type = sql.substr(typeStart, typeEnd - typeStart);
    out.push_back(std::move(p));
    // A ';' or any other token ends the clause. Only ',' leads to another name.
    if (tokens[i].kind != JetTokenKind::Symbol || tokens[i].text != ",") break;
    ++i;
  }
  return out;
}

std::string TranslateJetSql(std::string_view sql, JetTarget target) {
  return Translate(sql, target, nullptr).sql;
}

std::shared_ptr<const std::string> TranslateJetSqlCached(std::string_view sql, JetTarget target) {
  std::string key = TranslationCache::Key(target, false, sql);
  auto entry = Cache().Get(key);
  // Two threads that miss together both translate, and the later Add replaces the earlier entry.
  if (!entry) {
    entry = std::make_shared<const JetTranslation>(Translate(sql, target, nullptr));
    Cache().Add(std::move(key), entry);
  }
  // The aliasing constructor shares ownership of the whole translation while pointing at its sql.
  return std::shared_ptr<const std::string>(entry, &entry->sql);
}

std::shared_ptr<const JetTranslation> TranslateJet(std::string_view sql, JetTarget target, jet::JetSchema& schema) {
  std::string key = TranslationCache::Key(target, true, sql);
  // A stale entry is not removed here; Add's insert_or_assign replaces it with the fresh
  // translation.
  if (auto hit = Cache().Get(key); hit && StillHolds(*hit, schema)) return hit;
  auto translated = std::make_shared<const JetTranslation>(Translate(sql, target, &schema));
  Cache().Add(std::move(key), translated);
  return translated;
}

}  // namespace vesk::db
