/*
 * Checks where the program finds its resource, help, sample and settings folders, how it judges a
 * folder writable and how it finds its own executable. Also checks how scene backups are named and
 * kept in a private temporary folder. Cases that touch the file system work in folders under the
 * temporary path named with the process id, and remove them at the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/ProgramFolders.h"
#include "app/Settings.h"
#include "script/SceneBackups.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;

TEST(ProgramFolders, DataFoldersSitBesideTheExecutable) {
    // A writable program folder keeps the settings file beside the executable, and each folder
    // comes back ending in '/'.
    ProgramFolders f = MakeProgramFolders("/opt/korvan", true, "/home/u/.cfg", "/home/u");
    EXPECT_EQ(f.program, "/opt/korvan/");
    EXPECT_EQ(f.resource, "/opt/korvan/Resource/");
    EXPECT_EQ(f.help, "/opt/korvan/HTML/");
    EXPECT_EQ(f.samples, "/opt/korvan/Samples/");
    EXPECT_EQ(f.settingsFile, "/opt/korvan/KORVAN3.ini");
}

TEST(ProgramFolders, SettingsMoveToTheConfigurationFolderWhenTheProgramFolderIsReadOnly) {
    const struct {
        const char* xdg;
        const char* home;
        const char* settingsFile;
    } cases[] = {
        {"/home/u/.cfg", "/home/u", "/home/u/.cfg/KORVAN3/KORVAN3.ini"},
        {"/home/u/.cfg/", "/home/u", "/home/u/.cfg/KORVAN3/KORVAN3.ini"},
        {"", "/home/u", "/home/u/.config/KORVAN3/KORVAN3.ini"},
        {"relative/cfg", "/home/u/", "/home/u/.config/KORVAN3/KORVAN3.ini"},
        {"", "", "/usr/lib/korvan/KORVAN3.ini"},  // nowhere else to go: writing will fail
    };
    // With the program folder read-only, XDG_CONFIG_HOME is used only when absolute, without a
    // doubled slash. Empty or relative falls back to HOME/.config, and with neither the settings
    // stay in the program folder.
    for (const auto& c : cases)
        EXPECT_EQ(MakeProgramFolders("/usr/lib/korvan/", false, c.xdg, c.home).settingsFile, c.settingsFile)
            << "XDG_CONFIG_HOME=" << c.xdg << " HOME=" << c.home;
}

TEST(ProgramFolders, WritabilityIsTheFileSystemsAnswer) {
    fs::path folder = fs::temp_directory_path() / ("korvan-folders-" + std::to_string(getpid()));
    fs::create_directories(folder);
    EXPECT_TRUE(IsWritableFolder(folder.string()));
    // A folder that does not exist is not writable.
    EXPECT_FALSE(IsWritableFolder((folder / "missing").string()));
    if (geteuid() != 0) {  // the superuser writes into read-only folders
        chmod(folder.c_str(), 0555);
        EXPECT_FALSE(IsWritableFolder(folder.string()));
        // Write permission is given back so remove_all below can empty the folder.
        chmod(folder.c_str(), 0755);
    }
    fs::remove_all(folder);
}

TEST(ProgramFolders, TheRunningExecutableIsFound) {
    std::string folder = ExecutableFolder();
    ASSERT_TRUE(folder.ends_with('/'));
    // The folder found is the one holding this test binary, app_tests.
    EXPECT_TRUE(fs::is_regular_file(folder + "app_tests")) << folder;
    EXPECT_EQ(FindProgramFolders().program, folder);
}

TEST(ProgramFolders, SettingsReachTheConfigurationFolderCreatedOnWrite) {
    fs::path home = fs::temp_directory_path() / ("korvan-home-" + std::to_string(getpid()));
    fs::remove_all(home);
    // A read-only program folder with no XDG_CONFIG_HOME sends settings under home/.config. That
    // folder does not exist yet, so WriteSettings has to create it.
    ProgramFolders f = MakeProgramFolders("/nonexistent/bin", false, "", home.string());
    Settings written;
    written.MOUSE_ZOOM = 5;
    ASSERT_TRUE(WriteSettings(f.settingsFile, written));
    Settings read;
    ASSERT_TRUE(ReadSettings((home / ".config/KORVAN3/KORVAN3.ini").string(), read));
    EXPECT_EQ(read.MOUSE_ZOOM, 5);
    fs::remove_all(home);
}

TEST(BackupNames, TenNamesInTheTemporaryFolderCarryTheProcessId) {
    // Empty means /tmp and a trailing slash is dropped. '/' gives names directly under the root
    // without a doubled slash.
    EXPECT_EQ(TemporaryFolder(""), "/tmp");
    EXPECT_EQ(TemporaryFolder("/var/tmp/"), "/var/tmp");
    EXPECT_EQ(TemporaryFolder("/scratch"), "/scratch");
    EXPECT_EQ(BackupFileName("/tmp", 3, 4242), "/tmp/~$KORVAN3_BKUP3_4242.txt");
    EXPECT_EQ(BackupFileName(TemporaryFolder("/"), 0, 7), "/~$KORVAN3_BKUP0_7.txt");

    auto names = BackupFileNames("/var/tmp", 4242);
    EXPECT_EQ(names[0], "/var/tmp/~$KORVAN3_BKUP0_4242.txt");
    EXPECT_EQ(names[9], "/var/tmp/~$KORVAN3_BKUP9_4242.txt");
    // All ten names differ, and another process id changes them.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 10u);
    EXPECT_NE(BackupFileNames("/tmp", 4242)[5], BackupFileNames("/tmp", 4243)[5]);
}

// The ring of a process lies in a folder of its own that nobody else can enter, with a name
// nobody can foresee, and goes with the ring; a temporary folder where none can be made keeps the
// files itself.
TEST(BackupNames, TheRingLivesInAPrivateFolderOfItsOwnAndGoesWithIt) {
    const fs::path tmp = fs::temp_directory_path() / ("korvan-ring-" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    const BackupRingFiles ring = MakeBackupRing(tmp.string(), 4242);
    ASSERT_FALSE(ring.folder.empty());
    EXPECT_EQ(fs::path(ring.folder).parent_path(), tmp);
    // rfind at position 0 is a prefix test: the folder name starts with KORVAN3-.
    EXPECT_EQ(fs::path(ring.folder).filename().string().rfind("KORVAN3-", 0), 0u);
    struct stat st {};
    // lstat rather than stat, so a symbolic link would fail the directory test.
    ASSERT_EQ(::lstat(ring.folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(ring.names.size(), std::size_t(kBackupFileCount));
    EXPECT_EQ(ring.names[3], ring.folder + "/~$KORVAN3_BKUP3_4242.txt");
    // A second call with the same process id yields a different folder, so the id alone does not
    // fix the name.
    EXPECT_NE(MakeBackupRing(tmp.string(), 4242).folder, ring.folder) << "a second ring gets its own";
    {
        SceneBackups backups(ring.names, ring.folder);
        std::ofstream(ring.names[0]) << "a backup";
    }
    // Destroying SceneBackups removes the ring's folder even with a backup file left in it.
    EXPECT_FALSE(fs::exists(ring.folder));

    const BackupRingFiles nowhere = MakeBackupRing((tmp / "missing").string(), 7);
    EXPECT_TRUE(nowhere.folder.empty());
    // Under a missing temporary folder no private folder is made, and the names fall back to the
    // temporary folder itself.
    EXPECT_EQ(nowhere.names[0], (tmp / "missing").string() + "/~$KORVAN3_BKUP0_7.txt");
    fs::remove_all(tmp);
}

}  // namespace
}  // namespace korvan
