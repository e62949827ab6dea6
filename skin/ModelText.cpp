/*
 * Helpers for reading model text files. They cover a whole-file read capped at 2 GiB, number
 * parsers that insist on a digit where the number begins, and error text with a line number. They
 * also cover joining names to the model's folder, decoding names by the file's encoding, and a
 * progress display that posts to the host only on change.
 */
#include "skin/ModelText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/FileBytes.h"
#include "base/Host.h"
#include "base/Paths.h"
#include "base/TextEncoding.h"

namespace korvan {

namespace {
// Model files beyond this are not models but accidents; refusing them keeps a stray disk image
// from exhausting memory.
constexpr std::size_t kMaxModelBytes = std::size_t{1} << 31;
}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& reason) {
    switch (ReadFileBytes(NativePath(path), kMaxModelBytes, bytes)) {
        case FileBytesStatus::kRead:
            return true;  // data() keeps a terminating zero past size()
        case FileBytesStatus::kTooLarge:
            reason = path + " は大きすぎます";
            return false;
        case FileBytesStatus::kMissing:
        case FileBytesStatus::kNotAFile:
        case FileBytesStatus::kUnreadable:
            break;
    }
    // Missing, non-file and unreadable paths all get this one reason.
    reason = "Not Found " + path;
    return false;
}

bool ParseDouble(std::string_view token, double& value) {
    value = 0;
    const char* p = token.data();
    const char* end = p + token.size();
    bool negative = false;
    // The sign is taken here so that a digit or a dot must follow it. That refuses 'inf', 'nan', a
    // lone '-' and a leading space.
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p == end || !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.')) return false;
    auto [stop, error] = std::from_chars(p, end, value, std::chars_format::general);
    // On a range error, from_chars leaves value unmodified but stop still marks the end of the
    // number, so strtod reads exactly those characters again.
    if (error == std::errc::result_out_of_range) {
        // Beyond double: the C library knows whether it overflows (inf) or underflows (0).
        value = std::strtod(std::string(p, stop).c_str(), nullptr);
    } else if (error != std::errc() || stop == p) {
        return value = 0, false;
    }
    // Negation comes last, so '-1e400' ends as minus infinity. Characters after the number are not
    // checked: '2.5x' gives 2.5.
    if (negative) value = -value;
    return true;
}

bool ParseInt(std::string_view token, long long& value) {
    value = 0;
    const char* p = token.data();
    const char* end = p + token.size();
    if (p < end && *p == '+') ++p;
    auto [stop, error] = std::from_chars(p, end, value);
    // Only a leading '+' is skipped here, since from_chars takes '-' itself. Out of range or no
    // digits fails with 0, and trailing characters are left unchecked: '12x' gives 12.
    if (error != std::errc() || stop == p) return value = 0, false;
    return true;
}

std::string AtLine(const std::string& text, const std::string& path, long long line) {
    return text + "\n\n( " + path + " の " + std::to_string(line) + " 行目 )";
}

std::string ModelFolder(const std::string& path) {
    std::string folder = FolderOf(path);
    // A bare file name gives an empty folder, kept empty so no lone '/' is put before names.
    return folder.empty() ? folder : folder + "/";
}

std::string InModelFolder(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : ResolvePath(folder, name);
}

std::string NameText(std::string_view bytes, bool fileIsUtf8) {
    return fileIsUtf8 ? std::string(bytes) : ShiftJisToUtf8(bytes);
}

void ProgressPost::Show(int percent) {
    // Repeated percents post nothing, so callers may call this on every step.
    if (percent == shown_) return;
    shown_ = percent;
    CurrentHost().ShowProgress(title_, text_, percent);
}

void ProgressPost::SetText(std::string text) {
    text_ = std::move(text);
    // Until a percent has been shown (shown_ negative), the text is posted with 0.
    CurrentHost().ShowProgress(title_, text_, shown_ < 0 ? 0 : shown_);
}

}  // namespace korvan
