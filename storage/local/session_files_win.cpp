/*
 * Connects a transcript file on disk to the slug scan, which reads streams.
 */
#include "storage/files/file_stream.h"
#include "storage/local/session_files.h"

std::vector<std::string> ReadTranscriptSlugs(std::string_view transcriptFile) {
  TFileInputStream in(transcriptFile);
  return ReadTranscriptSlugsFrom(in);
}
