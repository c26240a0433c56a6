// The port layer on Windows. Files are opened with CreateFileW (UTF-16
// names) and handed to the C runtime as descriptors in binary mode.

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include "os/file.h"
#include "os/pages.h"
#include "os/system.h"

namespace px::os {
namespace {

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Utf8(const wchar_t* wide, size_t length) {
  if (length == 0) return {};
  const int wn = static_cast<int>(length);
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide, wn, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) ::WideCharToMultiByte(CP_UTF8, 0, wide, wn, out.data(), n, nullptr, nullptr);
  return out;
}

// The errno value of the thread's last Win32 error, so that callers see one
// kind of error number on every system.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return EBUSY;  // in use by another program
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    default:
      return EIO;
  }
}

int FailWithLastError() {
  errno = ErrnoOf(::GetLastError());
  return -1;
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// Hands a handle to the C runtime; the descriptor then owns it.
File Adopt(HANDLE h, int flags) {
  if (h == INVALID_HANDLE_VALUE) {
    FailWithLastError();
    return File();
  }
  File file(::_open_osfhandle(reinterpret_cast<intptr_t>(h), flags | _O_BINARY | _O_NOINHERIT));
  if (!file) {
    ::CloseHandle(h);
    errno = EMFILE;
  }
  return file;
}

bool IsDiskFile(HANDLE h) { return ::GetFileType(h) == FILE_TYPE_DISK; }

}  // namespace

bool File::Close() {
  if (fd_ < 0) return true;
  return ::_close(std::exchange(fd_, -1)) == 0;
}

File OpenForReading(const std::string& path) {
  HANDLE h = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  return Adopt(h, _O_RDONLY);
}

File CreateTemporary(const std::string& folder, std::string* name) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = folder + ".pxtmp-";
    for (int i = 0; i < 6; ++i) candidate += kLetters[random() % (sizeof kLetters - 1)];
    HANDLE h =
        ::CreateFileW(Wide(candidate).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      if (::GetLastError() == ERROR_FILE_EXISTS) continue;
      FailWithLastError();
      return File();
    }
    *name = candidate;
    return Adopt(h, _O_WRONLY);
  }
  errno = EEXIST;
  return File();
}

File CreateNew(const std::string& path) {
  HANDLE h = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  return Adopt(h, _O_WRONLY);
}

// Windows has no files without a name: outputs use named temporary files,
// which a Ctrl-C removes (OnInterrupt) and which a killed process leaves.
File CreateUnnamed(const std::string&) {
  errno = ENOTSUP;
  return File();
}

bool NameUnnamed(int, const std::string&) {
  errno = ENOTSUP;
  return false;
}

bool SyncFile(int) { return true; }

File KeepStorage(const std::string&) {
  errno = ENOTSUP;
  return File();
}

int ReplaceFault(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
  return (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? kNotRegularFile : 0;
}

bool RegularFileSize(int fd, uint64_t* size) {
  HANDLE h = HandleOf(fd);
  LARGE_INTEGER n{};
  if (!IsDiskFile(h)) {
    errno = EINVAL;
    return false;
  }
  if (!::GetFileSizeEx(h, &n)) return FailWithLastError() == 0;
  *size = static_cast<uint64_t>(n.QuadPart);
  return true;
}

int64_t ReadAt(int fd, void* out, size_t length, uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  const DWORD want = length > (1u << 30) ? (1u << 30) : static_cast<DWORD>(length);
  DWORD got = 0;
  if (!::ReadFile(HandleOf(fd), out, want, &got, &at)) {
    if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
    return FailWithLastError();
  }
  return got;
}

int64_t WriteSome(int fd, const void* data, size_t length) {
  const DWORD want = length > (1u << 30) ? (1u << 30) : static_cast<DWORD>(length);
  DWORD done = 0;
  if (!::WriteFile(HandleOf(fd), data, want, &done, nullptr)) return FailWithLastError();
  return done;
}

bool PutInPlace(const std::string& from, const std::string& to) {
  const std::wstring source = Wide(from), target = Wide(to);
  const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (::MoveFileExW(source.c_str(), target.c_str(), flags)) return true;
  // A read-only file is replaced all the same, as the writer always did.
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (::GetLastError() == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_READONLY) != 0 && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    ::SetFileAttributesW(target.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    if (::MoveFileExW(source.c_str(), target.c_str(), flags)) return true;
    ::SetFileAttributesW(target.c_str(), attributes);
  }
  return FailWithLastError() == 0;
}

bool RemoveFile(const std::string& path) { return ::DeleteFileW(Wide(path).c_str()) || FailWithLastError() == 0; }

bool LinkFile(const std::string& existing, const std::string& name) {
  return ::CreateHardLinkW(Wide(name).c_str(), Wide(existing).c_str(), nullptr) || FailWithLastError() == 0;
}

bool RemoveFileNow(const char* path) {
  // The console's control handler runs on a thread of its own, where the
  // usual conversion is safe.
  return RemoveFile(path);
}

bool SameExistingFile(const std::string& a, const std::string& b) {
  // Windows has no inode numbers (stat reports 0 for every file): the
  // volume serial number and the file index name a file.
  auto identify = [](const std::string& path, BY_HANDLE_FILE_INFORMATION* info) {
    HANDLE h = ::CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = ::GetFileInformationByHandle(h, info) != 0;
    ::CloseHandle(h);
    return ok;
  };
  BY_HANDLE_FILE_INFORMATION ia{}, ib{};
  if (!identify(a, &ia) || !identify(b, &ib)) return false;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

// Handles are not so bounded, and the C runtime's descriptors that wrap
// them number 2048 or more.
bool AllowOpenFiles(uint64_t) { return true; }

std::string CurrentDirectory() {
  const DWORD n = ::GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return {};
  std::wstring cwd(n, L'\0');
  const DWORD got = ::GetCurrentDirectoryW(n, cwd.data());
  if (got == 0 || got >= n) return {};
  return Utf8(cwd.data(), got);
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }
char Separator() { return '\\'; }

namespace {
bool HasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}
}  // namespace

bool HasFolder(std::string_view path) { return path.find_first_of("/\\") != std::string_view::npos || HasDrive(path); }

std::string_view FolderOf(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) return path.substr(0, slash + 1);
  return HasDrive(path) ? path.substr(0, 2) : std::string_view();
}

bool SamePathText(std::string_view a, std::string_view b) {
  std::wstring x = Wide(a), y = Wide(b);
  for (wchar_t& c : x)
    if (c == L'/') c = L'\\';
  for (wchar_t& c : y)
    if (c == L'/') c = L'\\';
  if (x.empty() || y.empty()) return a == b;
  // The file system's own folding of letter case, not the user's locale.
  return ::CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(), static_cast<int>(y.size()), TRUE) ==
         CSTR_EQUAL;
}

void* MapPages(size_t size) { return ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE); }

void UnmapPages(void* p, size_t) { ::VirtualFree(p, 0, MEM_RELEASE); }

std::tm UtcCalendar(std::time_t t) {
  std::tm tm{};
  const __time64_t t64 = t;
  ::_gmtime64_s(&tm, &t64);
  return tm;
}

std::vector<std::string> CommandLineArguments(int argc, char** argv, std::string* refused) {
  int n = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &n);
  if (wide == nullptr) return {argv, argv + argc};
  std::vector<std::string> words;
  for (int i = 0; i < n; ++i) {
    const size_t length = std::wcslen(wide[i]);
    // A lone half of a surrogate pair is no character.
    if (length > 0 && refused->empty() &&
        ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide[i], static_cast<int>(length), nullptr, 0, nullptr,
                              nullptr) == 0)
      *refused = "argument " + std::to_string(i) + " is not UTF-16 text";
    words.push_back(Utf8(wide[i], length));
  }
  ::LocalFree(wide);
  return words;
}

std::string NativePath(const std::string& path) { return path; }

namespace {
UINT gConsoleOutputCodePage = 0;
void RestoreConsoleCodePage() { ::SetConsoleOutputCP(gConsoleOutputCodePage); }
}  // namespace

void PrepareStandardStreams() {
  // Text mode would turn LF into CR LF and stop reading at 0x1A.
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  if (!IsConsole(stdout) && !IsConsole(stderr)) return;
  // A console shows the UTF-8 bytes as they are; each stream is flushed
  // whole, so that no character reaches it split in two.
  gConsoleOutputCodePage = ::GetConsoleOutputCP();
  if (::SetConsoleOutputCP(CP_UTF8)) std::atexit(RestoreConsoleCodePage);
  for (std::FILE* stream : {stdout, stderr}) {
    if (!IsConsole(stream)) continue;
    std::setvbuf(stream, nullptr, _IOFBF, 1 << 16);
    HANDLE h = HandleOf(::_fileno(stream));
    DWORD mode = 0;
    if (::GetConsoleMode(h, &mode)) ::SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
}

namespace {
void (*gInterruptCleanup)() = nullptr;

BOOL WINAPI CleanUpOnControl(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
    if (gInterruptCleanup != nullptr) gInterruptCleanup();
  }
  return FALSE;  // the default handling then ends the process
}
}  // namespace

void OnInterrupt(void (*cleanup)()) {
  gInterruptCleanup = cleanup;
  ::SetConsoleCtrlHandler(CleanUpOnControl, TRUE);
}

// The console's Ctrl-C handler runs on a thread of its own, and the
// process ends when it returns: nothing is held back.
void HoldInterrupts() {}
void ReleaseInterrupts() {}
int HeldInterruptForTesting() { return 0; }

bool IsConsole(std::FILE* stream) {
  // isatty is true for the null device as well.
  if (stream == nullptr) return false;
  DWORD mode = 0;
  return ::GetConsoleMode(HandleOf(::_fileno(stream)), &mode) != 0;
}

}  // namespace px::os
