// The port layer on POSIX systems.

#include <fcntl.h>
#include <iconv.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "os/file.h"
#include "os/memory.h"
#include "os/pages.h"
#include "os/system.h"

namespace px::os {
namespace {

// The encoding of the locale's texts (the command line, file names), as its
// name says it (LC_ALL, LC_CTYPE or LANG: "zh_CN.GBK"); empty for UTF-8,
// which a name without one (C, POSIX) is taken for. Read from the
// environment, so that the process's own locale stays "C".
const std::string& LocaleCodeset() {
  static const std::string codeset = [] {
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      name = std::getenv(variable);
      if (name != nullptr && *name != '\0') break;
    }
    if (name == nullptr) return std::string();
    std::string_view text(name);
    const size_t dot = text.find('.');
    if (dot == std::string_view::npos) return std::string();
    text = text.substr(dot + 1);
    text = text.substr(0, text.find('@'));
    std::string plain;
    for (char c : text)
      if (c != '-' && c != '_') plain += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (plain == "utf8") return std::string();
    // A name that iconv does not know is read as UTF-8 too.
    const iconv_t cd = ::iconv_open("UTF-8", std::string(text).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string();
    ::iconv_close(cd);
    return std::string(text);
  }();
  return codeset;
}

// `text` in another encoding, strictly; nullopt when any of it does not
// convert.
std::optional<std::string> Recode(std::string_view text, const char* to, const char* from) {
  const iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(text.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(text.data());
  size_t srcLeft = text.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  const bool ok = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) && srcLeft == 0 &&
                  ::iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<size_t>(-1);
  ::iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(out.size() - dstLeft);
  return out;
}

bool ValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    const auto c1 = static_cast<unsigned char>(text[i + 1 < text.size() ? i + 1 : i]);
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F))
      return false;  // overlong, a surrogate, or past U+10FFFF
    i += n;
  }
  return true;
}

// A file name as the system's calls take it, and back.
std::string Native(const std::string& path) {
  if (LocaleCodeset().empty()) return path;
  std::optional<std::string> native = Recode(path, LocaleCodeset().c_str(), "UTF-8");
  return native ? *native : path;
}
std::string FromNative(const std::string& path) {
  if (LocaleCodeset().empty()) return path;
  std::optional<std::string> utf8 = Recode(path, "UTF-8", LocaleCodeset().c_str());
  return utf8 ? *utf8 : path;
}

}  // namespace

std::string NativePath(const std::string& path) { return Native(path); }

bool File::Close() {
  if (fd_ < 0) return true;
  return ::close(std::exchange(fd_, -1)) == 0;
}

File OpenForReading(const std::string& path) {
  // A plain open of a FIFO waits for a writer, perhaps forever.
  return File(::open(Native(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
}

File CreateTemporary(const std::string& folder, std::string* name) {
  const std::string native = Native(folder);
  std::string pattern = native + ".pxtmp-XXXXXX";
  File file(::mkostemp(pattern.data(), O_CLOEXEC));
  if (!file) return file;
  ::fchmod(file.Get(), 0644);
  *name = folder + pattern.substr(native.size());
  return file;
}

File CreateNew(const std::string& path) {
  File file(::open(Native(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (file) ::fchmod(file.Get(), 0644);
  return file;
}

File CreateUnnamed(const std::string& folder) {
  // Unnamed files are given a name by linking /proc/self/fd/N, which needs
  // /proc.
  static const bool usable = ::access("/proc/self/fd", X_OK) == 0;
  if (!usable) {
    errno = ENOTSUP;
    return File();
  }
  File file(::open(folder.empty() ? "." : Native(folder).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644));
  if (file) ::fchmod(file.Get(), 0644);
  return file;
}

bool NameUnnamed(int fd, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, Native(name).c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool SyncFile(int fd) {
  for (;;) {
    if (::fdatasync(fd) == 0) return true;
    if (errno == EINTR) continue;
    // A file system that cannot sync leaves nothing to wait for.
    return errno == EINVAL || errno == ENOTSUP || errno == ENOSYS;
  }
}

File KeepStorage(const std::string& path) {
  return File(::open(Native(path).c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
}

int ReplaceFault(const std::string& path) {
  struct stat st {};
  if (::stat(Native(path).c_str(), &st) != 0) return 0;
  if (S_ISREG(st.st_mode)) return 0;
  return S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
}

bool RegularFileSize(int fd, uint64_t* size) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  if (!S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return false;
  }
  *size = static_cast<uint64_t>(st.st_size);
  return true;
}

int64_t ReadAt(int fd, void* out, size_t length, uint64_t offset) {
  for (;;) {
    ssize_t n = ::pread(fd, out, length, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

int64_t WriteSome(int fd, const void* data, size_t length) {
  for (;;) {
    ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

bool PutInPlace(const std::string& from, const std::string& to) {
  return ::rename(Native(from).c_str(), Native(to).c_str()) == 0;
}

bool RemoveFile(const std::string& path) { return ::unlink(Native(path).c_str()) == 0; }
bool LinkFile(const std::string& existing, const std::string& name) {
  return ::link(Native(existing).c_str(), Native(name).c_str()) == 0;
}
bool RemoveFileNow(const char* path) { return ::unlink(path) == 0; }

bool SameExistingFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (::stat(Native(a).c_str(), &sa) != 0 || ::stat(Native(b).c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string CurrentDirectory() {
  std::vector<char> cwd(4096);
  while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) return {};
    cwd.resize(cwd.size() * 2);
  }
  return FromNative(cwd.data());
}

bool AllowOpenFiles(uint64_t count) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= count) return true;
  const rlim_t wanted = static_cast<rlim_t>(count);
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= wanted ? wanted : limit.rlim_max;
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  return limit.rlim_cur >= wanted;
}

bool IsSeparator(char c) { return c == '/'; }
char Separator() { return '/'; }
bool HasFolder(std::string_view path) { return path.find('/') != std::string_view::npos; }

std::string_view FolderOf(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

bool SamePathText(std::string_view a, std::string_view b) {
  // ASCII letters only, as the file systems that fold case fold them.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

void* MapPages(size_t size) {
  // Mapped at a 2 MB boundary: an unaligned head or tail of a mapping falls
  // back to 4 KB pages.
  const size_t span = size + kHugePage;  // room to move the start to a boundary
  void* p = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(p);
  const uintptr_t aligned = (start + kHugePage - 1) & ~static_cast<uintptr_t>(kHugePage - 1);
  if (aligned > start) ::munmap(p, aligned - start);
  const uintptr_t tail = aligned + size;
  if (start + span > tail) ::munmap(reinterpret_cast<void*>(tail), start + span - tail);
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void UnmapPages(void* p, size_t size) { ::munmap(p, size); }

std::tm UtcCalendar(std::time_t t) {
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  return tm;
}

std::vector<std::string> CommandLineArguments(int argc, char** argv, std::string* refused) {
  std::vector<std::string> words;
  const std::string& codeset = LocaleCodeset();
  for (int i = 0; i < argc; ++i) {
    std::string_view word(argv[i]);
    std::optional<std::string> utf8;
    if (codeset.empty()) {
      if (ValidUtf8(word)) utf8 = std::string(word);
    } else {
      utf8 = Recode(word, "UTF-8", codeset.c_str());
    }
    if (!utf8 && refused->empty())
      *refused = "argument " + std::to_string(i) + " is not " + (codeset.empty() ? "UTF-8" : codeset) +
                 " text, the encoding of the locale";
    words.push_back(utf8 ? std::move(*utf8) : std::string(word));
  }
  return words;
}

void PrepareStandardStreams() {}

namespace {
void (*gInterruptCleanup)() = nullptr;

// Holds in force on every thread; the interrupt that arrived during them
// (the last one); handlers that found no hold and are ending the process.
// Only lock-free atomics, which a handler may use.
std::atomic<int> gHolds{0};
std::atomic<int> gHeldSignal{0};
std::atomic<int> gEnding{0};
thread_local int tHoldDepth = 0;
thread_local sigset_t tMaskBeforeHold;

sigset_t InterruptSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, signal);
  return signals;
}

void CleanUpAndEnd(int signal) {
  const int savedErrno = errno;
  // Left for a hold's end, and announced, before the holds are looked at;
  // a hold is counted before it looks at the announcements, and uncounted
  // before it takes what was left: one side always sees the other.
  gHeldSignal.store(signal);
  gEnding.fetch_add(1);
  if (gHolds.load() > 0) {
    gEnding.fetch_sub(1);
    errno = savedErrno;
    return;
  }
  if (gInterruptCleanup != nullptr) gInterruptCleanup();
  // The signal, blocked while this runs, then ends the process as it would
  // have.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(signal, &standard, nullptr);
  ::raise(signal);
  errno = savedErrno;
}
}  // namespace

void OnInterrupt(void (*cleanup)()) {
  gInterruptCleanup = cleanup;
  struct sigaction action {};
  action.sa_handler = CleanUpAndEnd;
  action.sa_mask = InterruptSignals();
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) != 0) continue;
    if ((previous.sa_flags & SA_SIGINFO) != 0 || previous.sa_handler != SIG_DFL) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

void HoldInterrupts() {
  if (tHoldDepth++ > 0) return;
  const sigset_t signals = InterruptSignals();
  ::pthread_sigmask(SIG_BLOCK, &signals, &tMaskBeforeHold);
  gHolds.fetch_add(1);
  // A handler on another thread that found no hold is ending the process:
  // let it, rather than begin a step it would cut.
  while (gEnding.load() > 0) ::sched_yield();
}

void ReleaseInterrupts() {
  if (--tHoldDepth > 0) return;
  if (gHolds.fetch_sub(1) == 1) {
    // Raised on this thread, where it stays blocked until the mask is
    // restored; then the handler ends the process.
    const int held = gHeldSignal.exchange(0);
    if (held != 0) ::raise(held);
  }
  ::pthread_sigmask(SIG_SETMASK, &tMaskBeforeHold, nullptr);
}

int HeldInterruptForTesting() { return gHeldSignal.load(); }

bool IsConsole(std::FILE* stream) { return stream != nullptr && ::isatty(::fileno(stream)) == 1; }

}  // namespace px::os
