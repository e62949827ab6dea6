/*
 * Builds the window-free state of a running program and keeps its parts in step. The constructor
 * wires the backups to the scene commands and gives the commands a clock and a way into play mode.
 * Edit wraps a user change as one undo step and then fires the display and dialog hooks. Load and
 * Initialise also reset the sound switches, while Merge does not. StoreSettings copies the live
 * view, thread and stereo state back into `settings`.
 */
#include "app/Session.h"

#include "app/ThreadSettingsLink.h"
#include "base/Clock.h"
#include "script/SceneWriter.h"

namespace korvan {

// Members are initialised in the header's declaration order, so `backupRing` is ready before
// `backups` reads its names and folder.
Session::Session(ProgramFolders programFolders, Settings startSettings, int logicalProcessorCount,
                 int processId)
    : folders(std::move(programFolders)),
      settings(std::move(startSettings)),
      backupRing(MakeBackupRing(FindTemporaryFolder(), processId)),
      backups(backupRing.names, backupRing.folder),
      application(std::make_shared<CDispatchAPP>(document, backups.ScriptHooks())),
      commands(document, application, backups.SceneHooks([this] {
          // The lambda is called at once; the services it returns capture `this`, so they may only
          // run while this Session lives.
          SceneServices services;
          services.clock = NowSeconds;
          services.enterPlayMode = [this] { ApplyModePreset(kPlayMode); };
          return services;
      }())),
      scheduler(document.scene),
      viewFlags(ViewFlags::AtStartUp(settings)) {
    backups.Attach(commands);
    // The member is read at call time, so a handler set after construction is still used, and an
    // unset one does nothing.
    backups.resetDialogs = [this] {
        if (resetDialogs) resetDialogs();
    };
    document.resourceFolder = folders.resource;
    document.lastFolder = folders.samples;
    // This must run before ThreadSettingsOf: a negative core count becomes, for example, 7 on 8
    // logical processors.
    FixOptimizedCores(settings, logicalProcessorCount);
    scheduler.threadSettings = ThreadSettingsOf(settings, logicalProcessorCount);
}

Session::~Session() {
    // The calculation threads run on `document.scene` and are stopped here, before any member is
    // destroyed.
    scheduler.StopCalcThreads();
}

void Session::Edit(const std::function<void()>& edit) {
    // Everything `edit` changes between these two calls becomes a single undo step.
    backups.BeginEdit();
    edit();
    backups.EndEdit();
    if (releaseDisplayLists) releaseDisplayLists();
    if (edited) edited();
}

void Session::SwitchMode(int mode) {
    viewFlags.SwitchTo(mode);
    workingMode = mode;
    if (releaseDisplayLists) releaseDisplayLists();
    // Only entering play mode hides the property dialogs.
    if (mode == kPlayMode && resetDialogs) resetDialogs();
}

void Session::ApplyModePreset(int mode) {
    // Factory mode gets the factory preset, and every other mode gets the play preset.
    viewFlags.StoredSet(mode) = mode == kFactoryMode ? FactoryPreset() : PlayPreset();
    SwitchMode(mode);
}

void Session::ToggleViewFlag(ViewFlag flag) {
    if (viewFlags.Toggle(flag, workingMode) && releaseDisplayLists) releaseDisplayLists();
}

void Session::ChooseBackground(int kind) {
    backgroundKind = kind;
    // The flag is toggled only when it is off, so choosing a kind again leaves the background on.
    if (!viewFlags[ViewFlag::BACKGROUND]) ToggleViewFlag(ViewFlag::BACKGROUND);
}

void Session::AfterSceneCleared() {
    sounds = SoundSwitches{};
}

bool Session::Load(const std::string& path) {
    const bool loaded = commands.LoadScene(path, 0, 0);
    // The sound switches are reset even when loading failed.
    AfterSceneCleared();
    return loaded;
}

void Session::Initialise() {
    commands.Initialise();
    AfterSceneCleared();
}

bool Session::Merge(const std::string& path) {
    return commands.MergeScene(path);
}

bool Session::SaveAs(const std::string& path) {
    return SaveSceneAs(document, *application, path);
}

bool Session::Undo() {
    return backups.Undo();
}
bool Session::Redo() {
    return backups.Redo();
}

bool Session::HasWorkToLose() const {
    const CScene& s = document.scene;
    if (s.Count() == 0) return false;
    // An empty scene gives false, a lone "GROUND" body gives false, and a ground plus one more
    // body gives true.
    return !(s.Count() == 1 && s.Body(0)->typeName == "GROUND");
}

void Session::StoreSettings() {
    viewFlags.StoreInto(settings);
    StoreThreadSettings(scheduler.threadSettings, settings);
    // ENV_STEREO_MODE is written from here but skipped when the file is read.
    settings.ENV_STEREO_MODE = stereoMode;
}

std::string WindowTitle(const std::string& sceneFileName) {
    std::string title = "KORVAN3 Version 3.02 ( https://korvan3.example.net )";
    // An empty name leaves a trailing blank, and "a.scn" gives the title + " -  a.scn", with two
    // blanks after the dash.
    return sceneFileName.empty() ? title + " " : title + " -  " + sceneFileName;
}

}  // namespace korvan
