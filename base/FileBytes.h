#pragma once
// A whole file read into memory. Only a regular file is read, and only up to the size its reader
// can use: a folder, a device or a pipe named by mistake, or a disk image chosen instead of a
// scene, gives a status to report instead of an empty result, a wait for ever or memory
// exhausted.
#include <cstddef>
#include <string>

namespace korvan {

enum class FileBytesStatus { kRead, kMissing, kNotAFile, kTooLarge, kUnreadable };

// The bytes of the file at `path` (a native path); `bytes` is empty unless they were read.
FileBytesStatus ReadFileBytes(const std::string& path, std::size_t maxBytes, std::string& bytes);
// Whether `path` (a native path) is a regular file this process may read; nothing is waited on.
bool IsReadableFile(const std::string& path);

}  // namespace korvan
