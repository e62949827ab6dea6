/*
 * Works out the program's folders, the place of the settings file, the temporary folder and the
 * backup ring. The Find* functions gather the executable's location, the environment and the file
 * system's answers, then pass them to the pure functions, which make every choice.
 */
#include "app/ProgramFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace korvan {

namespace {

constexpr std::string_view kSettingsFileName = "KORVAN3.ini";

// Adds a trailing slash only when it is missing: "a" becomes "a/", "a/" stays as it is, and ""
// becomes "/".
std::string WithSlash(std::string_view folder) {
    std::string f(folder);
    if (f.empty() || f.back() != '/') f += '/';
    return f;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and an empty one both give "", and callers treat the two alike.
    return value ? value : "";
}

// $HOME, or the home folder of the user's account when the variable is missing.
std::string HomeFolder() {
    std::string home = Environment("HOME");
    if (!home.empty()) return home;
    // Reached only when HOME is unset or empty; an account without a home folder gives "".
    if (const passwd* account = getpwuid(getuid()); account && account->pw_dir) return account->pw_dir;
    return {};
}

}  // namespace

std::string ExecutableFolder() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // Falls back to the current folder when the link cannot be read or names no folder.
    if (error || !exe.has_parent_path()) return "./";
    return WithSlash(exe.parent_path().string());
}

bool IsWritableFolder(const std::string& folder) {
    // Creating files needs both write and search permission on the folder; access checks them for
    // the real user id.
    return access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string ConfigurationFolder(std::string_view xdgConfigHome, std::string_view home) {
    // Relative values of XDG_CONFIG_HOME are invalid and ignored.
    if (xdgConfigHome.starts_with('/')) return WithSlash(xdgConfigHome) + "KORVAN3/";
    // Example: xdgConfigHome "config" is relative and skipped, so home "/h" gives
    // "/h/.config/KORVAN3/"; xdgConfigHome "/x" gives "/x/KORVAN3/".
    if (!home.empty()) return WithSlash(home) + ".config/KORVAN3/";
    return {};
}

ProgramFolders MakeProgramFolders(std::string_view programFolder, bool programFolderWritable,
                                  std::string_view xdgConfigHome, std::string_view home) {
    ProgramFolders f;
    f.program = WithSlash(programFolder);
    f.resource = f.program + "Resource/";
    f.help = f.program + "HTML/";
    f.samples = f.program + "Samples/";
    // A writable program folder keeps the settings beside the executable; otherwise the
    // configuration folder is used, and when that is "" as well, the program folder is used
    // anyway.
    std::string settingsFolder = programFolderWritable ? "" : ConfigurationFolder(xdgConfigHome, home);
    f.settingsFile = (settingsFolder.empty() ? f.program : settingsFolder) + std::string(kSettingsFileName);
    return f;
}

ProgramFolders FindProgramFolders() {
    std::string program = ExecutableFolder();
    return MakeProgramFolders(program, IsWritableFolder(program), Environment("XDG_CONFIG_HOME"),
                              HomeFolder());
}

std::string TemporaryFolder(std::string_view tmpdir) {
    if (tmpdir.empty()) return "/tmp";
    // Trailing slashes are stripped: "/var/tmp//" becomes "/var/tmp".
    std::string folder(tmpdir);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder == "/" ? "" : folder;  // the root joins as "/name"
}

std::string FindTemporaryFolder() {
    return TemporaryFolder(Environment("TMPDIR"));
}

std::string BackupFileName(std::string_view folder, int index, int processId) {
    char name[64];
    // The fixed text plus two ints of at most 11 characters each fits in the 64 bytes.
    std::snprintf(name, sizeof name, "~$KORVAN3_BKUP%d_%d.txt", index, processId);
    return std::string(folder) + "/" + name;
}

std::array<std::string, kBackupFileCount> BackupFileNames(std::string_view folder, int processId) {
    std::array<std::string, kBackupFileCount> names;
    for (int i = 0; i < kBackupFileCount; ++i) names[i] = BackupFileName(folder, i, processId);
    return names;
}

BackupRingFiles MakeBackupRing(std::string_view temporaryFolder, int processId) {
    BackupRingFiles ring;
    std::string pattern = std::string(temporaryFolder) + "/KORVAN3-XXXXXX";
    // mkdtemp replaces the six X's in place, which std::string's writable data() allows. On
    // failure it returns null, folder stays empty and the files go straight into the temporary
    // folder.
    if (::mkdtemp(pattern.data())) ring.folder = pattern;  // mode 0700
    const auto names = BackupFileNames(ring.folder.empty() ? temporaryFolder : ring.folder, processId);
    ring.names.assign(names.begin(), names.end());
    return ring;
}

}  // namespace korvan
