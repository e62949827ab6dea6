#pragma once
// ThreadCountTrial: whether a scene's frames run faster on the pool of calculation threads or on
// the main thread alone, found by trying both. Results are the same either way, so the scheduler
// may switch between any two frames.
//
// A split whose border bodies hand over in every phase (about a thousand times a frame) can take
// longer than the main thread alone: on a machine where a cache line's trip between two
// processors took 450 ns, a chain of 18 bodies took twice as long on two threads as on one, and
// two threads paid only from about 50 bodies on. Where that point lies depends on the machine and
// on the scene, so the frames run on the count in use, and every so often a trial of a few frames
// runs on the other count:
//
//     in use ... [b0 b1] | trial: [t0 t1 t2] | in use ...
//
// The first trial frame brings the bodies' lines into another core's cache and is not counted. The
// faster of t1 and t2 is compared with the faster of b0 and b1, the two frames just before: a
// reading can only come out too long (an interrupt), never too short. A trial that is more than
// kSwitchMargin faster makes its count the one in use, and trials start again after kFirstPeriod
// frames; otherwise the next trial waits twice as long as the last, up to kLongestPeriod frames.
#include <limits>

namespace korvan {

class ThreadCountTrial {
  public:
    static constexpr int kFirstPeriod = 8;
    static constexpr int kLongestPeriod = 512;  // about 8 s at 60 frames a second
    static constexpr int kTrialFrames = 3;
    static constexpr double kSwitchMargin = 0.05;

    // Whether the next frame runs on the pool. The main thread alone is tried only when
    // `mayTryAlone`: the caller knows the split hands over within the frame, and that a frame on
    // the pool takes so little that one on the main thread alone cannot take a whole frame time.
    bool NextOnPool(bool mayTryAlone);
    // The wall time of the frame the last NextOnPool was asked for.
    void Record(double seconds);
    // The scene or the pool changed: the pool again, and trials from the first period on.
    void Restart();

    bool PoolInUse() const { return poolInUse_; }
    // The faster of the last two frames on the count in use (infinite before there are two).
    double RecentBest() const { return before_[0] < before_[1] ? before_[0] : before_[1]; }

  private:
    static constexpr double kNone = std::numeric_limits<double>::infinity();

    bool poolInUse_ = true;
    int period_ = kFirstPeriod;
    int framesToTrial_ = kFirstPeriod;
    int trialFrame_ = -1;  // frame of the running trial, -1 between trials
    double before_[2] = {kNone, kNone};
    double trialBest_ = kNone;

    void EndTrial();
};

}  // namespace korvan
