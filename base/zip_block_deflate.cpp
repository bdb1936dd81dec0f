#include "base/zip_block_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "base/deflate_pool.h"

namespace zip {
namespace {

// After a sync flush the stream is byte-aligned; these two bytes are an empty final block
// with fixed codes, the same that zlib writes for a finish without input.
constexpr unsigned char kEmptyFinalBlock[] = {0x03, 0x00};

}  // namespace

// One block of input, its deflate state and its output.
class TBlockDeflater::TBlock {
public:
  TBlock() : in_(kBlockSize) {}

  // Reads a block's worth; fewer bytes mean that the source has ended.
  std::size_t Fill(TReadStream& source) {
    size_ = 0;
    while (size_ < in_.size()) {
      const std::size_t n = source.Read(in_.data() + size_, in_.size() - size_);
      if (n == 0) break;
      size_ += n;
    }
    return size_;
  }

  // Deflates the block as the continuation of the data whose last bytes are the dictionary.
  void Compress(const unsigned char* dictionary, std::size_t dictionarySize) {
    outSize_ = deflater_.DeflateBlock(in_.data(), size_, dictionary, dictionarySize, false, out_);
  }

  const unsigned char* Data() const { return in_.data(); }
  std::size_t Size() const { return size_; }
  const unsigned char* Tail() const { return in_.data() + size_ - TailSize(); }
  std::size_t TailSize() const { return std::min(size_, kDeflateWindow); }
  const unsigned char* Output() const { return out_.data(); }
  std::size_t OutputSize() const { return outSize_; }

private:
  TRawDeflater deflater_;
  std::vector<unsigned char> in_;
  std::size_t size_ = 0;
  std::vector<unsigned char> out_;
  std::size_t outSize_ = 0;
};

// The second thread: started once and kept, since starting a thread per block pair costs
// more than a little under Wine. It runs one job at a time; its failure is raised by Wait.
class TBlockDeflater::THelper {
public:
  THelper() : thread_([this] { Run(); }) {}
  ~THelper() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  THelper(const THelper&) = delete;
  THelper& operator=(const THelper&) = delete;

  void Start(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      job_ = std::move(job);
    }
    wake_.notify_all();
  }

  void Wait() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return !job_; });
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }
  void WaitIgnoringFailure() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return !job_; });
    failure_ = nullptr;
  }

private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || job_; });
      if (stop_) return;
      lock.unlock();
      std::exception_ptr failure;
      try {
        job_();
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      failure_ = failure;
      job_ = nullptr;
      done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::function<void()> job_;  // set while a job is to run or running
  std::exception_ptr failure_;
  bool stop_ = false;
  std::thread thread_;  // last: starts when everything it uses exists
};

TBlockDeflater::TBlockDeflater()
    : first_(std::make_unique<TBlock>()), second_(std::make_unique<TBlock>()) {}

TBlockDeflater::~TBlockDeflater() = default;

// On a single processor, or when no thread can be had, both blocks are deflated here, with
// the same result.
TBlockDeflater::THelper* TBlockDeflater::Helper() {
  if (!helper_ && !noHelper_) {
    try {
      if (std::thread::hardware_concurrency() != 1) helper_ = std::make_unique<THelper>();
    } catch (const std::system_error&) {
    }
    noHelper_ = !helper_;
  }
  return helper_.get();
}

// Blocks go in pairs: while this thread deflates the first, a second thread deflates the
// second, primed with the first's tail. A dictionary must be the bytes just before its block,
// and it is: a pair follows only a pair whose last block was full.
TBlockDeflater::TResult TBlockDeflater::Deflate(TReadStream& source, TOutputStream& out) {
  TResult result;
  uLong crc = crc32(0, nullptr, 0);
  std::vector<unsigned char> before;  // the window of data before the current pair
  for (;;) {
    const std::size_t a = first_->Fill(source);
    if (a == 0) break;
    const std::size_t b = a == kBlockSize ? second_->Fill(source) : 0;
    crc = crc32_z(crc, first_->Data(), a);
    crc = crc32_z(crc, second_->Data(), b);
    result.UncompressedSize += a + b;
    if (b > 0 && Helper()) {
      helper_->Start([this] { second_->Compress(first_->Tail(), first_->TailSize()); });
      try {
        first_->Compress(before.data(), before.size());
      } catch (...) {
        helper_->WaitIgnoringFailure();  // the second block must not outlive this call
        throw;
      }
      helper_->Wait();
    } else {
      first_->Compress(before.data(), before.size());
      if (b > 0) second_->Compress(first_->Tail(), first_->TailSize());
    }
    for (const TBlock* block : {first_.get(), second_.get()}) {
      if (block == second_.get() && b == 0) break;
      out.Write(block->Output(), block->OutputSize());
      result.CompressedSize += block->OutputSize();
    }
    if (b < kBlockSize) break;
    before.assign(second_->Tail(), second_->Tail() + second_->TailSize());
  }
  out.Write(kEmptyFinalBlock, sizeof kEmptyFinalBlock);
  result.CompressedSize += sizeof kEmptyFinalBlock;
  result.Crc32 = static_cast<std::uint32_t>(crc);
  return result;
}

}  // namespace zip
