// `vesk kladr` through the real binary on the small KLADR data set imported
// with `vesk dbf import --dictionary КЛАДР`.

#include <gtest/gtest.h>

#include "cli/cli_run.h"
#include "support/kladr_fixture.h"

namespace vesk::test {
namespace {

class CliKladrTest : public CliTest {
 protected:
  void Import() {
    ASSERT_EQ(Vesk("init").exit, 0);
    for (const std::string& folder : {KladrRealFolder(), KladrSmallFolder()}) {
      const CliRun run = Vesk("dbf import '" + folder + "' --dictionary КЛАДР");
      ASSERT_EQ(run.exit, 0) << run.out;
    }
  }
};

TEST_F(CliKladrTest, Lookups) {
  Import();
  struct Case {
    const char* args;
    int exit;
    const char* out;  // the whole standard output, or the start of standard error on failure
  };
  const Case cases[] = {
      {"--format csv kladr children 5000200000000 --level 3 --filter е", 0,
       "name,code\nНет,5000200000000\nд. Ежово,5000200000200\n"},
      {"--format csv kladr children '' --filter МОС --bare", 0,
       "name,code\nНет,0000000000000\nМосква,7700000000000\nМосковская,5000000000000\n"},
      {"--format csv kladr children 5000000100000 --level 4 --filter \"Д'\"", 0,
       "name,code\nНет,5000000100000\nул. Д'Артаньяна,50000001000000300\n"},
      {"--format csv kladr children 50000001000000100", 255, "vesk: listing the children"},
      {"kladr name 5000000100000", 0, "Химки\n"},
      {"kladr name 99 --level 1", 0, "Нет\n"},
      {"kladr socr 5000000000000", 0, "обл\n"},
      {"kladr socr 50000001000000200 --full", 0, "Проспект\n"},
      {"--format json kladr index 5000000100000020001", 0, "{\"index\":\"141410\"}\n"},
      {"kladr house 50000001000000100 25а", 0, "5000000100000010002\n"},
      {"kladr house 50000001000000200 12стр2", 0, "5000000100000020002\n"},
      {"kladr house 50000001000000100 17", 3, "vesk: house '17' of street '50000001000000100' is not in KLADR"},
      {"kladr address Индекс=141400 'Город=г. Химки' 'Улица=ул. Ленина' Дом=5 Корпус/строение=к "
       "'Номер корпуса=2' Район=Нет",
       0, "141400, г. Химки, ул. Ленина, д. 5, к. 2.\n"},
      {"kladr address Индекс", 2, "vesk: 'Индекс' is not NAME=VALUE"},
      // A mistyped name would vanish from the line: refused, naming the ones there are.
      {"kladr address 'Улца=ул. Ленина' Дом=5", 2, "vesk: unknown address item name 'Улца'; the names are: Индекс, "},
      {"kladr address Foo=1", 2, "vesk: unknown address item name 'Foo'"},
      {"kladr address улица=Ленина", 0, "Ленина.\n"},  // names in any letter case, as the list matches them
  };
  for (const Case& c : cases) {
    const CliRun run = Vesk(c.args);
    EXPECT_EQ(run.exit, c.exit) << c.args << "\n" << run.out;
    if (c.exit == 0)
      EXPECT_EQ(run.out, c.out) << c.args;
    else
      EXPECT_TRUE(run.out.starts_with(c.out)) << c.args << "\n" << run.out;
  }
}

TEST_F(CliKladrTest, WithoutTheDictionary) {
  ASSERT_EQ(Vesk("init").exit, 0);
  const CliRun run = Vesk("kladr name 77");
  EXPECT_EQ(run.exit, 6);
  EXPECT_NE(run.out.find("no usable KLADR dictionary"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Ошибка при инициализации КЛАДР"), std::string::npos) << run.out;
  // Printing needs none.
  const CliRun print = Vesk("kladr address Индекс=123456");
  EXPECT_EQ(print.exit, 0) << print.out;
  EXPECT_EQ(print.out, "123456.\n");
}

}  // namespace
}  // namespace vesk::test
