#pragma once
// Raw deflate of independent blocks on a pool of worker threads. A block is deflated on its
// own, primed with the bytes just before it as its dictionary, and ends either in a sync flush
// (more blocks of the same stream follow) or as the stream's final block. Such blocks join
// into one standard raw deflate stream, at the default level as ZIP method 8 stores it, whose
// bytes do not depend on how the threads were scheduled. A stream of one final block without
// dictionary is exactly what a single deflate call over the data gives.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct z_stream_s;

namespace zip {

// What deflate can reach back: the longest useful dictionary.
inline constexpr std::size_t kDeflateWindow = 32 * 1024;
// An entry is deflated in blocks of this size, each a job of its own; shorter blocks would
// cost more in fresh code tables and flush markers than another thread gains.
inline constexpr std::size_t kDeflateBlockSize = 1024 * 1024;

// A raw-deflate zlib stream, made once and reset for each block.
class TRawDeflater {
public:
  TRawDeflater();
  ~TRawDeflater();
  TRawDeflater(const TRawDeflater&) = delete;
  TRawDeflater& operator=(const TRawDeflater&) = delete;

  // Deflates size bytes as described above into out (grown as needed, never shrunk) and
  // returns the number of bytes produced.
  std::size_t DeflateBlock(const unsigned char* in, std::size_t size,
                           const unsigned char* dictionary, std::size_t dictionarySize, bool final,
                           std::vector<unsigned char>& out);

private:
  std::unique_ptr<z_stream_s> FStream;
};

// One block: the caller fills the input, submits it and, after Wait, takes the output.
// Buffers keep their capacity, so a job reused for the next block allocates nothing.
struct TDeflateJob {
  std::vector<unsigned char> In;  // the first Size bytes are the block
  std::size_t Size = 0;
  std::vector<unsigned char> Dictionary;
  bool Final = false;

  std::vector<unsigned char> Out;  // the first OutSize bytes are the deflated block
  std::size_t OutSize = 0;
  std::uint32_t Crc32 = 0;  // of the block's input alone

private:
  friend class TDeflatePool;
  bool FDone = true;
  bool FAwaited = false;  // a thread waits for it: only then is its end signalled
  std::exception_ptr FFailure;
};

class TDeflatePool {
public:
  // AThreads 0: one per processor. When no thread can be started, Submit does the work itself.
  explicit TDeflatePool(unsigned AThreads = 0);
  // Lets the running jobs end; queued ones are dropped. Jobs must outlive the pool.
  ~TDeflatePool();
  TDeflatePool(const TDeflatePool&) = delete;
  TDeflatePool& operator=(const TDeflatePool&) = delete;

  // Queues the job; jobs start in the order they were submitted.
  void Submit(TDeflateJob& job);
  // Does the job on the calling thread, as a pool thread would; Wait then returns at once.
  // For a job that the caller would only wait for: a thread's round trip costs more than a
  // small block.
  void RunHere(TDeflateJob& job);
  // Waits until the job is done and raises its failure, if it had one.
  void Wait(TDeflateJob& job);
  // Waits until the job is done; its failure stays for Wait to raise.
  void Await(TDeflateJob& job);
  bool Done(const TDeflateJob& job);

  std::size_t Threads() const { return FThreads.size(); }

private:
  void Run();
  static void Work(TRawDeflater& deflater, TDeflateJob& job);

  std::mutex FMutex;
  std::condition_variable FWork;
  std::condition_variable FDone;
  std::deque<TDeflateJob*> FQueue;
  bool FStop = false;
  std::unique_ptr<TRawDeflater> FInline;  // for RunHere, made when first needed
  std::vector<std::thread> FThreads;      // last: they start when everything they use exists
};

}  // namespace zip
