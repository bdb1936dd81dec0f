#pragma once
// What Claude Code keeps beside a session's transcript in its configuration folder, each named
// by the transcript: the plan of each slug its lines carry (plans\SLUG.md), its task lists
// (tasks\ID\) and its to-do lists (todos\ID-agent-AGENT.json).
#include <string>
#include <string_view>
#include <vector>

#include "base/stream.h"

// The distinct non-empty "slug" strings of the transcript's lines (top-level keys only), in
// the order first met. Claude gives a session its slug when it first plans and then writes it
// on every line, so the whole transcript is read; only lines that hold the key are looked
// into, and those only up to the key.
std::vector<std::string> ReadTranscriptSlugsFrom(TReadStream& in);
// ReadTranscriptSlugsFrom over a file; throws when the file cannot be opened or read.
std::vector<std::string> ReadTranscriptSlugs(std::string_view transcriptFile);

// The plan file of a slug: "SLUG.md".
std::string PlanFileName(std::string_view slug);

// Whether a file name of the to-do folder is one of the transcript's to-do lists:
// "ID-agent-AGENT.json", the extension's letter case ignored.
bool IsTodoFileOf(std::string_view fileName, std::string_view cliSessionId);
