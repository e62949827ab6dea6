/*
 * Runs the program with its window. Options are parsed and a display is required before Qt starts,
 * and the OpenGL format is set before QApplication exists. The translation, settings and
 * head-mounted answer are settled next. The Session, MainFrame and remote automation live in an
 * inner scope, so they are destroyed after the event loop and before the global host is cleared.
 * Settings are written back only after exec returns.
 */
#include "app/GuiMain.h"

#include <unistd.h>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSurfaceFormat>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

#include "app/ChildView.h"
#include "app/CommandLine.h"
#include "app/HeadMountedDialog.h"
#include "app/MainFrame.h"
#include "app/ProgramFolders.h"
#include "app/QtHost.h"
#include "app/RemoteAutomation.h"
#include "app/Session.h"
#include "app/Settings.h"
#include "app/WindowOptions.h"

namespace korvan {

namespace {

// Passed to HasDisplay as its way of looking up environment variables.
const char* Environment(const char* name) {
    return std::getenv(name);
}

// An English (or other) translation of the user interface, when Resource/ holds one for the
// user's language: KORVAN3_<language>.qm.
void InstallTranslation(QApplication& app, const ProgramFolders& folders, QTranslator& translator) {
    // QTranslator tries the locale's name variants in the resource folder. When none loads, the
    // interface keeps its source text.
    if (translator.load(QLocale(), QStringLiteral("KORVAN3"), QStringLiteral("_"),
                        QString::fromStdString(folders.resource)))
        app.installTranslator(&translator);
}

}  // namespace

int RunWindow(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = ParseWindowOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "KORVAN3: %s\n", error.c_str());
        // Status 2 marks unusable options or no display; the parser's message goes to stderr.
        return 2;
    }
    if (options->help) {
        std::fputs(WindowUsage(), stdout);
        return 0;
    }
    if (!HasDisplay(Environment)) {
        std::fprintf(stderr,
                     "KORVAN3: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset); "
                     "run the scene with --headless, or start the window under xvfb-run -a\n");
        return 2;
    }
    // Set before QApplication is built, so every OpenGL context the program makes uses the view's
    // format.
    QSurfaceFormat::setDefaultFormat(ChildView::ContextFormat());
    QApplication app(argc, argv);
    ProgramFolders folders = FindProgramFolders();
    if (!options->settingsFile.empty()) folders.settingsFile = options->settingsFile;
    QTranslator translator;
    InstallTranslation(app, folders, translator);

    Settings settings;
    ReadSettings(folders.settingsFile, settings);
    const auto tokens = CommandLineTokens(argc, argv);
    const HeadMountedRequest request = HeadMountedRequestOf(tokens);
    // A scripted run cannot answer the start-up question: it takes the stored answer.
    const bool unattended = options->unattended || options->quitAfter > 0;
    // When AskHeadMountedDisplay returns false, the program ends with status 0 before any window
    // opens.
    if (AsksHeadMountedQuestion(request, settings) && !unattended &&
        !AskHeadMountedDisplay(settings, nullptr))
        return 0;
    const bool headMounted = UsesHeadMountedDisplay(request, settings);
    // Written into the options so that MainFrame can size and place the window for the
    // head-mounted case.
    options->headMounted = headMounted;
    options->headMountedSize = HeadMountedWindowSize(tokens);

    QtHost host;
    // A run that closes itself after N frames is driven by a script, and --unattended says so for
    // any run: nothing may wait for a click.
    host.unattended = unattended;
    // The global host points at this local object, so it is cleared after the inner scope, before
    // host is destroyed.
    SetHost(&host);
    int status = 0;
    {
        Session session(folders, settings, DetectLogicalProcessorCount(), static_cast<int>(::getpid()));
        MainFrame frame(session, host, *options);
        session.scheduler.ApplyThreadSetting();
        RemoteAutomation remote(session.application);
        std::string remoteError;
        // A failed listen is reported but the window still runs.
        if (!remote.Listen(remoteError))
            std::fprintf(stderr, "KORVAN3: remote scripts are off: %s\n", remoteError.c_str());
        // Remote scripts are polled between frame passes, which OnIdle skips while a modal dialog
        // is open.
        frame.AddBetweenPassHook([&remote] { remote.Poll(); });
        frame.show();
        if (headMounted)
            host.SetStatus(QCoreApplication::translate(
                               "MainFrame", "ヘッドマウントディスプレイはまだ使えません (準備中です)")
                               .toStdString());
        // Only arms the zero-length timer; the first pass runs once exec starts the event loop.
        frame.StartLoop();
        status = app.exec();
        // Settings are stored and written whatever status exec returned.
        session.StoreSettings();
        WriteSettings(folders.settingsFile, session.settings);
    }
    SetHost(nullptr);
    return status;
}

}  // namespace korvan
