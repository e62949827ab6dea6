/*
 * Runs scene scripts in a fresh interpreter with the scene's named item registered, and turns a
 * failed run into a report for the user. InterpretScript runs the script and shows nothing;
 * RunScript adds the report box, a log line and the offer to edit the file.
 */
#include "script/ScriptHost.h"

#include <cstdio>

#include "base/Host.h"
#include "script/DispatchApp.h"
#include "script/SceneDocument.h"
#include "script/vbs/Interpreter.h"

namespace korvan {

namespace {
// The named item of every scene script; its members (Application, GetApplication, MsgBox) are
// reached unqualified.
constexpr const char* kSceneItemName = "MyObject";
}  // namespace

std::string FormatScriptErrorReport(const vbs::ScriptError& error, const std::vector<std::string>& lines) {
    std::string report = "スクリプト解釈時のエラー\n\n";
    char buf[128];
    if (error.stopped == vbs::StopReason::TimeLimit) {
        // The listing alone would not say why a correct-looking line failed.
        report += error.description + "\n\n";
    }
    // An error with no line reports only the heading, plus the description when the time limit
    // stopped the script.
    if (error.line < 0) return report;
    std::snprintf(buf, sizeof buf, "LineNumber=%d\nCharacterPosition=%d\n\n", error.line, error.column);
    report += buf;
    const int count = static_cast<int>(lines.size());
    for (int n = error.line - 2; n <= error.line + 2; ++n) {
        if (n < 0 || n >= count) continue;
        std::snprintf(buf, sizeof buf, "%08d : ", n);
        report += buf;
        report += lines[static_cast<std::size_t>(n)];
        report += n == error.line ? "  <--------- Error\n" : "\n";
    }
    return report;
}

std::optional<vbs::ScriptError> InterpretScript(std::string_view text,
                                                const std::shared_ptr<CmdTargetVBS>& item,
                                                ScriptRunLimits limits) {
    Host& host = CurrentHost();
    vbs::Options options;
    options.stepBudget = limits.stepBudget;
    options.timeLimitSeconds = limits.timeLimitSeconds;
    // At the time limit, the host decides whether the script goes on.
    options.keepWaiting = [&host](double seconds) { return host.KeepWaitingForScript(seconds); };
    options.interrupt = limits.interrupt;
    vbs::Interpreter interpreter(options);
    interpreter.AddNamedItem(kSceneItemName, item);
    return interpreter.Run(text);
}

bool IsSceneVariableName(std::string_view name, const std::shared_ptr<CmdTargetVBS>& item) {
    vbs::Interpreter interpreter;
    // Registers the same item as a run does, so the check sees the same names a scene script sees.
    interpreter.AddNamedItem(kSceneItemName, item);
    return interpreter.IsFreeName(name);
}

std::optional<vbs::ScriptError> RunScript(const std::string& text, const std::string& path,
                                          const std::shared_ptr<CmdTargetVBS>& item,
                                          const SceneDocument& document, ScriptRunLimits limits) {
    std::optional<vbs::ScriptError> error = InterpretScript(text, item, limits);
    if (!error) return std::nullopt;
    if (error->stopped == vbs::StopReason::Interrupted) return error;  // the program is ending

    Host& host = CurrentHost();
    host.ShowMessage(FormatScriptErrorReport(*error, document.scriptLines));
    // The description is not part of the report box; the log keeps it for whoever reads it.
    host.Diagnose("KORVAN3: script error " + std::to_string(error->number) + ": " + error->description);
    // The offer defaults to No.
    if (host.Ask(path + " を\n編集のために開きますか?\n", Answer::No) == Answer::Yes)
        host.OpenForEditing(path);
    return error;
}

}  // namespace korvan
