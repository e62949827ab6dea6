// Loading the 300-body benchmark scene (Resource/bench.txt) through the loader, once as the load
// command does it with the backups of undo (two whole-scene files per body created), once with
// none; and writing that scene once. The load with backups should stay under one second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/Host.h"
#include "script/DispatchApp.h"
#include "script/SceneBackups.h"
#include "script/SceneCommands.h"
#include "script/SceneWriter.h"

namespace korvan {
namespace {

const std::string kScene = std::string(KORVAN_SOURCE_DIR) + "/Resource/bench.txt";

class QuietHost : public ConsoleHost {
  public:
    void ShowMessage(const std::string&) override {}
};

const std::filesystem::path kRingFolder =
    std::filesystem::temp_directory_path() / ("korvan-bench-" + std::to_string(::getpid()));

std::vector<std::string> RingNames(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) names.push_back((folder / ("~bkup" + std::to_string(i) + ".txt")).string());
    return names;
}

// Loads `scene` once per iteration, with the backups of undo or without.
void MeasureLoads(benchmark::State& state, const std::string& scene, bool withBackups) {
    QuietHost host;
    SetHost(&host);
    SceneBackups backups(RingNames(kRingFolder));
    SceneDocument document;
    auto application = std::make_shared<CDispatchAPP>(document, backups.ScriptHooks());
    SceneCommands commands(document, application, backups.SceneHooks());
    if (withBackups) backups.Attach(commands);
    for (auto _ : state) {
        if (!commands.LoadScene(scene, 0, 0)) state.SkipWithError((scene + " did not load").c_str());
    }
    state.counters["bodies"] = document.scene.Count();
    state.counters["backupsPerLoad"] =
        static_cast<double>(backups.positions().top + 1) / static_cast<double>(state.iterations());
    SetHost(nullptr);
}

struct RemoveRing {
    ~RemoveRing() { std::filesystem::remove_all(kRingFolder); }
};

void BM_LoadSceneOf300Bodies(benchmark::State& state) {
    RemoveRing removeRing;
    MeasureLoads(state, kScene, state.range(0) != 0);
}
BENCHMARK(BM_LoadSceneOf300Bodies)->ArgName("backups")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The chain sample with more links, loaded with backups: each link brings its connection and its
// collision lines, so its backups grow faster than those of bench.txt. (The backups of a chain of
// 500 once took 5-7 s, most of it for pages given out afresh to the growing text.)
void BM_LoadChainSample(benchmark::State& state) {
    RemoveRing removeRing;
    std::ifstream sample(std::string(KORVAN_SOURCE_DIR) + "/Samples/chain.txt", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
    const std::string loop = "For i = 1 To 12";
    const std::size_t at = text.find(loop);
    if (at == std::string::npos) return state.SkipWithError("chain.txt has no loop of 12 links");
    text.replace(at, loop.size(), "For i = 1 To " + std::to_string(state.range(0)));
    std::filesystem::create_directories(kRingFolder);
    const std::string path = (kRingFolder / "chain.txt").string();
    std::ofstream(path, std::ios::binary) << text;
    MeasureLoads(state, path, true);
}
BENCHMARK(BM_LoadChainSample)->ArgName("links")->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_WriteSceneOf300Bodies(benchmark::State& state) {
    SceneDocument document;
    auto application = std::make_shared<CDispatchAPP>(document);
    SceneCommands commands(document, application);
    if (!commands.LoadScene(kScene, 0, 0)) state.SkipWithError("bench.txt did not load");
    SceneWriteOptions options;
    options.saveFolder = "/tmp/";
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = SceneFileBytes(document, options).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_WriteSceneOf300Bodies)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvan

BENCHMARK_MAIN();
