/*
 * Turns an image file into a bottom-up pixel buffer. ReadImageFile picks a format from the
 * extension, reads the bytes under a size limit and hands them to DecodeImage. DecodeImage runs
 * the PNG decoder or the general one into tight top-down RGBA, and Pack then rearranges the rows.
 * Each failure comes back as an ImageResult carrying a status and a reason. LoadImage adds a
 * message to the user only for an unsupported extension.
 */
#include "skin/Image.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "base/FileBytes.h"
#include "base/Host.h"
#include "skin/ImageDecoders.h"

namespace korvan {

namespace {

// Larger than any file of an image within the pixel limit (a 16-bit RGBA picture stored without
// compression takes 8 bytes a pixel); beyond it a file is not read at all.
constexpr std::size_t kMaxImageFileBytes = kMaxImagePixels * 8 + (std::size_t{1} << 20);

// Lowers byte by byte. The cast to unsigned char keeps bytes above 127 from reaching tolower as
// negative values.
std::string LowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Top-down tight RGBA -> bottom-up rows of RGB or RGBA padded to 4 bytes.
ImageBuffer Pack(const RgbaPicture& picture, ImageAlpha alpha) {
    ImageBuffer image;
    image.width = picture.width;
    image.height = picture.height;
    image.channels = alpha == ImageAlpha::Keep ? 4 : 3;
    const std::size_t stride = image.Stride();
    // The zero fill leaves the row padding bytes at zero. Picture row y lands in buffer row
    // height-1-y: with a height of 4, the top row becomes row 3.
    image.pixels.assign(stride * static_cast<std::size_t>(image.height), 0);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* in = picture.rgba.data() + static_cast<std::size_t>(y) * picture.width * 4;
        std::uint8_t* out = image.pixels.data() + static_cast<std::size_t>(image.height - 1 - y) * stride;
        // Takes the first channels bytes of each 4-byte RGBA pixel. With 3 channels, alpha is
        // dropped and R, G, B keep their order.
        for (int x = 0; x < image.width; ++x, in += 4, out += image.channels)
            std::copy(in, in + image.channels, out);
    }
    return image;
}

ImageResult Failure(ImageStatus status, std::string reason) {
    ImageResult result;
    result.status = status;
    result.reason = std::move(reason);
    return result;
}

}  // namespace

ImageFormat ImageFormatOf(std::string_view path) {
    // The last dot counts, so a.tar.png is PNG. A dot only in a folder name gives an extension
    // containing a slash, which comes out as Unsupported rather than None.
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return ImageFormat::None;
    const std::string ext = LowerCase(path.substr(dot));
    if (ext == ".png") return ImageFormat::Png;
    if (ext == ".jpg" || ext == ".jpeg") return ImageFormat::Jpeg;
    if (ext == ".bmp") return ImageFormat::Bmp;
    if (ext == ".gif") return ImageFormat::Gif;
    return ImageFormat::Unsupported;
}

ImageResult DecodeImage(ImageFormat format, std::span<const std::uint8_t> data, ImageAlpha alpha,
                        std::size_t maxPixels) {
    if (format == ImageFormat::None) return Failure(ImageStatus::NoExtension, "no extension");
    if (format == ImageFormat::Unsupported)
        return Failure(ImageStatus::UnsupportedFormat, "unsupported format");
    RgbaPicture picture;
    std::string reason;
    bool tooLarge = false;
    // The general decoder recognises its formats by their content, so a JPEG named .bmp still
    // loads, as it would through the platform decoder.
    const bool ok = format == ImageFormat::Png
                        ? DecodePngToRgba(data, maxPixels, picture, reason, tooLarge)
                        : DecodePictureToRgba(data, maxPixels, picture, reason, tooLarge);
    // The decoder's tooLarge flag is what tells a picture over maxPixels apart from a broken file.
    if (!ok) return Failure(tooLarge ? ImageStatus::TooLarge : ImageStatus::Undecodable, reason);
    ImageResult result;
    result.image = Pack(picture, alpha);
    return result;
}

ImageResult ReadImageFile(const std::string& path, ImageAlpha alpha) {
    const ImageFormat format = ImageFormatOf(path);
    // No file is read for these formats; DecodeImage turns the format into its failure.
    if (format == ImageFormat::None || format == ImageFormat::Unsupported)
        return DecodeImage(format, {}, alpha);
    std::string bytes;
    switch (ReadFileBytes(path, kMaxImageFileBytes, bytes)) {
        case FileBytesStatus::kRead:
            break;
        case FileBytesStatus::kTooLarge:
            return Failure(ImageStatus::TooLarge, path + " is larger than any image the readers take");
        case FileBytesStatus::kNotAFile:
            return Failure(ImageStatus::CannotOpen, path + " is not a file");
        case FileBytesStatus::kMissing:
        case FileBytesStatus::kUnreadable:
            return Failure(ImageStatus::CannotOpen, "cannot open " + path);
    }
    // bytes lives until the function returns, so the span stays valid for the whole decode.
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    return DecodeImage(format, std::span<const std::uint8_t>(data, bytes.size()), alpha);
}

ImageResult LoadImage(const std::string& path, ImageAlpha alpha) {
    ImageResult result = ReadImageFile(path, alpha);
    // Only this status is shown to the user; other failures reach the caller alone. snprintf cuts
    // off a path too long for the buffer.
    if (result.status == ImageStatus::UnsupportedFormat) {
        char text[4096];
        std::snprintf(text, sizeof text, "%s は、対応していない画像形式です", path.c_str());
        CurrentHost().ShowMessage(text);
    }
    return result;
}

}  // namespace korvan
