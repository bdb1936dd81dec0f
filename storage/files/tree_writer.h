#pragma once
// Writes the files of one run (an import) into folder trees with as few path lookups as the
// job allows: each costs a kernel round trip on Windows (through every file-system filter,
// virus scanners included) and a walk over every component of the path under Wine. The writer
// remembers the folders that exist (created or found in this run), so none is tested twice,
// and what the folders it asked about hold: each such folder is listed once, and later
// questions about names in it are answered from the listing, kept up to date with what the
// run writes and removes (a folder the run created starts with an empty one). A file grows
// under its temporary name (TemporaryName) in its folder and is then renamed over its final
// name; both steps go through the open folder rather than the full path.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/stream.h"

class TTreeWriter {
public:
  TTreeWriter();
  ~TTreeWriter();
  TTreeWriter(const TTreeWriter&) = delete;
  TTreeWriter& operator=(const TTreeWriter&) = delete;

  // Creates the folder and every missing parent, as EnsureFolder does.
  void EnsureFolder(std::string_view folder);
  // Called with each folder the writer is about to create, before it does (a run's record
  // names it ahead); a throw leaves the folder uncreated.
  void OnNewFolder(std::function<void(const std::string&)> hook) { FOnNewFolder = std::move(hook); }
  // What PathAttributes says of path, from the listing of its folder (kFolderAttribute for a
  // folder, 0 for a file, kInvalidAttributes for no such name). Only for names whose folder
  // the run writes into: nobody else is expected to change it meanwhile.
  std::uint32_t Attributes(std::string_view path);
  // Whether path names a file, as IsFile says, from the same listing as Attributes.
  bool IsFile(std::string_view path) { return Attributes(path) == 0; }
  // Deletes a file, as RemoveFile does (a read-only one too).
  void RemoveFile(std::string_view path);
  // Deletes a file or a folder tree, as DeleteTree does (read-only files too).
  void DeleteTree(std::string_view path);

  // One file on its way: written in pieces, then committed. Destroyed without Commit (a
  // failure on the way), it removes its temporary file and leaves the target as it was.
  class TNewFile {
  public:
    ~TNewFile();
    TNewFile(TNewFile&&) noexcept;
    TNewFile& operator=(TNewFile&&) = delete;
    // Throws "%s kann nicht geschrieben werden: %s" naming the target.
    void Write(const void* data, std::size_t size);
    // Renames the complete file over the target; a file that replaces one that was there
    // before the run reaches the disk first. A read-only target is replaced too: whoever
    // commits has backed it up. Throws as Write.
    void Commit();

  private:
    friend class TTreeWriter;
    struct TImpl;
    explicit TNewFile(std::unique_ptr<TImpl> AImpl);
    std::unique_ptr<TImpl> FImpl;
  };
  // Creates target's folder if needed and the temporary file in it. Throws "Datei %s kann
  // nicht angelegt werden: %s" naming the target.
  TNewFile Create(std::string_view target);

  // The whole file in one step.
  void WriteBytes(std::string_view target, std::string_view bytes);

private:
  struct TFolder;
  using TListing = std::unordered_map<std::string, std::uint32_t>;  // PathCaseKey of a name
  TListing& ListingOf(const std::string& folder);
  void Note(std::string_view path, std::uint32_t attributes);
  // The open folder that target lies in; the last few folders written into stay open.
  std::shared_ptr<const TFolder> FolderOf(std::string_view target);
  std::shared_ptr<const TFolder> FindOpen(std::string_view folder);
  // None when the folder cannot be opened for writing into; error says why.
  std::shared_ptr<const TFolder> OpenExisting(const std::string& folder, unsigned long& error);
  void KeepOpen(std::shared_ptr<const TFolder> folder);
  static constexpr std::size_t kOpenFolders = 8;

  std::unordered_set<std::string> FKnown;             // folders that exist
  std::unordered_map<std::string, TListing> FListed;  // folder to its names
  std::unordered_set<std::string> FWritten;           // PathCaseKey of each file written
  std::vector<std::shared_ptr<const TFolder>> FOpen;  // most recently used first
  std::function<void(const std::string&)> FOnNewFolder;
};
