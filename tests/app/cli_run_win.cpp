/*
 * Starts the command line program as a child process and catches its output in files. RunCli
 * blocks until the end and returns the exit code and both streams; TRunningCli leaves the program
 * running, so that a test can poll its standard error, press Ctrl+C, suspend it and finally
 * collect the result. Both build the command line with the same quoting and pass inheritable file
 * handles as the standard streams. The files of a running program are read through ReadShared,
 * which tolerates the program's open write handles.
 */
#include "tests/app/cli_run_win.h"

#include <winternl.h>

#include <stdexcept>

#include "system/handle_win.h"
#include "system/wide_win.h"
#include "tests/support/test_helpers.h"

// Declared here because winternl.h does not. They act on all threads of a process at once, which
// Hold needs.
extern "C" NTSTATUS NTAPI NtSuspendProcess(HANDLE process);
extern "C" NTSTATUS NTAPI NtResumeProcess(HANDLE process);

namespace clitest {
namespace {

// The quoting that CommandLineToArgvW undoes.
std::wstring Quote(const std::string& arg) {
  const std::wstring wide = ToWide(arg);
  // An empty argument must be quoted, or it would vanish from the command line. Backslashes alone
  // need no quoting.
  if (!wide.empty() && wide.find_first_of(L" \t\"") == std::wstring::npos) return wide;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : wide) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only before a quote: there they are doubled and one more escapes the
    // quote, so a\"b becomes "a\\\"b". Before any other character they stay as counted.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

std::wstring CommandLine(const std::vector<std::string>& args) {
  // The first word becomes argv[0]; the executable itself is named separately in CreateProcessW.
  std::wstring commandLine = L"mappenzug-cli.exe";
  for (const auto& arg : args) commandLine += L" " + Quote(arg);
  return commandLine;
}

TFileHandle OutputFile(const std::string& path) {
  // The TRUE makes the handle inheritable; without it the child could not write through it. Read
  // sharing lets ReadShared open the file meanwhile.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return TFileHandle(::CreateFileW(ToWide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

// Runs the program with the test process's environment; its output goes to files, so that
// neither stream can fill up and block it.
TRun RunCli(const std::vector<std::string>& args) {
  testsupport::TempDir temp;
  const std::string outPath = temp.Str() + "\\out.txt";
  const std::string errPath = temp.Str() + "\\err.txt";
  TRun run;
  {
    // The inner block closes this process's write handles before the files are read below.
    TFileHandle out = OutputFile(outPath);
    TFileHandle err = OutputFile(errPath);
    // A named, writable string, because CreateProcessW may change the buffer it is given.
    std::wstring commandLine = CommandLine(args);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out.Get();
    startup.hStdError = err.Get();
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(ToWide(MZ_CLI_EXE).c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                          nullptr, nullptr, &startup, &info))
      throw std::runtime_error("cannot start " MZ_CLI_EXE);
    TKernelHandle process(info.hProcess), thread(info.hThread);
    ::WaitForSingleObject(process.Get(), INFINITE);
    ::GetExitCodeProcess(process.Get(), &run.exitCode);
  }
  run.out = testsupport::ReadAll(outPath);
  run.err = testsupport::ReadAll(errPath);
  return run;
}

namespace {

std::string UniqueFolder() {
  static int count = 0;
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  // The process id keeps test processes apart, the counter the programs started within one of
  // them.
  const std::string dir = FromWide(temp) + "mz-cli-" + std::to_string(::GetCurrentProcessId()) +
                          "-" + std::to_string(++count);
  ::CreateDirectoryW(ToWide(dir).c_str(), nullptr);
  return dir;
}

std::string ReadShared(const std::string& path) {
  // Write sharing is needed as long as the program has the file open for writing. A file that
  // cannot be opened reads as empty.
  TFileHandle file(::CreateFileW(ToWide(path).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                 nullptr));
  std::string bytes;
  if (!file.Valid()) return bytes;
  char chunk[4096];
  DWORD got = 0;
  while (::ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr) && got > 0)
    bytes.append(chunk, got);
  return bytes;
}

}  // namespace

TRunningCli::TRunningCli(const std::vector<std::string>& AArgs)
    : FDir(UniqueFolder()), FOutPath(FDir + "\\out.txt"), FErrPath(FDir + "\\err.txt") {
  TFileHandle out = OutputFile(FOutPath);
  TFileHandle err = OutputFile(FErrPath);
  std::wstring commandLine = CommandLine(AArgs);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  // Hides the window of the new console.
  startup.wShowWindow = SW_HIDE;
  startup.hStdInput = nullptr;
  startup.hStdOutput = out.Get();
  startup.hStdError = err.Get();
  PROCESS_INFORMATION info{};
  // A console of its own: the one that Ctrl+C is pressed in. (Wine 8.0 delivers no
  // CTRL_BREAK_EVENT and no event to another process group.) A child inherits whether Ctrl+C
  // is ignored, which an earlier press set here.
  ::SetConsoleCtrlHandler(nullptr, FALSE);
  if (!::CreateProcessW(ToWide(MZ_CLI_EXE).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_NEW_CONSOLE, nullptr, nullptr, &startup, &info))
    throw std::runtime_error("cannot start " MZ_CLI_EXE);
  ::CloseHandle(info.hThread);
  // The raw handle is owned from here on and closed in the destructor.
  FProcess = info.hProcess;
  FProcessId = info.dwProcessId;
}

// A program still alive is ended and waited for first, as its open files could not be deleted.
TRunningCli::~TRunningCli() {
  if (FProcess) {
    if (::WaitForSingleObject(FProcess, 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(FProcess, 99);
      ::WaitForSingleObject(FProcess, 10000);
    }
    ::CloseHandle(FProcess);
  }
  ::DeleteFileW(ToWide(FOutPath).c_str());
  ::DeleteFileW(ToWide(FErrPath).c_str());
  ::RemoveDirectoryW(ToWide(FDir).c_str());
}

bool TRunningCli::WaitForErr(const std::string& text, DWORD timeoutMs) const {
  const ULONGLONG end = ::GetTickCount64() + timeoutMs;
  while (ReadShared(FErrPath).find(text) == std::string::npos) {
    // A program that has ended will write no more, so the wait stops early instead of using up the
    // timeout.
    if (::GetTickCount64() > end || ::WaitForSingleObject(FProcess, 0) != WAIT_TIMEOUT)
      return false;
    ::Sleep(5);
  }
  return true;
}

std::string TRunningCli::PressCtrlC() const {
  // The press reaches every process of the console, this one too while it is joined; the
  // event may arrive after the console is left again, so the ignoring stays.
  ::SetConsoleCtrlHandler(nullptr, TRUE);
  ::FreeConsole();
  // A process can be attached to one console at most, hence the FreeConsole before.
  if (!::AttachConsole(FProcessId))
    return "AttachConsole failed with error " + std::to_string(::GetLastError());
  const BOOL sent = ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  // Saved at once, because FreeConsole may overwrite the last error.
  const DWORD error = ::GetLastError();
  ::FreeConsole();
  if (!sent) return "GenerateConsoleCtrlEvent failed with error " + std::to_string(error);
  return "";
}

void TRunningCli::Hold(bool held) const {
  const NTSTATUS status = held ? ::NtSuspendProcess(FProcess) : ::NtResumeProcess(FProcess);
  // Negative NTSTATUS values are the failures.
  if (status < 0) throw std::runtime_error("cannot hold or resume " MZ_CLI_EXE);
}

TRun TRunningCli::Wait(DWORD timeoutMs) {
  TRun run;
  // A timeout of 0 kills a running program at once. Termination is asynchronous, so the wait that
  // follows is needed before the exit code and files are read.
  if (::WaitForSingleObject(FProcess, timeoutMs) != WAIT_OBJECT_0) ::TerminateProcess(FProcess, 99);
  ::WaitForSingleObject(FProcess, INFINITE);
  ::GetExitCodeProcess(FProcess, &run.exitCode);
  run.out = ReadShared(FOutPath);
  run.err = ReadShared(FErrPath);
  return run;
}

}  // namespace clitest
