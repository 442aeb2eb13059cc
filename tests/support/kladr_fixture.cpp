#include "support/kladr_fixture.h"

#include <gtest/gtest.h>

#include "api/Tvesk_api.h"

namespace vesk::test {

std::string KladrSmallFolder() { return std::string(VESK_SOURCE_DIR) + "/tests/data/kladr_small"; }
std::string KladrRealFolder() { return std::string(VESK_SOURCE_DIR) + "/tests/data/kladr"; }

void ImportKladrFixture(vesk_api_004& api, const std::string& prefix) {
  for (const std::string& folder : {KladrRealFolder(), KladrSmallFolder()}) {
    int err = 0;
    api.Internal_Load_Dics_From_DBF(err, folder, "", prefix, "КЛАДР", false);
    ASSERT_EQ(err, 0) << "importing " << folder << ": " << api.LastMessage();
  }
}

}  // namespace vesk::test
