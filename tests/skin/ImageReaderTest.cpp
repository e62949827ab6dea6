/*
 * Checks the image readers on BMP files built in memory by MakeBmp24, on picking a format from a
 * path's extension, and on LoadImage's reports to the user through a recording host set for each
 * test. Decoded pictures keep BMP's bottom-up rows and four-byte row padding but hold channels in
 * red, green, blue order, with alpha added on request. Failing input (random bytes, paths that are
 * not files, oversized dimensions) must come back with an error status and no pixels.
 */
#include <unistd.h>

// The image readers' own rules: pixel layout, choice of reader by extension, failures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/Host.h"
#include "skin/Image.h"

namespace korvan {
namespace {

// A 24-bit BMP of w x h written as given: rows bottom-up, BGR, padded to 4 bytes.
std::vector<std::uint8_t> MakeBmp24(int w, int h, const std::vector<std::uint8_t>& bgrRowsBottomUp) {
    // Rounds each row up to a multiple of four bytes: for w = 2, 6 + 3 = 9, and clearing the low
    // two bits gives 8.
    const int stride = (w * 3 + 3) & ~3;
    // 54 is the 14-byte file header plus the 40-byte info header; the size field assumes padded
    // rows of `stride` bytes.
    const std::uint32_t offset = 54, size = offset + static_cast<std::uint32_t>(stride * h);
    // The pixel bytes are copied as given, so callers must supply rows already padded; the
    // header's size field is not checked against them here.
    std::vector<std::uint8_t> b(offset + bgrRowsBottomUp.size(), 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    // Little-endian fields: file size at 2, pixel offset at 10, info header size at 14, width at
    // 18, and a positive height at 22, which marks rows as bottom-up.
    put32(2, size), put32(10, offset), put32(14, 40), put32(18, static_cast<std::uint32_t>(w));
    put32(22, static_cast<std::uint32_t>(h));
    // One plane at 26 and 24 bits per pixel at 28; the compression field stays zero.
    b[26] = 1, b[28] = 24;
    for (std::size_t i = 0; i < bgrRowsBottomUp.size(); ++i) b[offset + i] = bgrRowsBottomUp[i];
    return b;
}

TEST(ImageLayout, RowsBottomUpInRedGreenBlueOrderPaddedToFourBytes) {
    // 2 x 2: bottom row blue, green; top row red, white. Rows of 6 bytes padded to 8.
    std::vector<std::uint8_t> rows = {255, 0, 0,   0,   255, 0,   0, 0,  // bottom, BGR
                                      0,   0, 255, 255, 255, 255, 0, 0};
    ImageResult result = DecodeImage(ImageFormat::Bmp, MakeBmp24(2, 2, rows), ImageAlpha::Drop);
    ASSERT_TRUE(result.Ok()) << result.reason;
    const ImageBuffer& image = result.image;
    EXPECT_EQ(image.Stride(), 8u);
    ASSERT_EQ(image.pixels.size(), 16u);
    // The two padding bytes of each decoded row are zero.
    const std::vector<std::uint8_t> want = {0,   0, 255, 0,   255, 0,   0, 0,  // bottom: blue, green (RGB)
                                            255, 0, 0,   255, 255, 255, 0, 0};
    EXPECT_EQ(image.pixels, want);

    ImageResult withAlpha = DecodeImage(ImageFormat::Bmp, MakeBmp24(2, 2, rows), ImageAlpha::Keep);
    ASSERT_TRUE(withAlpha.Ok());
    EXPECT_EQ(withAlpha.image.channels, 4);
    // Row 1 is the top row, since rows count from the bottom.
    EXPECT_EQ(withAlpha.image.Pixel(0, 1)[0], 255);  // top left red, opaque
    EXPECT_EQ(withAlpha.image.Pixel(0, 1)[3], 255);
}

TEST(ImageFormat, ChosenByTheLastExtensionWithoutRegardToCase) {
    // Only the last extension counts, so "z.png.tga" is unsupported; a path with no dot, or an
    // empty one, gives None rather than Unsupported.
    const std::pair<const char*, ImageFormat> cases[] = {
        {"/a/b.png", ImageFormat::Png},     {"/a/b.PNG", ImageFormat::Png},
        {"c.JPG", ImageFormat::Jpeg},       {"c.jpeg", ImageFormat::Jpeg},
        {"x.Bmp", ImageFormat::Bmp},        {"y.gif", ImageFormat::Gif},
        {"z.tar.png", ImageFormat::Png},    {"z.png.tga", ImageFormat::Unsupported},
        {"noextension", ImageFormat::None}, {"", ImageFormat::None},
    };
    for (auto [path, format] : cases) EXPECT_EQ(ImageFormatOf(path), format) << path;
}

struct RecordingHost : ConsoleHost {
    std::vector<std::string> messages;
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

class ImageLoading : public ::testing::Test {
  protected:
    // The recording host must be in place before LoadImage runs to catch its messages, and is
    // cleared afterwards so that no later test reaches this fixture's destroyed host.
    void SetUp() override { SetHost(&host); }
    void TearDown() override { SetHost(nullptr); }
    RecordingHost host;
};

TEST_F(ImageLoading, UnsupportedExtensionIsReportedToTheUser) {
    ImageResult result = LoadImage("/tmp/picture.tga", ImageAlpha::Drop);
    EXPECT_EQ(result.status, ImageStatus::UnsupportedFormat);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], "/tmp/picture.tga は、対応していない画像形式です");
}

TEST_F(ImageLoading, PathWithoutDotGivesAnEmptyImageSilently) {
    ImageResult result = LoadImage("/tmp/picture", ImageAlpha::Drop);
    EXPECT_EQ(result.status, ImageStatus::NoExtension);
    EXPECT_TRUE(result.image.Empty());
    EXPECT_TRUE(host.messages.empty());
}

// A missing file, a folder and a pipe named like pictures (a scene may name anything): nothing is
// read, and the pipe is not waited on.
TEST_F(ImageLoading, WhatIsNotAFileCannotBeOpened) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("korvan_image_open_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "folder.bmp");
    // Opening a FIFO for reading waits for a writer, so a test that finishes shows the pipe was
    // refused without being opened that way.
    ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
    for (const auto& path :
         {std::filesystem::path("/nonexistent/dir/x.png"), dir / "folder.bmp", dir / "pipe.png"})
        EXPECT_EQ(LoadImage(path.string(), ImageAlpha::Drop).status, ImageStatus::CannotOpen) << path;
    EXPECT_TRUE(host.messages.empty());
    std::filesystem::remove_all(dir);
}

TEST_F(ImageLoading, FileOnDiskIsDecoded) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("korvan_image_reader_test_" + std::to_string(::getpid()) + ".BMP");
    // One pixel, B 10, G 20, R 30, plus one padding byte to fill the four-byte row.
    const std::vector<std::uint8_t> bmp = MakeBmp24(1, 1, {10, 20, 30, 0});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), bmp.size());
    ImageResult result = LoadImage(path.string(), ImageAlpha::Drop);
    // The file is removed before the assertions so that a failure does not leave it behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(result.Ok()) << result.reason;
    EXPECT_EQ(result.image.Pixel(0, 0)[0], 30);
    EXPECT_EQ(result.image.Pixel(0, 0)[2], 10);
}

// Random bytes, bare and behind each format's signature, never decode and never take memory.
TEST(ImageGarbage, RandomDataFailsCleanly) {
    // A fixed seed makes the 200 rounds repeat exactly.
    std::mt19937 random(1234);
    const std::vector<std::vector<std::uint8_t>> signatures = {{},
                                                               {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a},
                                                               {0xff, 0xd8, 0xff, 0xe0},
                                                               {'B', 'M'},
                                                               {'G', 'I', 'F', '8', '9', 'a'}};
    const ImageFormat formats[] = {ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::Bmp, ImageFormat::Gif};
    for (int round = 0; round < 200; ++round) {
        for (const auto& signature : signatures) {
            std::vector<std::uint8_t> data = signature;
            // Up to 299 random bytes follow each signature; the empty signature gives bare random
            // data, and every mix is tried with all four formats.
            const int length = static_cast<int>(random() % 300);
            for (int i = 0; i < length; ++i) data.push_back(static_cast<std::uint8_t>(random()));
            for (ImageFormat format : formats) {
                ImageResult result = DecodeImage(format, data, ImageAlpha::Drop);
                EXPECT_FALSE(result.Ok()) << "round " << round;
                EXPECT_TRUE(result.image.pixels.empty());
            }
        }
    }
}

TEST(ImageLimits, HugeDimensionsAreRefusedBeforeDecoding) {
    std::vector<std::uint8_t> bmp = MakeBmp24(1, 1, {0, 0, 0, 0});
    bmp[18] = 0, bmp[19] = 0, bmp[20] = 1;  // width 65536
    bmp[22] = 0, bmp[23] = 0, bmp[24] = 1;  // height 65536
    EXPECT_EQ(DecodeImage(ImageFormat::Bmp, bmp, ImageAlpha::Drop).status, ImageStatus::TooLarge);
    // With a last argument of 15, even a 4 x 4 file (16 pixels, 48 bytes of rows) is refused as
    // too large.
    EXPECT_EQ(
        DecodeImage(ImageFormat::Bmp, MakeBmp24(4, 4, std::vector<std::uint8_t>(48)), ImageAlpha::Drop, 15)
            .status,
        ImageStatus::TooLarge);
}

}  // namespace
}  // namespace korvan
