/*
 * Implements the --model command: it loads one model file, times the load and prints a single line
 * of counts, bounding box and seconds to standard output.
 */
#include "app/ModelSummary.h"

#include <chrono>
#include <cstdio>

#include "base/Format.h"
#include "skin/PostProcess.h"

namespace korvan {

// Seconds print with three decimals, so 0.01234 shows as 0.012 s; the box corners use %g.
std::string ModelSummaryLine(const CMQOfile& model, double seconds) {
    std::string line;
    AppendFormat(line,
                 "%s: %d vertices, %d faces, %d materials, %d groups, %d regions, box (%g, %g, %g)-(%g, %g, "
                 "%g), %.3f s",
                 model.path, model.vertices.size(), model.faces.size(), model.materials.size(),
                 model.groups.size(), model.regions.size(), model.boxMin.x, model.boxMin.y, model.boxMin.z,
                 model.boxMax.x, model.boxMax.y, model.boxMax.z, seconds);
    return line;
}

// Exit status is 0 for --help or a loaded model, 2 unless exactly one argument is given, and 1
// when the model cannot be loaded.
int RunModelSummary(const std::vector<std::string>& args) {
    const char* usage = "usage: KORVAN3 --model FILE   (FILE: .obj or .mqo)\n";
    if (args.size() == 1 && args[0] == "--help") {
        std::fputs(usage, stdout);
        return 0;
    }
    if (args.size() != 1) {
        std::fputs(usage, stderr);
        return 2;
    }
    CMQOfile model;
    auto start = std::chrono::steady_clock::now();
    if (!LoadAndPrepareModel(model, args[0])) return 1;
    // The measured time covers both loading and preparing the model.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s\n", ModelSummaryLine(model, seconds).c_str());
    return 0;
}

}  // namespace korvan
