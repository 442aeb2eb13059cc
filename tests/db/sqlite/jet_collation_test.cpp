#include "db/sqlite/sqlite_jet_collation.h"

#include <gtest/gtest.h>

namespace vesk::db {
namespace {

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Jet's general order: case ignored for Latin and Cyrillic, Ё its own letter
// right after Е, Latin before Cyrillic.
TEST(JetCollation, OrdersTextsAsJetDoes) {
  struct {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"Иванов", "ИВАНОВ", 0}, {"ёлка", "ЁЛКА", 0},     {"Smith", "sMITH", 0},
      {"", "", 0},             {"Я", "я", 0},           {"Ежов", "Ёжиков", -1},
      {"Ёжиков", "Жуков", -1}, {"ёж", "Ж", -1},         {"smith", "Иванов", -1},
      {"abc", "ABD", -1},      {"abc", "abcd", -1},     {"a", "B", -1},
      {"1", "a", -1},          {"Иванов 2", "ИВАНОВ 10", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sign(JetCompareText(c.a, c.b)), c.order) << c.a << " / " << c.b;
    EXPECT_EQ(Sign(JetCompareText(c.b, c.a)), -c.order) << c.b << " / " << c.a;
  }
}

}  // namespace
}  // namespace vesk::db
