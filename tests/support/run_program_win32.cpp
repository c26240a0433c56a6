/*
 * Starts a child process with its output going to two files, waits for it without a time limit,
 * and reads the files back. Quoted makes the one command line Windows takes, and Inheritable opens
 * the handles the child gets. The two file names are fixed, so runs at the same time need
 * different folders.
 */
#include <windows.h>

#include <filesystem>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace px::test {
namespace {

std::wstring Wide(const std::string& utf8) { return FsPath(utf8).wstring(); }

// One argument quoted as CommandLineToArgvW and the C runtime read it back.
std::wstring Quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only before a quote: there each is doubled and one more escapes the
    // quote, so one backslash and a quote become three backslashes and a quote. Elsewhere the run
    // is kept as it was.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  // The closing quote comes next, so a trailing run is doubled; otherwise its last backslash could
  // escape that quote.
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

HANDLE Inheritable(const std::wstring& path, DWORD access, DWORD creation) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, creation,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& cwd) {
  const std::string outPath = cwd + "\\.stdout", errPath = cwd + "\\.stderr";
  ProgramResult result;
  HANDLE in = Inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE out = Inheritable(Wide(outPath), GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = Inheritable(Wide(errPath), GENERIC_WRITE, CREATE_ALWAYS);
  std::wstring commandLine = Quoted(Wide(program));
  for (const std::string& a : args) commandLine += L" " + Quoted(Wide(a));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  const std::wstring folder = Wide(cwd);
  if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, folder.c_str(),
                       &startup, &process)) {
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (::GetExitCodeProcess(process.hProcess, &code)) result.status = static_cast<int>(code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  // Closed before the files are removed: they were opened without FILE_SHARE_DELETE, so an open
  // handle would block the removal.
  for (HANDLE h : {in, out, err}) ::CloseHandle(h);
  result.out = ReadFileBytes(outPath);
  result.err = ReadFileBytes(errPath);
  std::filesystem::remove(FsPath(outPath));
  std::filesystem::remove(FsPath(errPath));
  return result;
}

}  // namespace px::test
