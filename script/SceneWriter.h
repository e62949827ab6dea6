#pragma once
// Writing a scene back as the script that rebuilds it: bodies with their sizes, properties and
// state of motion, cameras, meters, music windows, connections, actuations, collisions, key and
// controller forces and the environment. The save command and the backups use the same writer;
// only the target folder and the quiet flag differ.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "base/LineKey.h"
#include "script/DispatchApp.h"
#include "script/SceneDocument.h"

namespace korvan {

struct SceneWriteOptions {
    // Folder of the file being written; every file name is written relative to it.
    std::string saveFolder;
    // Set while a backup is written: a file that cannot be made relative is not reported.
    bool quiet = false;
    // ShowControl flags CPU, BGM, METER, PANEL; -1 (never set) is written as 1, the start-up value.
    std::array<int, kControlCount> shownControls{-1, -1, -1, -1};
};

// The whole scene file as the bytes written: Shift-JIS with CR LF line ends.
std::string SceneFileBytes(const SceneDocument& document, const SceneWriteOptions& options);

// The storage of a writer that writes scenes again and again (the backups: two whole scenes for
// every body a script creates). A large scene written into buffers of its last size is not copied
// while it grows, and its pages are not handed out afresh, which took most of the time of a
// backup (on the virtual machines measured, a page given to the process costs more than writing
// what goes on it).
//
// A quiet writing (a backup) also keeps the bytes of every body's parts of the file with the key
// they were made for (see LineKey), and writes a part again only when its key has
// changed: between two backups of a load one or two bodies change, and formatting all the others
// again took most of the time of loading a large model.
struct SceneWritePart {
    std::string key;
    std::string bytes;  // as written
};
inline constexpr std::size_t kSceneBodyParts = 6;  // a body's blocks in the file's sections

struct SceneWriteBuffers {
    std::string text;      // UTF-8 with "\n", not yet turned into bytes
    std::string shiftJis;  // the same in Shift-JIS
    std::string bytes;     // as written, with CR LF
    std::vector<std::array<SceneWritePart, kSceneBodyParts>> bodyParts;  // by the body's place
    LineKey key;
};
// SceneFileBytes in `buffers`: returns buffers.bytes, valid until they are used again.
const std::string& SceneFileBytes(const SceneDocument& document, const SceneWriteOptions& options,
                                  SceneWriteBuffers& buffers);

// Writes the scene file to an open file.
void WriteScene(std::FILE* file, const SceneDocument& document, const SceneWriteOptions& options);

// The save command without its dialog: writes the scene to path. A file that cannot be opened
// gives the message "<path> \n\nに書き込めません" and false. On success the scene folder becomes
// the file's folder.
bool SaveSceneAs(SceneDocument& document, const CDispatchAPP& application, const std::string& path);

}  // namespace korvan
