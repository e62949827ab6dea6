/*
 * Reads and writes the settings file, in which each line holds a key and its value. KeyLines
 * builds a table that ties each key's written prefix to a field of a Settings object. That one
 * table serves both reading, which matches lines to fields, and writing, which prints the fields
 * in table order. ENV_AUTOSEARCH lines are handled apart, as repeatable name and folder pairs.
 * Reading cuts each line to 999 characters and matches keys ignoring case. Writing builds CRLF
 * text, converts it to Shift JIS, and replaces the file through a temporary copy.
 */
#include "app/Settings.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <variant>

#include "base/FileBytes.h"
#include "base/LeadingNumber.h"
#include "base/TextEncoding.h"
#include "base/Tokens.h"

namespace korvan {

namespace {

// Lines and their tokens are cut to this many characters.
constexpr std::size_t kMaxCharacters = 999;

// The text each key line starts with: the key and the blanks up to its value, as the file has
// always been laid out (the uneven widths are part of the format).
constexpr std::array<std::string_view, kViewFlagCount> kPlayLines = {
    "VIEW_PLAY_SOLID             ",      "VIEW_PLAY_SKIN              ", "VIEW_PLAY_BLENDALL              ",
    "VIEW_PLAY_WIREFRAME              ", "VIEW_PLAY_CRASH             ", "VIEW_PLAY_JOIN              ",
    "VIEW_PLAY_SEL               ",      "VIEW_PLAY_DRAG              ", "VIEW_PLAY_PANEL             ",
    "VIEW_PLAY_SEAL              ",      "VIEW_PLAY_SHADE             ", "VIEW_PLAY_RANK              ",
    "VIEW_PLAY_FORCE             ",      "VIEW_PLAY_SPEED             ", "VIEW_PLAY_BGM               ",
    "VIEW_PLAY_BACKGROUND        "};
// Indexed by view flag, as kPlayLines is; entry i is bound to VIEW_FACTORY[i].
constexpr std::array<std::string_view, kViewFlagCount> kFactoryLines = {
    "VIEW_FACTORY_SOLID          ",      "VIEW_FACTORY_SKIN           ", "VIEW_FACTORY_BLENDALL           ",
    "VIEW_FACTORY_WIREFRAME           ", "VIEW_FACTORY_CRASH          ", "VIEW_FACTORY_JOIN           ",
    "VIEW_FACTORY_SEL            ",      "VIEW_FACTORY_DRAG           ", "VIEW_FACTORY_PANEL          ",
    "VIEW_FACTORY_SEAL           ",      "VIEW_FACTORY_SHADE          ", "VIEW_FACTORY_RANK           ",
    "VIEW_FACTORY_FORCE          ",      "VIEW_FACTORY_SPEED          ", "VIEW_FACTORY_BGM            ",
    "VIEW_FACTORY_BACKGROUND     "};
// It may appear on many lines, and each line adds one name and folder pair.
constexpr std::string_view kAutoSearchKey = "ENV_AUTOSEARCH";

using FieldRef = std::variant<int*, double*, std::string*>;

// The variant's alternative chooses how the value is parsed and printed. A line with `readable`
// false is written but ignored on reading.
struct KeyLine {
    std::string_view start;  // key and blanks, as written
    FieldRef field;
    bool readable = true;

    // For "MOUSE_ROTATE " this gives "MOUSE_ROTATE", the text up to the first blank.
    std::string_view Key() const { return start.substr(0, start.find(' ')); }
};

// Every single-valued key of `s`, in the order the file lists them.
std::vector<KeyLine> KeyLines(Settings& s) {
    std::vector<KeyLine> lines;
    for (int i = 0; i < kViewFlagCount; ++i) lines.push_back({kPlayLines[i], &s.VIEW_PLAY[i]});
    for (int i = 0; i < kViewFlagCount; ++i) lines.push_back({kFactoryLines[i], &s.VIEW_FACTORY[i]});
    // Written in this order: play flags, then factory flags, then these keys. ENV_STEREO_MODE is
    // marked unreadable.
    lines.insert(lines.end(), {
                                  {"MOUSE_ROTATE ", &s.MOUSE_ROTATE},
                                  {"MOUSE_MOVE   ", &s.MOUSE_MOVE},
                                  {"MOUSE_ZOOM   ", &s.MOUSE_ZOOM},
                                  {"ENV_GL_LIMIT2POWER  ", &s.ENV_GL_LIMIT2POWER},
                                  {"ENV_CUR_CPUS_MODE   ", &s.ENV_CUR_CPUS_MODE},
                                  {"ENV_CUR_CPUS_NUM    ", &s.ENV_CUR_CPUS_NUM},
                                  {"ENV_OPTIMIZED_CORES ", &s.ENV_OPTIMIZED_CORES},
                                  {"ENV_STEREO_MODE     ", &s.ENV_STEREO_MODE, false},
                                  {"ENV_STEREO_ANGLE    ", &s.ENV_STEREO_ANGLE},
                                  {"ENV_STEREO_SWAP     ", &s.ENV_STEREO_SWAP},
                                  {"ENV_STEREO_SETPRJ   ", &s.ENV_STEREO_SETPRJ},
                                  {"ENV_STEREO_USECAM   ", &s.ENV_STEREO_USECAM},
                                  {"ENV_STEREO_CAMNAME  ", &s.ENV_STEREO_CAMNAME},
                                  {"ENV_STEREO_CAMX     ", &s.ENV_STEREO_CAMX},
                                  {"ENV_STEREO_CAMY     ", &s.ENV_STEREO_CAMY},
                                  {"ENV_ANTI_START      ", &s.ENV_ANTI_START},
                                  {"ENV_OCULUS_SHOW      ", &s.ENV_OCULUS_SHOW},
                                  {"ENV_OCULUS_USE       ", &s.ENV_OCULUS_USE},
                              });
    return lines;
}

// Only A to Z are folded, so any other byte, including non-ASCII letters, must match exactly.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// The first `count` characters of UTF-8 text (a character is a whole code point).
std::string_view CutToCharacters(std::string_view text, std::size_t count) {
    // Each step passes one lead byte and its 10xxxxxx continuation bytes. For the bytes C3 A9 61
    // and a count of 1, i ends at 2.
    std::size_t i = 0;
    for (std::size_t n = 0; i < text.size() && n < count; ++n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return text.substr(0, i);
}

void ApplyLine(std::string_view line, Settings& settings, std::vector<KeyLine>& keys) {
    std::vector<std::string> tokens = SplitTokens(line);
    // Padding to three tokens makes tokens[1] and tokens[2] always exist, so a key with no value
    // reads from an empty string.
    tokens.resize(std::max<std::size_t>(tokens.size(), 3));
    // Each token is also cut to 999 characters, on whole code points.
    for (std::string& t : tokens) t.resize(CutToCharacters(t, kMaxCharacters).size());
    const std::string& key = tokens[0];
    if (EqualIgnoringCase(key, kAutoSearchKey)) {
        // Pairs are appended, so a repeated line gives a repeated pair.
        settings.ENV_AUTOSEARCH.push_back({tokens[1], tokens[2]});
        return;
    }
    for (KeyLine& k : keys) {
        // The first readable matching key takes the value and the search stops; a key that matches
        // nothing is ignored.
        if (!k.readable || !EqualIgnoringCase(key, k.Key())) continue;
        // Exactly one get_if matches. Numbers come from the leading number of the value token, and
        // text is taken as it stands.
        if (auto* i = std::get_if<int*>(&k.field)) **i = LeadingInt(tokens[1]);
        if (auto* d = std::get_if<double*>(&k.field)) **d = LeadingDouble(tokens[1]);
        if (auto* s = std::get_if<std::string*>(&k.field)) **s = tokens[1];
        return;
    }
}

// "%f": six decimals, the same in every locale.
std::string FixedSix(double value) {
    // There is room here for the largest double in fixed notation, and "0.000000" is the fallback
    // if conversion fails.
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0.000000");
}

// A text value in double quotes. A quote or a line break inside it could not be read back and would
// break the line into other keys, so those characters are left out.
std::string Quoted(std::string_view text) {
    // For the text a"b this gives "ab", with the inner quote dropped.
    std::string quoted = "\"";
    for (char c : text)
        if (c != '"' && c != '\r' && c != '\n') quoted += c;
    return quoted + "\"";
}

std::string ValueText(const FieldRef& field) {
    if (auto* i = std::get_if<int*>(&field)) return std::to_string(**i);
    if (auto* d = std::get_if<double*>(&field)) return FixedSix(**d);
    return Quoted(*std::get<std::string*>(field));
}

}  // namespace

void ApplySettingsText(std::string_view text, Settings& settings) {
    std::vector<KeyLine> keys = KeyLines(settings);
    // A last line with no newline is still read, because npos consumes the rest of the text.
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // The '\r' is removed so files written with CRLF match their keys.
        if (line.ends_with('\r')) line.remove_suffix(1);
        // The rest of an overlong line is dropped, never read as a line of its own.
        ApplyLine(CutToCharacters(line, kMaxCharacters), settings, keys);
    }
}

std::string SettingsFileBytes(const Settings& settings) {
    Settings copy = settings;  // KeyLines hands out writable references
    std::string text;
    // For example, MOUSE_ROTATE 3 is written as "MOUSE_ROTATE 3\r\n".
    for (const KeyLine& k : KeyLines(copy)) text.append(k.start).append(ValueText(k.field)).append("\r\n");
    for (const AutoSearchPair& p : settings.ENV_AUTOSEARCH)
        text.append(kAutoSearchKey).append("   " + Quoted(p.name) + "   " + Quoted(p.folder) + " \r\n");
    // The whole text is converted at once, so the file's bytes are Shift JIS.
    return Utf8ToShiftJis(text);
}

bool ReadSettings(const std::string& path, Settings& settings) {
    // A settings file has a few dozen lines; anything much larger was never written here.
    constexpr std::size_t kMaxSettingsBytes = std::size_t{1} << 24;
    std::string bytes;
    // A file that cannot be read, or is larger than the cap, returns false and leaves `settings`
    // unchanged.
    if (ReadFileBytes(path, kMaxSettingsBytes, bytes) != FileBytesStatus::kRead) return false;
    // Keys the file does not contain keep the values that `settings` already held.
    ApplySettingsText(DecodeFileText(bytes), settings);
    return true;
}

bool WriteSettings(const std::string& path, const Settings& settings) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path target(path);
    // A failure here is ignored, because opening the temporary file then fails and returns false.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), error);
    // The process id keeps two running programs from writing the same temporary file.
    std::string temporary = path + ".new" + std::to_string(getpid());
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) return false;
        std::string bytes = SettingsFileBytes(settings);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (!file) {
            fs::remove(temporary, error);
            return false;
        }
    }
    // The target is replaced only by a fully written file, so a failed write leaves the old
    // settings in place.
    fs::rename(temporary, target, error);
    if (!error) return true;
    fs::remove(temporary, error);
    return false;
}

void FixOptimizedCores(Settings& settings, int logicalProcessorCount) {
    // A negative value means not yet chosen. For example, 8 processors give 7, while 1 or 0 give
    // 1.
    if (settings.ENV_OPTIMIZED_CORES < 0)
        settings.ENV_OPTIMIZED_CORES = std::max(1, logicalProcessorCount - 1);
}

}  // namespace korvan
