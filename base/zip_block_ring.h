#pragma once
// The blocks of TZipWriter's entries on their way through the deflate pool, oldest first.
// The writer keeps one for its lifetime, so that threads, deflate states and block buffers
// are set up once, not for each entry.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/deflate_pool.h"

namespace zip {

// One block with its place in the archive.
struct TBlockSlot {
  TDeflateJob Job;
  std::size_t Entry = 0;        // in the list being added
  bool First = false;           // the entry's first block
  std::uint64_t Announced = 0;  // what the entry's source announced when it was opened
};

class TBlockRing {
public:
  // AThreads 0: one per processor. Blocks in memory per thread: enough that a thread finds its
  // next block ready while the writer's thread writes one and reads another.
  explicit TBlockRing(unsigned AThreads)
      : FPool(AThreads), FSlots(8 * std::max<std::size_t>(FPool.Threads(), 1)) {}
  ~TBlockRing() { Drain(); }
  TBlockRing(const TBlockRing&) = delete;
  TBlockRing& operator=(const TBlockRing&) = delete;

  bool Full() const { return FInFlight == FSlots.size(); }
  bool Empty() const { return FInFlight == 0; }
  TBlockSlot& NextFree() { return FSlots[(FHead + FInFlight) % FSlots.size()]; }
  void SubmitNextFree() {
    FPool.Submit(NextFree().Job);
    ++FInFlight;
  }
  // For the last block when nothing else is on its way: the writer would only wait for it.
  void RunNextFreeHere() {
    FPool.RunHere(NextFree().Job);
    ++FInFlight;
  }
  // The oldest block, deflated; raises its failure. When it is not done yet, the writer
  // sleeps until the block half the ring ahead is done and then writes the run before it
  // without sleeping again: one wake-up for several blocks, while the pool still has the
  // other half to work on.
  TBlockSlot& TakeOldest() {
    TBlockSlot& slot = FSlots[FHead];
    if (!FPool.Done(slot.Job)) FPool.Await(FSlots[(FHead + FInFlight / 2) % FSlots.size()].Job);
    FHead = (FHead + 1) % FSlots.size();
    --FInFlight;
    FPool.Wait(slot.Job);
    return slot;
  }
  // Waits for every block on its way; their data are not needed, nor their failures.
  void Drain() {
    while (!Empty()) {
      try {
        TakeOldest();
      } catch (...) {
      }
    }
  }

private:
  TDeflatePool FPool;  // first: the slots' count follows from its threads
  std::vector<TBlockSlot> FSlots;
  std::size_t FHead = 0;
  std::size_t FInFlight = 0;
};

}  // namespace zip
