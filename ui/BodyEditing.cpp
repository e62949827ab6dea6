/*
 * Edits a body's connection records (joins). These come in groups of one, two or four laid out on
 * a face, and a group is found again from any record's group size and position. A group links
 * one-to-one with an equal-size group on another body, is deleted with the partner indices of
 * every body in the scene kept consistent, and is moved or given settings on both sides at once.
 * Each edit ends by recomputing derived constants of the body and, where values are shared, of its
 * partners. The rest checks and applies script variable names and display names against the names
 * the document already uses.
 */
#include "ui/BodyEditing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "base/RoundedSize.h"
#include "script/DispatchApp.h"
#include "script/SceneDocument.h"
#include "script/vbs/Lexer.h"
#include "script/vbs/ScriptError.h"
#include "sim/Scene.h"

namespace korvan {

namespace {

// A new group's half-spacing: 0.1 of the rounded size of the body's largest dimension.
double DefaultSpacing(const CObj& body) {
    // Extents along x, y and z from the min/max pairs in bounds; a body whose largest extent is
    // not positive gets a plain 0.1.
    const double largest = std::max(
        {body.bounds[1] - body.bounds[0], body.bounds[3] - body.bounds[2], body.bounds[5] - body.bounds[4]});
    return largest > 0 ? 0.1 * RoundedSize(largest) : 0.1;
}

void Free(_JOININFO& record) {
    // A freed record looks like one never joined: no partner, index -1 and a zero ramp count.
    record.partner = nullptr;
    record.partnerIndex = -1;
    record.rampCount = 0;
}

bool GroupIsFree(const CObj& body, GroupRange group) {
    for (int k = group.first; k < group.first + group.size; ++k)
        if (body.joins[static_cast<std::size_t>(k)].partner) return false;
    return true;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// The script names of the document's objects other than `renamed`, lower-cased.
std::vector<std::string> NamesInUse(const SceneDocument& document, const std::vector<CObj*>& renamed) {
    // These two names are taken up front, so no body may use them.
    std::vector<std::string> names{"application", "myobject"};
    for (const auto& v : document.views) names.push_back(Lower(v->varName));
    for (const auto& m : document.meters) names.push_back(Lower(m->varName));
    for (const auto& m : document.musics) names.push_back(Lower(m->varName));
    for (int i = 0; i < document.scene.Count(); ++i) {
        const CObj* b = document.scene.Body(i);
        // Bodies being renamed are left out, so they may keep or swap their own names.
        if (std::find(renamed.begin(), renamed.end(), b) == renamed.end()) names.push_back(Lower(b->varName));
    }
    return names;
}

}  // namespace

int AddConnectionGroup(CObj& body, NewGroupShape shape, const Vec3& point, const FaceFrame& face,
                       GroupSpacings& spacings) {
    // A negative spacing means unset; the default is written back, so the caller's spacings keep
    // it for later groups.
    for (double* s : {&spacings.two, &spacings.fourFirst, &spacings.fourSecond})
        if (*s < 0) *s = DefaultSpacing(body);
    std::vector<Vec3> points;
    switch (shape) {
        case NewGroupShape::OnePoint:
            points = {point};
            break;
        case NewGroupShape::TwoPoints:
            // The two points straddle the point along axis1, each a spacing away; the vertical
            // shape puts them along the face normal instead.
            points = {point + face.axis1 * spacings.two, point - face.axis1 * spacings.two};
            break;
        case NewGroupShape::TwoPointsVertical:
            points = {point + face.normal * spacings.two, point - face.normal * spacings.two};
            break;
        case NewGroupShape::FourPoints:
            points = {point + face.axis1 * spacings.fourFirst, point - face.axis1 * spacings.fourFirst,
                      point + face.axis2 * spacings.fourSecond, point - face.axis2 * spacings.fourSecond};
            break;
    }
    // Records are appended, so the new group starts at the old record count, which is returned.
    const int first = static_cast<int>(body.joins.size());
    const int count = static_cast<int>(points.size());
    for (int i = 0; i < count; ++i) {
        _JOININFO& r = body.joins.emplace_back();
        // The code packs group size and position: a four-point group gets 401 to 404, a single
        // point 101.
        r.kindCode = 100 * count + i + 1;
        r.localPoint = r.originalPoint = r.previousLocalPoint = points[static_cast<std::size_t>(i)];
        r.axisA = face.normal;
        r.axisB = face.axis1;
        r.vertical = shape == NewGroupShape::TwoPointsVertical ? 1 : 0;
    }
    body.UpdateDerivedConstants();
    return first;
}

GroupRange GroupOf(const CObj& body, int record) {
    const int count = static_cast<int>(body.joins.size());
    if (record < 0 || record >= count) return {};
    const _JOININFO& r = body.joins[static_cast<std::size_t>(record)];
    // The first record is record minus position plus one: record 7 at position 3 gives 5. The
    // clamp keeps a bad code from reaching before the array or past the record.
    const int first = std::clamp(record - r.GroupPosition() + 1, 0, record);
    // The size is at least 1 and cut to the records that remain: with 6 records and first 5, a
    // stated size of 4 becomes 1.
    return {first, std::min(std::max(1, r.GroupSize()), count - first)};
}

int ConnectionMenuState(const CObj& body, bool connectPending) {
    // 0 unless pickedPart is 3, no connect is pending and pickedJoint is a valid record; then 1 if
    // that record is joined, 2 if it is free.
    if (body.pickedPart != 3 || connectPending || body.pickedJoint < 0 ||
        body.pickedJoint >= static_cast<int>(body.joins.size()))
        return 0;
    return body.joins[static_cast<std::size_t>(body.pickedJoint)].partner ? 1 : 2;
}

bool ConnectGroups(CObj& source, int sourceRecord, CObj& body, int record) {
    const GroupRange from = GroupOf(source, sourceRecord), to = GroupOf(body, record);
    // A body is never joined to itself here, and both groups must be wholly free, so no existing
    // link is overwritten.
    if (&source == &body || from.size == 0 || from.size != to.size) return false;
    if (!GroupIsFree(source, from) || !GroupIsFree(body, to)) return false;
    // Source record k pairs with target record kCrossed[k], so the first two swap: for two points
    // 0↔1 and 1↔0, for four also 2↔2 and 3↔3. A lone record pairs 0↔0.
    constexpr int kCrossed[4] = {1, 0, 2, 3};
    for (int k = 0; k < from.size; ++k) {
        const int p = from.size == 1 ? 0 : kCrossed[k];
        _JOININFO& a = source.joins[static_cast<std::size_t>(from.first + k)];
        _JOININFO& b = body.joins[static_cast<std::size_t>(to.first + p)];
        a.partner = &body, a.partnerIndex = to.first + p, a.rampCount = 1;
        b.partner = &source, b.partnerIndex = from.first + k, b.rampCount = 1;
    }
    source.UpdateDerivedConstants();
    body.UpdateDerivedConstants();
    return true;
}

void DeleteConnectionGroup(const CScene& scene, CObj& body, int record) {
    const GroupRange group = GroupOf(body, record);
    if (group.size == 0) return;
    const int end = group.first + group.size;
    // Every record that points into the group is freed, every one past it moves down with it; the
    // body's own records count too (a body may be joined to itself), except those that go.
    for (int b = 0; b < scene.Count(); ++b) {
        CObj& other = *scene.Body(b);
        for (std::size_t i = 0; i < other.joins.size(); ++i) {
            _JOININFO& r = other.joins[i];
            const int at = static_cast<int>(i);
            // Only records pointing at this body count, and the body's own records inside the
            // group are skipped because they are about to be erased.
            if (r.partner != &body || (&other == &body && at >= group.first && at < end)) continue;
            // With a group at 4–5 (size 2, end 6): index 7 becomes 5, indices 4 and 5 are freed,
            // and 2 stays.
            if (r.partnerIndex >= end)
                r.partnerIndex -= group.size;
            else if (r.partnerIndex >= group.first)
                Free(r);
        }
    }
    // Erased only after every index is fixed; the pick is reset because the indices behind it have
    // shifted.
    body.joins.erase(body.joins.begin() + group.first, body.joins.begin() + end);
    body.pickedPart = 0;
    body.pickedJoint = -1;
    body.UpdateDerivedConstants();
}

GroupPlacement PlacementOf(const CObj& body, int record) {
    const GroupRange group = GroupOf(body, record);
    GroupPlacement p;
    if (group.size == 0) return p;
    auto point = [&](int k) { return body.joins[static_cast<std::size_t>(group.first + k)].localPoint; };
    for (int k = 0; k < group.size; ++k) p.centre += point(k);
    p.centre *= 1.0 / group.size;
    const _JOININFO& first = body.joins[static_cast<std::size_t>(group.first)];
    p.normal = first.axisA, p.base = first.axisB;
    const Vec3 toFirst = point(0) - p.centre;
    // length1 runs from the centre to the first point; length2 runs to the third, so it is set
    // only for four-point groups.
    p.length1 = Length(toFirst);
    if (group.size >= 3) p.length2 = Length(point(2) - p.centre);
    const Vec3 n = Normalized(p.normal), b = Normalized(p.base);
    // The angle in degrees of the first point about the normal, from base toward normal × base: a
    // first point along normal × base gives 90.
    p.angle = std::atan2(Dot(n, Cross(b, toFirst)), Dot(b, toFirst)) * 180 / std::numbers::pi;
    return p;
}

void PlaceGroup(CObj& body, int record, const GroupPlacement& p, GroupSpacings& spacings) {
    const GroupRange group = GroupOf(body, record);
    if (group.size == 0) return;
    const Vec3 n = Normalized(p.normal), b = Normalized(p.base), u = Normalized(Cross(n, b));
    const double a = p.angle * std::numbers::pi / 180;
    // The inverse of PlacementOf: d is base turned by the angle toward u, and across is d turned a
    // further 90°.
    const Vec3 d = b * std::cos(a) + u * std::sin(a), across = u * std::cos(a) - b * std::sin(a);
    // A vertical two-point group keeps its pair along the normal whatever the angle.
    const bool vertical = body.joins[static_cast<std::size_t>(group.first)].vertical == 1 && group.size == 2;
    const Vec3 along = vertical ? n : d;
    Vec3 points[4] = {p.centre + along * p.length1, p.centre - along * p.length1,
                      p.centre + across * p.length2, p.centre - across * p.length2};
    if (group.size == 1) points[0] = p.centre + d * p.length1;
    // At most four points are written, since a group never has more.
    for (int k = 0; k < group.size && k < 4; ++k) {
        _JOININFO& r = body.joins[static_cast<std::size_t>(group.first + k)];
        r.localPoint = r.originalPoint = points[k];
    }
    // The new lengths become the spacings for the next new group of that size.
    if (group.size == 2) spacings.two = p.length1;
    if (group.size == 4) spacings.fourFirst = p.length1, spacings.fourSecond = p.length2;
    body.UpdateDerivedConstants();
}

namespace {

// Every record of the group and its partner's record, then both bodies' constants.
template <class Set>
void ForGroupAndMirrors(CObj& body, int record, Set set) {
    const GroupRange group = GroupOf(body, record);
    std::vector<CObj*> partners;
    for (int k = group.first; k < group.first + group.size; ++k) {
        _JOININFO& r = body.joins[static_cast<std::size_t>(k)];
        set(r);
        // A link whose index lies outside the partner's records is left alone.
        if (!r.partner || r.partnerIndex < 0 || r.partnerIndex >= static_cast<int>(r.partner->joins.size()))
            continue;
        set(r.partner->joins[static_cast<std::size_t>(r.partnerIndex)]);
        // Each partner is listed once, so its constants are recomputed once.
        if (std::find(partners.begin(), partners.end(), r.partner) == partners.end())
            partners.push_back(r.partner);
    }
    body.UpdateDerivedConstants();
    for (CObj* partner : partners)
        if (partner != &body) partner->UpdateDerivedConstants();
}

}  // namespace

void SetGroupValue(CObj& body, int record, JoinValue which, double setting) {
    ForGroupAndMirrors(body, record, [&](_JOININFO& r) {
        // Any value other than strength or friction writes the break setting.
        double& field = which == JoinValue::Strength   ? r.strengthSetting
                        : which == JoinValue::Friction ? r.frictionSetting
                                                       : r.breakSetting;
        field = setting;
    });
}

void SetGroupRotResistance(CObj& body, int record, double value) {
    ForGroupAndMirrors(body, record, [&](_JOININFO& r) { r.rotResistance = value; });
}

void UpdateConstantsWithPartners(CObj& body) {
    body.UpdateDerivedConstants();
    std::vector<CObj*> partners;
    for (const _JOININFO& j : body.joins)
        if (j.partner && j.partner != &body &&
            std::find(partners.begin(), partners.end(), j.partner) == partners.end())
            partners.push_back(j.partner);
    // Partners only get their join constants redone, while the body gets all of its derived
    // constants.
    for (CObj* partner : partners) partner->UpdateJoinConstants();
}

void ShowOnly(const CScene& scene, const CObj& body) {
    // Every other body is hidden, not only the visible ones.
    for (int b = 0; b < scene.Count(); ++b) scene.Body(b)->visible = scene.Body(b) == &body ? 1 : 0;
}

bool IsScriptVariableName(std::string_view name) {
    if (name.empty()) return false;
    try {
        // The name passes only if the lexer reads it as a single identifier with the same text,
        // followed only by newline or end tokens: "a b" fails. A lexer error also means it is not
        // a name.
        const std::vector<vbs::Token> tokens = vbs::Tokenize(name);
        if (tokens.empty() || tokens[0].kind != vbs::Tok::Identifier || tokens[0].text != name) return false;
        return std::all_of(tokens.begin() + 1, tokens.end(), [](const vbs::Token& t) {
            return t.kind == vbs::Tok::Newline || t.kind == vbs::Tok::End;
        });
    } catch (const vbs::ScriptException&) {
        return false;
    }
}

namespace {

std::string Numbered(const std::string& base, std::size_t count, std::size_t i) {
    // Names get numbers only when more than one body is renamed: "arm" for three bodies gives
    // arm1, arm2, arm3.
    return count > 1 ? base + std::to_string(i + 1) : base;
}

}  // namespace

std::string RenameProblem(const SceneDocument& document, const std::vector<CObj*>& bodies,
                          const std::string& varName) {
    // An empty variable name leaves variable names as they are, so there is nothing to check.
    if (varName.empty()) return {};
    const std::vector<std::string> inUse = NamesInUse(document, bodies);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const std::string name = Numbered(varName, bodies.size(), i);
        if (!IsScriptVariableName(name))
            return "内部名 \"" + name + "\" は、スクリプトの変数名として使えません";
        // The comparison is case-insensitive because the names in use are already lower-cased.
        if (std::find(inUse.begin(), inUse.end(), Lower(name)) != inUse.end())
            return "内部名 \"" + name + "\" は、既に使われています";
    }
    return {};
}

bool RenameBodies(const SceneDocument& document, const std::vector<CObj*>& bodies,
                  const std::string& displayName, const std::string& varName) {
    // Everything is checked first, so either no body is renamed or all are.
    if (!RenameProblem(document, bodies, varName).empty()) return false;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // An empty display name leaves display names unchanged.
        if (!displayName.empty())
            bodies[i]->displayName =
                UniqueDisplayName(document.scene, Numbered(displayName, bodies.size(), i), bodies[i]);
        if (!varName.empty()) bodies[i]->varName = Numbered(varName, bodies.size(), i);
    }
    return true;
}

}  // namespace korvan
