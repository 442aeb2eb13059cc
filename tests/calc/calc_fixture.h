#pragma once

// A database with the host's shared schema and a small registry: products
// Osago (7, category 3) and Kasko (8, category 4), partner 5, modules 17
// (Osago of partner 5), 18 (Kasko of partner 5) and 19 (Osago of partner 6),
// workplace 0, three calc statuses, and the current user 12. `api_` is module
// 17; `hosted_` is module 17 with the scripted host `host_`.

#include <memory>
#include <string>

#include "support/api_fixture.h"
#include "support/scripted_host.h"

namespace vesk::test {

class CalcTest : public ApiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Module `moduleId` on the test's database with the scripted host.
  std::unique_ptr<vesk_api_032> MakeHostedApi(int moduleId = 17);
  void SetCurrentUser(const std::string& value);
  int CountRows(const std::string& where);
  int IntValue(const std::string& sql);
  std::string TextValue(const std::string& sql);

  ScriptedHost host_;
  std::unique_ptr<vesk_api_032> hosted_;
};

}  // namespace vesk::test
