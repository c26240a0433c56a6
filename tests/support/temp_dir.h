#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace px::test {

// A UTF-8 path as the C++ library's path (the narrow constructor would read
// the ANSI code page on Windows), and back.
std::filesystem::path FsPath(const std::string& utf8);
std::string Utf8Path(const std::filesystem::path& path);

// A fresh folder in the system's temporary folder ($TMPDIR), removed with
// everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  // The folder, the system's separator and the name.
  std::string File(const std::string& name) const;

 private:
  std::string path_;
};

// Changes the current directory for the lifetime of the object.
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::string& path);
  ~ScopedCurrentDir();
  ScopedCurrentDir(const ScopedCurrentDir&) = delete;
  ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

 private:
  std::string previous_;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// The names in a folder as the system lists them (on Windows a file found
// by another letter case keeps its own name here).
std::vector<std::string> NamesIn(const std::string& folder);
// Read-only for everyone (on Windows, the read-only attribute).
void SetReadOnly(const std::string& path);
bool IsWritable(const std::string& path);

}  // namespace px::test
