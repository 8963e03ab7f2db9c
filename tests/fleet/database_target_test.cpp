#include "fleet/database_target.h"

#include <gtest/gtest.h>

namespace keldaro::fleet {
namespace {

struct TargetCase {
  const char* text;
  bool postgresql;
  const char* user;
  const char* host;
  int port;
  const char* name;
};

TEST(DatabaseTarget, ParsesFilesAndServerAddresses) {
  const TargetCase cases[] = {
      {"/tmp/fleet.sqlite", false, "", "", 5432, ""},
      {"postgresql://tech@db.example/chain", true, "tech", "db.example", 5432, "chain"},
      {"postgresql://tech@10.0.0.5:6543/chain", true, "tech", "10.0.0.5", 6543, "chain"},
      {"postgresql://tech@[fe80::1]:5433/chain", true, "tech", "fe80::1", 5433, "chain"},
  };
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.text);
    QString error;
    const std::optional<DatabaseTarget> target = ParseDatabaseTarget(c.text, error);
    ASSERT_TRUE(target) << error.toStdString();
    EXPECT_EQ(target->kind == DatabaseTarget::Kind::kPostgresql, c.postgresql);
    if (!c.postgresql) {
      EXPECT_EQ(target->path, c.text);
      continue;
    }
    EXPECT_EQ(target->user, c.user);
    EXPECT_EQ(target->host, c.host);
    EXPECT_EQ(target->port, c.port);
    EXPECT_EQ(target->name, c.name);
  }
}

TEST(DatabaseTarget, RefusesIncompleteAddressesAndPasswords) {
  const struct {
    const char* text;
    const char* reason_holds;
  } cases[] = {
      {"", "empty"},
      {"postgresql://db.example/chain", "USER@HOST"},
      {"postgresql://tech@db.example", "USER@HOST"},
      {"postgresql://tech:secret@db.example/chain", "PGPASSWORD"},
      {"postgresql://tech@db.example:70000/chain", "1 to 65535"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    QString error;
    EXPECT_FALSE(ParseDatabaseTarget(c.text, error));
    EXPECT_TRUE(error.contains(c.reason_holds)) << error.toStdString();
  }
}

TEST(DatabaseTarget, DefaultFollowsTheEnvironment) {
  const struct {
    const char* keldaro_db;
    const char* xdg_data_home;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/srv/fleet.sqlite", "/data", "/home/u", "/srv/fleet.sqlite"},
      {"", "/data", "/home/u", "/data/keldaro/fleet.sqlite"},
      {"", "", "/home/u", "/home/u/.local/share/keldaro/fleet.sqlite"},
  };
  const QByteArray saved_home = qgetenv("HOME");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    qputenv("KELDARO_DB", c.keldaro_db);
    qputenv("XDG_DATA_HOME", c.xdg_data_home);
    qputenv("HOME", c.home);
    EXPECT_EQ(DefaultDatabaseText(), c.expected);
  }
  qunsetenv("KELDARO_DB");
  qunsetenv("XDG_DATA_HOME");
  qputenv("HOME", saved_home);
}

}  // namespace
}  // namespace keldaro::fleet
