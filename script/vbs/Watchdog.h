#pragma once
// Stopping a script from outside. The step budget, the time limit and an interrupt request end
// a run by a ScriptAbort, which is neither a ScriptException nor a std::exception: no
// "On Error Resume Next", no Err.Raise and no catch for host failures can produce or absorb it.
// The evaluator counts statements and loop turns (the steps) and asks the watchdog only every
// so many steps, so an unbounded run costs one comparison per step. How many steps lie between two
// looks follows how long the last ones took (see FollowStepTime).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "script/vbs/ScriptError.h"

namespace korvan::vbs {

struct WatchOptions {
    uint64_t stepBudget = 0;      // 0: no bound
    double timeLimitSeconds = 0;  // 0: no limit
    // Asked each time the limit is reached, with the seconds the script has run so far; true
    // grants another period of the same length. Unset: the run stops at the limit.
    std::function<bool(double elapsedSeconds)> keepWaiting;
    // Polled at least about every hundredth of a second unless one step takes longer; may be set
    // from another thread or a signal handler.
    const std::atomic<bool>* interrupt = nullptr;
};

// Thrown through the evaluator to Interpreter::Run, which turns it into a ScriptError.
struct ScriptAbort {
    StopReason reason;
    int line = -1, column = -1;  // the statement that was running
};

class Watchdog {
  public:
    explicit Watchdog(WatchOptions options);
    // Counts one statement or loop turn; true when Check must run now.
    bool Due() { return ++steps_ >= nextCheck_; }
    // Throws ScriptAbort when the run must stop; otherwise schedules the next check.
    void Check();

  private:
    using Clock = std::chrono::steady_clock;
    // Steps between two looks at the clock and the flag: at most this many, where a step of the
    // interpreter's own takes some tens of nanoseconds, and at first this many, until the clock
    // has said how long a step takes.
    static constexpr uint64_t kMostStepsBetweenChecks = 4096;
    static constexpr uint64_t kFirstStepsBetweenChecks = 16;
    static constexpr double kCheckPeriodSeconds = 0.01;  // the aim between two looks
    void FollowStepTime(Clock::time_point now);
    void ScheduleNextCheck();

    WatchOptions options_;
    uint64_t steps_ = 0;
    uint64_t nextCheck_;
    uint64_t stepsBetweenChecks_ = kFirstStepsBetweenChecks;
    uint64_t stepsAtLastCheck_ = 0;
    Clock::time_point start_;
    Clock::time_point lastCheck_;
    Clock::time_point deadline_;
};

}  // namespace korvan::vbs
