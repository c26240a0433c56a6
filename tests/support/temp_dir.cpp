/*
 * File helpers for the tests, all taking and returning UTF-8 strings and converting to the
 * library's path type at the call. Two guard objects undo their effect on destruction: one deletes
 * its folder, the other restores the current directory. When both are used together, the directory
 * guard should end first, as Windows does not remove a folder that is some process's current
 * directory.
 */
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "os/file.h"

namespace px::test {

std::filesystem::path FsPath(const std::string& utf8) {
  // Not the narrow constructor: on Windows it would read the ANSI code page.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Path(const std::filesystem::path& path) {
  const std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

TempDir::TempDir() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "pxdict-test-";
    for (int i = 0; i < 8; ++i) name += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
    // Returns false when the name is already taken, and the loop tries another. Other errors throw
    // at once.
    if (std::filesystem::create_directory(base / name)) {
      path_ = Utf8Path(base / name);
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(FsPath(path_), ignored);
}

std::string TempDir::File(const std::string& name) const { return path_ + os::Separator() + name; }

// The old directory is read in the initializer, before the body changes it.
ScopedCurrentDir::ScopedCurrentDir(const std::string& path) : previous_(Utf8Path(std::filesystem::current_path())) {
  std::filesystem::current_path(FsPath(path));
}

ScopedCurrentDir::~ScopedCurrentDir() {
  std::error_code ignored;
  std::filesystem::current_path(FsPath(previous_), ignored);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  // A file that cannot be opened reads as an empty string, so a test for emptiness does not prove
  // that the file exists.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  // Earlier contents are dropped, and binary mode keeps CR LF as given on Windows.
  std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool FileExists(const std::string& path) { return std::filesystem::exists(FsPath(path)); }

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(FsPath(folder)))
    names.push_back(Utf8Path(item.path().filename()));
  // The iteration order is unspecified, so sorting makes comparisons repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

void SetReadOnly(const std::string& path) {
  // On Windows the C++ library maps this to the read-only attribute.
  std::filesystem::permissions(FsPath(path), std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                 std::filesystem::perms::others_read);
}

bool IsWritable(const std::string& path) {
  // Looks at the owner's write bit only and does not try to open the file.
  return (std::filesystem::status(FsPath(path)).permissions() & std::filesystem::perms::owner_write) !=
         std::filesystem::perms::none;
}

}  // namespace px::test
