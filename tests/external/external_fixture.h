#pragma once

// The host's shared schema with the variables table, the current user 12 and
// `hosted_`, an API object of the newest class with the scripted host `host_`.

#include <memory>
#include <string>

#include "support/api_fixture.h"
#include "support/scripted_host.h"

namespace vesk::test {

class ExternalTest : public ApiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<vesk_api_032> MakeHostedApi();
  void SetCurrentUser(const std::string& value);
  void AddUser(int id, const std::string& lnr, const std::string& armAgentId, const std::string& dwr,
               int deleted = 0);
  std::string Text(const std::string& sql);
  int Int(const std::string& sql);

  ScriptedHost host_;
  std::unique_ptr<vesk_api_032> hosted_;
};

}  // namespace vesk::test
