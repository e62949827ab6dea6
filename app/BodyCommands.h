#pragma once
// The commands of a body's context menu: they act on the body the right click picked, at the
// point and face it was picked at. Edits of the model work in factory mode only; each is one step
// of undo. Commands that open a property dialog say that it is not there yet.
#include <functional>
#include <optional>

#include "app/MenuTable.h"
#include "base/Vec3.h"

namespace korvan {

class CObj;
class CObjGround;
class CWndView;
class QtHost;
class Session;

// The body under the pointer at the last pick; body null when there was none.
struct PointedBody {
    CObj* body = nullptr;
    Vec3 point, normal;  // world
    int face = -1;       // in the body's list of faces
};

// What the body commands need of the window.
struct BodyCommandHooks {
    std::function<PointedBody()> pointed;
    std::function<CWndView*()> activeView;
    std::function<void(const CObj* body)> showObjects;              // the show/hide dialog, on the body
    std::function<void(CObj* centre)> mirrorCopy;                   // the mirror-copy dialog about the body
    std::function<void(const CObj* body, int page)> properties;     // the property dialog: 0 size, 1 material
    std::function<void(const CObj* body, int record)> connections;  // the connection dialog on a group
    std::function<void(const CObj* body)> collisions;               // the collision dialog
};

class BodyCommands {
  public:
    BodyCommands(Session& session, QtHost& host, BodyCommandHooks hooks);

    static bool Handles(int id);
    bool IsEnabled(int id) const;
    // Carries out a command of the body menu; false when it is disabled.
    bool Run(int id);
    // What the menu of the pointed body shows.
    BodyMenuState MenuState() const;

  private:
    Session& session_;
    QtHost& host_;
    BodyCommandHooks hooks_;

    bool NeedsFactory(int id) const;
    int ConnectionState(const CObj& body) const;
    void RunEdit(int id, const PointedBody& target);
    bool EditBox(int id, CObj& body);
    void ChooseGroundImage(CObjGround& ground, bool heightImage);
};

// The left press that ends a pending "connect": links the waiting group with the group of the
// pressed connection point when they fit (one step of undo). Either way nothing waits afterwards.
// False when no connect was pending.
bool CompletePendingConnect(Session& session, CObj& body, int record);

}  // namespace korvan
