#include "ui/BodyCopies.h"

#include <algorithm>
#include <memory>

#include "script/DispatchApp.h"
#include "script/DispatchObj.h"
#include "script/SceneCommands.h"
#include "sim/ObjBox.h"
#include "sim/ObjCylinder.h"
#include "sim/ObjDef.h"
#include "sim/ObjSpring.h"
#include "skin/SkinRecord.h"
#include "ui/BodyEditing.h"

namespace korvan {

namespace {

constexpr int kKeyUp = 38, kKeyDown = 40;  // the arrow keys' virtual-key codes

CObj* Create(SceneCommands& commands, const std::string& type, const std::string& name) {
    auto object = commands.CreateBody(type, name);
    return object ? object->body() : nullptr;
}

// The body's extent along a world axis, measured over its crash points.
double WorldExtent(const CObj& body, int axis) {
    if (body.crashPoints.empty()) return 0;
    double low = 1e300, high = -1e300;
    for (const _CRASHINFO& c : body.crashPoints) {
        const double v = body.ToWorldPoint(0, c.localPoint)[axis];
        low = std::min(low, v), high = std::max(high, v);
    }
    return high - low;
}

void MoveBy(CObj& body, const Vec3& shift) {
    const Vec3 p = body.GetPosition() + shift;
    body.SetPosition(p.x, p.y, p.z);
}

// What makes a copy look and weigh the same: the kind's sizes and crash-point counts, the
// material, and the kind's own parameters.
void CopyKindValues(const CObj& from, CObj& to) {
    if (const auto* a = dynamic_cast<const CObjBox*>(&from)) {
        if (auto* b = dynamic_cast<CObjBox*>(&to)) {
            b->widthX = a->widthX, b->widthY = a->widthY, b->widthZ = a->widthZ;
            b->crashPointX = a->crashPointX, b->crashPointY = a->crashPointY, b->crashPointZ = a->crashPointZ;
        }
    }
    if (const auto* a = dynamic_cast<const CObjCylinder*>(&from)) {
        if (auto* b = dynamic_cast<CObjCylinder*>(&to)) {
            b->widthR = a->widthR, b->widthW = a->widthW;
            b->crashPointR = a->crashPointR, b->crashPointW = a->crashPointW;
        }
    }
    if (const auto* a = dynamic_cast<const CObjSpring*>(&from)) {
        if (auto* b = dynamic_cast<CObjSpring*>(&to))
            b->springConstant = a->springConstant, b->springDamping = a->springDamping;
    }
    if (const auto* a = dynamic_cast<const CObjDef*>(&from)) {
        if (auto* b = dynamic_cast<CObjDef*>(&to)) {
            b->GearNUM = a->GearNUM, b->GearDEPTH = a->GearDEPTH, b->GearSLOPE = a->GearSLOPE;
            b->GearWIDTH = a->GearWIDTH;
        }
    }
    to.RHO = from.RHO;
    to.colorR = from.colorR, to.colorG = from.colorG, to.colorB = from.colorB;
    to.opacity = from.opacity;
    to.ShadeThrow = from.ShadeThrow, to.ShadeReceive = from.ShadeReceive;
    to.crashSoundMode = from.crashSoundMode, to.slipSoundMode = from.slipSoundMode;
    to.speedSoundMode = from.speedSoundMode;
    to.speedSoundParam1 = from.speedSoundParam1, to.speedSoundParam2 = from.speedSoundParam2;
}

// The skins are the copy's own records; what the drawing built for the source stays its own.
void CopySkins(const CObj& from, CObj& to) {
    for (const auto& skin : from.skins) {
        auto copy = std::make_shared<MQOINFO>(*skin);
        std::fill(copy->displayLists.begin(), copy->displayLists.end(), 0u);
        to.skins.push_back(std::move(copy));
    }
}

// A reflection in the plane through the centre body across one of its axes, then a lift: world
// points p -> mirror p + shift; body axes turn with it and the mirrored axis turns round, so a
// body's frame stays right-handed and its own coordinates change sign along that axis only.
struct Reflection {
    int axis = -1;  // -1: none
    Vec3 normal;    // unit, world
    Vec3 shift;     // world

    Vec3 Vector(const Vec3& v) const { return axis < 0 ? v : v - normal * (2 * Dot(normal, v)); }
    Vec3 Point(const Vec3& p) const { return Vector(p) + shift; }
    // A point or direction in a copied body's own coordinates.
    Vec3 Local(Vec3 v) const {
        if (axis >= 0) v[axis] = -v[axis];
        return v;
    }
};

Reflection MakeReflection(int axis, const CObj* centre, double dz) {
    Reflection r;
    if (axis >= 0 && axis < 3 && centre) {
        r.axis = axis;
        r.normal = Normalized(centre->BodyAxis(0, axis));
        r.shift = r.normal * (2 * Dot(r.normal, centre->GetPosition()));
    }
    r.shift.z += dz;
    return r;
}

void PlaceReflected(const CObj& from, CObj& to, const Reflection& r) {
    Mat3 rot;
    for (int i = 0; i < 3; ++i) {
        const Vec3 axis = r.Vector(from.BodyAxis(0, i));
        rot.SetRow(i, i == r.axis ? axis * -1.0 : axis);
    }
    to.SetRot(0, rot);
    const Vec3 p = r.Point(from.GetPosition());
    to.SetPosition(p.x, p.y, p.z);
}

void ReflectRecord(_JOININFO& j, const Reflection& r) {
    j.localPoint = r.Local(j.localPoint);
    j.originalPoint = r.Local(j.originalPoint);
    j.previousLocalPoint = r.Local(j.previousLocalPoint);
    j.axisA = r.Local(j.axisA);
    j.axisB = r.Local(j.axisB);
}

void FreeRecord(_JOININFO& j) {
    j.partner = nullptr;
    j.partnerIndex = -1;
    j.rampCount = 0;
}

// A group of the copy joined to the centre gets a group of its own on the centre: the centre's
// group is duplicated in its own order, reflected, and each record of the copy is linked with the
// duplicate of the record it was linked with. A group whose records do not all reach one centre
// group of its size is freed instead.
void JoinCopyToCentre(CObj& copy, CObj& centre, const Reflection& r) {
    for (std::size_t i = 0; i < copy.joins.size();) {
        const GroupRange mine = GroupOf(copy, static_cast<int>(i));
        i = std::max(i + 1, static_cast<std::size_t>(mine.first + mine.size));
        auto record = [&](int k) -> _JOININFO& {
            return copy.joins[static_cast<std::size_t>(mine.first + k)];
        };
        if (record(0).partner != &centre) continue;
        const GroupRange theirs = GroupOf(centre, record(0).partnerIndex);
        bool fits = theirs.size == mine.size;
        for (int k = 0; fits && k < mine.size; ++k)
            fits = record(k).partner == &centre && record(k).partnerIndex >= theirs.first &&
                   record(k).partnerIndex < theirs.first + theirs.size;
        if (!fits) {
            for (int k = 0; k < mine.size; ++k)
                if (record(k).partner == &centre) FreeRecord(record(k));
            continue;
        }
        const int added = static_cast<int>(centre.joins.size());
        for (int m = 0; m < theirs.size; ++m) {
            _JOININFO duplicate = centre.joins[static_cast<std::size_t>(theirs.first + m)];
            ReflectRecord(duplicate, r);
            FreeRecord(duplicate);
            centre.joins.push_back(duplicate);
        }
        for (int k = 0; k < mine.size; ++k) {
            const int m = record(k).partnerIndex - theirs.first;
            _JOININFO& duplicate = centre.joins[static_cast<std::size_t>(added + m)];
            duplicate.partner = &copy;
            duplicate.partnerIndex = mine.first + k;
            record(k).partnerIndex = added + m;
        }
    }
}

// Step three of the copy engine: links between the sources become links between their copies.
void RelinkCopies(const std::vector<CObj*>& sources, const std::vector<CObj*>& copies, CObj* centre,
                  const Reflection& r) {
    auto copyOf = [&](const CObj* body) -> CObj* {
        auto at = std::find(sources.begin(), sources.end(), body);
        return at == sources.end() ? nullptr : copies[static_cast<std::size_t>(at - sources.begin())];
    };
    for (CObj* copy : copies) {
        for (_INTRACT& it : copy->interactions)
            if (CObj* other = copyOf(it.other)) it.other = other;
        for (_JOININFO& j : copy->joins) {
            if (!j.partner || j.partner == centre) continue;
            if (CObj* other = copyOf(j.partner))
                j.partner = other;
            else
                FreeRecord(j);
        }
        if (centre && copyOf(centre) == nullptr) JoinCopyToCentre(*copy, *centre, r);
    }
}

std::vector<_JOININFO> CopiedJoins(const CObj& from, const Reflection& r) {
    std::vector<_JOININFO> joins = from.joins;
    for (_JOININFO& j : joins) ReflectRecord(j, r);
    return joins;
}

CObjBox* AsBox(CObj& body) {
    return body.typeName == "BOX" ? dynamic_cast<CObjBox*>(&body) : nullptr;
}

// A copy of the box where it stands, named the box's name and `suffix`.
CObjBox* CopyOfBox(SceneCommands& commands, CObjBox& box, const char* suffix) {
    std::vector<CObj*> copies = CopyBodies(commands, {&box}, -1, nullptr, 0, false);
    auto* copy = copies.empty() ? nullptr : dynamic_cast<CObjBox*>(copies.front());
    if (copy)
        copy->displayName = UniqueDisplayName(commands.document().scene, box.displayName + suffix, copy);
    return copy;
}

// The second part of a rod is a lighter shade of the first.
void Lighten(CObj& body) {
    for (double* c : {&body.colorR, &body.colorG, &body.colorB}) *c = 1 - 0.3 * (1 - *c);
}

void Resize(CObjBox& box, const Vec3& widths, const Vec3& localShift) {
    box.widthX = widths.x, box.widthY = widths.y, box.widthZ = widths.z;
    MoveBy(box, box.ToWorldVector(0, localShift));
    box.MakeModel();
    UpdateConstantsWithPartners(box);
}

}  // namespace

CObj* AddNewBody(SceneCommands& commands, const std::string& type, const Vec3& point,
                 NewBodyCounters& counters) {
    const char* prefix = nullptr;
    int* counter = nullptr;
    if (type == "BOX") prefix = "新規直方体", counter = &counters.box;
    if (type == "CYLINDER") prefix = "新規円柱", counter = &counters.cylinder;
    if (type == "SPRING") prefix = "新規バネ", counter = &counters.spring;
    if (type == "DEF") prefix = "新規デファレンシャル", counter = &counters.differential;
    if (!prefix) return nullptr;
    CObj* body = Create(commands, type, prefix + std::to_string(++*counter));
    if (!body) return nullptr;
    body->SetPosition(point.x, point.y, point.z);
    MoveBy(*body, {0, 0, 2 * WorldExtent(*body, 2)});
    const CScene& scene = commands.document().scene;
    for (int i = 0; i < scene.Count(); ++i) {
        if (scene.Body(i)->typeName != "GROUND") continue;
        body->AddCrash(scene.Body(i));  // the default collision: any face, the usual friction
        break;
    }
    return body;
}

std::vector<CObj*> CopyBodies(SceneCommands& commands, const std::vector<CObj*>& sources, int mirrorAxis,
                              CObj* centre, double dz, bool copyConnections) {
    const Reflection reflection = MakeReflection(mirrorAxis, centre, dz);
    std::vector<CObj*> copies;
    for (CObj* source : sources) {
        CObj* copy = Create(commands, source->typeName, source->displayName + "のコピー");
        if (!copy) continue;
        PlaceReflected(*source, *copy, reflection);
        copy->interactions = source->interactions;
        if (copyConnections) copy->joins = CopiedJoins(*source, reflection);
        CopyKindValues(*source, *copy);
        CopySkins(*source, *copy);
        source->selected = 0;
        copies.push_back(copy);
    }
    if (copies.size() != sources.size()) return copies;  // an unknown kind: nothing to relink against
    RelinkCopies(sources, copies, centre, reflection);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        CObj& copy = *copies[i];
        copy.MakeModel();
        // A fixed body keeps the mass it had, which its density does not say.
        if (sources[i]->IsFixed()) {
            copy.mass = sources[i]->mass;
            copy.inertiaX = sources[i]->inertiaX, copy.inertiaY = sources[i]->inertiaY;
            copy.inertiaZ = sources[i]->inertiaZ;
        }
    }
    // Every copy has its mass before any joint between them takes its constants.
    for (CObj* copy : copies) UpdateConstantsWithPartners(*copy);
    if (centre) centre->UpdateDerivedConstants();
    return copies;
}

CObj* CopyBesideItself(SceneCommands& commands, CObj& body) {
    body.selected = 1;
    const double width = WorldExtent(body, 0);
    std::vector<CObj*> copies = CopyBodies(commands, {&body}, -1, nullptr, 2 * width, true);
    return copies.empty() ? nullptr : copies.front();
}

bool HalveLongSide(SceneCommands& commands, CObj& body) {
    CObjBox* box = AsBox(body);
    if (!box) return false;
    const Vec3 widths{box->widthX, box->widthY, box->widthZ};
    const int axis = widths.x >= widths.y && widths.x >= widths.z ? 0 : widths.y >= widths.z ? 1 : 2;
    const double whole = widths[axis];
    Vec3 half = widths, shift;
    half[axis] = whole / 2;
    shift[axis] = -whole / 4;
    Resize(*box, half, shift);
    CObjBox* copy = CopyOfBox(commands, *box, "分割の片側");
    if (!copy) return true;
    Vec3 move;
    move[axis] = whole / 2;
    MoveBy(*copy, copy->ToWorldVector(0, move));
    return true;
}

bool MakeRod(SceneCommands& commands, CObj& body, RodKind kind) {
    CObjBox* box = AsBox(body);
    if (!box) return false;
    const double a = box->widthX, b = box->widthY, c = box->widthZ;
    if (kind == RodKind::Telescopic) {
        CObjBox* inner = CopyOfBox(commands, *box, "伸縮棒の内側");
        if (!inner) return true;
        Lighten(*inner);
        Resize(*inner, {a / 2, b / 2, c}, {});
        box->Join2_Horz(inner, {0, 0, c / 2}, {a / 4, 0, 0}, {0, 0, c / 2}, {a / 4, 0, 0}, -1, -1, 0);
        box->Join2_Horz(inner, {0, 0, -c / 2}, {0, a / 4, 0}, {0, 0, -c / 2}, {0, a / 4, 0}, -1, -1, 0);
        // Each part drives the other, from the first connection toward the second.
        box->SlideJointByKey(inner, kKeyUp, kKeyDown, -0.001, -1, 0, {0, 0, c / 2}, {0, 0, -c}, 0, 0);
        inner->SlideJointByKey(box, kKeyUp, kKeyDown, -0.001, -1, 0, {0, 0, c / 2}, {0, 0, -c}, 0, 0);
        // The joints' constants and the actuations' unit directions, on both parts.
        box->UpdateDerivedConstants();
        inner->UpdateDerivedConstants();
        return true;
    }
    Resize(*box, {a, b, c / 2}, {0, 0, -c / 4});
    CObjBox* second = CopyOfBox(commands, *box, kind == RodKind::Rotating ? "回転棒の片側" : "折曲棒の片側");
    if (!second) return true;
    Lighten(*second);
    MoveBy(*second, second->ToWorldVector(0, {0, 0, c / 2}));
    const Vec3 across = kind == RodKind::Rotating ? Vec3{0, b / 2, 0} : Vec3{0, 0, a / 2};
    box->Join4(second, {0, 0, c / 4}, {a / 2, 0, 0}, across, {0, 0, -c / 4}, {a / 2, 0, 0}, across, -1, -1,
               0);
    // A twist about the rod's long axis, or a bend about y.
    const Vec3 axis = kind == RodKind::Rotating ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    box->RotateJointByKey(second, kKeyUp, kKeyDown, 0.001, -1, 1, {0, 0, c / 4}, axis, 0, 0);
    box->UpdateDerivedConstants();
    return true;
}

}  // namespace korvan
