#include "fleet/database_target.h"

#include <gtest/gtest.h>

namespace keldaro::fleet {
namespace {

TEST(DatabaseTarget, ParsesFilesAndServerAddressesAndRefusesBadOnes) {
  const struct {
    const char* text;
    const char* target;        // the target as its Text() writes it back; null when refused
    const char* reason_holds;  // for a refused one
  } cases[] = {
      {"/tmp/fleet.sqlite", "/tmp/fleet.sqlite", ""},
      {"postgresql://tech@db.example/chain", "postgresql://tech@db.example:5432/chain", ""},
      {"postgresql://tech@10.0.0.5:6543/chain", "postgresql://tech@10.0.0.5:6543/chain", ""},
      {"postgresql://tech@[fe80::1]:5433/chain", "postgresql://tech@fe80::1:5433/chain", ""},
      {"", nullptr, "empty"},
      {"postgresql://db.example/chain", nullptr, "USER@HOST"},
      {"postgresql://tech@db.example", nullptr, "USER@HOST"},
      {"postgresql://tech:secret@db.example/chain", nullptr, "PGPASSWORD"},
      {"postgresql://tech@db.example:70000/chain", nullptr, "1 to 65535"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    QString error;
    const std::optional<DatabaseTarget> target = ParseDatabaseTarget(c.text, error);
    if (c.target == nullptr) {
      EXPECT_FALSE(target);
      EXPECT_TRUE(error.contains(c.reason_holds)) << error.toStdString();
    } else {
      ASSERT_TRUE(target) << error.toStdString();
      EXPECT_EQ(target->Text(), c.target);
    }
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
