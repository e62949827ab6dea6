/*
 * Runs scene scripts: Run parses, binds names against the registered items, then evaluates,
 * turning script errors, watchdog stops and allocation failure into a ScriptError instead of
 * letting them escape. Check does the same up to binding only. IsFreeName tokenizes a candidate
 * name and asks the binder whether any item, member or built-in already claims it.
 */
#include "script/vbs/Interpreter.h"

#include <new>

#include "script/vbs/Binder.h"
#include "script/vbs/Evaluator.h"
#include "script/vbs/Lexer.h"
#include "script/vbs/Parser.h"

namespace korvan::vbs {

void Interpreter::AddNamedItem(std::string name, ObjectRef object, bool globalMembers) {
    // The lower-case copy is what Bind and BindHostName compare names against.
    std::string lower = LowerAscii(name);
    items_.push_back(NamedItem{std::move(name), std::move(lower), std::move(object), globalMembers});
}

std::optional<ScriptError> Interpreter::Run(std::string_view source) {
    try {
        Program program = Parse(source, options_.stackBudget);
        Bind(program, items_);
        Evaluator evaluator(program, items_, options_, options_.stackBudget, options_.limits);
        evaluator.Run();
        return std::nullopt;
    } catch (ScriptException& e) {
        return e.error();
    } catch (const ScriptAbort& stop) {
        ScriptError error;
        // A watchdog stop has no dialect error number, so its description comes from DescribeStop
        // and `stopped` records the reason.
        error.description = DescribeStop(stop.reason, options_.timeLimitSeconds);
        error.line = stop.line, error.column = stop.column;
        error.stopped = stop.reason;
        return error;
    } catch (const std::bad_alloc&) {
        // No position is known for an allocation failure, hence -1, -1.
        return ScriptError{kErrOutOfMemory, DescribeError(kErrOutOfMemory), -1, -1, false};
    }
}

std::optional<ScriptError> Interpreter::Check(std::string_view source) const {
    try {
        Program program = Parse(source, options_.stackBudget);
        Bind(program, items_);
        return std::nullopt;
    } catch (ScriptException& e) {
        return e.error();
    }
}

bool Interpreter::IsFreeName(std::string_view name) const {
    std::vector<Token> tokens;
    try {
        tokens = Tokenize(name);
    } catch (const ScriptException&) {
        return false;
    }
    // The word must be all of the name: "a'b" reads as "a" and a comment.
    if (tokens.empty() || tokens[0].kind != Tok::Identifier) return false;
    // For "[ab]" the token text is "ab", so 2 + 2 must equal the name's 4 characters.
    const std::size_t brackets = name.front() == '[' ? 2 : 0;
    if (tokens[0].text.size() + brackets != name.size()) return false;
    return BindHostName(LowerAscii(tokens[0].text), items_).kind == Binding::Kind::Unbound;
}

}  // namespace korvan::vbs
