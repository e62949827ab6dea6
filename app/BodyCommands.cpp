/*
 * Carries out the body context-menu commands on the body, point and face given by the pointed
 * hook. Handles claims the ids, IsEnabled gates them by working mode and by what was picked, and
 * Run dispatches each one. Run handles camera and flag commands directly, hands dialogs to the
 * optional hooks, and passes model edits to RunEdit inside session_.Edit. Connecting takes two
 * steps: Run records the waiting body, record and scene count in session.editing, and
 * CompletePendingConnect consumes them on a later press. A hook left empty turns its command into
 * a no-op.
 */
#include "app/BodyCommands.h"

#include <QCoreApplication>

#include "app/CommandIds.h"
#include "app/QtHost.h"
#include "app/Session.h"
#include "base/Paths.h"
#include "script/GroundImages.h"
#include "ui/CameraNavigation.h"

namespace korvan {

namespace {

std::string Tr(const char* text) {
    return QCoreApplication::translate("Commands", text).toStdString();
}

// The commands that open a property dialog, which the window does not have yet.
bool OpensMissingDialog(int id) {
    switch (id) {
        case ID_SPLIT_SKIN:
        case ID_SKIN_SETTINGS:
        case ID_ACTUATION_SETTINGS:
        case ID_FORCE_SETTINGS:
        case ID_CAMERA_SETTINGS:
            return true;
        default:
            return false;
    }
}

// Any type name other than these three gives 0, meaning no special body kind in the menu.
unsigned BodyKindOf(const CObj& body) {
    if (body.typeName == "GROUND") return kGroundBody;
    if (body.typeName == "DEF") return kDifferentialBody;
    if (body.typeName == "SPRING") return kSpringBody;
    return 0;
}

// A non-null result also marks the id as an add-body command; IsEnabled, Run and RunEdit test it
// that way.
const char* NewBodyType(int id) {
    switch (id) {
        case ID_ADD_BOX:
            return "BOX";
        case ID_ADD_CYLINDER:
            return "CYLINDER";
        case ID_ADD_SPRING:
            return "SPRING";
        case ID_ADD_DEF:
            return "DEF";
        default:
            return nullptr;
    }
}

// The optional serves as the test for a connection-group command in Handles and RunEdit.
std::optional<NewGroupShape> GroupShapeOf(int id) {
    switch (id) {
        case ID_ADD_JOIN1:
            return NewGroupShape::OnePoint;
        case ID_ADD_JOIN2:
            return NewGroupShape::TwoPoints;
        case ID_ADD_JOIN2_VERTICAL:
            return NewGroupShape::TwoPointsVertical;
        case ID_ADD_JOIN4:
            return NewGroupShape::FourPoints;
        default:
            return std::nullopt;
    }
}

// The waiting group of a pending connect, when its body is still in the scene that chose it.
CObj* ConnectSource(Session& session) {
    const EditingMemory& e = session.editing;
    // The stored scene count must equal document.clears: a body chosen in an earlier scene is
    // never looked up through its stored pointer.
    if (!e.connectPending || e.connectScene != session.document.clears) return nullptr;
    const CScene& scene = session.document.scene;
    // IndexOf confirms that the pointer still names a body of the scene before it is dereferenced.
    const int index = scene.IndexOf(e.connectBody);
    if (index < 0) return nullptr;
    CObj* body = scene.Body(index);
    // The recorded group may have been deleted since the connect was chosen, so the record must
    // still index the body's joins.
    return e.connectRecord < static_cast<int>(body->joins.size()) ? body : nullptr;
}

}  // namespace

BodyCommands::BodyCommands(Session& session, QtHost& host, BodyCommandHooks hooks)
    : session_(session), host_(host), hooks_(std::move(hooks)) {}

// Static, because whether an id belongs here does not depend on state; the default branch adds the
// placeholder-dialog ids and the group shapes.
bool BodyCommands::Handles(int id) {
    switch (id) {
        case ID_LOOK_SQUARELY:
        case ID_ROTATION_CENTRE:
        case ID_CONNECT:
        case ID_DISCONNECT:
        case ID_DELETE_JOIN:
        case ID_ADD_BOX:
        case ID_ADD_CYLINDER:
        case ID_ADD_SPRING:
        case ID_ADD_DEF:
        case ID_SHOW_ONLY:
        case ID_HIDE:
        case ID_SELECT:
        case ID_DELETE_BODY:
        case ID_DESELECT:
        case ID_TELESCOPIC_ROD:
        case ID_ROTATING_ROD:
        case ID_BENDING_ROD:
        case ID_HALVE:
        case ID_COPY:
        case ID_GROUND_IMAGE:
        case ID_GROUND_HEIGHT:
        case ID_RENAME:
        case ID_MIRROR_COPY:
        case ID_MATERIAL_SETTINGS:
        case ID_SIZE_SETTINGS:
        case ID_DEF_SETTINGS:
        case ID_SPRING_SETTINGS:
        case ID_JOIN_DETAILS:
        case ID_COLLISION_SETTINGS:
            return true;
        default:
            return OpensMissingDialog(id) || GroupShapeOf(id).has_value();
    }
}

// Everything but looking at the body edits the model.
bool BodyCommands::NeedsFactory(int id) const {
    return id != ID_LOOK_SQUARELY && id != ID_ROTATION_CENTRE;
}

int BodyCommands::ConnectionState(const CObj& body) const {
    // The state is 0, 1 or 2. Below, 2 enables connect and delete-join, 1 enables disconnect, and
    // any non-zero value marks a connection pick in the menu.
    return ConnectionMenuState(body, session_.editing.connectPending);
}

bool BodyCommands::IsEnabled(int id) const {
    const PointedBody target = hooks_.pointed ? hooks_.pointed() : PointedBody{};
    // The mode check comes first, so add-body commands also need factory mode even though they
    // need no body.
    if (NeedsFactory(id) && session_.workingMode != kFactoryMode) return false;
    if (NewBodyType(id)) return true;  // the pointed point is enough
    const CObj* body = target.body;
    if (!body) return false;
    switch (id) {
        case ID_GROUND_IMAGE:
        case ID_GROUND_HEIGHT:
            return body->typeName == "GROUND";
        case ID_CONNECT:
        case ID_DELETE_JOIN:
            return ConnectionState(*body) == 2;
        case ID_DISCONNECT:
            return ConnectionState(*body) == 1;
        case ID_SHOW_ONLY:
        case ID_HIDE:
        case ID_DELETE_BODY:
            return body->visible != 0;
        case ID_SELECT:
            return body->selected == 0;
        case ID_DESELECT:
            return body->selected != 0;
        default:
            return true;
    }
}

BodyMenuState BodyCommands::MenuState() const {
    BodyMenuState state;
    state.factory = session_.workingMode == kFactoryMode;
    const PointedBody target = hooks_.pointed ? hooks_.pointed() : PointedBody{};
    if (const CObj* body = target.body) {
        state.bodyKind = BodyKindOf(*body);
        // Part 2 is a resizable face; part 3 is a connection point and does not count as a face.
        state.facePicked = body->pickedPart == 0 || body->pickedPart == 2;
        state.connectionPick = ConnectionState(*body) != 0;
    }
    return state;
}

bool BodyCommands::Run(int id) {
    // Run checks IsEnabled itself, so every case below that needs a body can dereference
    // target.body.
    if (!IsEnabled(id)) return false;
    // Placeholder commands report on the status bar and count as handled.
    if (OpensMissingDialog(id)) {
        host_.SetStatus(Tr("この機能はまだ使えません (準備中です)"));
        return true;
    }
    const PointedBody target = hooks_.pointed ? hooks_.pointed() : PointedBody{};
    CWndView* view = hooks_.activeView ? hooks_.activeView() : nullptr;
    switch (id) {
        case ID_LOOK_SQUARELY:
            if (view) LookSquarelyAt(session_.document, *view, *target.body);
            return true;
        case ID_ROTATION_CENTRE:
            if (view) SetRotationCentre(session_.document, *view, target.point);
            return true;
        // No model change and no undo step: the pick is only remembered until
        // CompletePendingConnect or a deletion of the body clears it.
        case ID_CONNECT: {
            EditingMemory& e = session_.editing;
            e.connectPending = true;
            e.connectBody = target.body;
            e.connectRecord = target.body->pickedJoint;
            e.connectScene = session_.document.clears;
            return true;
        }
        case ID_SHOW_ONLY:
            ShowOnly(session_.scene(), *target.body);
            return true;
        case ID_HIDE:
            // Visibility and selection are set on the body flags directly, outside session_.Edit.
            target.body->visible = 0;
            return true;
        case ID_RENAME:
            if (hooks_.showObjects) hooks_.showObjects(target.body);
            return true;
        case ID_MIRROR_COPY:
            if (hooks_.mirrorCopy) hooks_.mirrorCopy(target.body);
            return true;
        case ID_MATERIAL_SETTINGS:
        case ID_SIZE_SETTINGS:
        case ID_DEF_SETTINGS:
        case ID_SPRING_SETTINGS:
            // Page 1 is material; size, differential and spring settings all open page 0.
            if (hooks_.properties) hooks_.properties(target.body, id == ID_MATERIAL_SETTINGS ? 1 : 0);
            return true;
        case ID_JOIN_DETAILS:
            if (hooks_.connections) hooks_.connections(target.body, target.body->pickedJoint);
            return true;
        case ID_COLLISION_SETTINGS:
            if (hooks_.collisions) hooks_.collisions(target.body);
            return true;
        case ID_SELECT:
        case ID_DESELECT:
            target.body->selected = id == ID_SELECT ? 1 : 0;
            return true;
        case ID_GROUND_IMAGE:
        case ID_GROUND_HEIGHT:
            // IsEnabled checked only the type name; the cast also requires the object to be a
            // CObjGround, and otherwise nothing happens.
            if (auto* ground = dynamic_cast<CObjGround*>(target.body))
                ChooseGroundImage(*ground, id == ID_GROUND_HEIGHT);
            return true;
        default:
            // Left here: add-body ids, group shapes, disconnect, delete-join, delete-body, copy
            // and the box edits.
            if (NewBodyType(id) && !view) return true;  // a new body needs a view to be placed from
            RunEdit(id, target);
            return true;
    }
}

void BodyCommands::RunEdit(int id, const PointedBody& target) {
    SceneCommands& commands = session_.commands;
    CObj* body = target.body;
    // Rejecting non-box bodies before session_.Edit means a refused rod or halve command opens no
    // edit.
    const bool boxOnly =
        id == ID_TELESCOPIC_ROD || id == ID_ROTATING_ROD || id == ID_BENDING_ROD || id == ID_HALVE;
    if (boxOnly && body->typeName != "BOX") {
        host_.ShowMessage("Not found box object");
        return;
    }
    session_.Edit([&] {
        if (const char* type = NewBodyType(id)) {
            AddNewBody(commands, type, target.point, session_.editing.counters);
        } else if (auto shape = GroupShapeOf(id)) {
            FaceFrame face;
            // With no picked face (-1) or a face that GetFace cannot supply, no group is added,
            // though the edit still runs.
            if (target.face >= 0 && body->GetFace(target.face, face))
                AddConnectionGroup(*body, *shape, body->ToBodyPoint(0, target.point), face,
                                   session_.editing.spacings);
        } else if (id == ID_DISCONNECT) {
            // record refers into body->joins, so the partner is copied out before BreakJoinGroup
            // changes that list. Both sides then get their derived constants updated.
            const _JOININFO& record = body->joins[static_cast<std::size_t>(body->pickedJoint)];
            CObj* partner = record.partner;
            body->BreakJoinGroup(body->pickedJoint);
            body->UpdateDerivedConstants();
            if (partner) partner->UpdateDerivedConstants();
        } else if (id == ID_DELETE_JOIN) {
            DeleteConnectionGroup(session_.scene(), *body, body->pickedJoint);
        } else if (id == ID_DELETE_BODY) {
            // Deleting the waiting body also drops the pending connect.
            if (session_.editing.connectBody == body) session_.editing.connectPending = false;
            commands.DeleteBody(body);
        } else if (id == ID_COPY) {
            CopyBesideItself(commands, *body);
        } else {
            // The bool from EditBox is not used here.
            EditBox(id, *body);
        }
    });
}

// The image is read as a scene's SetColorBmp or SetHeightBmp would read it, with their messages.
void BodyCommands::ChooseGroundImage(CObjGround& ground, bool heightImage) {
    // The folder is kept in the editing memory across calls and falls back to the scene's folder
    // the first time.
    std::string& folder = session_.editing.imageFolder;
    if (folder.empty()) folder = session_.document.sceneFolder;
    const std::string path = host_.OpenImageFile(folder, heightImage);
    // An empty path means the file dialog was cancelled, so nothing is edited.
    if (path.empty()) return;
    // The next image dialog opens where this image was found.
    folder = FolderOf(path) + "/";
    session_.Edit([&] {
        if (heightImage) {
            // A height image changes the ground's shape, so the model and the derived constants
            // are rebuilt; a colour image needs neither.
            SetHeightBmp(ground, path, {});
            ground.MakeModel();
            ground.UpdateDerivedConstants();
        } else {
            SetColorBmp(ground, path, {});
        }
    });
}

bool BodyCommands::EditBox(int id, CObj& body) {
    SceneCommands& commands = session_.commands;
    switch (id) {
        case ID_TELESCOPIC_ROD:
            return MakeRod(commands, body, RodKind::Telescopic);
        case ID_ROTATING_ROD:
            return MakeRod(commands, body, RodKind::Rotating);
        case ID_BENDING_ROD:
            return MakeRod(commands, body, RodKind::Bending);
        case ID_HALVE:
            return HalveLongSide(commands, body);
        default:
            return false;
    }
}

bool CompletePendingConnect(Session& session, CObj& body, int record) {
    if (!session.editing.connectPending) return false;
    CObj* source = ConnectSource(session);
    const int sourceRecord = session.editing.connectRecord;
    // Cleared before the checks, so a press that cannot connect still cancels the wait.
    session.editing.connectPending = false;
    // Groups must have equal sizes, and a body cannot link to itself. For example, a waiting
    // four-point group pressed against a two-point group links nothing, yet the press is still
    // consumed.
    if (!source || GroupOf(*source, sourceRecord).size != GroupOf(body, record).size || source == &body)
        return true;
    session.Edit([&] { ConnectGroups(*source, sourceRecord, body, record); });
    return true;
}

}  // namespace korvan
