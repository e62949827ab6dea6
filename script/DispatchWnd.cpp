/*
 * Builds the script member tables of the scene's windows: each frame gets left, top, right and
 * bottom as stored properties written to the frame, views add camera, picture and display
 * settings, and music frames add play-list files. One static table per window class comes from
 * TableOf, which puts the shared edge properties first and then the class's own members. Frame()
 * raises an object-not-set error once the window is removed, so property setters fail instead of
 * writing to a missing frame.
 */
#include "script/DispatchWnd.h"

#include <filesystem>

#include "base/Paths.h"
#include "script/DispatchApp.h"
#include "script/vbs/Convert.h"
#include "script/vbs/ScriptError.h"

namespace korvan {

using vbs::CallArgs;
using vbs::HostObject;
using vbs::In;
using vbs::MemberTable;
using vbs::Optional;
using vbs::Out;
using vbs::ParamType;
using vbs::Value;

namespace {

constexpr ParamType D = ParamType::Double;
constexpr ParamType L = ParamType::Long;
constexpr ParamType S = ParamType::String;

// The Self parameter only gives each class its own static table; addOwn is used on the first call
// alone, and a null addOwn, as for meters, leaves just the edges.
template <class Self>
const MemberTable& TableOf(void (*addOwn)(MemberTable&)) {
    static const MemberTable table = [addOwn] {
        MemberTable t;
        CDispatchWndBase::AddMembers(t);
        if (addOwn) addOwn(t);
        return t;
    }();
    return table;
}

CDispatchWndView& ViewObject(HostObject& self) {
    return static_cast<CDispatchWndView&>(self);
}

// Adapts a setter that works on the view data to the stored-property form, which passes the script
// object.
void ViewProperty(MemberTable& t, const char* name, ParamType type,
                  std::function<void(CWndView&, const Value&)> apply) {
    StoredProperty<CDispatchWndView>(t, name, type,
                                     [apply](CDispatchWndView& o, const Value& v) { apply(o.view(), v); });
}

void AddViewMembers(MemberTable& t) {
    ViewProperty(t, "mirror", L, [](CWndView& v, const Value& x) { v.mirror = vbs::ToLong(x); });
    ViewProperty(t, "projection", D, [](CWndView& v, const Value& x) { v.projection = vbs::ToDouble(x); });
    ViewProperty(t, "fixZ", L, [](CWndView& v, const Value& x) { v.fixZ = vbs::ToLong(x); });
    ViewProperty(t, "fixH", L, [](CWndView& v, const Value& x) { v.fixH = vbs::ToLong(x); });
    // Arguments: picture file, mask file, mode and four doubles stored in order.
    t.AddMethod("SetPicture", {In(S), In(S), In(L), In(D), In(D), In(D), In(D)},
                [](HostObject& s, CallArgs& a) {
                    auto& object = ViewObject(s);
                    const std::string& folder = object.app().document().sceneFolder;
                    ViewPicture& p = object.view().picture;
                    p.file = ResolvePath(folder, a.String(0));
                    // An empty mask stays empty instead of being resolved, so the saved line
                    // writes an empty mask name.
                    p.maskFile = a.String(1).empty() ? std::string() : ResolvePath(folder, a.String(1));
                    p.mode = a.Long(2);
                    for (std::size_t i = 0; i < 4; ++i) p.values[i] = a.Double(3 + i);
                    // The flag is set even when the file name is empty; nothing here checks that
                    // the file exists.
                    object.view().hasPicture = true;
                    return Long(0);
                });
    // Eye is arguments 0 to 2, target 3 to 5, and up defaults to (0, 0, 1) when left out.
    t.AddMethod("SetViewpoint",
                {In(D), In(D), In(D), In(D), In(D), In(D), Optional(D, Value(0.0)), Optional(D, Value(0.0)),
                 Optional(D, Value(1.0))},
                [](HostObject& s, CallArgs& a) {
                    Viewpoint camera{{a.Double(0), a.Double(1), a.Double(2)},
                                     {a.Double(3), a.Double(4), a.Double(5)},
                                     {a.Double(6), a.Double(7), a.Double(8)}};
                    auto& object = ViewObject(s);
                    object.app().document().PlaceCamera(object.view(), camera);
                    return Long(0);
                });
    // Outputs 0 to 2 are the eye, 3 to 5 the target and 6 to 8 the up vector.
    t.AddMethod("GetViewpoint", std::vector<vbs::Param>(9, Out(D)), [](HostObject& s, CallArgs& a) {
        Viewpoint c = ViewObject(s).view().GetViewpoint();
        const Vec3 parts[3] = {c.eye, c.target, c.up};
        for (std::size_t p = 0; p < 3; ++p)
            for (int k = 0; k < 3; ++k) a.Set(3 * p + static_cast<std::size_t>(k), Value(parts[p][k]));
        return Long(0);
    });
}

// The first of: the scene folder, the resource folder, the name as given, that holds the file.
void AddMusicMembers(MemberTable& t) {
    // When no candidate exists nothing is added and the call still returns 0.
    t.AddMethod("AddFile", {In(S)}, [](HostObject& s, CallArgs& a) {
        auto& object = static_cast<CDispatchWndMusic&>(s);
        const SceneDocument& doc = object.app().document();
        const std::string& name = a.String(0);
        for (const std::string& candidate :
             {ResolvePath(doc.sceneFolder, name), ResolvePath(doc.resourceFolder, name), name}) {
            std::error_code error;
            // The error_code form keeps exists from throwing; an error counts as missing and the
            // next candidate is tried.
            if (!std::filesystem::exists(NativePath(candidate), error)) continue;
            CWndMusic& music = object.music();
            music.files.push_back(candidate);
            // Only the first file added names an unnamed player, by its stem: "a.mp3" gives "a".
            if (music.displayName.empty())
                music.displayName = std::filesystem::path(NativePath(candidate)).stem().string();
            break;
        }
        return Long(0);
    });
}

}  // namespace

CWndBase& CDispatchWndBase::Frame() const {
    if (!frame_) vbs::Raise(vbs::kErrObjectNotSet, "the window was removed");
    return *frame_;
}

void CDispatchWndBase::AddMembers(MemberTable& t) {
    // The lambda captures the table by reference and is used only inside this call.
    auto edge = [&t](const char* name, double CWndBase::*field) {
        StoredProperty<CDispatchWndBase>(t, name, D, [field](CDispatchWndBase& o, const Value& v) {
            o.Frame().*field = vbs::ToDouble(v);
        });
    };
    edge("left", &CWndBase::left);
    edge("top", &CWndBase::top);
    edge("right", &CWndBase::right);
    edge("bottom", &CWndBase::bottom);
}

const MemberTable& CDispatchWndView::Members() const {
    return TableOf<CDispatchWndView>(AddViewMembers);
}
const MemberTable& CDispatchWndMeter::Members() const {
    return TableOf<CDispatchWndMeter>(nullptr);
}
const MemberTable& CDispatchWndMusic::Members() const {
    return TableOf<CDispatchWndMusic>(AddMusicMembers);
}

}  // namespace korvan
