/*
 * Parses the agent answer with pugixml as UTF-8 and turns it into either a refusal or the three
 * agent fields. Any other shape throws std::runtime_error with a Russian message. An Error child
 * of the document element is checked first, so a refusal wins even when agent data is also
 * present.
 */
#include "external/agent_answer.h"

#include <pugixml.hpp>

#include <stdexcept>

#include "rtl/ansi_string.h"

namespace vesk::external {

namespace {

constexpr std::size_t kDepartmentLength = 255;

std::string Attribute(const pugi::xml_node& agent, const char* name) {
  const pugi::xml_attribute a = agent.attribute(name);
  if (!a) throw std::runtime_error(std::string("в ответе об агенте нет атрибута ") + name);
  return a.value();
}

}  // namespace

std::variant<AgentRefused, AgentData> ReadAgentAnswer(std::string_view xml) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default,
                                                        pugi::encoding_utf8);
  if (!parsed) throw std::runtime_error(std::string("ответ об агенте не является XML: ") + parsed.description());
  const pugi::xml_node root = doc.document_element();
  if (!root) throw std::runtime_error("ответ об агенте пуст");
  if (root.child("Error")) return AgentRefused{};
  const pugi::xml_node agent = root.child("agents").child("agent");
  if (!agent) throw std::runtime_error("в ответе об агенте нет элемента agents/agent");
  AgentData data;
  data.name = Attribute(agent, "full_name");
  data.dwr = Attribute(agent, "branch_code");
  // Both branch attributes are required even though only the joined text is kept; the space
  // separator stays even when one of them is empty.
  const std::string department = Attribute(agent, "parent_branch_name") + " " + Attribute(agent, "branch_name");
  data.department = rtl::Copy(department, 1, kDepartmentLength);
  return data;
}

}  // namespace vesk::external
