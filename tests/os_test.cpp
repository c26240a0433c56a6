// The port layer's paths, files and big memory, as each system has them.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "os/file.h"
#include "os/memory.h"
#include "tests/support/temp_dir.h"

namespace px {
namespace {

// The common failures in the messages' own language, on both systems; the
// rest in the system's words.
TEST(OsErrors, CommonFailuresAreSaidInChinese) {
  const std::pair<int, const char*> cases[] = {
      {ENOENT, "文件或文件夹不存在"},  {EACCES, "没有权限"},         {EPERM, "没有权限"},
      {EROFS, "文件系统是只读的"},     {ENOSPC, "磁盘空间不足"},     {EISDIR, "这是一个文件夹"},
      {EBUSY, "文件正被其他程序使用"}, {ENAMETOOLONG, "文件名过长"}, {EMFILE, "同时打开的文件太多，超过了系统的限制"},
      {EIO, std::strerror(EIO)},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(os::ErrorText(error), text) << error;
}

struct PathCase {
  const char* a;
  const char* b;
  bool same;
};

TEST(OsPaths, SamePathText) {
#ifdef _WIN32
  // Windows folds every letter's case and reads both separators alike.
  const PathCase cases[] = {
      {"C:\\d\\a.txt", "c:\\D\\A.TXT", true},  {"C:\\d\\a.txt", "C:/d/a.txt", true},
      {"C:\\d\\ä.txt", "C:\\d\\Ä.txt", true},  {"C:\\d\\a.txt", "C:\\d\\a.txt ", false},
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
  os::File file = os::CreateTemporary(dir.Path() + os::Separator(), &temp);
  ASSERT_TRUE(file);
  // Binary: LF stays LF, and 0x1A is no end of file.
  const std::string bytes =
      "a\nb\r\n\x1A"
      "c";
  ASSERT_EQ(os::WriteSome(file.Get(), bytes.data(), bytes.size()), static_cast<int64_t>(bytes.size()));
  ASSERT_TRUE(file.Close());
  EXPECT_FALSE(file);
  ASSERT_TRUE(os::PutInPlace(temp, target));
  EXPECT_EQ(test::ReadFileBytes(target), bytes);
  EXPECT_FALSE(test::FileExists(temp));
}

// Whoever holds a file last closes it, once; letting it go keeps errno, so
// a failure path can drop a file and still report why it failed.
TEST(OsFiles, AFileIsClosedOnceByItsLastOwner) {
  test::TempDir dir;
  const std::string path = dir.File("a.txt");
  test::WriteFileBytes(path, "abc");
  int fd = -1;
  {
    os::File first = os::OpenForReading(path);
    ASSERT_TRUE(first);
    fd = first.Get();
    os::File second = std::move(first);
    EXPECT_FALSE(first);
    os::File third = os::OpenForReading(path);
    ASSERT_TRUE(third);
    third = std::move(second);  // third's own file is closed here, second's kept
    EXPECT_FALSE(second);
    ASSERT_EQ(third.Get(), fd);
    char byte = 0;
    EXPECT_EQ(os::ReadAt(third.Get(), &byte, 1, 1), 1);
    EXPECT_EQ(byte, 'b');
    errno = EDOM;
  }
  EXPECT_EQ(errno, EDOM);
#ifndef _WIN32
  const int flags = ::fcntl(fd, F_GETFD);
  const int error = errno;
  EXPECT_EQ(flags, -1);
  EXPECT_EQ(error, EBADF);
#endif
  // Windows removes no file that is still open for reading.
  EXPECT_TRUE(os::RemoveFile(path));

  errno = 0;
  const os::File missing = os::OpenForReading(path);
  const int why = errno;
  EXPECT_FALSE(missing);
  EXPECT_EQ(why, ENOENT);
}

// Below a megabyte a block comes from the heap, from one on it is mapped in
// whole huge pages, zero-filled; either way every byte asked for is there.
// A split holds its parts open together: the descriptors' soft limit is
// raised for them as far as the hard one allows.
TEST(OsFiles, OpenFilesAreAllowedUpToTheHardLimit) {
#ifdef _WIN32
  EXPECT_TRUE(os::AllowOpenFiles(2000));
#else
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < 256) GTEST_SKIP() << "hard limit below 256";
  rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  EXPECT_TRUE(os::AllowOpenFiles(200));
  rlimit now{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &now), 0);
  EXPECT_EQ(now.rlim_cur, 200u);
  EXPECT_TRUE(os::AllowOpenFiles(100));  // never lowered
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &now), 0);
  EXPECT_EQ(now.rlim_cur, 200u);
  if (saved.rlim_max != RLIM_INFINITY) {
    EXPECT_FALSE(os::AllowOpenFiles(uint64_t{saved.rlim_max} + 1));
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &now), 0);
    EXPECT_EQ(now.rlim_cur, saved.rlim_max);
  }
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
#endif
}

TEST(OsMemory, BigBlocksHoldEveryByteAskedFor) {
  EXPECT_EQ(os::RoundToHugePages(1), os::kHugePage);
  EXPECT_EQ(os::RoundToHugePages(os::kHugePage), os::kHugePage);
  EXPECT_EQ(os::RoundToHugePages(os::kHugePage + 1), 2 * os::kHugePage);
  for (const size_t size :
       {size_t{0}, size_t{100}, os::kMapFrom - 1, os::kMapFrom, os::kHugePage + 1, size_t{9} << 20}) {
    SCOPED_TRACE(size);
    auto* p = static_cast<unsigned char*>(os::AllocateBig(size));
    ASSERT_NE(p, nullptr);
    if (size >= os::kMapFrom) {
      size_t nonZero = 0;
      for (size_t i = 0; i < size; i += 4096) nonZero += p[i] != 0;
      EXPECT_EQ(nonZero, 0u);
#ifndef _WIN32
      // At a huge page's boundary, or its pages could not be huge.
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % os::kHugePage, 0u);
#endif
    }
    if (size > 0) {
      std::memset(p, 0xA5, size);
      EXPECT_EQ(p[size - 1], 0xA5);
    }
    os::FreeBig(p, size);
  }
  os::FreeBig(nullptr, size_t{4} << 20);
}

}  // namespace
}  // namespace px
