// Reading whole files: what is read, and what is refused before anything is read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/FileBytes.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;

TEST(FileBytes, ReadsRegularFilesAndRefusesEverythingElseWithoutWaiting) {
    // The process id in the directory name keeps runs that happen at the same time from sharing
    // files.
    const fs::path dir = fs::temp_directory_path() / ("korvan-filebytes-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "scene.txt", std::ios::binary) << "Set a = 1\r\n";
    std::ofstream(dir / "empty.txt", std::ios::binary);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);  // opening it must not wait for a writer

    struct Case {
        fs::path path;
        std::size_t maxBytes;
        FileBytesStatus status;
        std::string bytes;
    };
    // The text is exactly 11 bytes, so a limit of 11 reads it and 10 refuses it; a path through a
    // regular file counts as missing, while directories, pipes and devices are not files.
    const Case cases[] = {
        {dir / "scene.txt", 11, FileBytesStatus::kRead, "Set a = 1\r\n"},
        {dir / "scene.txt", 10, FileBytesStatus::kTooLarge, ""},
        {dir / "empty.txt", 0, FileBytesStatus::kRead, ""},
        {dir / "nowhere.txt", 100, FileBytesStatus::kMissing, ""},
        {dir / "scene.txt" / "x", 100, FileBytesStatus::kMissing, ""},
        {dir, 100, FileBytesStatus::kNotAFile, ""},
        {dir / "pipe", 100, FileBytesStatus::kNotAFile, ""},
        {"/dev/zero", 100, FileBytesStatus::kNotAFile, ""},
    };
    for (const Case& c : cases) {
        // Seeding the output shows that every outcome, refusals included, replaces what the string
        // held.
        std::string bytes = "left over";
        EXPECT_EQ(ReadFileBytes(c.path.string(), c.maxBytes, bytes), c.status) << c.path;
        EXPECT_EQ(bytes, c.bytes) << c.path;
        // IsReadableFile must agree with ReadFileBytes: true just where the read reached the size
        // check.
        const bool regular = c.status == FileBytesStatus::kRead || c.status == FileBytesStatus::kTooLarge;
        EXPECT_EQ(IsReadableFile(c.path.string()), regular) << c.path;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace korvan
