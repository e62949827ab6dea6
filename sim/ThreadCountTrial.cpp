/*
 * Counts frames down to the next trial and then through the running trial. For each frame,
 * NextOnPool must be asked before Record is given that frame's time.
 */
#include "sim/ThreadCountTrial.h"

#include <algorithm>

namespace korvan {

bool ThreadCountTrial::NextOnPool(bool mayTryAlone) {
    // A trial of the main thread alone also waits for mayTryAlone. Until it comes, the spent
    // countdown keeps the trial ready to start.
    if (trialFrame_ < 0 && framesToTrial_ <= 0 && (mayTryAlone || !poolInUse_)) trialFrame_ = 0;
    return trialFrame_ >= 0 ? !poolInUse_ : poolInUse_;
}

void ThreadCountTrial::Record(double seconds) {
    if (trialFrame_ < 0) {
        before_[0] = before_[1], before_[1] = seconds;
        --framesToTrial_;
        return;
    }
    if (trialFrame_ > 0) trialBest_ = std::min(trialBest_, seconds);
    if (++trialFrame_ == kTrialFrames) EndTrial();
}

void ThreadCountTrial::EndTrial() {
    // E.g. with a recent best of 10 ms, a trial best of 9 ms (under 9.5) switches the count in
    // use. A trial best of 9.6 ms instead doubles the wait: 8, 16, ... up to 512.
    if (trialBest_ < (1 - kSwitchMargin) * RecentBest()) {
        poolInUse_ = !poolInUse_;
        period_ = kFirstPeriod;
    } else {
        period_ = std::min(2 * period_, kLongestPeriod);
    }
    framesToTrial_ = period_;
    trialFrame_ = -1;
    before_[0] = before_[1] = trialBest_ = kNone;
}

void ThreadCountTrial::Restart() {
    *this = ThreadCountTrial{};
}

}  // namespace korvan
