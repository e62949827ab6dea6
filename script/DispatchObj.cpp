/*
 * Builds the member tables through which scripts call methods and set properties on a scene's body
 * objects, and creates the matching script object for a body. Each kind's table is a
 * function-local static filled on first use: box and cylinder start from the common body members,
 * ground extends the box set, and DEF and SPRING extend the cylinder set. Every method reaches the
 * body through Body(), which raises an object-not-set script error once the body is gone. Methods
 * return 0, or -1 when a named controller, view or meter is not found; properties keep a value
 * only after their apply step succeeds.
 */
#include "script/DispatchObj.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "base/FileBytes.h"
#include "base/Host.h"
#include "base/Paths.h"
#include "script/DispatchApp.h"
#include "script/vbs/Convert.h"
#include "script/vbs/ScriptError.h"
#include "sim/ObjBox.h"
#include "sim/ObjCylinder.h"
#include "sim/ObjDef.h"
#include "sim/ObjGround.h"
#include "sim/ObjSpring.h"
#include "sim/Scene.h"
#include "skin/SkinRecord.h"

namespace korvan {

using vbs::CallArgs;
using vbs::HostObject;
using vbs::In;
using vbs::MemberTable;
using vbs::Optional;
using vbs::Out;
using vbs::Param;
using vbs::ParamType;
using vbs::Value;

namespace {

// One-letter parameter types keep the long signature lists below readable; each list position is
// one script argument.
constexpr ParamType D = ParamType::Double;
constexpr ParamType L = ParamType::Long;
constexpr ParamType S = ParamType::String;
constexpr ParamType O = ParamType::Object;

// The cast holds because these helpers are registered only in the tables of CDispatchObj and its
// subclasses.
CDispatchObj& Self(HostObject& self) {
    return static_cast<CDispatchObj&>(self);
}
// Goes through Body(), so every method below raises a script error instead of touching a removed
// body.
CObj& BodyOf(HostObject& self) {
    return Self(self).Body();
}

// Every listed type becomes a required input, in order; optional arguments are added separately
// with Optional.
std::vector<Param> Params(std::initializer_list<ParamType> types) {
    std::vector<Param> params;
    for (ParamType t : types) params.push_back(In(t));
    return params;
}

// All outputs are doubles: three for a vector, nine for GetMatrix.
std::vector<Param> Outs(int count) {
    return std::vector<Param>(static_cast<std::size_t>(count), Out(D));
}

// Reads three consecutive double arguments; with first = 1 it takes arguments 1, 2 and 3.
Vec3 Vector(const CallArgs& args, std::size_t first) {
    return {args.Double(first), args.Double(first + 1), args.Double(first + 2)};
}

// Writes the three components into the output arguments first, first + 1 and first + 2.
void SetOut(CallArgs& args, std::size_t first, const Vec3& v) {
    for (int k = 0; k < 3; ++k) args.Set(first + static_cast<std::size_t>(k), Value(v[k]));
}

// The partner of an actuation or interaction must be a body of this scene.
CObj* PartnerBody(HostObject& self, const CallArgs& args, std::size_t i) {
    // The application maps a script object back to a body and gives null for anything else, such
    // as a window object or a body of another scene.
    CObj* other = Self(self).app().BodyOf(args.Object(i));
    if (!other) vbs::Raise(vbs::kErrInvalidCall, "not a body of this scene");
    return other;
}

// Controller index of a name among the connected controllers; -1 when none matches.
int ControllerIndex(HostObject& self, const std::string& name) {
    // With no controllers connected the pointer is null and the result is -1, so callers return -1
    // and record nothing.
    const GameControllers* controllers = BodyOf(self).scene().controllers;
    return controllers ? controllers->IndexOf(name) : -1;
}

// ---- Properties ----------------------------------------------------------------------------

using Apply = std::function<void(CDispatchObj&, const Value&)>;

// Fixes the object type to CDispatchObj, which every body kind derives from, so one setter
// signature serves all kinds.
void BodyProperty(MemberTable& t, const char* name, ParamType type, Apply apply) {
    StoredProperty<CDispatchObj>(t, name, type, std::move(apply));
}

// The dynamic_cast makes the setter do nothing when the body is not of Kind; the value is still
// stored because nothing throws.
template <class Kind>
Apply SetDouble(double Kind::*field) {
    return [field](CDispatchObj& o, const Value& v) {
        if (auto* k = dynamic_cast<Kind*>(&o.Body())) k->*field = vbs::ToDouble(v);
    };
}

// Same as SetDouble for integer fields, converting the script value with ToLong.
template <class Kind>
Apply SetInt(int Kind::*field) {
    return [field](CDispatchObj& o, const Value& v) {
        if (auto* k = dynamic_cast<Kind*>(&o.Body())) k->*field = vbs::ToLong(v);
    };
}

// A crash-point count that would let the body ask for more points than it holds is refused with a
// script error; the body keeps the count it had.
template <class Kind>
Apply SetCrashPointCount(int Kind::*field, const char* name) {
    // The new count is written first because CrashPointCeiling reads it from the body; because the
    // throw leaves apply, StoredProperty never stores the refused value.
    return [field, name](CDispatchObj& o, const Value& v) {
        auto* k = dynamic_cast<Kind*>(&o.Body());
        if (!k) return;
        const int kept = k->*field;
        k->*field = vbs::ToLong(v);
        // Within the limit the new count stays and the function returns normally.
        if (k->CrashPointCeiling() <= CObj::kMostCrashPoints) return;
        k->*field = kept;
        throw vbs::ScriptException(
            vbs::kErrInvalidCall,
            vbs::DescribeError(vbs::kErrInvalidCall) + ": '" + name + "' (a body holds at most " +
                std::to_string(static_cast<long>(CObj::kMostCrashPoints)) + " crash points)");
    };
}

// ---- Records -------------------------------------------------------------------------------

Value AddForceByKey(HostObject& self, CallArgs& args, int kind) {
    // Argument 0 is the key, arguments 1 to 3 the vector; kind chooses brake, rotate or translate.
    BodyOf(self).AddForceByKey(kind, args.Long(0), Vector(args, 1));
    return Long(0);
}

Value AddForceByController(HostObject& self, CallArgs& args, int kind) {
    // An unknown controller name returns -1 before any force is added.
    int ctrl = ControllerIndex(self, args.String(0));
    if (ctrl < 0) return Long(-1);
    // Only AddRotateByGameCtrl declares arguments 6 and 7; the other two methods have six
    // parameters and get -1 here, the same value the optional defaults give.
    int plus = args.size() > 6 ? args.Long(6) : -1, minus = args.size() > 7 ? args.Long(7) : -1;
    // Arguments 1 to 3 are the vector and 4 and 5 the two integers that follow it in the
    // signature.
    BodyOf(self).AddForceByGameCtrl(kind, ctrl, Vector(args, 1), args.Long(4), args.Long(5), plus, minus);
    return Long(0);
}

// Keyboard actuation: partner, [kind word,] keyPlus, keyMinus, speed, lower, upper, centre (3),
// direction (3), load dependence, displacement.
Value AddKeyActuation(HostObject& self, CallArgs& args, const std::string& kindWord, std::size_t keysAt) {
    // The partner is checked before anything else, so a non-body partner raises even when the rest
    // of the call is bad.
    CObj* partner = PartnerBody(self, args, 0);
    // m is the first motion argument after the two keys; for SetMoveObj keysAt is 2, so keys are
    // arguments 2 and 3, speed is 4, centre 7 to 9, direction 10 to 12 and displacement 14.
    const std::size_t m = keysAt + 2;
    BodyOf(self).SetMoveObj(partner, kindWord, args.Long(keysAt), args.Long(keysAt + 1), args.Double(m),
                            args.Double(m + 1), args.Double(m + 2), Vector(args, m + 3), Vector(args, m + 6),
                            args.Double(m + 9), args.Double(m + 10));
    return Long(0);
}

// Controller actuation: partner, controller, axis, mapping, useAs, ffbSmoothing, then the motion.
Value AddControllerActuation(HostObject& self, CallArgs& args, const std::string& kindWord) {
    // The partner check runs before the controller lookup, so an invalid partner raises even when
    // the controller is also unknown.
    CObj* partner = PartnerBody(self, args, 0);
    int ctrl = ControllerIndex(self, args.String(1));
    if (ctrl < 0) return Long(-1);
    // Arguments 9 to 11 and 12 to 14 are the two vectors, 15 and 16 the last two doubles,
    // seventeen arguments in all.
    BodyOf(self).SetMoveObjByGameCtrl(partner, kindWord, ctrl, args.Long(2), args.Long(3), args.Long(4),
                                      args.Double(5), args.Double(6), args.Double(7), args.Double(8),
                                      Vector(args, 9), Vector(args, 12), args.Double(15), args.Double(16));
    return Long(0);
}

Value AddCrash(HostObject& self, CallArgs& args) {
    // Only the partner is required; omitted arguments take the defaults declared in AddMembers.
    BodyOf(self).AddCrash(PartnerBody(self, args, 0), args.Long(1), args.Double(2), args.Double(3),
                          args.Double(4), args.Double(5), args.Double(6));
    return Long(0);
}

Value AddGear(HostObject& self, CallArgs& args) {
    BodyOf(self).AddGear(PartnerBody(self, args, 0), args.Long(1));
    return Long(0);
}

Value AddView(HostObject& self, CallArgs& args) {
    CDispatchAPP& app = Self(self).app();
    // Anything that is not a view of this application gives null and the call returns -1.
    CWndView* view = app.ViewOf(args.Object(0));
    if (!view) return Long(-1);
    // A view not held by the document returns -1 without mounting.
    int index = app.document().IndexOf(view);
    if (index < 0) return Long(-1);
    _VIEWPOINT camera;
    // The nine doubles after the view object become the mount camera values, in argument order.
    for (std::size_t i = 0; i < 9; ++i) camera.values[i] = args.Double(1 + i);
    app.document().MountView(&BodyOf(self), index, camera);
    // The document index of the view is returned to the script.
    return Long(index);
}

Value AddMeter(HostObject& self, CallArgs& args) {
    CDispatchAPP& app = Self(self).app();
    // Anything that is not a meter of this application returns -1 without adding a link.
    CWndMeter* meter = app.MeterOf(args.Object(0));
    if (!meter) return Long(-1);
    int index = app.document().IndexOf(meter);
    // The link keeps the meter's document index with argument 1 and argument 2.
    BodyOf(self).meterLinks.push_back(MeterLink{index, args.Long(1), args.Double(2)});
    return Long(index);
}

// AddSkin: the model is read (or shared with another skin of the same file) and the skin kept
// with the body, so that saving, backups and undo write it back.
Value AddSkin(HostObject& self, CallArgs& args) {
    SceneDocument& doc = Self(self).app().document();
    // Relative names are resolved against the scene folder.
    std::string path = ResolvePath(doc.sceneFolder, args.String(0));
    if (!IsReadableFile(NativePath(path))) {
        // When the file cannot be read a message is shown and the call returns 0, the same value
        // as on success.
        CurrentHost().ShowMessage(path + "\n\n が見つかりません");
        return Long(0);
    }
    // A model already loaded from the same path is shared rather than read again.
    std::shared_ptr<CMQOfile> model = doc.models.FindOrLoad(path);
    if (!model) return Long(0);  // the reader has said why
    // Arguments 4 to 14 form the placement: two triples, a single, another triple and a single;
    // arguments 1 to 3 go to MakeSkin.
    SkinPlacement placement{{args.Double(4), args.Double(5), args.Double(6)},
                            {args.Double(7), args.Double(8), args.Double(9)},
                            args.Double(10),
                            {args.Double(11), args.Double(12), args.Double(13)},
                            args.Double(14)};
    BodyOf(self).skins.push_back(std::make_shared<MQOINFO>(
        MakeSkin(std::move(model), path, args.Long(1), args.String(2), args.Long(3), placement)));
    return Long(0);
}

// The pointer to a member function lets all Set methods share one body that passes arguments 0 to
// 2.
Value SetState(HostObject& self, CallArgs& args, void (CObj::*setter)(double, double, double)) {
    (BodyOf(self).*setter)(args.Double(0), args.Double(1), args.Double(2));
    return Long(0);
}

// The getter's vector goes to output arguments 0 to 2.
Value GetState(HostObject& self, CallArgs& args, Vec3 (CObj::*getter)() const) {
    SetOut(args, 0, (BodyOf(self).*getter)());
    return Long(0);
}

void AddStateMembers(MemberTable& t) {
    t.AddMethod("GetPosition", Outs(3),
                [](HostObject& s, CallArgs& a) { return GetState(s, a, &CObj::GetPosition); });
    t.AddMethod("SetPosition", Params({D, D, D}),
                [](HostObject& s, CallArgs& a) { return SetState(s, a, &CObj::SetPosition); });
    t.AddMethod("GetVelocity", Outs(3),
                [](HostObject& s, CallArgs& a) { return GetState(s, a, &CObj::GetVelocity); });
    t.AddMethod("SetVelocity", Params({D, D, D}),
                [](HostObject& s, CallArgs& a) { return SetState(s, a, &CObj::SetVelocity); });
    t.AddMethod("GetAngularVelocity", Outs(3),
                [](HostObject& s, CallArgs& a) { return GetState(s, a, &CObj::GetAngularVelocity); });
    t.AddMethod("SetAngularVelocity", Params({D, D, D}),
                [](HostObject& s, CallArgs& a) { return SetState(s, a, &CObj::SetAngularVelocity); });
    t.AddMethod("GetMatrix", Outs(9), [](HostObject& s, CallArgs& a) {
        double m[9];
        // The matrix fills nine doubles that are copied to the outputs in array order.
        BodyOf(s).GetMatrix(m);
        for (std::size_t i = 0; i < 9; ++i) a.Set(i, Value(m[i]));
        return Long(0);
    });
    t.AddMethod("GetAngle", Outs(3),
                [](HostObject& s, CallArgs& a) { return GetState(s, a, &CObj::GetAngle); });
    t.AddMethod("SetAngle", Params({D, D, D}),
                [](HostObject& s, CallArgs& a) { return SetState(s, a, &CObj::SetAngle); });
}

void AddSoundMembers(MemberTable& t) {
    // The sound settings write body fields directly and are not stored properties, so scripts
    // cannot read them back.
    t.AddMethod("SetSpeedSoundMode", Params({L}), [](HostObject& s, CallArgs& a) {
        BodyOf(s).speedSoundMode = a.Long(0);
        return Long(0);
    });
    t.AddMethod("SetSpeedSoundMode1param", Params({D, D}), [](HostObject& s, CallArgs& a) {
        BodyOf(s).speedSoundParam1 = a.Double(0);
        BodyOf(s).speedSoundParam2 = a.Double(1);
        return Long(0);
    });
    t.AddMethod("SetCrashSoundMode", Params({L}), [](HostObject& s, CallArgs& a) {
        BodyOf(s).crashSoundMode = a.Long(0);
        return Long(0);
    });
    t.AddMethod("SetSlipSoundMode", Params({L}), [](HostObject& s, CallArgs& a) {
        BodyOf(s).slipSoundMode = a.Long(0);
        return Long(0);
    });
}

void AddActuationMembers(MemberTable& t) {
    // Key motion takes the partner object, two key codes and eleven doubles.
    const std::vector<Param> keyMotion = Params({O, L, L, D, D, D, D, D, D, D, D, D, D, D});
    std::vector<Param> setMoveObj = keyMotion;
    // SetMoveObj takes a kind word as argument 1, which shifts the keys to arguments 2 and 3; its
    // handler passes keysAt = 2.
    setMoveObj.insert(setMoveObj.begin() + 1, In(S));
    t.AddMethod("SetMoveObj", setMoveObj,
                [](HostObject& s, CallArgs& a) { return AddKeyActuation(s, a, a.String(1), 2); });
    t.AddMethod("MoveJointByKey", keyMotion,
                [](HostObject& s, CallArgs& a) { return AddKeyActuation(s, a, "MOVE", 1); });
    t.AddMethod("RotateJointByKey", keyMotion,
                [](HostObject& s, CallArgs& a) { return AddKeyActuation(s, a, "ROTATE", 1); });
    t.AddMethod("SlideJointByKey", keyMotion,
                [](HostObject& s, CallArgs& a) { return AddKeyActuation(s, a, "SLIDE", 1); });
    // Controller motion takes the partner, controller name, three integers and twelve doubles.
    const std::vector<Param> ctrlMotion = Params({O, S, L, L, L, D, D, D, D, D, D, D, D, D, D, D, D});
    t.AddMethod("MoveJointByGameCtrl", ctrlMotion,
                [](HostObject& s, CallArgs& a) { return AddControllerActuation(s, a, "MOVE"); });
    t.AddMethod("RotateJointByGameCtrl", ctrlMotion,
                [](HostObject& s, CallArgs& a) { return AddControllerActuation(s, a, "ROTATE"); });
    t.AddMethod("SlideJointByGameCtrl", ctrlMotion,
                [](HostObject& s, CallArgs& a) { return AddControllerActuation(s, a, "SLIDE"); });
}

void AddForceMembers(MemberTable& t) {
    const auto byKey = Params({L, D, D, D});
    t.AddMethod("AddBrakeByKey", byKey,
                [](HostObject& s, CallArgs& a) { return AddForceByKey(s, a, kForceBrake); });
    t.AddMethod("AddRotateByKey", byKey,
                [](HostObject& s, CallArgs& a) { return AddForceByKey(s, a, kForceRotate); });
    t.AddMethod("AddMoveByKey", byKey,
                [](HostObject& s, CallArgs& a) { return AddForceByKey(s, a, kForceTranslate); });
    // The controller form matches the six-argument layout read by AddForceByController.
    const auto byCtrl = Params({S, D, D, D, L, L});
    auto byCtrlButtons = byCtrl;
    // Only the rotate method accepts the two button arguments, each defaulting to -1.
    byCtrlButtons.push_back(Optional(L, Long(-1)));
    byCtrlButtons.push_back(Optional(L, Long(-1)));
    t.AddMethod("AddBrakeByGameCtrl", byCtrl,
                [](HostObject& s, CallArgs& a) { return AddForceByController(s, a, kForceBrake); });
    t.AddMethod("AddRotateByGameCtrl", byCtrlButtons,
                [](HostObject& s, CallArgs& a) { return AddForceByController(s, a, kForceRotate); });
    t.AddMethod("AddMoveByGameCtrl", byCtrl,
                [](HostObject& s, CallArgs& a) { return AddForceByController(s, a, kForceTranslate); });
    // The script gives offset, amplitude, phase, angular frequency.
    auto sinTerm = [](std::vector<_SINFORCE> CObj::*list) {
        return [list](HostObject& s, CallArgs& a) {
            (BodyOf(s).*list).push_back(_SINFORCE{a.Double(0), a.Double(2), a.Double(1), a.Double(3)});
            return Long(0);
        };
    };
    t.AddMethod("AddMoveForceX", Params({D, D, D, D}), sinTerm(&CObj::moveForcesX));
    t.AddMethod("AddMoveForceY", Params({D, D, D, D}), sinTerm(&CObj::moveForcesY));
    t.AddMethod("AddMoveForceZ", Params({D, D, D, D}), sinTerm(&CObj::moveForcesZ));
}

void AddAppearanceProperties(MemberTable& t) {
    // These three have no apply step: the value is stored and read back, but the body is not
    // changed.
    BodyProperty(t, "name", S, {});
    BodyProperty(t, "switchGravity", ParamType::Bool, {});
    BodyProperty(t, "id", L, {});
    BodyProperty(t, "ColorR", D, SetDouble(&CObj::colorR));
    BodyProperty(t, "ColorG", D, SetDouble(&CObj::colorG));
    BodyProperty(t, "ColorB", D, SetDouble(&CObj::colorB));
    BodyProperty(t, "RHO", D, SetDouble(&CObj::RHO));
    BodyProperty(t, "Transparent", D,
                 [](CDispatchObj& o, const Value& v) { o.Body().opacity = 1 - vbs::ToDouble(v); });
    BodyProperty(t, "ShadeReceive", D, SetDouble(&CObj::ShadeReceive));
    BodyProperty(t, "ShadeThrow", D, SetDouble(&CObj::ShadeThrow));
}

}  // namespace

CObj& CDispatchObj::Body() const {
    // A null body means the body was removed from the scene while a script still holds its object.
    if (!body_) vbs::Raise(vbs::kErrObjectNotSet, "the body was removed");
    return *body_;
}

// Holds the members every body kind shares; each subclass table calls this first and then adds its
// own.
void CDispatchObj::AddMembers(MemberTable& t) {
    t.AddMethod("MakeModel", {}, [](HostObject& s, CallArgs&) {
        BodyOf(s).MakeModel();
        return Long(0);
    });
    t.AddMethod("KeepOriginalDirectionWhileCreating", Params({D}), [](HostObject& s, CallArgs& a) {
        BodyOf(s).keepDirectionGain = a.Double(0);
        return Long(0);
    });
    // Defaults are used for every argument the script leaves out after the partner.
    t.AddMethod("AddCrash",
                {In(O), Optional(L, Long(-1)), Optional(D, Value(0.5)), Optional(D, Value(0.4)),
                 Optional(D, Value(0.01)), Optional(D, Value(-1.0)), Optional(D, Value(-1.0))},
                AddCrash);
    t.AddMethod("AddGear", Params({O, L}), AddGear);
    t.AddMethod("AddView", Params({O, D, D, D, D, D, D, D, D, D}), AddView);
    t.AddMethod("AddMeter", Params({O, L, D}), AddMeter);
    t.AddMethod("AddSkin", Params({S, L, S, L, D, D, D, D, D, D, D, D, D, D, D}), AddSkin);
    t.AddMethod("HidePolygon", Params({L}), [](HostObject&, CallArgs&) { return Long(0); });
    AddForceMembers(t);
    AddAppearanceProperties(t);
    AddStateMembers(t);
    AddSoundMembers(t);
    AddActuationMembers(t);
}

const MemberTable& CDispatchObj::Members() const {
    // Built once on first call and shared by every object of this class; later calls return the
    // same table.
    static const MemberTable table = [] {
        MemberTable t;
        AddMembers(t);
        return t;
    }();
    return table;
}

// Box tables add three sizes and three crash point counts, the counts checked against the body's
// crash point limit.
void CDispatchObjBox::AddMembers(MemberTable& t) {
    CDispatchObj::AddMembers(t);
    BodyProperty(t, "widthX", D, SetDouble(&CObjBox::widthX));
    BodyProperty(t, "widthY", D, SetDouble(&CObjBox::widthY));
    BodyProperty(t, "widthZ", D, SetDouble(&CObjBox::widthZ));
    BodyProperty(t, "crashPointX", L, SetCrashPointCount(&CObjBox::crashPointX, "crashPointX"));
    BodyProperty(t, "crashPointY", L, SetCrashPointCount(&CObjBox::crashPointY, "crashPointY"));
    BodyProperty(t, "crashPointZ", L, SetCrashPointCount(&CObjBox::crashPointZ, "crashPointZ"));
}

const MemberTable& CDispatchObjBox::Members() const {
    static const MemberTable table = [] {
        MemberTable t;
        AddMembers(t);
        return t;
    }();
    return table;
}

// Cylinder tables add two sizes and two crash point counts, checked like the box counts.
void CDispatchObjCylinder::AddMembers(MemberTable& t) {
    CDispatchObj::AddMembers(t);
    BodyProperty(t, "widthW", D, SetDouble(&CObjCylinder::widthW));
    BodyProperty(t, "widthR", D, SetDouble(&CObjCylinder::widthR));
    BodyProperty(t, "crashPointW", L, SetCrashPointCount(&CObjCylinder::crashPointW, "crashPointW"));
    BodyProperty(t, "crashPointR", L, SetCrashPointCount(&CObjCylinder::crashPointR, "crashPointR"));
}

const MemberTable& CDispatchObjCylinder::Members() const {
    static const MemberTable table = [] {
        MemberTable t;
        AddMembers(t);
        return t;
    }();
    return table;
}

void AddGroundMembers(MemberTable& t);  // DispatchKinds.cpp
void AddDefMembers(MemberTable& t);     // DispatchKinds.cpp
void AddSpringMembers(MemberTable& t);  // DispatchKinds.cpp

// Ground bodies get the whole box member set plus the ground members.
const MemberTable& CDispatchObjGround::Members() const {
    static const MemberTable table = [] {
        MemberTable t;
        CDispatchObjBox::AddMembers(t);
        AddGroundMembers(t);
        return t;
    }();
    return table;
}

// DEF bodies get the cylinder members, the gear properties and the DEF members.
const MemberTable& CDispatchObjDef::Members() const {
    static const MemberTable table = [] {
        MemberTable t;
        CDispatchObjCylinder::AddMembers(t);
        BodyProperty(t, "GearNUM", L, SetInt(&CObjDef::GearNUM));
        BodyProperty(t, "GearDEPTH", D, SetDouble(&CObjDef::GearDEPTH));
        BodyProperty(t, "GearSLOPE", D, SetDouble(&CObjDef::GearSLOPE));
        BodyProperty(t, "GearWIDTH", D, SetDouble(&CObjDef::GearWIDTH));
        AddDefMembers(t);
        return t;
    }();
    return table;
}

// Spring bodies get the cylinder members plus the spring members.
const MemberTable& CDispatchObjSpring::Members() const {
    static const MemberTable table = [] {
        MemberTable t;
        CDispatchObjCylinder::AddMembers(t);
        AddSpringMembers(t);
        return t;
    }();
    return table;
}

// The exact type name chooses the wrapper; any other name, cylinder included, gets the cylinder
// wrapper.
std::shared_ptr<CDispatchObj> MakeBodyObject(CDispatchAPP& app, CObj* body) {
    const std::string& type = body->typeName;
    if (type == "GROUND") return std::make_shared<CDispatchObjGround>(app, body);
    if (type == "BOX") return std::make_shared<CDispatchObjBox>(app, body);
    if (type == "DEF") return std::make_shared<CDispatchObjDef>(app, body);
    if (type == "SPRING") return std::make_shared<CDispatchObjSpring>(app, body);
    return std::make_shared<CDispatchObjCylinder>(app, body);
}

}  // namespace korvan
