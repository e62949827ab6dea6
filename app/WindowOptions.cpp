/*
 * Turns the window's argument list into WindowOptions by walking it once, left to right, with an
 * ArgumentCursor. Double-dash options set fields and take their values through the cursor, and an
 * unknown double-dash word ends parsing with a message in `error`. Size and head-mounted slash
 * words are passed over, and a size word's value is skipped with it. The first other word becomes
 * the scene, and a second one is an error. WindowUsage supplies the help text, and HasDisplay
 * reads environment variables through the function it is given.
 */
#include "app/WindowOptions.h"

namespace korvan {

namespace {

// Lowers only ASCII letters before comparing, so "/WIDTH" and "/Height" match; the head-mounted
// words below accept only their listed spellings.
bool IsSizeWord(const std::string& a) {
    std::string lower = a;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower == "/width" || lower == "/height";
}

// "/oculus", "/nooculus" and their other letter-case forms; any other slash is a path.
bool IsHeadMountedWord(const std::string& a) {
    // Exact matches only: "/oCulus" is none of these, so it falls through and is taken as the
    // scene, or as a second scene, which fails.
    for (const char* w : {"/oculus", "/OCULUS", "/Oculus", "/nooculus", "/NOOCULUS", "/NoOculus"})
        if (a == w) return true;
    return false;
}

}  // namespace

std::optional<WindowOptions> ParseWindowOptions(const std::vector<std::string>& args, std::string& error) {
    WindowOptions o;
    ArgumentCursor words(args);
    while (!words.Done()) {
        const std::string& a = words.Take();
        if (a == "--key") {
            if (!words.TakeKeyHold(o.keys, error)) return std::nullopt;
        } else if (a == "--settings" || a == "--screenshot") {
            const std::string* v = words.ValueOf(a, error);
            if (!v) return std::nullopt;
            (a == "--settings" ? o.settingsFile : o.screenshot) = *v;
        } else if (a == "--unattended") {
            o.unattended = true;
        } else if (a == "--quit-after") {
            const std::string* v = words.ValueOf(a, error);
            if (!v) return std::nullopt;
            // "25" gives quitAfter 25, while "0", "-3" and "abc" are rejected; 0 keeps its meaning
            // of running until the window is closed, and only leaving the option out gives it.
            std::optional<int> frames = ParseWhole<int>(*v);
            if (!frames || *frames < 1) {
                error = "--quit-after: '" + *v + "' is not a positive frame count";
                return std::nullopt;
            }
            o.quitAfter = *frames;
        } else if (a == "--timing") {
            o.timing = true;
        } else if (a == "--help") {
            o.help = true;
        } else if (a.rfind("--", 0) == 0) {
            error = "unknown option " + a;
            return std::nullopt;
        } else if (IsSizeWord(a)) {
            words.Skip();  // its value belongs to the start-up rules
        } else if (IsHeadMountedWord(a)) {
        } else if (o.scene.empty()) {
            o.scene = a;
        } else {
            error = "more than one scene file: " + o.scene + ", " + a;
            return std::nullopt;
        }
    }
    // A repeated --settings, --screenshot or --quit-after overwrites the earlier value, so the
    // last one given wins.
    return o;
}

const char* WindowUsage() {
    return "Usage: KORVAN3 [SCENE] [/oculus|/nooculus] [/width N /height N] [options]\n"
           "Opens the window and loads SCENE; without one, the dialog to open a scene file comes up.\n"
           "  /oculus, /nooculus     use the head-mounted display, or do not, without asking\n"
           "  /width N /height N     the main view's size on the head-mounted display\n"
           "  --settings FILE        read and write this settings file instead of the program's own\n"
           "  --key VK@FROM-TO       hold a virtual key (code or name such as VK_UP) during frames\n"
           "                         FROM..TO, counted from the start; repeatable\n"
           "  --quit-after N         close after N frames, answering every question by its default\n"
           "  --screenshot FILE      with --quit-after: a picture of the window just before closing\n"
           "  --timing               with --quit-after: how late the frames started\n"
           "  --unattended           acknowledge messages and take the default answer to questions\n"
           "  --help                 this text\n"
           "Other ways to run (each takes --help):\n"
           "  KORVAN3 --headless SCENE [options]   run a scene without a window\n"
           "  KORVAN3 --send FILE|-|TEXT            run a script in the open window\n"
           "  KORVAN3 --model FILE                  read a model file and print a summary\n";
}

// A variable counts only when it is non-null and non-empty, so DISPLAY set to "" means no display.
// QT_QPA_PLATFORM is matched by prefix, so a value such as "vnc:size=800x600" also counts.
bool HasDisplay(const char* (*get)(const char*)) {
    auto set = [&](const char* name) {
        const char* v = get(name);
        return v && *v;
    };
    if (set("DISPLAY") || set("WAYLAND_DISPLAY")) return true;
    const char* platform = get("QT_QPA_PLATFORM");
    const std::string p = platform ? platform : "";
    return p.rfind("offscreen", 0) == 0 || p.rfind("minimal", 0) == 0 || p.rfind("vnc", 0) == 0 ||
           p.rfind("eglfs", 0) == 0 || p.rfind("linuxfb", 0) == 0;
}

}  // namespace korvan
