// Where the tests find files nobody here wrote: the few the reader tests name, kept in the
// project (tests/data/outside), and the whole suites beside the checkout (../shared/corpora),
// which a test of a whole suite skips without.
#pragma once

#include <cstdlib>
#include <filesystem>

namespace korvan::testing {

inline std::filesystem::path SourceDir() {
    const char* source = std::getenv("KORVAN_SOURCE_DIR");
    return source ? source : ".";
}

inline std::filesystem::path OutsideFiles() {
    return SourceDir() / "tests" / "data" / "outside";
}

inline std::filesystem::path OutsideCorpora() {
    return SourceDir() / ".." / "shared" / "corpora";
}

}  // namespace korvan::testing
