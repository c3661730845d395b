// Who the application is: name, version, authors, description, package name.
#pragma once

#include <string>

#include "semver/semver.hpp"

namespace config {

struct PackageIdentity {
  std::string name;
  semver::Version version;
  std::string authors;
  std::string description;
  std::string package_name;
};

}  // namespace config
