#pragma once
// The editing commands that make bodies: a new body at the pointed point, copies and mirror
// copies, a box cut in half, and the three rods with an actuation made from a box. Bodies are made
// by the scene's creation routine, so each creation takes its undo points. No Qt here.
#include <string>
#include <vector>

#include "base/Vec3.h"

namespace korvan {

class CObj;
class SceneCommands;

// The numbers of the bodies the add commands have named, per kind; the first box is 1.
struct NewBodyCounters {
    int box = 0, cylinder = 0, spring = 0, differential = 0;
};

// A new body of kind "BOX", "CYLINDER", "SPRING" or "DEF" named "新規直方体n" and so on, made at
// `point` and raised by twice its height, so that it falls onto what was pointed at; unless it
// is a ground it collides with the first ground of the scene. Null for another kind.
CObj* AddNewBody(SceneCommands& commands, const std::string& type, const Vec3& point,
                 NewBodyCounters& counters);

// The copy engine. Copies `sources` in order, each named "<name>のコピー", with its size,
// material, crash-point counts, collision definitions and skins (and its connections when
// `copyConnections`). With a mirror axis (0, 1, 2: x, y, z of `centre`) every copy is reflected
// in the plane through the centre across that axis; `dz` moves the copies up. Copies of bodies
// that collide or connect with each other do so with each other's copies; a connection to the
// centre gets a reflected group on the centre; other connections are left off. Clears the
// sources' selection marks. Returns the copies in the order of the sources.
std::vector<CObj*> CopyBodies(SceneCommands& commands, const std::vector<CObj*>& sources, int mirrorAxis,
                              CObj* centre, double dz, bool copyConnections);

// The copy command on one body: a copy with its connections, set beside it (above it by twice its
// extent along world x).
CObj* CopyBesideItself(SceneCommands& commands, CObj& body);

// Boxes only (false for another kind): the box keeps one half of its longest side and a copy of it
// fills the other half.
bool HalveLongSide(SceneCommands& commands, CObj& body);

enum class RodKind { Telescopic, Rotating, Bending };
// Boxes only: a second part made from the box and joined to it with an actuation on the Up and
// Down keys; a telescopic rod slides an inner part in the box, a rotating rod twists its two
// halves about the long (z) axis, a bending rod bends them about y.
bool MakeRod(SceneCommands& commands, CObj& body, RodKind kind);

}  // namespace korvan
