/*
 * Checks the start of the application: the order in which services are registered, the
 * configuration built on a worker thread, and the line written when the configuration cannot be
 * built.
 */
#include <gtest/gtest.h>

#include "app/startup.hpp"

namespace {

TEST(Startup, RegistersTheOpenerThenTheNotificationService) {
  shell::AppBuilder builder(bridge::BridgeKey::from_text("0123456789abcdefghij"));
  app::assemble(builder);
  ASSERT_EQ(builder.services().size(), 2u);
  EXPECT_EQ(builder.services()[0]->name(), "opener");
  EXPECT_EQ(builder.services()[1]->name(), "notification");
}

TEST(Startup, BuildsTheConfigurationOnItsWorkerThread) {
  config::Configuration c = app::build_configuration_on_worker();
  EXPECT_EQ(c.package.name, "VELTRANO AI");
}

}  // namespace

namespace {

TEST(StartupDeathTest, AnAddressThatDoesNotParseEndsWithTheValidAppUrlLine) {
  config::BuildConstants constants = config::constants_of_build();
  // The bracket of the IPv6 host is left open, so build_configuration returns an error. Its cause
  // goes into the expected pattern, which is matched against the standard error of the dying child
  // process.
  constants.app_url = "https://[::1/";
  auto built = config::build_configuration(constants);
  ASSERT_FALSE(built.has_value());
  const std::string line = "^valid app url: " + built.error().cause + "\n$";
  EXPECT_DEATH(app::take_configuration(std::move(built)), line);
}

}  // namespace
