#include "base/deflate_pool.h"

#include <zlib.h>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace zip {

TRawDeflater::TRawDeflater() : FStream(std::make_unique<z_stream_s>()) {
  // Window bits -15: raw deflate without zlib header, as ZIP method 8 stores it.
  if (deflateInit2(FStream.get(), Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    throw std::bad_alloc();
}

TRawDeflater::~TRawDeflater() { deflateEnd(FStream.get()); }

std::size_t TRawDeflater::DeflateBlock(const unsigned char* in, std::size_t size,
                                       const unsigned char* dictionary, std::size_t dictionarySize,
                                       bool final, std::vector<unsigned char>& out) {
  z_stream& z = *FStream;
  deflateReset(&z);
  if (dictionarySize > 0 &&
      deflateSetDictionary(&z, dictionary, static_cast<uInt>(dictionarySize)) != Z_OK)
    throw std::logic_error("deflate dictionary refused");
  const std::size_t bound = deflateBound(&z, static_cast<uLong>(size)) + 16;
  if (out.size() < bound) out.resize(bound);
  z.next_in = const_cast<unsigned char*>(in);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  for (;;) {
    const int status = deflate(&z, final ? Z_FINISH : Z_SYNC_FLUSH);
    if (status == Z_STREAM_ERROR) throw std::logic_error("deflate state damaged");
    // A sync flush is complete when room is left over; a finish when the stream ends.
    if (final ? status == Z_STREAM_END : z.avail_out > 0) break;
    const std::size_t used = out.size() - z.avail_out;
    out.resize(out.size() * 2);
    z.next_out = out.data() + used;
    z.avail_out = static_cast<uInt>(out.size() - used);
  }
  return out.size() - z.avail_out;
}

TDeflatePool::TDeflatePool(unsigned AThreads) {
  if (AThreads == 0) AThreads = std::max(1u, std::thread::hardware_concurrency());
  try {
    for (unsigned i = 0; i < AThreads; ++i) FThreads.emplace_back([this] { Run(); });
  } catch (const std::system_error&) {
    // Fewer threads than asked still work; none at all leaves the work to Submit.
  }
}

TDeflatePool::~TDeflatePool() {
  {
    std::lock_guard lock(FMutex);
    FStop = true;
    FQueue.clear();
  }
  FWork.notify_all();
  for (std::thread& t : FThreads) t.join();
}

void TDeflatePool::Work(TRawDeflater& deflater, TDeflateJob& job) {
  job.Crc32 = static_cast<std::uint32_t>(crc32_z(crc32(0, nullptr, 0), job.In.data(), job.Size));
  job.OutSize = deflater.DeflateBlock(job.In.data(), job.Size, job.Dictionary.data(),
                                      job.Dictionary.size(), job.Final, job.Out);
}

void TDeflatePool::RunHere(TDeflateJob& job) {
  job.FFailure = nullptr;
  try {
    if (!FInline) FInline = std::make_unique<TRawDeflater>();
    Work(*FInline, job);
  } catch (...) {
    job.FFailure = std::current_exception();
  }
  job.FDone = true;
}

void TDeflatePool::Submit(TDeflateJob& job) {
  if (FThreads.empty()) {
    RunHere(job);
    return;
  }
  job.FFailure = nullptr;
  {
    std::lock_guard lock(FMutex);
    job.FDone = false;
    FQueue.push_back(&job);
  }
  FWork.notify_one();
}

void TDeflatePool::Wait(TDeflateJob& job) {
  Await(job);
  std::lock_guard lock(FMutex);
  if (job.FFailure) std::rethrow_exception(std::exchange(job.FFailure, nullptr));
}

void TDeflatePool::Await(TDeflateJob& job) {
  std::unique_lock lock(FMutex);
  if (job.FDone) return;
  job.FAwaited = true;
  FDone.wait(lock, [&] { return job.FDone; });
  job.FAwaited = false;
}

bool TDeflatePool::Done(const TDeflateJob& job) {
  std::lock_guard lock(FMutex);
  return job.FDone;
}

// Each thread keeps its own deflate state: setting one up costs more than a small block.
void TDeflatePool::Run() {
  std::unique_ptr<TRawDeflater> deflater;
  std::unique_lock lock(FMutex);
  for (;;) {
    FWork.wait(lock, [this] { return FStop || !FQueue.empty(); });
    if (FStop) return;
    TDeflateJob& job = *FQueue.front();
    FQueue.pop_front();
    lock.unlock();
    std::exception_ptr failure;
    try {
      if (!deflater) deflater = std::make_unique<TRawDeflater>();
      Work(*deflater, job);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    job.FFailure = failure;
    job.FDone = true;
    // A wake-up is a round trip through the system (under Wine through its server, on the
    // same processors), so only a thread that waits for this very job is woken.
    if (job.FAwaited) FDone.notify_all();
  }
}

}  // namespace zip
