#include "sim/CalcThreads.h"

#include <chrono>

namespace korvan {

namespace {

// Polls that only pause the processor before each yield. A share of a phase usually ends within
// a microsecond of the others, much sooner than a yield comes back, so a short spin keeps the
// barrier latency low; past it the thread gives its core away, as it must when the machine has
// fewer free cores than calculation threads.
constexpr int kSpinPolls = 64;

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Between two polls of a state word.
void PollPause(int& polls) {
    if (++polls < kSpinPolls) {
        CpuRelax();
    } else {
        polls = 0;
        std::this_thread::yield();
    }
}

// Frames follow each other at once in a headless run and a benchmark, so a worker never sleeps
// there; in a window it sleeps in the gap before the next frame is due, and the frame that wakes it
// starts a few microseconds later on its side (the other threads' first waits absorb that).
constexpr std::chrono::microseconds kIdleBeforeSleep{1000};

// The worker says it sleeps before it looks at its state word a last time, and a poster writes the
// state word before it looks whether the worker sleeps (both sequentially consistent): either the
// worker sees the new state or the poster sees it asleep and wakes it. The wait itself returns at
// once when the word has already changed.
void SleepWhileIdle(_DOONECALC& record) {
    record.sleeping.store(true, std::memory_order_seq_cst);
    if (record.state.load(std::memory_order_seq_cst) == kIdle)
        record.state.wait(kIdle, std::memory_order_acquire);
    record.sleeping.store(false, std::memory_order_relaxed);
}

}  // namespace

void CalcThreadMain(_DOONECALC* record, PhaseShare* share) {
    using Clock = std::chrono::steady_clock;
    int polls = 0;
    Clock::time_point idleSince = Clock::now();
    for (;;) {
        const int state = record->state.load(std::memory_order_acquire);
        if (state == kQuit) return;
        if (state != kWorkPosted) {
            PollPause(polls);
            // The clock is read only at the yields, so the spin between them stays short.
            if (polls == 0 && Clock::now() - idleSince >= kIdleBeforeSleep) SleepWhileIdle(*record);
            continue;
        }
        polls = 0;
        share->RunShare(*record);
        // Only "posted" becomes "done": a quit request is never overwritten.
        int expected = kWorkPosted;
        record->state.compare_exchange_strong(expected, kIdle, std::memory_order_release,
                                              std::memory_order_relaxed);
        idleSince = Clock::now();
    }
}

void CalcThreads::Post(_DOONECALC& record, int state) {
    record.state.store(state, std::memory_order_seq_cst);
    if (record.sleeping.load(std::memory_order_seq_cst)) record.state.notify_one();
}

void CalcThreads::Start(int threadCount, PhaseShare& share) {
    Stop();
    count_ = threadCount < 1 ? 1 : threadCount;
    share_ = &share;
    records_ = std::make_unique<_DOONECALC[]>(static_cast<std::size_t>(count_));
    for (int t = 0; t < count_; ++t) {
        _DOONECALC& r = Record(t);
        r.threadIndex = t, r.threadCount = count_, r.passCount = 0;
        r.state.store(kIdle, std::memory_order_relaxed);
        r.pointsPassed.store(0, std::memory_order_relaxed);
    }
    for (int t = 1; t < count_; ++t) Record(t).threadHandle = std::thread(CalcThreadMain, &Record(t), share_);
}

void CalcThreads::Stop() {
    for (int t = 0; t < count_; ++t) {
        _DOONECALC& r = Record(t);
        if (!r.threadHandle.joinable()) continue;
        Post(r, kQuit);
        r.threadHandle.join();
    }
    records_.reset();
    count_ = 0;
}

void CalcThreads::RunFrame() {
    for (int t = 1; t < count_; ++t) Post(Record(t), kWorkPosted);
    share_->RunShare(Record(0));
    int polls = 0;
    for (int t = 1; t < count_; ++t)
        while (Record(t).state.load(std::memory_order_acquire) != kIdle) PollPause(polls);
}

unsigned CalcThreads::Signal(_DOONECALC& record) {
    // Only the owner writes its count.
    const unsigned count = record.pointsPassed.load(std::memory_order_relaxed) + 1;
    record.pointsPassed.store(count, std::memory_order_release);
    return count;
}

unsigned CalcThreads::LeastPassed(int threadCount) {
    unsigned least = Record(0).pointsPassed.load(std::memory_order_acquire);
    for (int t = 1; t < threadCount; ++t) {
        const unsigned passed = Record(t).pointsPassed.load(std::memory_order_acquire);
        if (!Reached(passed, least)) least = passed;
    }
    return least;
}

unsigned CalcThreads::WaitFor(unsigned count, int threadCount) {
    int polls = 0;
    unsigned least;
    while (!Reached(least = LeastPassed(threadCount), count)) PollPause(polls);
    return least;
}

}  // namespace korvan
