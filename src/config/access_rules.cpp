#include "config/configuration.hpp"

namespace config {

AccessRules build_access_rules(const url::Url& /*front_end_address*/) {
  // The grant table arrives with the command bridge; until then no page may
  // call any service command.
  return AccessRules{};
}

}  // namespace config
