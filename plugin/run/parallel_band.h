// Running a band on every core: a filter whose per-pixel section carries
// nothing from one pixel to the next (ParallelPermit) has its rows shared
// among worker threads, each with its own variable block and run state,
// while the host's thread alone calls the host and joins them all before the
// band returns. Everything else runs on the host's thread as before.
#pragma once

#include <cstdint>

namespace tessel {

// The thread setting of this process: 0 (default) lets each band decide
// from the processors and its size; 1 forces one thread; n >= 2 uses n
// threads on every band a filter allows, small ones too. Until it is set,
// the environment variable TESSEL_THREADS gives it.
void setRunThreads(int count);
int runThreadsSetting();

// What runBandOnAllCores returns when no worker could start: the band
// then runs on the host's thread.
constexpr int kBandNotShared = -1;

// Bands with fewer pixels than this stay on one thread unless threads are forced.
constexpr int32_t kParallelBandPixels = 16384;

}  // namespace tessel
