// One simulation frame of a scene of N free boxes, of N joined boxes resting on a fixed floor and of
// a chain of N boxes hanging from a fixed anchor above the ground, on 1 and 2 calculation threads,
// and one frame of an empty scene (what the phase barriers of a frame cost on their own).
// BM_SeparateScenes gives the machine's own limit for two threads: the same bodies as two scenes
// that share nothing, each advanced by a thread of its own. BM_FrameOnProcessor and BM_LineRoundTrip
// say how alike the machine's first two processors are and how far apart (see "The machine").
//
// "2 threads" is what a user who asks for two gets: a split whose hand-overs make it slower than
// the main thread alone runs there (see ThreadCountTrial), apart from trials now and then.
//
// Counters: body_substep is the wall time per body and sub-step; realtime the simulated seconds
// per wall second; busy0 and busy1 the time (us) the main thread and the first worker spent inside
// phases per frame, over the frames that ran on every thread; mainOnly the frames that ran on the
// main thread alone (trials of one thread, or a scene too small to share); split the first body of
// the second thread's share after the last frame; subSteps the sub-steps per frame.
// Run on a quiet machine: the workers spin, so a busy core shows up directly in the figures.
#include <benchmark/benchmark.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <cmath>
#include "sim/Accuracy.h"

#include "sim/ObjBox.h"
#include "sim/ObjGround.h"
#include "sim/Scene.h"
#include "sim/Scheduler.h"

namespace korvan {
namespace {

// N unit boxes on a grid 2 m apart, each drifting and turning a little.
void BuildBoxes(CScene& scene, int count) {
    for (int i = 0; i < count; ++i) {
        auto* box = scene.Create<CObjBox>("box" + std::to_string(i));
        box->MakeModel();
        box->SetPosition(2.0 * (i % 10), 2.0 * (i / 10 % 10), 2.0 * (i / 100));
        box->SetVelocity(0.01 * (i % 7), -0.02 * (i % 5), 0.03);
        box->SetAngularVelocity(0.1 * (i % 3), 0.2, -0.1 * (i % 4));
    }
}

// N half-metre boxes in rows of ten, joined face to face by two-point connections and resting on a
// fixed floor they collide with (eight crash points each): connections, contacts and gravity.
void BuildJoinedRows(CScene& scene, int count) {
    const int perRow = 10, rows = (count + perRow - 1) / perRow;
    auto* floor = scene.Create<CObjBox>("floor");
    floor->widthX = 0.5 * perRow + 1, floor->widthY = 1.0 * rows + 1, floor->widthZ = 1;
    floor->RHO = -1;
    floor->MakeModel();
    floor->SetPosition(0.25 * (perRow - 1), 0.5 * (rows - 1), -0.5);
    CObjBox* previous = nullptr;
    for (int i = 0; i < count; ++i) {
        auto* box = scene.Create<CObjBox>("box" + std::to_string(i));
        box->widthX = box->widthY = box->widthZ = 0.5;
        box->MakeModel();
        box->SetPosition(0.5 * (i % perRow), 1.0 * (i / perRow), 0.25);
        box->AddCrash(floor);
        if (previous && i % perRow != 0)
            previous->Join2(box, {0.25, 0, 0}, {0, 0.15, 0}, {-0.25, 0, 0}, {0, 0.15, 0});
        previous = box;
    }
}

// N boxes of 0.2 m and 8 kg hanging from a fixed anchor on one-point connections, face centre to
// face centre, released 20 degrees from the vertical so the chain swings; every box may touch the
// ground below.
void BuildHangingChain(CScene& scene, int count) {
    constexpr double kSize = 0.2, kTilt = 20 * 3.141592653589793 / 180;
    auto* ground = scene.Create<CObjGround>("ground");
    ground->MakeModel();
    auto* anchor = scene.Create<CObjBox>("anchor");
    anchor->widthX = anchor->widthY = anchor->widthZ = kSize;
    anchor->MakeModel();
    anchor->RHO = -1;  // fixed after its mass is known: the connections see 8 kg
    const Vec3 top{0, 0, 1.1 * kSize * count + 1};
    anchor->SetPosition(top.x, top.y, top.z + kSize / 2);
    const Vec3 down{std::sin(kTilt), 0, std::cos(kTilt)};  // each box's z axis
    CObj* previous = anchor;
    for (int i = 0; i < count; ++i) {
        auto* box = scene.Create<CObjBox>("link" + std::to_string(i));
        box->widthX = box->widthY = box->widthZ = kSize;
        box->MakeModel();
        box->SetAngle(0, kTilt, 0);
        const Vec3 centre = top - (kSize / 2 + kSize * i) * down;
        box->SetPosition(centre.x, centre.y, centre.z);
        box->AddCrash(ground);
        previous->Join1(box, {0, 0, -kSize / 2}, {0, 0, kSize / 2});
        previous = box;
    }
}

void RunFrames(benchmark::State& state, CScene& scene, int threads, bool meter = true) {
    CScheduler scheduler(scene);
    if (scene.Count() == 0) scheduler.minBodiesPerThread = 0;  // the empty frame measures the hand-overs
    scene.settings.calcThreadCount = threads;
    scheduler.StartCalcThreads();
    scheduler.RunSimulationFrame();  // measures the body costs that balance the force phase
    // The CPU meter's busy times say how much of each frame every thread spent in phases: the
    // rest is waiting at barriers and the main thread's serial work.
    scheduler.cpuMeterShown = meter;
    // A frame that ran on the main thread alone (a trial of one thread) puts all its work on thread
    // 0 and none on the others, so the busy times are taken from the frames that ran on them all.
    double busy[2] = {0, 0};
    int sharedFrames = 0;
    for (auto _ : state) {
        scheduler.RunSimulationFrame();
        if (scheduler.FrameThreadCount() != threads) continue;
        ++sharedFrames;
        for (int t = 0; t < threads && t < 2; ++t) busy[t] += scheduler.ThreadBusyTime(t);
    }
    for (int t = 0; meter && t < threads && t < 2; ++t)
        state.counters["busy" + std::to_string(t)] = sharedFrames > 0 ? busy[t] * 1e6 / sharedFrames : 0.0;
    if (threads > 1) state.counters["split"] = scheduler.RangeStart(1);
    if (threads > 1) state.counters["mainOnly"] = static_cast<double>(state.iterations() - sharedFrames);
    const int subSteps = SubStepCount(scene.settings.frameTime, scene.settings.timeStep);
    state.counters["subSteps"] = subSteps;
    if (scene.Count() > 0)
        state.counters["body_substep"] =
            benchmark::Counter(static_cast<double>(scene.Count()) * subSteps,
                               benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["realtime"] =
        benchmark::Counter(scene.settings.frameTime, benchmark::Counter::kIsIterationInvariantRate);
}

// The joined rows after ten frames in which they settle onto the floor.
void BuildSettledJoinedRows(CScene& scene, int count) {
    BuildJoinedRows(scene, count);
    CScheduler settle(scene);
    for (int f = 0; f < 10; ++f) settle.RunSimulationFrame();
}

// A scene's cost changes as it moves (contacts made and lost), so its runs on one and on two
// threads advance it the same frames from the same start: about 60 000 body-frames, and at least a
// simulated second. Left to choose, Google Benchmark would run the faster thread count longer.
int FramesPerRun(int bodies) {
    return std::max(60, 60'000 / bodies);
}

struct FrameScene {
    const char* name;
    void (*build)(CScene&, int);
    std::vector<int> sizes;
};

// NAME/boxes:BODIES/threads:THREADS, one frame of the scene `build` gives.
void RegisterSceneFrame(const FrameScene& scene, int bodies, int threads) {
    const std::string name =
        std::string(scene.name) + "/boxes:" + std::to_string(bodies) + "/threads:" + std::to_string(threads);
    auto run = [build = scene.build, bodies, threads](benchmark::State& state) {
        CScene built;
        build(built, bodies);
        RunFrames(state, built, threads);
    };
    benchmark::RegisterBenchmark(name.c_str(), run)
        ->Iterations(FramesPerRun(bodies))
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
}

// BM_FrameOfBoxes, BM_FrameOfJoinedBoxes and BM_FrameOfHangingChain, each size on 1 and 2 threads.
int RegisterSceneFrames() {
    const FrameScene scenes[] = {{"BM_FrameOfBoxes", BuildBoxes, {10, 100, 1000}},
                                 {"BM_FrameOfJoinedBoxes", BuildSettledJoinedRows, {10, 100, 1000}},
                                 {"BM_FrameOfHangingChain", BuildHangingChain, {200, 1000}}};
    for (const FrameScene& scene : scenes)
        for (int bodies : scene.sizes) {
            RegisterSceneFrame(scene, bodies, 1);
            RegisterSceneFrame(scene, bodies, 2);
        }
    return 0;
}
[[maybe_unused]] const int kSceneFramesRegistered = RegisterSceneFrames();

void BM_EmptyFrame(benchmark::State& state) {
    CScene scene;
    RunFrames(state, scene, static_cast<int>(state.range(0)), false);
}
BENCHMARK(BM_EmptyFrame)->ArgName("threads")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The bodies of one scene built as T scenes of 1/T of them (two chains of 100 for a chain of 200),
// each advanced by a thread of its own with a one-thread scheduler, ten frames per iteration: no
// barrier, no line written by two threads. The ratio of body_substep between 1 and 2 copies is
// the most that splitting the scene over two threads can gain on this machine.
void RunSeparateScenes(benchmark::State& state, const std::function<void(CScene&, int)>& build, int bodies) {
    constexpr int kFrames = 10;
    const int copies = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<CScene>> scenes;
    std::vector<std::unique_ptr<CScheduler>> schedulers;
    for (int c = 0; c < copies; ++c) {
        scenes.push_back(std::make_unique<CScene>());
        build(*scenes.back(), bodies / copies);
        schedulers.push_back(std::make_unique<CScheduler>(*scenes.back()));
        schedulers.back()->RunSimulationFrame();
    }
    auto runFrames = [&](int c) {
        for (int f = 0; f < kFrames; ++f) schedulers[static_cast<std::size_t>(c)]->RunSimulationFrame();
    };
    for (auto _ : state) {
        std::vector<std::thread> others;
        for (int c = 1; c < copies; ++c) others.emplace_back(runFrames, c);
        runFrames(0);
        for (std::thread& t : others) t.join();
    }
    int bodyCount = 0;
    for (const auto& scene : scenes) bodyCount += scene->Count();
    const CScene& scene = *scenes.front();
    const int subSteps = SubStepCount(scene.settings.frameTime, scene.settings.timeStep);
    state.counters["body_substep"] =
        benchmark::Counter(static_cast<double>(bodyCount) * subSteps * kFrames,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void OneAndTwoCopies(benchmark::internal::Benchmark* b) {
    b->ArgName("copies")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_SeparateScenes_HangingChain(benchmark::State& state) {
    RunSeparateScenes(state, BuildHangingChain, 200);
}
BENCHMARK(BM_SeparateScenes_HangingChain)->Apply(OneAndTwoCopies);

void BM_SeparateScenes_Boxes(benchmark::State& state) {
    RunSeparateScenes(state, BuildBoxes, 100);
}
BENCHMARK(BM_SeparateScenes_Boxes)->Apply(OneAndTwoCopies);

// ---- The machine ------------------------------------------------------------------------------
// What two threads gain depends on the machine as much as on the scheduler. On the virtual machines
// measured the two processors were at times far from alike: for a while one ran every one-thread
// scene 35 % slower than the other (a loop of arithmetic ran alike on both), and a cache line's
// trip to the other processor and back took 120 ns at one time and 450 ns at another. At 450 ns
// the scenes of a few hundred bodies gained little from a second thread; at 70 ns two separate
// scenes (BM_SeparateScenes) ran hardly faster than one, as two threads of one core would. Read
// the two-thread figures beside these two and beside BM_SeparateScenes of the same run.

// Holds the calling thread on one processor while it lives.
class ProcessorHold {
  public:
    explicit ProcessorHold(int processor) {
        pthread_getaffinity_np(pthread_self(), sizeof previous_, &previous_);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(processor, &one);
        pthread_setaffinity_np(pthread_self(), sizeof one, &one);
    }
    ~ProcessorHold() { pthread_setaffinity_np(pthread_self(), sizeof previous_, &previous_); }
    ProcessorHold(const ProcessorHold&) = delete;
    ProcessorHold& operator=(const ProcessorHold&) = delete;

  private:
    cpu_set_t previous_;
};

bool HasProcessor(benchmark::State& state, int processor) {
    if (processor < static_cast<int>(std::thread::hardware_concurrency())) return true;
    state.SkipWithError("the machine has fewer processors");
    return false;
}

// The chain of 200 on one thread held on one processor: the processors' speeds side by side.
void BM_FrameOnProcessor(benchmark::State& state) {
    const int processor = static_cast<int>(state.range(0));
    if (!HasProcessor(state, processor)) return;
    ProcessorHold hold(processor);
    CScene scene;
    BuildHangingChain(scene, 200);
    RunFrames(state, scene, 1, false);
}
BENCHMARK(BM_FrameOnProcessor)
    ->ArgName("processor")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(FramesPerRun(200))
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// One cache line from processor 0 to processor 1 and back: each thread writes the count the other
// waits for, as the calculation threads do at a border.
void BM_LineRoundTrip(benchmark::State& state) {
    if (!HasProcessor(state, 1)) return;
    alignas(64) std::atomic<long> count{0};  // odd: processor 1's turn
    std::atomic<bool> stop{false};
    std::thread answer([&] {
        ProcessorHold hold(1);
        while (!stop.load(std::memory_order_relaxed)) {
            const long c = count.load(std::memory_order_acquire);
            if (c % 2 == 1) count.store(c + 1, std::memory_order_release);
        }
    });
    {
        ProcessorHold hold(0);
        long c = 0;
        for (auto _ : state) {
            count.store(c + 1, std::memory_order_release);
            while (count.load(std::memory_order_acquire) != c + 2) {
            }
            c += 2;
        }
    }
    stop.store(true, std::memory_order_relaxed);
    answer.join();
}
BENCHMARK(BM_LineRoundTrip)->Unit(benchmark::kNanosecond)->UseRealTime();

}  // namespace
}  // namespace korvan

BENCHMARK_MAIN();
