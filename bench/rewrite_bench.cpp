// Throughput of RewriteJsonPaths on a generated ~100 MB transcript, next to a plain copy of the
// same bytes into a new buffer, and of TJsonPathStream on it in the import's pieces of 256 KiB,
// also with the whole transcript made one line; and the cost of the identity mapper at growing
// sizes.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "paths/uPfade.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kProject = "/src/deep-manifest";

// Lines shaped like a real Claude Code transcript: short keys and ids, a project path in "cwd",
// tool inputs naming files below it, and long tool results full of \n, \t and \" escapes.
class TTranscriptGenerator {
public:
  std::string Generate(std::size_t bytes) {
    std::string out;
    out.reserve(bytes + 65536);
    while (out.size() < bytes) {
      const unsigned kind = FRandom() % 10;
      if (kind < 2) {
        UserPrompt(out);
      } else if (kind < 5) {
        AssistantText(out);
      } else if (kind < 7) {
        ToolUse(out);
      } else if (kind < 9) {
        ToolResult(out);
      } else {
        Snapshot(out);
      }
    }
    return out;
  }

private:
  std::string Uuid() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id(36, '-');
    for (std::size_t i = 0; i < id.size(); ++i) {
      if (i != 8 && i != 13 && i != 18 && i != 23) id[i] = kHex[FRandom() % 16];
    }
    return id;
  }

  std::string FilePath() {
    static const char* const kFiles[] = {
        "/src/main.rs",      "/src/lib.rs", "/Cargo.toml", "/README.md", "/tests/manifest_test.rs",
        "/.claude/CLAUDE.md"};
    return std::string(kProject) + kFiles[FRandom() % 6];
  }

  // Prose and code as a JSON string's escaped content.
  std::string Text(std::size_t length) {
    static const char* const kWords[] = {
        "the",         "manifest",   "fn",
        "parse()",     "let",        "mut",
        "self",        "=>",         "Ok(())",
        "cargo",       "test",       "\\\"quoted\\\"",
        "\\n",         "\\n    ",    "\\t",
        "{",           "}",          "/src/deep-manifest/src/lib.rs",
        "Änderung",    "\\u001b[1m", "path",
        "C:\\\\Users", "–",          "error:",
        "warning:",    "=",          "42",
        "struct",      "impl",       "return",
        "match",       "Some(x)",    "None",
        "String",      "Vec<u8>",    "if",
        "else",        "for",        "in",
        "while",       "use",        "crate::manifest;",
        "pub",         "const",      "1.0",
        "version",     "and"};
    std::string text;
    while (text.size() < length) {
      text += kWords[FRandom() % (sizeof kWords / sizeof *kWords)];
      text += ' ';
    }
    return text;
  }

  void Envelope(std::string& out, const char* type) {
    out += "{\"parentUuid\":\"" + Uuid() + "\",\"isSidechain\":false,\"userType\":\"external\",";
    out += "\"cwd\":\"" + std::string(kProject) + "\",\"sessionId\":\"" + FSession +
           "\",\"version\":\"2.0.55\",\"gitBranch\":\"master\",\"type\":\"" + type + "\",";
  }

  void Close(std::string& out) {
    out += ",\"uuid\":\"" + Uuid() + "\",\"timestamp\":\"2025-11-29T15:16:58.435Z\"}\n";
  }

  void UserPrompt(std::string& out) {
    Envelope(out, "user");
    out += "\"message\":{\"role\":\"user\",\"content\":\"" + Text(40 + FRandom() % 400) + "\"}";
    Close(out);
  }

  void AssistantText(std::string& out) {
    Envelope(out, "assistant");
    out +=
        "\"message\":{\"model\":\"claude-opus-4-5-20251101\",\"id\":\"msg_"
        "017wSVRV4d8rvXfyEcAsEKD4\","
        "\"type\":\"message\",\"role\":\"assistant\",\"content\":[{\"type\":\"text\",\"text\":\"" +
        Text(20 + FRandom() % 600) +
        "\"}],\"stop_reason\":null,\"usage\":{\"input_tokens\":1839,\"cache_read_input_tokens\":"
        "23777,\"output_tokens\":3,\"service_tier\":\"standard\"}},\"requestId\":\"req_"
        "011CVcQPk3T\"";
    Close(out);
  }

  void ToolUse(std::string& out) {
    Envelope(out, "assistant");
    out +=
        "\"message\":{\"role\":\"assistant\",\"content\":[{\"type\":\"tool_use\",\"id\":\"toolu_"
        "01" +
        Uuid().substr(0, 20) + "\",\"name\":\"Read\",\"input\":{\"file_path\":\"" + FilePath() +
        "\",\"command\":\"cd " + kProject + " && cargo test\"}}]}";
    Close(out);
  }

  void ToolResult(std::string& out) {
    Envelope(out, "user");
    const std::string path = FilePath();
    const std::string content = Text(200 + FRandom() % 6000);
    out +=
        "\"message\":{\"role\":\"user\",\"content\":[{\"tool_use_id\":\"toolu_01abc\",\"type\":"
        "\"tool_result\",\"content\":\"" +
        content + "\",\"is_error\":false}]},";
    out += "\"toolUseResult\":{\"type\":\"text\",\"file\":{\"filePath\":\"" + path +
           "\",\"content\":\"" + content +
           "\",\"numLines\":120,\"startLine\":1,\"totalLines\":120}}";
    Close(out);
  }

  void Snapshot(std::string& out) {
    out += "{\"type\":\"file-history-snapshot\",\"messageId\":\"" + Uuid() +
           "\",\"snapshot\":{\"trackedFileBackups\":{\"" + FilePath() +
           "\":{\"backupFileName\":\"a1b2c3@v2\",\"version\":2}},\"timestamp\":"
           "\"2025-11-29T15:16:58.437Z\"},\"isSnapshotUpdate\":false}\n";
  }

  std::mt19937 FRandom{20251129};
  std::string FSession = "a7da6a22-facc-4fcd-8bab-f83c87862004";
};

// Wall time and the process's CPU time of one run. The machine may be shared: CPU time does not
// count the turns of other processes, wall time does.
struct TTimes {
  double Wall = 1e30;
  double Cpu = 1e30;
};

template <typename F>
TTimes Timed(F&& run) {
  const auto wall = Clock::now();
  const std::clock_t cpu = std::clock();
  run();
  return {std::chrono::duration<double>(Clock::now() - wall).count(),
          static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC};
}

// The best of five runs, wall and CPU time each. prepare runs before each untimed.
template <typename P, typename F>
TTimes BestOf(P&& prepare, F&& run) {
  TTimes best;
  for (int i = 0; i < 5; ++i) {
    prepare();
    const TTimes t = Timed(run);
    best.Wall = std::min(best.Wall, t.Wall);
    best.Cpu = std::min(best.Cpu, t.Cpu);
  }
  return best;
}

void PrintLine(const char* what, double mb, const TTimes& t, const TTimes* copy = nullptr) {
  std::printf("  %-18s %8.0f %8.0f", what, mb / t.Wall, mb / t.Cpu);
  if (copy) std::printf("   %5.2fx %5.2fx", t.Wall / copy->Wall, t.Cpu / copy->Cpu);
  std::printf("\n");
}

// The text rewritten in pieces of 256 KiB, each a fresh buffer as the import reads them; the
// rewritten pieces go to sink.
template <typename F>
void RewriteInPieces(const std::string& text, const TPathMapper& mapper, F&& sink) {
  constexpr std::size_t kPiece = 256 * 1024;
  TJsonPathStream stream(mapper);
  for (std::size_t at = 0;; at += kPiece) {
    std::string piece = text.substr(at, kPiece);
    if (at + kPiece >= text.size()) {
      sink(stream.WriteLast(std::move(piece)));
      return;
    }
    sink(stream.Write(std::move(piece)));
  }
}

// A plain copy into a new buffer, the rewriting, and the rewriting in pieces, side by side.
void CompareWithCopy(const char* label, const std::string& transcript, const TPathMapper& mapper) {
  const double mb = static_cast<double>(transcript.size()) / 1e6;
  const TTimes copy =
      BestOf([] {},
             [&] {
               auto buffer = std::make_unique_for_overwrite<char[]>(transcript.size());
               std::memcpy(buffer.get(), transcript.data(), transcript.size());
               if (buffer[transcript.size() / 2] != transcript[transcript.size() / 2]) std::abort();
             });
  std::string input;
  std::string output;
  const TTimes rewrite = BestOf(
      [&] {
        output = std::string();
        input = transcript;  // the rewriting takes its text over, so it gets a fresh copy
      },
      [&] { output = RewriteJsonPaths(std::move(input), mapper); });
  std::size_t streamed = 0;
  const TTimes pieces = BestOf([] {},
                               [&] {
                                 RewriteInPieces(transcript, mapper, [&](const std::string& piece) {
                                   streamed += piece.size();
                                 });
                               });
  std::printf("%s\n", label);
  PrintLine("plain copy", mb, copy);
  PrintLine("RewriteJsonPaths", mb, rewrite, &copy);
  PrintLine("in 256 KiB pieces", mb, pieces, &copy);
  if (output == transcript) std::abort();
  std::string joined;
  RewriteInPieces(transcript, mapper, [&](const std::string& piece) { joined += piece; });
  if (joined != output) std::abort();
}

}  // namespace

int main() {
  const std::string transcript = TTranscriptGenerator().Generate(100u << 20);
  const double mb = static_cast<double>(transcript.size()) / 1e6;
  const TPathMapper mapper({TPathRule::Create(kProject, "C:\\src\\deep-manifest")},
                           {.SourceWindows = false});
  const TPathMapper unmatched({TPathRule::Create("/nowhere", "C:\\nowhere")},
                              {.SourceWindows = false});
  const TPathMapper identity({}, {.SourceWindows = false});
  std::printf("transcript: %.1f MB, %zu lines; rule %s -> C:\\src\\deep-manifest\n", mb,
              static_cast<std::size_t>(std::count(transcript.begin(), transcript.end(), '\n')),
              kProject);
  std::printf("best of 5, MB/s by wall time and by CPU time; x: time relative to the copy\n");
  std::printf("  %-18s %8s %8s   %6s %6s\n", "", "wall", "CPU", "wall", "CPU");

  CompareWithCopy("fresh memory for every buffer (each page faulted in):", transcript, mapper);
  std::string oneLine = transcript;
  std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
  CompareWithCopy("the same transcript as one line (its line feeds made blanks):", oneLine, mapper);
#ifdef __GLIBC__
  // Freed memory stays in the heap, so that both write into pages already mapped: what the
  // byte work costs where page faults are cheap.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  CompareWithCopy("memory reused by the allocator (no page faults):", transcript, mapper);
#endif

  std::string input;
  const TTimes scan = BestOf([&] { input = transcript; },
                             [&] { input = RewriteJsonPaths(std::move(input), unmatched); });
  std::printf("scan only (a rule that matches nothing: no output buffer)\n");
  PrintLine("RewriteJsonPaths", mb, scan);

  std::printf("identity mapper: time per call by size\n");
  for (const std::size_t size : {std::size_t{1} << 20, std::size_t{10} << 20, transcript.size()}) {
    input = transcript.substr(0, size);
    // A thousand calls per timing: a single one is shorter than reading the clock.
    const TTimes t = BestOf([] {},
                            [&] {
                              for (int i = 0; i < 1000; ++i)
                                input = RewriteJsonPaths(std::move(input), identity);
                            });
    std::printf("  %6.1f MB: %5.1f ns\n", static_cast<double>(size) / 1e6, t.Wall * 1e6);
  }
  return 0;
}
