/*
 * Checks that statfs magic numbers map to the names of remote filesystems and that the embedded
 * Jet-provider database refuses a folder on such a filesystem. NetworkDatabaseTest mounts
 * appDir()/local at appDir()/remote with bindfs in SetUp and unmounts it in TearDown. Opening
 * there fails with a Connection error and creates no file unless VESK_ALLOW_NETWORK_DB is "1";
 * once it is set, the file is created and appears in the local folder behind the mount.
 */
#include "db/sqlite/network_filesystem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "db/connection.h"
#include "db/db_backend_fixture.h"
#include "support/scoped_env.h"

namespace vesk::test {
namespace {

namespace fs = std::filesystem;
using db::ErrorCategory;

// A nullptr name means NetworkFilesystemName must return an empty optional. For remote ones,
// value_or("local") turns an unexpected empty result into a readable mismatch.
TEST(NetworkFilesystem, MagicNumbersNameTheRemoteOnes) {
  struct {
    unsigned long magic;
    const char* name;  // nullptr: local
  } cases[] = {
      {0x6969, "nfs"},       {0xFF534D42, "cifs"}, {0xFE534D42, "smb2"},   {0x517B, "smbfs"},
      {0x65735546, "fuse"},  {0x01021997, "9p"},   {0x00C36400, "ceph"},   {0xEF53, nullptr},
      {0x01021994, nullptr},  // tmpfs
      {0x794C7630, nullptr},  // overlayfs of containers
      {0x9123683E, nullptr},  // btrfs
      {0x58465342, nullptr},  // xfs
  };
  for (const auto& c : cases) {
    const auto name = db::NetworkFilesystemName(c.magic);
    if (c.name) {
      EXPECT_EQ(name.value_or("local"), c.name) << std::hex << c.magic;
    } else {
      EXPECT_FALSE(name) << std::hex << c.magic;
    }
  }
}

// A FUSE mount of a local folder (bindfs) stands in for sshfs and the other
// remote filesystems: statfs reports it the same way. Mounting needs root and
// /dev/fuse, which CI has.
class NetworkDatabaseTest : public AppDirTest {
 protected:
  void SetUp() override {
    AppDirTest::SetUp();
    if (::geteuid() != 0 || !fs::exists("/dev/fuse") || std::system("command -v bindfs >/dev/null") != 0)
      GTEST_SKIP() << "mounting a FUSE filesystem needs root, /dev/fuse and bindfs";
    mount_ = appDir() / "remote";
    fs::create_directories(appDir() / "local");
    fs::create_directories(mount_);
    const std::string cmd = "bindfs '" + (appDir() / "local").string() + "' '" + mount_.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    // Set only once bindfs has succeeded, so TearDown does not unmount after a skip or a failed
    // mount.
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) std::system(("umount '" + mount_.string() + "'").c_str());
    AppDirTest::TearDown();
  }

  fs::path mount_;
  bool mounted_ = false;
};

TEST_F(NetworkDatabaseTest, TheEmbeddedDatabaseRefusesANetworkFolderUnlessAllowed) {
  // Neither base.mdb nor the system folder exists yet, so the check has to give an answer for
  // paths that are not yet created.
  EXPECT_FALSE(db::NetworkFilesystemOf((appDir() / "local" / "base.mdb").string()));
  EXPECT_EQ(db::NetworkFilesystemOf((mount_ / "system" / "base.mdb").string()).value_or("local"), "fuse");

  const fs::path file = mount_ / "system" / "base.mdb";
  const std::string connection = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file.string();
  {
    // nullptr unsets the variable for this block only.
    ScopedEnv unset("VESK_ALLOW_NETWORK_DB", nullptr);
    TADOConnection conn(connection);
    EXPECT_TRUE(FailsWith([&] { conn.Open(); }, ErrorCategory::Connection,
                          "is on a network filesystem (fuse); the embedded database is for one machine"));
    EXPECT_FALSE(fs::exists(file)) << "nothing is created on the refused folder";
  }
  ScopedEnv allow("VESK_ALLOW_NETWORK_DB", "1");
  TADOConnection conn(connection);
  ASSERT_TRUE(Succeeds([&] { conn.Open(); }));
  EXPECT_TRUE(Succeeds([&] { conn.Execute("create table t (a int)"); }));
  // The file written through the mount shows up in the local folder, so the write went through
  // bindfs.
  EXPECT_TRUE(fs::exists(appDir() / "local" / "system" / "base.mdb"));
}

}  // namespace
}  // namespace vesk::test
