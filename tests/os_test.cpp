// The port layer's paths and file identity, as each system reads them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "os/file.h"
#include "tests/support/temp_dir.h"

namespace px {
namespace {

struct PathCase {
  const char* a;
  const char* b;
  bool same;
};

TEST(OsPaths, SamePathText) {
#ifdef _WIN32
  // Windows folds every letter's case and reads both separators alike.
  const PathCase cases[] = {
      {"C:\\d\\a.txt", "c:\\D\\A.TXT", true},
      {"C:\\d\\a.txt", "C:/d/a.txt", true},
      {"C:\\d\\ä.txt", "C:\\d\\Ä.txt", true},
      {"C:\\d\\a.txt", "C:\\d\\a.txt ", false},
      {"C:\\d\\a.txt", "C:\\d\\b.txt", false},
  };
#else
  const PathCase cases[] = {
      {"/d/a.txt", "/D/A.TXT", true},  // ASCII letters without regard to case
      {"/d/a.txt", "/d\\a.txt", false},
      {"/d/ä.txt", "/d/Ä.txt", false},
      {"/d/a.txt", "/d/b.txt", false},
  };
#endif
  for (const PathCase& c : cases) EXPECT_EQ(os::SamePathText(c.a, c.b), c.same) << c.a << " vs " << c.b;
}

TEST(OsPaths, FolderOf) {
  EXPECT_EQ(os::FolderOf("name.txt"), "");
  EXPECT_EQ(os::FolderOf("dir/name.txt"), "dir/");
#ifdef _WIN32
  EXPECT_EQ(os::FolderOf("C:\\dir\\name.txt"), "C:\\dir\\");
  EXPECT_EQ(os::FolderOf("C:name.txt"), "C:");
  EXPECT_EQ(os::FolderOf("a/b\\name.txt"), "a/b\\");
#else
  EXPECT_EQ(os::FolderOf("dir\\name.txt"), "");
#endif
}

TEST(OsFiles, IdentityIsTheFileNotItsName) {
  test::TempDir dir;
  test::WriteFileBytes(dir.File("a.txt"), "a");
  test::WriteFileBytes(dir.File("b.txt"), "b");
  std::filesystem::create_hard_link(test::FsPath(dir.File("a.txt")), test::FsPath(dir.File("a-link.txt")));
  EXPECT_TRUE(os::SameExistingFile(dir.File("a.txt"), dir.File("a-link.txt")));
  EXPECT_TRUE(os::SameExistingFile(dir.File("a.txt"), dir.Path() + "/./a.txt"));
  EXPECT_FALSE(os::SameExistingFile(dir.File("a.txt"), dir.File("b.txt")));
  EXPECT_FALSE(os::SameExistingFile(dir.File("a.txt"), dir.File("missing.txt")));
}

TEST(OsFiles, TemporaryFilesArePutInPlaceOverReadOnlyTargets) {
  test::TempDir dir;
  const std::string target = dir.File("目标.txt");
  test::WriteFileBytes(target, "old");
  test::SetReadOnly(target);
  std::string temp;
  const int fd = os::CreateTemporary(dir.Path() + os::Separator(), &temp);
  ASSERT_GE(fd, 0);
  // Binary: LF stays LF, and 0x1A is no end of file.
  const std::string bytes = "a\nb\r\n\x1A" "c";
  ASSERT_EQ(os::WriteSome(fd, bytes.data(), bytes.size()), static_cast<int64_t>(bytes.size()));
  ASSERT_TRUE(os::CloseFile(fd));
  ASSERT_TRUE(os::PutInPlace(temp, target));
  EXPECT_EQ(test::ReadFileBytes(target), bytes);
  EXPECT_FALSE(test::FileExists(temp));
}

}  // namespace
}  // namespace px
