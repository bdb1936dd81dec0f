/*
 * Starts the command-line program once per call and returns its exit code and everything it wrote.
 * The arguments are quoted and joined into one command line, the child writes to two files in a
 * temporary folder through inherited handles, and the files are read after it has ended. The call
 * blocks without a time limit, and a program that cannot be started ends it with an exception.
 */
#include "tests/app/cli_run_win.h"

#include <stdexcept>

#include "system/handle_win.h"
#include "system/wide_win.h"
#include "tests/support/testdata.h"

namespace clitest {
namespace {

// The quoting that CommandLineToArgvW undoes.
std::wstring Quote(const std::string& arg) {
  // An empty argument needs quotes or it would vanish from the command line. Backslashes are
  // special just before a quote: there they are doubled and one more escapes the quote, so a\"b
  // becomes "a\\\"b".
  const std::wstring wide = ToWide(arg);
  if (!wide.empty() && wide.find_first_of(L" \t\"") == std::wstring::npos) return wide;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : wide) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  // Trailing backslashes are doubled, or the last would escape the closing quote.
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

TFileHandle OutputFile(const std::string& path) {
  // TRUE makes the handle inheritable, which the child needs to use it as its output.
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
    TFileHandle out = OutputFile(outPath);
    TFileHandle err = OutputFile(errPath);
    std::wstring commandLine = L"mappenzug-cli.exe";
    for (const auto& arg : args) commandLine += L" " + Quote(arg);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out.Get();
    startup.hStdError = err.Get();
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(ToWide(MZ_CLI_EXE).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                          0, nullptr, nullptr, &startup, &info))
      throw std::runtime_error("cannot start " MZ_CLI_EXE);
    TKernelHandle process(info.hProcess), thread(info.hThread);
    ::WaitForSingleObject(process.Get(), INFINITE);
    ::GetExitCodeProcess(process.Get(), &run.exitCode);
  }
  // The handles were closed with the block above.
  run.out = testsupport::ReadAll(outPath);
  run.err = testsupport::ReadAll(errPath);
  return run;
}

}  // namespace clitest
