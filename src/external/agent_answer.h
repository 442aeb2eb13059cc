#pragma once

// The agent answer of the host's SOAP request: an XML document whose element
// (any name) holds either a child "Error" or "agents/agent" with the agent's
// data as attributes.

#include <string>
#include <string_view>
#include <variant>

namespace vesk::external {

// What the users table takes from an answer.
struct AgentData {
  std::string name;        // "full_name"
  std::string dwr;         // "branch_code"
  std::string department;  // "parent_branch_name" + " " + "branch_name", first 255 characters
};

// The server's refusal: the document element has a child "Error".
struct AgentRefused {};

// Reads an answer. Throws std::runtime_error for text that is no XML, an
// answer without "agents" or "agent", or an agent without one of the three
// attributes. Why: a partial answer would blank the user's stored name or
// branch, so it is refused before anything is written.
std::variant<AgentRefused, AgentData> ReadAgentAnswer(std::string_view xml);

}  // namespace vesk::external
