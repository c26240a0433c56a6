#pragma once
// The rest of what the core and pxdict take from the system: the calendar,
// the console and the command line.

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace px::os {

// The calendar fields of a UTC time (thread-safe gmtime).
std::tm UtcCalendar(std::time_t t);

// The program's arguments as UTF-8, the program's name first. On Windows
// they come from the UTF-16 command line, never the ANSI code page; on POSIX
// they are read in the locale's encoding (the codeset that LC_ALL, LC_CTYPE
// or LANG names; UTF-8 when none does). A word that does not decode sets
// *refused to a line that says which (English, as the usage messages), and
// is kept as it came; *refused stays empty otherwise.
std::vector<std::string> CommandLineArguments(int argc, char** argv, std::string* refused);

// Standard streams in binary mode, and a console that shows UTF-8; called
// once at the start of a front end.
void PrepareStandardStreams();

// Calls `cleanup` when the user interrupts the process (Ctrl-C, and on
// POSIX also SIGTERM and SIGHUP), before the process ends as it would have.
// Interrupts that are ignored or already handled are left alone. `cleanup`
// runs in a signal handler (POSIX) or on a thread of its own (Windows): it
// may only use atomics and RemoveFileNow.
void OnInterrupt(void (*cleanup)());

// Holds back the interrupts of OnInterrupt while a step runs that must not
// be cut in two, such as putting several files in place: they are blocked on
// the calling thread, and one that a handler takes on another thread is
// acted on when the last hold ends. Holds nest. An interrupt whose handling
// has already begun is let end the process first. On Windows this holds
// nothing: a Ctrl-C is handled as before.
void HoldInterrupts();
void ReleaseInterrupts();
// The interrupt that a handler left for the holds' end, or 0: for tests.
int HeldInterruptForTesting();
class InterruptsHeld {
 public:
  InterruptsHeld() { HoldInterrupts(); }
  ~InterruptsHeld() { ReleaseInterrupts(); }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

// True when the stream is an interactive console or terminal (the null
// device is none).
bool IsConsole(std::FILE* stream);

}  // namespace px::os
