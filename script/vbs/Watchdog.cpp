#include "script/vbs/Watchdog.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace korvan::vbs {

std::string DescribeStop(StopReason reason, double timeLimitSeconds) {
    switch (reason) {
        case StopReason::StepBudget:
            return "Script ran longer than its step budget";
        case StopReason::TimeLimit: {
            char text[96];
            std::snprintf(text, sizeof text, "Script ran longer than its time limit of %g s",
                          timeLimitSeconds);
            return text;
        }
        case StopReason::Interrupted:
            return "Script interrupted";
        case StopReason::None:
            break;
    }
    return {};
}

Watchdog::Watchdog(WatchOptions options)
    : options_(std::move(options)), start_(Clock::now()), lastCheck_(start_) {
    deadline_ = start_ + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(std::max(0.0, options_.timeLimitSeconds)));
    ScheduleNextCheck();
}

void Watchdog::ScheduleNextCheck() {
    const bool watched = options_.timeLimitSeconds > 0 || options_.interrupt;
    nextCheck_ = watched ? steps_ + stepsBetweenChecks_ : std::numeric_limits<uint64_t>::max();
    if (options_.stepBudget) nextCheck_ = std::min(nextCheck_, options_.stepBudget + 1);
}

void Watchdog::Check() {
    if (options_.stepBudget && steps_ > options_.stepBudget) throw ScriptAbort{StopReason::StepBudget};
    if (options_.interrupt && options_.interrupt->load(std::memory_order_relaxed))
        throw ScriptAbort{StopReason::Interrupted};
    if (options_.timeLimitSeconds > 0 || options_.interrupt) {
        const Clock::time_point now = Clock::now();
        FollowStepTime(now);
        if (options_.timeLimitSeconds > 0 && now >= deadline_) {
            const double elapsed = std::chrono::duration<double>(now - start_).count();
            if (!options_.keepWaiting || !options_.keepWaiting(elapsed))
                throw ScriptAbort{StopReason::TimeLimit};
            // The question may have taken a while: the new period starts when it was answered.
            lastCheck_ = Clock::now();
            deadline_ = lastCheck_ + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(options_.timeLimitSeconds));
        }
    }
    ScheduleNextCheck();
}

// A step may be a call into the host that takes milliseconds (a body created in a scene writes two
// backups of the whole scene), and a loop of such calls looked at every few thousand steps ran
// minutes past a limit of seconds. So the steps until the next look are those that take about
// kCheckPeriodSeconds at the pace of the last ones, from one to kMostStepsBetweenChecks. The
// interval shrinks at once but at most doubles per look: a few cheap steps (an assignment, a Next)
// between two slow calls must not stretch it to hundreds of slow calls.
void Watchdog::FollowStepTime(Clock::time_point now) {
    const double seconds = std::chrono::duration<double>(now - lastCheck_).count();
    const auto steps = static_cast<double>(steps_ - stepsAtLastCheck_);
    lastCheck_ = now, stepsAtLastCheck_ = steps_;
    const double most = static_cast<double>(kMostStepsBetweenChecks);
    const double paced = seconds > 0 ? steps * kCheckPeriodSeconds / seconds : most;
    const double longest = std::min(most, 2.0 * static_cast<double>(stepsBetweenChecks_));
    stepsBetweenChecks_ = static_cast<uint64_t>(std::clamp(paced, 1.0, longest));
}

}  // namespace korvan::vbs
