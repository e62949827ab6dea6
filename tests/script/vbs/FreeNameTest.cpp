// Which words a script may keep a variable of its own under: the loader takes a scene's variable
// names from its AddObj lines and writes them back, so a word the interpreter refuses to assign
// would make the saved file fail to load ("Rem" can be set, but starts a comment as the first word
// of a line). Each answer is checked against the interpreter itself.
#include <gtest/gtest.h>

#include "tests/support/RecordingHost.h"

namespace korvan::vbs::testing {
namespace {

TEST(FreeName, AgreesWithWhatAScriptCanSetAndUse) {
    const struct {
        const char* name;
        bool free;
    } cases[] = {
        {"Car", true},          {"ObjBOX12", true}, {"front_wheel", true}, {"車体", true},
        {"[rear wheel]", true}, {"", false},        {"Dim", false},        {"rem", false},
        {"Left", false},        {"vbCrLf", false},  {"MsgBox", false},     {"Application", false},
        {"MyObject", false},    {"test", false},    {"1a", false},         {"_a", false},
        {"a.b", false},         {"a'b", false},     {"a:b", false},        {"[a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Interpreter interpreter;
        RegisterRecordingHost(interpreter, std::make_shared<Recording>());
        EXPECT_EQ(interpreter.IsFreeName(c.name), c.free);
        // As a saved scene uses it: set to an object, then the first word of a statement.
        const std::string n = c.name;
        const std::string script =
            "Set " + n + " = Nothing\n" + n + " = 1\nIf " + n + " <> 1 Then Err.Raise 5\n";
        EXPECT_EQ(!interpreter.Run(script).has_value(), c.free);
    }
}

}  // namespace
}  // namespace korvan::vbs::testing
