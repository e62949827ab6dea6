// Safety: no script may crash the interpreter, exhaust the stack or run without end when the
// host bounds it. Deep nesting and runaway recursion end in "Out of stack space", growth of
// strings and arrays in "Out of memory", and the step budget stops endless loops even under
// On Error Resume Next.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tests/support/RecordingHost.h"

namespace korvan::vbs::testing {
namespace {

// Concatenates piece times times, so Repeat("(", 3) gives "((("; a count of zero or less gives an
// empty string. The cases below use it to build inputs 100,000 to 200,000 levels deep.
std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int k = 0; k < times; ++k) out += piece;
    return out;
}

// Each call builds a fresh interpreter, so no case inherits another's variables or spent steps.
// The limits are 200,000 steps, 1 << 20 = 1,048,576 bytes of string and 1 << 16 = 65,536 array
// elements. The result is empty when the script finishes without error.
std::optional<ScriptError> RunLimited(const std::string& script) {
    Options options;
    options.stepBudget = 200'000;
    options.limits.maxStringBytes = 1 << 20;
    options.limits.maxArrayElements = 1 << 16;
    Interpreter interpreter(options);
    RegisterRecordingHost(interpreter, std::make_shared<Recording>());
    return interpreter.Run(script);
}

// what labels failure messages, and number is the error number the script must end with.
struct LimitCase {
    const char* what;
    std::string script;
    int number;
};

class Limit : public ::testing::TestWithParam<LimitCase> {};

// ASSERT_TRUE stops the test before error is dereferenced when the script wrongly finished
// cleanly.
TEST_P(Limit, EndsInTheDialectsErrorNotACrash) {
    std::optional<ScriptError> error = RunLimited(GetParam().script);
    ASSERT_TRUE(error) << GetParam().what;
    EXPECT_EQ(error->number, GetParam().number) << GetParam().what << ": " << error->description;
}

// Cases are named by index because the what texts hold spaces, which gtest does not accept in test
// names. ReDim a(100000000) asks for far more than 65,536 elements, and Space(100000000) for far
// more than 1,048,576 bytes. The last case expects kErrArrayLocked: a(1) is lent by reference to S
// while S resizes a.
INSTANTIATE_TEST_SUITE_P(
    Scripts, Limit,
    ::testing::Values(
        LimitCase{"runaway recursion", "Function F(n)\nF = F(n + 1)\nEnd Function\nx = F(1)", kErrOutOfStack},
        LimitCase{"recursion through a Sub", "Sub S\nS\nEnd Sub\nS", kErrOutOfStack},
        LimitCase{"deeply nested parentheses", "x = " + Repeat("(", 200000) + "1" + Repeat(")", 200000),
                  kErrOutOfStack},
        LimitCase{"a long chain of Not", "x = " + Repeat("Not ", 200000) + "1", kErrOutOfStack},
        LimitCase{"a long chain of minus signs", "x = " + Repeat("-", 200000) + "1", kErrOutOfStack},
        LimitCase{"deeply nested blocks", Repeat("If 1 Then\n", 100000), kErrOutOfStack},
        LimitCase{"a string doubling forever", "s = \"x\"\nDo\ns = s & s\nLoop", kErrOutOfMemory},
        LimitCase{"a huge array", "ReDim a(100000000)", kErrOutOfMemory},
        LimitCase{"a huge string", "s = Space(100000000)", kErrOutOfMemory},
        LimitCase{"arrays nested without end", "a = Array()\nFor i = 1 To 1000\na = Array(a)\nNext",
                  kErrOutOfMemory},
        LimitCase{"arrays nested through a by-reference element",
                  "Sub Wrap(x)\nx = a\nEnd Sub\na = Array(0)\nFor i = 1 To 1000\nWrap a(0)\nNext",
                  kErrOutOfMemory},
        LimitCase{"resizing an array whose element is lent out",
                  "Dim a()\nReDim a(2)\nSub S(x)\nReDim a(5)\nx = 1\nEnd Sub\nS a(1)", kErrArrayLocked}),
    [](const ::testing::TestParamInfo<LimitCase>& param) { return "case" + std::to_string(param.index); });

// Stops from outside: what no script can raise, catch or fake.
struct StopCase {
    // Unlike LimitCase, a stop is matched by its reason rather than by an error number.
    const char* what;
    std::string script;
    StopReason reason;
    // Lines count from 0: in "x = 1\nDo\nLoop" the expected 1 is the Do line.
    int line;  // -1: wherever it happened to be
};

class Stop : public ::testing::TestWithParam<StopCase> {};

TEST_P(Stop, EndsTheRunWhateverTheScriptDoes) {
    std::optional<ScriptError> error = RunLimited(GetParam().script);
    ASSERT_TRUE(error) << GetParam().what;
    EXPECT_EQ(error->stopped, GetParam().reason) << GetParam().what << ": " << error->description;
    if (GetParam().line >= 0) {
        EXPECT_EQ(error->line, GetParam().line) << GetParam().what;
    }
}

// Under Resume Next every 1 / 0 is swallowed, yet the budget still ends the loop. The recursive
// case may stop at any depth, so its line is not checked.
INSTANTIATE_TEST_SUITE_P(
    Scripts, Stop,
    ::testing::Values(StopCase{"an endless loop", "x = 1\nDo\nLoop", StopReason::StepBudget, 1},
                      StopCase{"an endless loop under Resume Next",
                               "On Error Resume Next\nDo\nx = 1 / 0\nLoop", StopReason::StepBudget, 2},
                      StopCase{"endless recursion under Resume Next in every frame",
                               "Sub S\nOn Error Resume Next\nDo\nS\nLoop\nEnd Sub\nS", StopReason::StepBudget,
                               -1}),
    [](const ::testing::TestParamInfo<StopCase>& param) { return "case" + std::to_string(param.index); });

// Numbers such as 0x7FFFFFFF and -1 must not be taken for a stop. Caught under Resume Next, the
// number prints unchanged; uncaught, the run ends with stopped None and the same number.
TEST(Stop, ARaisedErrorOfAnyNumberIsAnOrdinaryError) {
    for (int number : {1000001, 0x7FFFFFFF, -1}) {
        auto recording = std::make_shared<Recording>();
        Options options;
        options.stepBudget = 1000;
        Interpreter interpreter(options);
        RegisterRecordingHost(interpreter, recording);
        std::string n = std::to_string(number);
        ASSERT_FALSE(interpreter.Run("On Error Resume Next\nErr.Raise " + n + "\nPrint Err.Number"));
        EXPECT_EQ(recording->lines, std::vector<std::string>{n});
        std::optional<ScriptError> error = interpreter.Run("Err.Raise " + n);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->stopped, StopReason::None);
        EXPECT_EQ(error->number, number);
    }
}

// keepWaiting returns true while asked holds 1 or 2 entries and false on the third call, so it is
// asked exactly three times. The elapsed time it receives is at least the 0.02 s limit and grows
// between calls. With no step budget set, only the time limit can end this loop.
TEST(Stop, TheTimeLimitAsksWhetherToKeepWaitingAndStopsOnNo) {
    Options options;
    options.timeLimitSeconds = 0.02;
    std::vector<double> asked;
    options.keepWaiting = [&](double elapsed) {
        asked.push_back(elapsed);
        return asked.size() < 3;
    };
    Interpreter interpreter(options);
    std::optional<ScriptError> error = interpreter.Run("On Error Resume Next\nx = 0\nDo\nx = x + 1\nLoop");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->stopped, StopReason::TimeLimit);
    EXPECT_EQ(error->description, "Script ran longer than its time limit of 0.02 s");
    EXPECT_GE(error->line, 2);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_GE(asked[0], 0.02);
    EXPECT_GT(asked[2], asked[1]);
}

// 100,000 quick iterations end far inside 60 s, so keepWaiting, which would set asked, is never
// called.
TEST(Stop, AScriptWithinItsTimeLimitIsNotAsked) {
    Options options;
    options.timeLimitSeconds = 60;
    bool asked = false;
    options.keepWaiting = [&](double) { return asked = true; };
    Interpreter interpreter(options);
    EXPECT_FALSE(interpreter.Run("For i = 1 To 100000\nx = x + i\nNext"));
    EXPECT_FALSE(asked);
}

// A host call that takes many milliseconds, as creating a body in a large scene does (it writes two
// backups of the whole scene).
class SlowHost : public HostObject {
  public:
    // Counts calls to Work, so the test can check how many ran before the stop.
    int calls = 0;
    std::string_view ClassName() const override { return "Slow"; }
    // The table is built once and shared by every SlowHost; the method casts the HostObject it is
    // given back to SlowHost to count on that instance.
    const MemberTable& Members() const override {
        static const MemberTable table = MemberTable().AddMethod("Work", {}, [](HostObject& o, CallArgs&) {
            ++static_cast<SlowHost&>(o).calls;
            // With 20 ms per call, the 0.2 s limit is reached after about ten calls.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return Value();
        });
        return table;
    }
};

// At 20 milliseconds a call the limit is reached after about 10 calls; looking at the clock every
// few thousand steps, as a loop of quick statements may, would let it run for seconds. Quick steps
// between the slow calls must not make the watchdog think that all steps are quick.
TEST(Stop, TheTimeLimitHoldsWhenStepsAreSlowHostCalls) {
    // The second script puts 20 quick loop steps between slow calls. The range of 5 to 50 calls
    // allows for timing jitter but fails if the clock is checked only every few thousand steps.
    for (const char* script : {"Do\nSlow.Work\nLoop", "Do\nSlow.Work\nFor k = 1 To 20\nx = k\nNext\nLoop"}) {
        SCOPED_TRACE(script);
        Options options;
        options.timeLimitSeconds = 0.2;
        Interpreter interpreter(options);
        auto slow = std::make_shared<SlowHost>();
        // The object is reachable from the script under the name Slow.
        interpreter.AddNamedItem("Slow", slow);
        std::optional<ScriptError> error = interpreter.Run(script);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->stopped, StopReason::TimeLimit);
        EXPECT_GE(slow->calls, 5);
        EXPECT_LT(slow->calls, 50);
    }
}

// The flag is already set, so the endless loop stops at once. After clearing it, the same
// interpreter runs a loop to the end.
TEST(Stop, TheInterruptFlagStopsARunningScript) {
    std::atomic<bool> interrupt{true};
    Options options;
    options.interrupt = &interrupt;
    Interpreter interpreter(options);
    std::optional<ScriptError> error = interpreter.Run("Do\nLoop");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->stopped, StopReason::Interrupted);
    interrupt = false;
    EXPECT_FALSE(interpreter.Run("For i = 1 To 100000\nNext"));
}

// The second run sees x as Empty, not 5, so the printed lines are "5" then "True".
TEST(Limit, EveryRunStartsWithFreshVariables) {
    Interpreter interpreter;
    auto recording = std::make_shared<Recording>();
    RegisterRecordingHost(interpreter, recording);
    ASSERT_FALSE(interpreter.Run("x = 5\nPrint x"));
    ASSERT_FALSE(interpreter.Run("Print IsEmpty(x)"));
    EXPECT_EQ(recording->lines, (std::vector<std::string>{"5", "True"}));
}

// Sum(100) recurses 101 frames deep, within the default limits, and gives 100 * 101 / 2 = 5050.
TEST(Limit, RecursionWithinTheBudgetWorks) {
    Interpreter interpreter;
    auto recording = std::make_shared<Recording>();
    RegisterRecordingHost(interpreter, recording);
    ASSERT_FALSE(
        interpreter.Run("Function Sum(n)\nIf n = 0 Then Sum = 0 Else Sum = n + Sum(n - 1)\nEnd Function\n"
                        "Print Sum(100)"));
    EXPECT_EQ(recording->lines, (std::vector<std::string>{"5050"}));
}

}  // namespace
}  // namespace korvan::vbs::testing
