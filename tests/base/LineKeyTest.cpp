#include "base/LineKey.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace korvan {
namespace {

const char* const kLine = "%s = %g\n";
const char kOther[] = "%s = %g\n";  // the same text at another address: a key tells them apart

using Lines = std::function<void(LineKey&)>;

// Whether the lines of `a` and of `b` have the same key.
bool Matches(const Lines& a, const Lines& b) {
    LineKey k;
    a(k);
    const std::string first(k.View());
    k.Clear();
    b(k);
    return k.View() == first;
}

// A kept text is reused only when the lines it was made from come again exactly: any argument, any
// boundary between texts, a missing or extra line, or another format tells it apart.
TEST(LineKey, MatchesOnlyTheSameLinesWithTheSameArguments) {
    const Lines a = [](LineKey& k) { k.Line(kLine, "A", 1.5), k.Text("' \n"); };
    const struct {
        const char* what;
        Lines checked;
        bool matches;
    } cases[] = {
        {"the same", a, true},
        {"another number", [](LineKey& k) { k.Line(kLine, "A", 2.5), k.Text("' \n"); }, false},
        {"another name", [](LineKey& k) { k.Line(kLine, "B", 1.5), k.Text("' \n"); }, false},
        {"an integer for the number", [](LineKey& k) { k.Line(kLine, "A", 1), k.Text("' \n"); }, false},
        {"a line less", [](LineKey& k) { k.Line(kLine, "A", 1.5); }, false},
        {"a line more", [](LineKey& k) { k.Line(kLine, "A", 1.5), k.Text("' \n"), k.Text("x"); }, false},
        {"the text split otherwise", [](LineKey& k) { k.Line(kLine, "A", 1.5), k.Text("'"), k.Text(" \n"); },
         false},
        {"another format of the same text", [](LineKey& k) { k.Line(kOther, "A", 1.5), k.Text("' \n"); },
         false},
        {"nothing", [](LineKey&) {}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Matches(a, c.checked), c.matches) << c.what;
    EXPECT_TRUE(Matches([](LineKey&) {}, [](LineKey&) {})) << "no lines at all";
    EXPECT_FALSE(Matches([](LineKey& k) { k.Text("ab"), k.Text("c"); },
                         [](LineKey& k) { k.Text("a"), k.Text("bc"); }));
}

}  // namespace
}  // namespace korvan
