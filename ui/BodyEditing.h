#pragma once
// Editing a body's connection groups and its display state from the context menu and the mouse:
// new groups on a face, connecting two groups, freeing and deleting a group, showing one body
// alone. No Qt here.
#include <string>
#include <string_view>
#include <vector>

#include "sim/Obj.h"

namespace korvan {

class CScene;
class SceneDocument;

enum class NewGroupShape { OnePoint, TwoPoints, TwoPointsVertical, FourPoints };

// The half-spacings of the last two- and four-point groups the user made or reshaped, for the
// next new group; -1 until one is set, and then 0.1 of the body's rounded size is used.
struct GroupSpacings {
    double two = -1;
    double fourFirst = -1, fourSecond = -1;
};

// Appends a group around `point` (body coordinates) on the face `face` of `body`: one point;
// two along the face's first axis, or along its normal for a vertical pair; four, a pair along
// each face axis. Unset spacings are set from the body's size first. Returns the group's first
// record.
int AddConnectionGroup(CObj& body, NewGroupShape shape, const Vec3& point, const FaceFrame& face,
                       GroupSpacings& spacings);

// The first record and the size of the group holding record `record` (clipped to the array).
struct GroupRange {
    int first = 0, size = 0;
};
GroupRange GroupOf(const CObj& body, int record);

// What the connection sub-menu offers for the body's last pick: 0 nothing (no connection point
// picked, or a connect is pending), 1 a connected point, 2 a free one.
int ConnectionMenuState(const CObj& body, bool connectPending);

// Links the free group holding `sourceRecord` of `source` with the free group holding `record`
// of `body`: point k of one with point p(k) of the other, p = (1, 0, 2, 3) (the first two
// crossed), each starting soft. False, and nothing changes, when the groups differ in size, lie
// on one body or either is connected.
bool ConnectGroups(CObj& source, int sourceRecord, CObj& body, int record);

// Removes the whole group holding `record`; records of any body that pointed into it are freed,
// those that pointed past it follow their partners to their new places.
void DeleteConnectionGroup(const CScene& scene, CObj& body, int record);

// Where a connection group lies on its body, as the connection dialog shows it: the centre of its
// points, its face's normal and base direction (as made), the angle in degrees about the normal
// from the base direction to point 1, and the distances from the centre to points 1 and 3.
struct GroupPlacement {
    Vec3 centre, normal, base;
    double angle = 0;
    double length1 = 0, length2 = 0;
};
GroupPlacement PlacementOf(const CObj& body, int record);
// Lays the group holding `record` out again from a placement (its normal and base as they are):
// point 1 at centre + L1 (cos a base + sin a (normal x base)), point 2 opposite, points 3 and 4 the
// same at L2 a quarter turn on; a vertical pair stands along the normal. The spacings remember the
// lengths. Only this body's records move.
void PlaceGroup(CObj& body, int record, const GroupPlacement& placement, GroupSpacings& spacings);

enum class JoinValue { Strength, Friction, Break };
// The setting (negative: that many times the base value, else absolute) for every record of the
// group holding `record` and for their partners' records; both bodies make their constants again.
void SetGroupValue(CObj& body, int record, JoinValue which, double setting);
// The group's rotation resistance, on both sides as above.
void SetGroupRotResistance(CObj& body, int record, double value);

// After the body's mass or shape changed: its derived constants, and the connection constants of
// the bodies joined to it, which depend on both masses.
void UpdateConstantsWithPartners(CObj& body);

// Shows `body` and hides every other body.
void ShowOnly(const CScene& scene, const CObj& body);

// True for a name a scene file can hold a body in: a script identifier that is no keyword.
bool IsScriptVariableName(std::string_view name);

// Gives the bodies the display name and the script name; several bodies are numbered from 1 in
// their order ("wheel1", "wheel2" ...). An empty name leaves that name as it is. A script name that
// is no identifier, or that another object of the document (or the scene script's own names)
// already has, in any case of letters, changes nothing: RenameProblem says why beforehand, and
// RenameBodies returns false.
std::string RenameProblem(const SceneDocument& document, const std::vector<CObj*>& bodies,
                          const std::string& varName);
bool RenameBodies(const SceneDocument& document, const std::vector<CObj*>& bodies,
                  const std::string& displayName, const std::string& varName);

}  // namespace korvan
