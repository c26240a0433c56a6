// Hostile files and interrupted runs: a dictionary path that is not a regular
// file is refused without waiting, and an output that is being written
// leaves nothing behind when the process is ended.

#include <gtest/gtest.h>

#include <fcntl.h>
#ifndef _WIN32
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dict/output_file.h"
#include "dict/string_dict.h"
#include "os/system.h"
#include "runner/job_context.h"
#include "tests/support/dict_fixture.h"
#include "tests/support/scripted_port.h"
#include "tests/support/temp_dir.h"
#include "tests/support/worker.h"

namespace px::test {
namespace {

// Turns unnamed temporary files off for as long as it lives.
class NamedTemporaryFiles {
 public:
  NamedTemporaryFiles() { SetUnnamedTemporaryFilesForTesting(false); }
  ~NamedTemporaryFiles() { SetUnnamedTemporaryFilesForTesting(true); }
  NamedTemporaryFiles(const NamedTemporaryFiles&) = delete;
  NamedTemporaryFiles& operator=(const NamedTemporaryFiles&) = delete;
};

#ifdef _WIN32
TEST(NotARegularFile, IsRefusedAtOnceWithTheDirectorysMessage) {
  GTEST_SKIP() << "FIFOs and symbolic links are POSIX's";
}
#else
// A FIFO without a writer used to make the open wait forever; a directory
// was refused at once. Every path that is not a regular file now gets the
// directory's answer, through a link too.
TEST(NotARegularFile, IsRefusedAtOnceWithTheDirectorysMessage) {
  TempDir dir;
  const std::string fifo = dir.File("fifo.txt");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_EQ(::symlink(fifo.c_str(), dir.File("fifo-link.txt").c_str()), 0);
  std::filesystem::create_directory(dir.File("folder.txt"));
  for (const std::string name : {"fifo.txt", "fifo-link.txt", "folder.txt"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.File(name);
    PXCStringDict dict;
    EXPECT_EQ(dict.LoadFromTXTFileA(path.c_str()), 0u);
    EXPECT_EQ(dict.LoadError(), "不是普通文件：" + path + "\r\n");
  }
}

#endif

TEST(UnnamedTemporaryFile, HasNoNameUntilCommitted) {
  TempDir dir;
  OutputFile out(dir.File("out.txt"));
  if (!out.Unnamed()) GTEST_SKIP() << "this file system has no unnamed files";
  ASSERT_TRUE(out.Write(std::string(3 << 20, 'x')));  // past the buffer: on disk
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{});
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"out.txt"});
  EXPECT_EQ(ReadFileBytes(dir.File("out.txt")).size(), size_t{3} << 20);
}

#ifdef _WIN32
TEST(InterruptedWrite, NamedTemporaryFilesAreRemovedOnInterrupt) {
  GTEST_SKIP() << "signals are POSIX's; on Windows the console's Ctrl-C handler removes them";
}
TEST(InterruptedWrite, UnnamedTemporaryFilesLeaveNothingEvenWhenKilled) {
  GTEST_SKIP() << "Windows has no unnamed files";
}
TEST(InterruptedWrite, OtherHandlersAndIgnoredSignalsAreLeftAlone) { GTEST_SKIP() << "signals are POSIX's"; }
TEST(InterruptedCommit, FunctionZerosTwoOutputsAreReplacedBothOrNeither) { GTEST_SKIP() << "signals are POSIX's"; }
#else
// A child process starts two outputs, writes part of them, tells the parent
// and waits to be ended by `signal`.
void InterruptWhileWriting(const std::string& folder, bool named, int signal) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(ready[0]);
    InstallTemporaryFileCleanup();
    SetUnnamedTemporaryFilesForTesting(!named);
    OutputFile first(folder + "/first.txt", 4096);
    OutputFile second(folder + "/second.txt", 4096);
    const std::string block(100000, 'x');
    if (!first.Write(block) || !second.Write(block) || first.Unnamed() == named) ::_exit(1);
    if (::write(ready[1], "r", 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child could not write";
  ::close(ready[0]);
  if (named) {
    EXPECT_EQ(NamesIn(folder).size(), 2u);  // the two temporary files exist
  }
  ASSERT_EQ(::kill(pid, signal), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // The signal still ends the process as it would have.
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), signal);
}

TEST(InterruptedWrite, NamedTemporaryFilesAreRemovedOnInterrupt) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    InterruptWhileWriting(dir.Path(), true, signal);
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{});
  }
}

TEST(InterruptedWrite, UnnamedTemporaryFilesLeaveNothingEvenWhenKilled) {
  {
    TempDir probe;
    if (!OutputFile(probe.File("x")).Unnamed()) GTEST_SKIP() << "this file system has no unnamed files";
  }
  for (int signal : {SIGINT, SIGKILL}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    InterruptWhileWriting(dir.Path(), false, signal);
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{});
  }
}

// The step of CommitOutputs (see SetCommitHookForTesting) at which the child
// below sends itself a signal, and the signal.
int gSignalStep = 0;
int gSignal = 0;

void SignalAtStep(int step) {
  if (step != gSignalStep) return;
  ::kill(::getpid(), gSignal);
  // Before the renames nothing holds it: it ends the process here.
  if (step < 0)
    for (;;) ::pause();
  // During them this thread blocks it, so the idle thread takes it; wait
  // until its handler has left it for the end of the renames.
  while (os::HeldInterruptForTesting() != gSignal) ::sched_yield();
}

// A process-directed interrupt reaches whichever thread does not block it:
// in a front end there is always another thread than the run's.
TEST(InterruptedCommit, FunctionZerosTwoOutputsAreReplacedBothOrNeither) {
  bool unnamedFiles = false;
  {
    TempDir probe;
    unnamedFiles = OutputFile(probe.File("x")).Unnamed();
  }
  struct Case {
    int step;
    int signal;
    bool named;
    bool replaced;
  };
  const Case cases[] = {
      {-1, SIGTERM, false, false}, {-1, SIGKILL, false, false}, {0, SIGTERM, false, true}, {1, SIGTERM, false, true},
      {1, SIGINT, false, true},    {-1, SIGHUP, true, false},   {0, SIGINT, true, true},   {1, SIGTERM, true, true},
  };
  for (const Case& c : cases) {
    if (!c.named && !unnamedFiles) continue;
    SCOPED_TRACE("step " + std::to_string(c.step) + ", signal " + std::to_string(c.signal) +
                 (c.named ? ", named" : ", unnamed"));
    TempDir dir;
    const std::string source = dir.File("d.txt");
    WriteFileBytes(source, DictBytes({{"b", "2", ""}, {"a", "1", ""}, {"b", "3", ""}}));
    WriteFileBytes(source + ".repeat.txt", "old repeat");
    WriteFileBytes(source + ".sort.txt", "old sort");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      InstallTemporaryFileCleanup();
      SetUnnamedTemporaryFilesForTesting(!c.named);
      gSignalStep = c.step;
      gSignal = c.signal;
      SetCommitHookForTesting(SignalAtStep);
      std::thread([] {
        for (;;) ::pause();
      }).detach();
      ScriptedPort port;
      port.dict01 = source;
      JobContext context;
      context.port = &port;
      RunNow(Worker{"00"}, context);
      ::_exit(3);  // the signal did not end the run
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.signal);
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"d.txt", "d.txt.repeat.txt", "d.txt.sort.txt"}));
    // Both old, or both new: function 00's outputs of these entries.
    for (const auto& [suffix, old] : {std::pair{".repeat.txt", "old repeat"}, std::pair{".sort.txt", "old sort"}}) {
      SCOPED_TRACE(suffix);
      if (!c.replaced) {
        EXPECT_EQ(ReadFileBytes(source + suffix), old);
        continue;
      }
      PXCStringDict written;
      ASSERT_EQ(written.LoadFromTXTFileA((source + suffix).c_str()), 2u);
      EXPECT_EQ(std::string(written[0].eng, written[0].engLength), suffix == std::string(".sort.txt") ? "a" : "b");
    }
  }
}

void OwnHandler(int) {}

TEST(InterruptedWrite, OtherHandlersAndIgnoredSignalsAreLeftAlone) {
  struct sigaction ignore {
  }, own{}, previousHup{}, previousTerm{};
  ignore.sa_handler = SIG_IGN;
  own.sa_handler = OwnHandler;
  ASSERT_EQ(::sigaction(SIGHUP, &ignore, &previousHup), 0);
  ASSERT_EQ(::sigaction(SIGTERM, &own, &previousTerm), 0);
  InstallTemporaryFileCleanup();
  struct sigaction hup {
  }, term{};
  ::sigaction(SIGHUP, nullptr, &hup);
  ::sigaction(SIGTERM, nullptr, &term);
  EXPECT_EQ(hup.sa_handler, SIG_IGN);
  EXPECT_EQ(term.sa_handler, &OwnHandler);
  ::sigaction(SIGHUP, &previousHup, nullptr);
  ::sigaction(SIGTERM, &previousTerm, nullptr);
}

#endif

TEST(NamedTemporaryFile, IsRemovedWhenAbandonedAndRenamedWhenCommitted) {
  NamedTemporaryFiles named;
  TempDir dir;
  {
    OutputFile out(dir.File("out.txt"));
    ASSERT_FALSE(out.Unnamed());
    ASSERT_TRUE(out.Write("abc"));
    ASSERT_EQ(NamesIn(dir.Path()).size(), 1u);
    EXPECT_EQ(NamesIn(dir.Path())[0].rfind(".pxtmp-", 0), 0u);
  }
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{});
  OutputFile out(dir.File("out.txt"));
  ASSERT_TRUE(out.Write("abc"));
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"out.txt"});
  EXPECT_EQ(ReadFileBytes(dir.File("out.txt")), "abc");
}

// Several outputs go in place together: a target taken by a folder stops
// all of them before any replaces its file.
TEST(CommitOutputs, ReplacesNothingUnlessEveryFileCanBePlaced) {
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "unnamed");
    SetUnnamedTemporaryFilesForTesting(!named);
    TempDir dir;
    WriteFileBytes(dir.File("a.txt"), "old a");
    std::filesystem::create_directory(dir.File("b.txt"));
    {
      OutputFile a(dir.File("a.txt"));
      OutputFile b(dir.File("b.txt"));
      ASSERT_TRUE(a.Write("new a"));
      ASSERT_TRUE(b.Write("new b"));
      OutputFile* files[] = {&a, &b};
      CommitResult result = CommitOutputs(files);
      EXPECT_FALSE(result.ok);
      EXPECT_EQ(result.failed, 1u);
      EXPECT_EQ(result.placed, 0u);
      EXPECT_EQ(b.ErrorNumber(), EISDIR);
    }
    EXPECT_EQ(ReadFileBytes(dir.File("a.txt")), "old a");
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"a.txt", "b.txt"}));
    SetUnnamedTemporaryFilesForTesting(true);
  }
}

}  // namespace
}  // namespace px::test
