/*
 * Builds a scene file as the script text that rebuilds the scene when run, in Shift-JIS with CR LF
 * line ends. SceneText writes the header and then one section after another: bodies, camera and
 * meter windows with their mounts, music windows, connections with actuations, collisions and
 * gears, key and controller forces, and the environment. Each section's block for a body goes
 * through BodyPart, which on a quiet writing reuses the bytes kept for that body when its part key
 * has not changed. Text collects in a SceneLines stream, and Flush turns it into file bytes in
 * order. SaveSceneAs opens the file, writes it through WriteScene and records the folder.
 */
#include "script/SceneWriter.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Host.h"
#include "base/Paths.h"
#include "base/SceneLines.h"
#include "base/TextEncoding.h"
#include "sim/JoinGeometry.h"
#include "skin/SkinRecord.h"

namespace korvan {

namespace {

// UTF-8 text with "\n" line ends appended to `bytes` as a scene file holds it: Shift-JIS with CR LF
// line ends. A Shift-JIS trail byte is never 0x0A, so the converted bytes are scanned directly.
void AppendFileBytes(std::string_view text, std::string& shiftJis, std::string& bytes) {
    // Convert all of the text first; line ends are replaced afterwards, in the converted bytes.
    Utf8ToShiftJis(text, shiftJis);
    const std::string_view converted = shiftJis;
    // Each piece up to a '\n' is copied and the '\n' becomes CR LF: "ab\ncd" gives "ab\r\ncd", and
    // an empty text appends nothing.
    for (std::size_t start = 0; start < converted.size();) {
        std::size_t end = converted.find('\n', start);
        if (end == std::string_view::npos) end = converted.size();
        bytes.append(converted.substr(start, end - start));
        // A last piece with no '\n' after it gets no line end, so text converted over several
        // calls gains no extra one.
        if (end < converted.size()) bytes += "\r\n";
        start = end + 1;
    }
}

// The bytes of a scene file, built as UTF-8 text with "\n" line ends and turned into file bytes
// piece by piece. This lays out the sections and the lines every body or window has; a kind's own
// lines come from the kind.
class SceneText {
  public:
    // The file is built in `buffers`; a quiet writing reuses the body parts they kept.
    SceneText(const SceneDocument& document, const SceneWriteOptions& options, SceneWriteBuffers& buffers)
        : doc_(document),
          options_(options),
          buffers_(buffers),
          reuseParts_(options.quiet),
          out_(options.saveFolder, options.quiet, std::move(buffers.text)) {}

    // The whole file into buffers.bytes.
    void Build();

  private:
    // Indexes a body's kept parts in buffers.bodyParts: one id for each section that writes a
    // block for every body, in the order Build writes them.
    enum BodyPartId : std::size_t {
        kBodyBlock,
        kCameraMounts,
        kMetersAndSounds,
        kConnections,
        kInteractions,
        kForces
    };
    // A new part added without raising kSceneBodyParts would index past each body's array of kept
    // parts.
    static_assert(kForces + 1 == kSceneBodyParts, "every part of a body has its kept bytes");

    const SceneDocument& doc_;
    const SceneWriteOptions& options_;
    SceneWriteBuffers& buffers_;
    // Fixed at construction: only a quiet writing (a backup) keeps and reuses parts.
    const bool reuseParts_;
    // Holds the text storage moved in from buffers.text; Build moves it back at the end, so the
    // next file reuses it.
    SceneLines out_;
    // Filled by FindPlaces before any connection is written; the int is the body's index in scene
    // order.
    std::vector<std::pair<const CObj*, int>> places_;  // each body's place in the scene, by address

    void FindPlaces();
    // A binary search in places_, so FindPlaces must have run for the current scene.
    int PlaceOf(const CObj* body) const;  // -1 when not in the scene

    void Flush();
    // Runs `write` on each body in scene order as the given part, through BodyPart.
    template <class Write>
    void EachBody(BodyPartId part, Write write);
    template <class Write>
    void BodyPart(std::size_t body, BodyPartId part, Write write);

    template <class... Args>
    void Put(LineFormat format, const Args&... args) {
        out_.Put(format, args...);
    }
    void Text(std::string_view text) { out_.Text(text); }
    // A blank is a comment line holding one space; Blank(4) writes four of them.
    void Blank(int times = 1) {
        for (int i = 0; i < times; ++i) Text("' \n");
    }
    // A rule is a comment line of 128 copies of c after "' ".
    void Rule(char c) { Text("' " + std::string(128, c) + "\n"); }
    void Spaced();
    void Section(const char* title);
    void SubHeader(const char* word);

    void Header();
    void BodyCreation(const CObj& b);
    void BodySize(const CObj& b);
    void BodyAttributes(const CObj& b);
    void KeptMass(const CObj& b);
    void BodyPosition(const CObj& b);
    void WindowBlocks(const CWndBase& w);
    void CameraMounts(const CObj& b);
    void MetersAndSounds(const CObj& b);
    void Connections(const CObj& b);
    bool WritesConnection(const CObj& b, std::size_t i) const;
    void JoinStatement(const CObj& b, std::size_t first);
    void Actuations(const CObj& b);
    void PrescribedMotions(const CObj& b);
    void Interactions(const CObj& b);
    void Forces(const CObj& b);
    void Environment();
    // The name from the scene's controller list; an empty name marks a controller that is no
    // longer connected, which Actuations and Forces leave out.
    std::string ControllerName(const CObj& b, int index) const { return b.scene().controllers->Name(index); }
};

void SceneText::Spaced() {
    // Built once: "' " and then 64 "- " pairs, as long as a rule.
    static const std::string line = [] {
        std::string text = "' ";
        for (int i = 0; i < 64; ++i) text += "- ";
        return text + "\n";
    }();
    Text(line);
}

void SceneText::Section(const char* title) {
    // Every section opens alike: three rules, four blanks, the title, and four more blanks.
    Rule('-'), Rule('/'), Rule('-');
    Blank(4);
    // The title is indented 47 spaces and ends with a space before the line end.
    Text("'" + std::string(47, ' ') + title + " \n");
    Blank(4);
}

void SceneText::SubHeader(const char* word) {
    // Three comment lines, with the word on the middle one.
    Put("'\n' %s\n'\n", word);
}

void SceneText::Header() {
    // Framed like a section, but the title is indented one space more and the version check is the
    // first statement the script runs.
    Rule('-'), Rule('/'), Rule('-');
    Blank(4);
    Text("'" + std::string(48, ' ') + "KORVAN3 Version 3.02 Scene File \n");
    Blank(3);
    Text("Application.CheckVersion 3.02 \n");
    Blank(3);
}

// ---- Bodies --------------------------------------------------------------------------------

void SceneText::BodyCreation(const CObj& b) {
    // The body's variable is set from AddObj with its type name and display name; every later line
    // about this body uses that variable, so this block comes first.
    SubHeader("作成");
    Put("Set %s = Application.AddObj( \"%s\" , \"%s\" )\n", b.varName, b.typeName, Literal(b.displayName));
}

void SceneText::BodySize(const CObj& b) {
    SubHeader("サイズ");
    // The kind writes its own size lines into the stream.
    b.WriteSizeLines(out_);
}

void SceneText::BodyAttributes(const CObj& b) {
    SubHeader("基本属性");
    const char* v = b.varName.c_str();
    // A body's volume is its mass over its density.
    if (b.RHO >= 0) {
        Put("%s.RHO = %6g ' ( 質量= %6g kg , 体積= %6g m^3 )\n", v, b.RHO, b.mass, b.mass / b.RHO);
    } else {
        // Called before the negative density line, so that a reloaded body gets its kept mass
        // before it is fixed again.
        KeptMass(b);
        Put("%s.RHO = %6g ' ( 完全固定 )\n", v, b.RHO);
    }
    // The file holds transparency, which is one minus the opacity: opacity 0.25 is written as
    // 0.75.
    Put("%s.Transparent = %6g\n", v, 1 - b.opacity);
    Put("%s.colorR = %6g\n", v, b.colorR);
    Put("%s.colorG = %6g\n", v, b.colorG);
    Put("%s.colorB = %6g\n", v, b.colorB);
    // Shadow settings are written only when they are not negative.
    if (b.ShadeReceive >= 0) Put("%s.ShadeReceive = %6g ' ( 影を投影される )\n", v, b.ShadeReceive);
    if (b.ShadeThrow >= 0) Put("%s.ShadeThrow = %6g ' ( 影を投影する )\n", v, b.ShadeThrow);
    if (!b.skins.empty()) {
        SubHeader("スキンの設定");
        for (const auto& skin : b.skins) {
            // The skin's file name goes through out_.FileName, which writes it relative to the
            // save folder.
            Text(AddSkinStatement(*skin, b.varName, out_.FileName(skin->file)));
            Text("' \n");
        }
    }
    // The kind's own attribute lines come last in this block.
    b.WriteAttributeLines(out_);
}

// A fixed body keeps the mass it had when it was fixed, and that mass sets the stiffness of its
// connections; loaded from a file, it keeps the mass it was created with. When the two differ, the
// file sets the density that gives the kept mass and makes the model before fixing the body again.
// 15 digits: the density read back gives the same text when the reloaded scene is saved again.
void SceneText::KeptMass(const CObj& b) {
    // For example, mass 50 with 0.02 per unit of density writes a density of 2500.
    const double perDensity = b.MassPerDensity();
    // Nothing is written when no density can give the mass, or when the mass equals the one a new
    // body of this type gets on creation.
    if (perDensity <= 0 || b.mass == CDispatchAPP::MassOfNewBody(b.typeName)) return;
    const char* v = b.varName.c_str();
    Put("%s.RHO = %.15g ' ( 固定前の質量= %6g kg )\n", v, b.mass / perDensity, b.mass);
    Put("%s.MakeModel\n", v);
}

void SceneText::BodyPosition(const CObj& b) {
    SubHeader("位置情報");
    const char* v = b.varName.c_str();
    // Each vector is written with 17 significant digits, which is enough for a double to read back
    // unchanged, so a reloaded body keeps its exact state of motion.
    auto row = [&](const char* setter, const Vec3& x) {
        Put("%s.%s%24.16e , %24.16e , %24.16e\n", v, setter, x.x, x.y, x.z);
    };
    row("SetPosition        ", b.GetPosition());
    row("SetVelocity        ", b.GetVelocity());
    row("SetAngularVelocity ", b.GetAngularVelocity());
    row("SetAngle           ", b.GetAngle());
    Blank();
}

void SceneText::CameraMounts(const CObj& b) {
    // The loop goes only as far as both lists reach; entry i of mountedViews picks the view window
    // for viewpoint i.
    for (std::size_t i = 0; i < b.viewpoints.size() && i < b.mountedViews.size(); ++i) {
        int index = b.mountedViews[i];
        // A view index outside doc_.views writes nothing for that viewpoint.
        if (index < 0 || static_cast<std::size_t>(index) >= doc_.views.size()) continue;
        // Nine numbers for each viewpoint, written in order after the view's variable.
        const double* c = b.viewpoints[i].values;
        Put("%s.AddView %s , %g,%g,%g , %g,%g,%g , %g,%g,%g \n", b.varName.c_str(),
            doc_.views[static_cast<std::size_t>(index)]->varName.c_str(), c[0], c[1], c[2], c[3], c[4], c[5],
            c[6], c[7], c[8]);
    }
    // The closing comment line follows whenever the body has viewpoints, even when none of them
    // was written.
    if (!b.viewpoints.empty()) Text("'\n");
}

void SceneText::MetersAndSounds(const CObj& b) {
    const char* v = b.varName.c_str();
    for (const MeterLink& m : b.meterLinks) {
        // A meter link to an index outside doc_.meters is skipped.
        if (m.meter < 0 || static_cast<std::size_t>(m.meter) >= doc_.meters.size()) continue;
        Put("%s.AddMeter %s , %d , %6g\n", v, doc_.meters[static_cast<std::size_t>(m.meter)]->varName.c_str(),
            m.kind, m.scale);
    }
    // A speed sound mode of 0 writes nothing; any other mode is followed by its two parameters.
    if (b.speedSoundMode != 0) {
        Put("%s.SetSpeedSoundMode %d \n", v, b.speedSoundMode);
        Put("%s.SetSpeedSoundMode1param %f , %f \n", v, b.speedSoundParam1, b.speedSoundParam2);
    }
    if (b.crashSoundMode != 0) Put("%s.SetCrashSoundMode %d \n", v, b.crashSoundMode);
    if (b.slipSoundMode != 0) Put("%s.SetSlipSoundMode %d \n", v, b.slipSoundMode);
    Text("'\n");
}

// ---- Connections ---------------------------------------------------------------------------

void SceneText::Connections(const CObj& b) {
    // Only the first record of each group that this body is to write starts a statement;
    // JoinStatement reads the rest of the group from there.
    for (std::size_t i = 0; i < b.joins.size(); ++i)
        if (WritesConnection(b, i)) JoinStatement(b, i);
    // Actuations, prescribed motions and internal state follow the joins in the same body part, so
    // they are kept and reused together with them.
    Actuations(b);
    PrescribedMotions(b);
    b.WriteInternalStateLines(out_);
}

// A connection is written once, by the body that comes first in the scene, or by the group that
// comes first when a body is joined to itself; from the first record of the group.
bool SceneText::WritesConnection(const CObj& b, std::size_t i) const {
    const _JOININFO& r = b.joins[i];
    // A record without a mirror, or one after the first record of its group, writes nothing.
    if (!MirrorOf(r) || r.GroupPosition() != 1) return false;
    const int mine = PlaceOf(&b), theirs = PlaceOf(r.partner);
    // A partner outside the scene has no place, so its connection is left out.
    if (theirs < 0) return false;
    // Example: a body at place 2 joined to one at place 5 writes the connection, and the body at
    // place 5 does not; for a body joined to itself, only the record whose partner record has the
    // higher index writes.
    return theirs > mine || (theirs == mine && static_cast<std::size_t>(r.partnerIndex) > i);
}

void SceneText::JoinStatement(const CObj& b, std::size_t first) {
    const _JOININFO& r0 = b.joins[first];
    const std::size_t g = static_cast<std::size_t>(r0.GroupSize());
    // Only groups of 1, 2 or 4 points have a statement; a group of any other size writes nothing.
    if (g != 1 && g != 2 && g != 4) return;
    // All of the group's records must lie within this body's joins.
    if (first + g > b.joins.size()) return;
    const CObj& p = *r0.partner;
    Vec3 mine[4], theirs[4];
    for (std::size_t j = 0; j < g; ++j) {
        const _JOININFO& r = b.joins[first + j];
        // Every record of the group must point to the same partner and to a record that partner
        // has; otherwise the statement is dropped before any line of it is written.
        if (r.partner != &p || r.partnerIndex < 0 ||
            static_cast<std::size_t>(r.partnerIndex) >= p.joins.size())
            return;
        mine[j] = r.originalPoint;
        theirs[j] = p.joins[static_cast<std::size_t>(r.partnerIndex)].originalPoint;
    }
    // Rows come from the group's points through JoinRowsFromPoints; out holds up to three rows,
    // and each row ends in a line continuation.
    auto rows = [&](const Vec3* points) {
        Vec3 out[3];
        JoinRowsFromPoints(static_cast<int>(g), points, out);
        for (int k = 0; k < JoinRowCount(static_cast<int>(g)); ++k)
            Put("                                     %12g , %12g , %12g ,_\n", out[k].x, out[k].y, out[k].z);
    };
    const char* count = g == 1 ? "１点" : g == 2 ? "２点" : "４点";
    Put("' %s と %s の%s接続 (基準K=%e , 基準R=%e)\n", CommentText(b.displayName), CommentText(p.displayName),
        count, r0.baseStrength, r0.baseFriction);
    // The statement's name follows the group size, and a two-point group picks Vert or Horz by its
    // vertical flag.
    if (g == 1) Put("Application.Join1 %s ,_\n", b.varName.c_str());
    if (g == 2) Put("Application.Join2_%s %s ,_\n", r0.vertical != 0 ? "Vert" : "Horz", b.varName.c_str());
    if (g == 4) Put("Application.Join4 %s ,_\n", b.varName.c_str());
    // The arguments run in this order: this body's rows, the partner's variable, then the
    // partner's rows.
    rows(mine);
    Put("                  %s ,_\n", p.varName.c_str());
    rows(theirs);
    // A group shares each setting among its points; the statement takes the whole.
    const double n = static_cast<double>(g);
    // Example: a four-point group with a strength setting of 250 on each record writes 1000.
    Put("                  %g , %g , %g \n\n", n * r0.strengthSetting, n * r0.frictionSetting,
        n * r0.rotResistance);
}

void SceneText::Actuations(const CObj& b) {
    const char* v = b.varName.c_str();
    for (const _MOVEINFO& m : b.moves) {
        const char* word = m.moveKind == kMoveMove     ? "Move"
                           : m.moveKind == kMoveRotate ? "Rotate"
                           : m.moveKind == kMoveSlide  ? "Slide"
                                                       : nullptr;
        // Unknown kinds and moves without their other body are skipped before any line, so no
        // continued statement is left open.
        if (!word || !m.other) continue;
        const char* other = m.other->varName.c_str();
        // Input type 1 is a game controller and 0 is a key; any other input writes nothing.
        if (m.inputType == 1) {
            // A controller that is no longer connected has no name: its record is left out, as
            // loading leaves out a record whose controller is missing.
            std::string name = ControllerName(b, m.ctrlIndex);
            if (name.empty()) continue;
            Put("%s.%sJointByGameCtrl %s , _\n                                \"%s\" , %d , %d , %d , %g , "
                "_\n",
                v, word, other, Literal(name), m.axis, m.mapping, m.useAs, m.ffbSmoothing);
        } else if (m.inputType == 0) {
            Put("%s.%sJointByKey %s , _\n                                %d ,%d , _\n", v, word, other,
                m.keyPlus, m.keyMinus);
        } else {
            continue;
        }
        // The common tail ends the statement begun above: speed, limits, center, direction, load
        // dependence and displacement.
        Put("                                %g, %g, %g, _\n"
            "                                %g, %g, %g, _\n"
            "                                %g, %g, %g, _\n"
            "                                %g, %g \n",
            m.speed, m.lowerLimit, m.upperLimit, m.center.x, m.center.y, m.center.z, m.direction.x,
            m.direction.y, m.direction.z, m.loadDependence, m.displacement);
    }
}

void SceneText::PrescribedMotions(const CObj& b) {
    // One AddMoveForce line for each sine term, axis by axis; an empty list writes nothing.
    auto terms = [&](const char* axis, const std::vector<_SINFORCE>& list) {
        for (const _SINFORCE& f : list)
            Put("%s.AddMoveForce%s  %g, %g, %g, %g \n", b.varName.c_str(), axis, f.offset, f.amplitude,
                f.phase, f.angularFrequency);
    };
    terms("X", b.moveForcesX);
    terms("Y", b.moveForcesY);
    terms("Z", b.moveForcesZ);
}

// ---- Collisions and forces -----------------------------------------------------------------

void SceneText::Interactions(const CObj& b) {
    const char* v = b.varName.c_str();
    for (const _INTRACT& r : b.interactions) {
        if (!r.other) continue;
        // Only collision and gear records are written; records of other kinds are skipped.
        if (r.kind == kInteractionCollision)
            Put("%s.AddCrash %s ,%d,%6g,%6g,%6g,%6g,%6g\n", v, r.other->varName.c_str(), r.type,
                r.staticFriction, r.dynamicFriction, r.staticLimitSpeed, r.springSetting, r.dampingSetting);
        else if (r.kind == kInteractionGear)
            Put("%s.AddGear %s , %d \n", v, r.other->varName.c_str(), r.type);
    }
    // The separating comment line follows only when the body has interactions.
    if (!b.interactions.empty()) Text("'\n");
}

void SceneText::Forces(const CObj& b) {
    static const char* const words[] = {"Rotate", "Move", "Brake"};
    const char* v = b.varName.c_str();
    for (const _FORCEINFO& f : b.forces) {
        // Kinds outside the range from rotate to brake are skipped, as they have no word in the
        // table.
        if (f.forceKind < kForceRotate || f.forceKind > kForceBrake) continue;
        const char* word = words[f.forceKind];
        // The force a key or controller applies: magnitude times direction.
        const Vec3 x = f.direction * f.magnitude;
        if (f.inputType == 0) {
            Put("%s.Add%sByKey %d , %6g,%6g,%6g \n", v, word, f.key, x.x, x.y, x.z);
            continue;
        }
        if (f.inputType != 1) continue;
        std::string name = ControllerName(b, f.ctrlIndex);
        if (name.empty()) continue;  // controller no longer connected: left out, as loading does
        // A rotation with a plus or a minus button takes the longer form that names both buttons;
        // a negative button counts as none.
        if (f.forceKind == kForceRotate && (f.plusButton >= 0 || f.minusButton >= 0))
            Put("%s.AddRotateByGameCtrl \"%s\" , %6g , %6g , %6g , %d , %d , %d , %d \n", v, Literal(name),
                x.x, x.y, x.z, f.axis, f.mapping, f.plusButton, f.minusButton);
        else
            Put("%s.Add%sByGameCtrl \"%s\" , %6g , %6g , %6g , %d , %d \n", v, word, Literal(name), x.x, x.y,
                x.z, f.axis, f.mapping);
    }
    if (!b.forces.empty()) Text("'\n");
}

// ---- Windows -------------------------------------------------------------------------------

void SceneText::WindowBlocks(const CWndBase& w) {
    // Windows are written whole on every writing and never go through BodyPart.
    const char* v = w.varName.c_str();
    SubHeader("作成");
    // The creation line has the same form as a body's, so the mount lines that come later can name
    // the window's variable.
    Put("Set %s = Application.AddObj( \"%s\" , \"%s\" )\n", v, w.typeName, Literal(w.displayName));
    SubHeader("ウィンドウの配置");
    Put("%s.left   = %g\n", v, w.left);
    Put("%s.top    = %g\n", v, w.top);
    Put("%s.right  = %g\n", v, w.right);
    Put("%s.bottom = %g\n", v, w.bottom);
    SubHeader("属性");
    w.WriteAttributeLines(out_);
}

// ---- Environment ---------------------------------------------------------------------------

void SceneText::Environment() {
    const SimSettings& s = doc_.scene.settings;
    // Gravity components are written only when they differ from 0, 0 and -9.8 respectively.
    if (s.GravityX != 0) Put("Application.GravityX = %6g\n", s.GravityX);
    if (s.GravityY != 0) Put("Application.GravityY = %6g\n", s.GravityY);
    if (s.GravityZ != -9.8) Put("Application.GravityZ = %6g\n", s.GravityZ);
    Put("Application.GrabForce = %6g\n", s.GrabForce);
    Put("Application.PreCalcTime = %6g\n", s.PreCalcTime);
    Put("Application.CurTime = %6g\n", s.CurTime);
    static const char* const words[kControlCount] = {"CPU", "BGM", "METER", "PANEL"};
    for (int i = 0; i < kControlCount; ++i) {
        // Example: a flag of -1 or 5 writes 1, and a flag of 0 writes 0.
        int flag = options_.shownControls[static_cast<std::size_t>(i)];
        Put("Application.ShowControl \"%s\" , %d  \n", words[i], flag < 0 ? 1 : (flag != 0 ? 1 : 0));
    }
    Blank(3);
    Text("' End of File\n");
}

// ---- The file ------------------------------------------------------------------------------

// Sorted by address, without a node per body: the backups find the places again for every file.
void SceneText::FindPlaces() {
    const CScene& scene = doc_.scene;
    places_.clear();
    // Each body's address is paired with its index in scene order; the list is rebuilt on every
    // Build.
    for (int i = 0; i < scene.Count(); ++i) places_.emplace_back(scene.Body(i), i);
    // std::less gives a total order on pointers, which lower_bound in PlaceOf relies on.
    std::ranges::sort(places_, std::less<const CObj*>(), &std::pair<const CObj*, int>::first);
}

int SceneText::PlaceOf(const CObj* body) const {
    const auto found = std::ranges::lower_bound(places_, body, std::less<const CObj*>(),
                                                &std::pair<const CObj*, int>::first);
    // An address that is not in the scene gives -1.
    return found != places_.end() && found->first == body ? found->second : -1;
}

// The text written since the last flush becomes file bytes.
void SceneText::Flush() {
    std::string& text = out_.Bytes();
    // With no pending text there is nothing to convert.
    if (text.empty()) return;
    AppendFileBytes(text, buffers_.shiftJis, buffers_.bytes);
    // Each piece of text is converted only once, and then the text is emptied for what follows.
    text.clear();
}

template <class Write>
void SceneText::EachBody(BodyPartId part, Write write) {
    const CScene& scene = doc_.scene;
    for (int i = 0; i < scene.Count(); ++i)
        BodyPart(static_cast<std::size_t>(i), part, [&] { write(*scene.Body(i)); });
}

// A body's part as it was kept, when the lines it would write now have the key it was made for.
template <class Write>
void SceneText::BodyPart(std::size_t body, BodyPartId part, Write write) {
    // A writing that is not quiet writes straight into the text stream.
    if (!reuseParts_) return write();
    // Pending text goes into the file bytes first, so the kept bytes appended below land in order.
    Flush();
    SceneWritePart& kept = buffers_.bodyParts[body][part];
    LineKey& key = buffers_.key;
    // The part is first written with the key in use, which gives the key that the body's part has
    // now.
    key.Clear();
    out_.UseKey(&key);
    write();
    out_.UseKey(nullptr);
    // Only a changed key writes the part again and converts it into the kept bytes; an unchanged
    // key reuses them as they are.
    if (key.View() != kept.key) {
        kept.key.assign(key.View());
        write();
        kept.bytes.clear();
        AppendFileBytes(out_.Bytes(), buffers_.shiftJis, kept.bytes);
        out_.Bytes().clear();
    }
    // Either way the part's bytes come from kept, so the file and the kept bytes always agree.
    buffers_.bytes += kept.bytes;
}

void SceneText::Build() {
    const CScene& scene = doc_.scene;
    // Places are found before any connection is written, since WritesConnection looks them up.
    FindPlaces();
    buffers_.bytes.clear();
    // Kept parts are indexed by place; resizing keeps the parts of the first places and drops
    // those beyond the new count.
    if (reuseParts_) buffers_.bodyParts.resize(static_cast<std::size_t>(scene.Count()));
    Header();

    Section("オブジェクトの作成と基本物性の設定");
    // Bodies are created first, so every later section can name their variables, including a
    // connection's partner.
    EachBody(kBodyBlock, [&](const CObj& b) {
        Spaced();
        BodyCreation(b), BodySize(b), BodyAttributes(b), BodyPosition(b);
        Blank();
    });
    Blank();

    Section("カメラの作成と配置");
    // Windows follow the bodies, and each body's mount lines follow all the windows, so a mount
    // names a window already created.
    for (const auto& w : doc_.views) Spaced(), WindowBlocks(*w), Blank();
    if (!doc_.views.empty()) Spaced(), Blank(), Text("' カメラの取り付け\n"), Blank();
    EachBody(kCameraMounts, [&](const CObj& b) { CameraMounts(b); });
    Blank();

    Section("計器の作成と配置");
    for (const auto& w : doc_.meters) Spaced(), WindowBlocks(*w), Blank();
    if (!doc_.meters.empty()) Spaced(), Blank(), Text("' 計器の取り付け\n"), Blank();
    EachBody(kMetersAndSounds, [&](const CObj& b) { MetersAndSounds(b); });
    Blank();

    Section("BGM ウィンドウの作成と配置");
    for (const auto& w : doc_.musics) Spaced(), WindowBlocks(*w), Blank();
    Blank();

    Section("オブジェクト同士の接続");
    EachBody(kConnections, [&](const CObj& b) { Connections(b), Blank(); });
    Blank();

    Section("衝突可能性の定義");
    EachBody(kInteractions, [&](const CObj& b) { Interactions(b); });
    Blank();

    Section("ユーザーインターフェースの定義");
    EachBody(kForces, [&](const CObj& b) { Forces(b); });
    Blank();

    Section("全体の環境設定");
    Environment();
    // The environment is not a body part, so its text is flushed here.
    Flush();
    buffers_.text = std::move(out_.Bytes());  // its storage, for the next file
}

}  // namespace

const std::string& SceneFileBytes(const SceneDocument& document, const SceneWriteOptions& options,
                                  SceneWriteBuffers& buffers) {
    // The writer lives only for this call; Build hands the text storage back to buffers before it
    // ends.
    SceneText(document, options, buffers).Build();
    return buffers.bytes;
}

std::string SceneFileBytes(const SceneDocument& document, const SceneWriteOptions& options) {
    SceneWriteBuffers buffers;
    // Fresh buffers keep nothing past this call, even when the options are quiet.
    SceneFileBytes(document, options, buffers);
    return std::move(buffers.bytes);
}

void WriteScene(std::FILE* file, const SceneDocument& document, const SceneWriteOptions& options) {
    // The whole file is built in memory and written with one fwrite.
    const std::string bytes = SceneFileBytes(document, options);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
}

bool SaveSceneAs(SceneDocument& document, const CDispatchAPP& application, const std::string& path) {
    // Binary mode, so the CR LF line ends reach the file exactly as built.
    std::FILE* file = std::fopen(NativePath(path).c_str(), "wb");
    if (!file) {
        CurrentHost().ShowMessage(path + " \n\nに書き込めません");
        return false;
    }
    const std::string folder = AbsoluteFolderOf(path);
    SceneWriteOptions options;
    // The options are left not quiet, so a file name that cannot be made relative is reported.
    options.saveFolder = folder;
    options.shownControls = application.shownControls;
    WriteScene(file, document, options);
    // A failed close counts as a failed write and gets the same message.
    const bool written = std::fclose(file) == 0;
    if (!written) {
        CurrentHost().ShowMessage(path + " \n\nに書き込めません");
        return false;
    }
    // The scene folder changes only after the file has been closed without error.
    document.sceneFolder = folder;
    return true;
}

}  // namespace korvan
