/*
 * Resolves every name in a parsed program to a binding before it runs: a script-level slot, a
 * procedure, a local slot, a member of the enclosing class, a named item, an item's member, a
 * built-in, or undefined under Option Explicit. Run first records the procedures and class
 * members, then collects the script body's declarations as globals and binds the body's names.
 * Only after that does it bind each procedure, so the names the body creates without a declaration
 * are globals that procedures can see. A conflicting second declaration stops binding with a
 * compile error placed at the name.
 */
#include "script/vbs/Binder.h"

#include <functional>
#include <unordered_map>

#include "script/vbs/Builtins.h"
#include "script/vbs/ScriptError.h"

namespace korvan::vbs {

namespace {

using NameVisitor = std::function<void(NameExpr&, bool callee)>;

// Calls `visit` for every name in an expression; `callee` marks a name called with arguments.
void WalkExpr(Expr* e, const NameVisitor& visit, bool callee = false) {
    // Absent parts, such as a missing step, are null and skipped.
    if (!e) return;
    switch (e->kind) {
        case ExprKind::Literal:
        case ExprKind::WithObject:
        case ExprKind::New:
        case ExprKind::Me:
            return;
        case ExprKind::Name:
            return visit(static_cast<NameExpr&>(*e), callee);
        case ExprKind::Member:
            // Only the object of a member access is walked; the member's name is looked up on the
            // object at run time and is not bound here.
            return WalkExpr(static_cast<MemberExpr*>(e)->object.get(), visit);
        case ExprKind::Call: {
            auto* c = static_cast<CallExpr*>(e);
            // A callee counts as called only when it has arguments: in `x = F(1)` F is a callee,
            // but a bare F is not.
            WalkExpr(c->callee.get(), visit, !c->args.empty());
            for (auto& a : c->args) WalkExpr(a.get(), visit);
            return;
        }
        case ExprKind::Paren:
            return WalkExpr(static_cast<ParenExpr*>(e)->inner.get(), visit);
        case ExprKind::Unary:
            return WalkExpr(static_cast<UnaryExpr*>(e)->operand.get(), visit);
        case ExprKind::Binary: {
            auto* b = static_cast<BinaryExpr*>(e);
            WalkExpr(b->lhs.get(), visit);
            WalkExpr(b->rhs.get(), visit);
            return;
        }
    }
}

void WalkBlock(Block& block, const NameVisitor& visit);

void WalkStmt(Stmt& s, const NameVisitor& visit) {
    switch (s.kind) {
        case StmtKind::Assign: {
            auto& a = static_cast<AssignStmt&>(s);
            WalkExpr(a.target.get(), visit);
            WalkExpr(a.value.get(), visit);
            return;
        }
        case StmtKind::Call: {
            auto& c = static_cast<CallStmt&>(s);
            // A call statement marks its callee even when it has no arguments.
            WalkExpr(c.callee.get(), visit, true);
            for (auto& a : c.args) WalkExpr(a.get(), visit);
            return;
        }
        case StmtKind::Dim:
        case StmtKind::ReDim:
            for (auto& v : static_cast<DimStmt&>(s).vars) {
                // Names in Dim, ReDim, Const, Erase and loop variables are visited as plain names.
                visit(*v.name, false);
                for (auto& b : v.bounds) WalkExpr(b.get(), visit);
            }
            return;
        case StmtKind::Const:
            for (auto& [name, value] : static_cast<ConstStmt&>(s).items) {
                visit(*name, false);
                WalkExpr(value.get(), visit);
            }
            return;
        case StmtKind::Erase:
            return visit(*static_cast<EraseStmt&>(s).name, false);
        case StmtKind::If: {
            auto& i = static_cast<IfStmt&>(s);
            for (auto& [condition, body] : i.branches) {
                WalkExpr(condition.get(), visit);
                WalkBlock(body, visit);
            }
            return WalkBlock(i.elseBlock, visit);
        }
        case StmtKind::Select: {
            auto& sel = static_cast<SelectStmt&>(s);
            WalkExpr(sel.subject.get(), visit);
            for (auto& [items, body] : sel.cases) {
                // Each case item is a value or a range; a missing end is null.
                for (auto& item : items) WalkExpr(item.first.get(), visit), WalkExpr(item.last.get(), visit);
                WalkBlock(body, visit);
            }
            return WalkBlock(sel.elseBlock, visit);
        }
        case StmtKind::For: {
            auto& f = static_cast<ForStmt&>(s);
            visit(*f.var, false);
            WalkExpr(f.from.get(), visit), WalkExpr(f.to.get(), visit), WalkExpr(f.step.get(), visit);
            return WalkBlock(f.body, visit);
        }
        case StmtKind::ForEach: {
            auto& f = static_cast<ForEachStmt&>(s);
            visit(*f.var, false);
            WalkExpr(f.collection.get(), visit);
            return WalkBlock(f.body, visit);
        }
        case StmtKind::Do: {
            auto& d = static_cast<DoStmt&>(s);
            // Either condition of a Do loop may be null.
            WalkExpr(d.preCondition.get(), visit), WalkExpr(d.postCondition.get(), visit);
            return WalkBlock(d.body, visit);
        }
        case StmtKind::With: {
            auto& w = static_cast<WithStmt&>(s);
            WalkExpr(w.object.get(), visit);
            return WalkBlock(w.body, visit);
        }
        case StmtKind::Exit:
        case StmtKind::OnError:
        case StmtKind::Stop:
            return;
    }
}

void WalkBlock(Block& block, const NameVisitor& visit) {
    for (auto& s : block) WalkStmt(*s, visit);
}

enum class Decl : uint8_t { Dim, ReDim, Const };

// Declarations (Dim, ReDim, Const) anywhere in a block, in source order.
void CollectDeclarations(const Block& block, const std::function<void(NameExpr&, Decl)>& declare) {
    for (const auto& s : block) {
        switch (s->kind) {
            case StmtKind::Dim:
            case StmtKind::ReDim:
                for (auto& v : static_cast<DimStmt&>(*s).vars)
                    declare(*v.name, s->kind == StmtKind::Dim ? Decl::Dim : Decl::ReDim);
                break;
            case StmtKind::Const:
                for (auto& item : static_cast<ConstStmt&>(*s).items) declare(*item.first, Decl::Const);
                break;
            default:
                // Statements with inner blocks are searched too, so a Dim inside an If or a loop
                // declares its name for the whole scope.
                ForEachInnerBlock(*s, [&](const Block& inner) { CollectDeclarations(inner, declare); });
                break;
        }
    }
}

[[noreturn]] void Redefined(const NameExpr& name) {
    ScriptException e(kErrNameRedefined);
    // The error is marked as a compile error and placed at the name; the throw leaves the whole
    // Bind.
    e.error().compile = true;
    e.Place(name.pos.line, name.pos.column);
    throw e;
}

struct Scope {
    // Names are looked up lower-cased; a slot number indexes names and readOnly alike, in the
    // order the names were added.
    std::unordered_map<std::string, int> slots;
    std::vector<std::string> names;
    std::vector<bool> readOnly;

    int Find(const std::string& lower) const {
        auto it = slots.find(lower);
        return it == slots.end() ? -1 : it->second;
    }
    // Add does not check for an existing entry; for a name added twice, slots keeps the first
    // slot.
    int Add(const std::string& lower, bool constant) {
        int slot = static_cast<int>(names.size());
        slots.emplace(lower, slot);
        names.push_back(lower);
        readOnly.push_back(constant);
        return slot;
    }
};

class Binder {
  public:
    Binder(Program& program, const std::vector<NamedItem>& items) : program_(program), items_(items) {}

    void Run() {
        // A procedure defined again replaces the earlier one everywhere.
        for (auto& proc : program_.procedures) procedures_[proc->lower] = proc.get();
        for (auto& cls : program_.classes) BuildClassMembers(*cls);
        // Declarations anywhere in the body, nested ones included, become globals before any name
        // is bound, so a use above its Dim finds the slot.
        CollectDeclarations(program_.body, [&](NameExpr& name, Decl decl) {
            bool constant = decl == Decl::Const;
            if (globals_.Find(name.lower) >= 0) {
                // A second declaration is allowed only when neither it nor the first is a Const.
                if (constant || globals_.readOnly[static_cast<size_t>(globals_.Find(name.lower))])
                    Redefined(name);
                return;  // a second Dim or a ReDim of the same variable
            }
            // A variable cannot share its name with a procedure.
            if (procedures_.count(name.lower)) Redefined(name);
            globals_.Add(name.lower, constant);
        });
        // A name the body uses without a declaration becomes a new global here, unless Option
        // Explicit is on.
        WalkBlock(program_.body, [&](NameExpr& name, bool) { BindGlobal(name); });
        // Procedures are bound after the body, so they see every global the body made, declared or
        // not.
        for (auto& proc : program_.procedures) BindProcedure(*proc);
        for (auto& cls : program_.classes) {
            // The array bounds of class fields are bound at script level.
            for (auto& field : cls->fields)
                for (auto& bound : field.bounds)
                    WalkExpr(bound.get(), [&](NameExpr& name, bool) { BindGlobal(name); });
            for (auto& proc : cls->procedures) BindProcedure(*proc);
        }
        // The final global table, implicit globals included, goes into the program.
        program_.globalCount = static_cast<int>(globals_.names.size());
        program_.globalNames = globals_.names;
        program_.globalReadOnly = globals_.readOnly;
    }

  private:
    Program& program_;
    const std::vector<NamedItem>& items_;
    Scope globals_;
    std::unordered_map<std::string, const Procedure*> procedures_;

    // Script-level names, host names and built-ins; false when the name is unknown.
    bool BindShared(NameExpr& name) {
        Binding& b = name.binding;
        // The order is script-level variables, then procedures, then host names and built-ins; the
        // first match wins.
        if (int slot = globals_.Find(name.lower); slot >= 0) {
            b.kind = Binding::Kind::Global, b.slot = slot;
            b.readOnly = globals_.readOnly[static_cast<size_t>(slot)];
            return true;
        }
        if (auto it = procedures_.find(name.lower); it != procedures_.end()) {
            b.kind = Binding::Kind::Procedure, b.procedure = it->second;
            return true;
        }
        b = BindHostName(name.lower, items_);
        return b.kind != Binding::Kind::Unbound;
    }

    void BindGlobal(NameExpr& name) {
        if (BindShared(name)) return;
        // Under Option Explicit, an undeclared name is marked Undefined and gets no slot.
        if (program_.optionExplicit) {
            name.binding.kind = Binding::Kind::Undefined;
            return;
        }
        name.binding.kind = Binding::Kind::Global;
        // Later uses of the same name find this slot through BindShared.
        name.binding.slot = globals_.Add(name.lower, false);
    }

    // The names of a class: member variables, methods and the parts of each property.
    static void BuildClassMembers(ClassDecl& cls) {
        for (size_t k = 0; k < cls.fields.size(); ++k) {
            const NameExpr& name = *cls.fields[k].name;
            // A field and the Get, Let, Set and plain method of one name all share one member
            // entry.
            ClassMember& member = cls.members[name.lower];
            if (member.field >= 0) Redefined(name);
            member.field = static_cast<int>(k);
            member.isPublic = cls.fields[k].isPublic;
        }
        for (auto& proc : cls.procedures) {
            ClassMember& member = cls.members[proc->lower];
            const Procedure** part = proc->kind == ProcKind::Get   ? &member.get
                                     : proc->kind == ProcKind::Let ? &member.let
                                     : proc->kind == ProcKind::Set ? &member.set
                                                                   : &member.method;
            NameExpr at(proc->pos, proc->spelled);
            // A part defined twice, or a procedure named like a field, is a redefinition; a Get
            // and a Let of the same name are not.
            if (*part || member.field >= 0) Redefined(at);
            *part = proc.get();
            // The last part added sets the member's visibility.
            member.isPublic = proc->isPublic;
            if (proc->isDefault) cls.defaultMember = &member;
            // Class_Initialize and Class_Terminate count only when they are Subs without
            // parameters.
            if (proc->kind == ProcKind::Sub && proc->params.empty()) {
                if (proc->lower == "class_initialize") cls.initialize = proc.get();
                if (proc->lower == "class_terminate") cls.terminate = proc.get();
            }
        }
    }

    void BindProcedure(Procedure& proc) {
        Scope locals;
        // For a Function, slot 0 carries the function's name, so assigning to that name sets the
        // result; for a Sub the name is empty.
        locals.Add(proc.isFunction ? proc.lower : std::string(), false);  // slot 0: the result
        for (const ParamDecl& param : proc.params) {
            // Two parameters with the same name are a redefinition, placed at the procedure.
            if (locals.Find(param.lower) >= 0) {
                NameExpr at(proc.pos, param.spelled);
                Redefined(at);
            }
            locals.Add(param.lower, false);
        }
        CollectDeclarations(proc.body, [&](NameExpr& name, Decl decl) {
            bool constant = decl == Decl::Const;
            int existing = locals.Find(name.lower);
            // ReDim of a script-level array resizes that array; only Dim and Const make locals.
            if (decl == Decl::ReDim && existing < 0 && globals_.Find(name.lower) >= 0) return;
            // Slot 0 is left out of this check, so a declaration using the Function's own name
            // neither fails nor adds a slot. A repeated Dim of a local or a parameter reuses its
            // slot, while any clash involving a Const fails.
            if (existing > 0 && (constant || locals.readOnly[static_cast<size_t>(existing)])) Redefined(name);
            if (existing < 0) locals.Add(name.lower, constant);
        });
        WalkBlock(proc.body, [&](NameExpr& name, bool callee) {
            Binding& b = name.binding;
            int slot = locals.Find(name.lower);
            // Inside a Function its name is the result variable, except where it is called.
            if (slot == 0 && callee) slot = -1;
            if (slot >= 0) {
                b.kind = Binding::Kind::Local, b.slot = slot;
                b.readOnly = locals.readOnly[static_cast<size_t>(slot)];
                return;
            }
            if (proc.owner) {
                // In a method, the class's own members come before script-level names.
                auto member = proc.owner->members.find(name.lower);
                if (member != proc.owner->members.end()) {
                    b.kind = Binding::Kind::MeMember, b.classMember = &member->second;
                    return;
                }
            }
            // Next come script-level names and host names, as outside procedures.
            if (BindShared(name)) return;
            if (program_.optionExplicit) {
                b.kind = Binding::Kind::Undefined;
                return;
            }
            // An undeclared name inside a procedure becomes a new local of that procedure alone,
            // not a global.
            b.kind = Binding::Kind::Local;
            b.slot = locals.Add(name.lower, false);
        });
        // Implicit locals are counted too, so the frame has a slot for each one.
        proc.slotCount = static_cast<int>(locals.names.size());
        proc.localNames = locals.names;
    }
};

}  // namespace

Binding BindHostName(const std::string& lower, const std::vector<NamedItem>& items) {
    Binding b;
    // A named item matched by its own name wins over any item's members.
    for (size_t k = 0; k < items.size(); ++k) {
        if (items[k].lower == lower) {
            b.kind = Binding::Kind::NamedItem, b.slot = static_cast<int>(k);
            return b;
        }
    }
    // Next come the members of items that expose them globally, item by item; the first item that
    // has the member wins.
    for (size_t k = 0; k < items.size(); ++k) {
        if (!items[k].globalMembers || !items[k].object) continue;
        if (const Member* m = items[k].object->Members().Find(lower)) {
            b.kind = Binding::Kind::ItemMember, b.slot = static_cast<int>(k), b.member = m;
            return b;
        }
    }
    // Built-ins come last, so a host member hides a built-in of the same name; a name found
    // nowhere keeps the binding's default kind.
    if (const Builtin* builtin = FindBuiltin(lower)) b.kind = Binding::Kind::Builtin, b.builtin = builtin;
    return b;
}

void Bind(Program& program, const std::vector<NamedItem>& items) {
    // Bindings are written into the program's nodes; a redefinition throws before Run finishes.
    Binder(program, items).Run();
}

}  // namespace korvan::vbs
