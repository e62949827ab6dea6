/*
 * Holds the camera arithmetic and the saved script lines of the frames. SetViewpoint turns eye,
 * target and up into the user camera, and combines it with basePart into modelView and its
 * inverse. SetModelView works the other way, recovering userPart from a matrix set by the mouse.
 * GetViewpoint reads eye, target and up back from the inverse of userPart. The attribute writers
 * emit the script calls that rebuild a view's settings or a player's list.
 */
#include "script/Frames.h"

#include <algorithm>

#include "base/SceneLines.h"

namespace korvan {

CWndView::CWndView(std::string var, std::string name) : CWndBase("VIEW", std::move(var), std::move(name)) {
    // With this camera d = 1, z = (0, 0, 1), x = (0, 1, 0) × z = (1, 0, 0) and y = (0, 1, 0), so
    // the user part is the identity.
    SetViewpoint({{0, 0, 1}, {0, 0, 0}, {0, 1, 0}});
}

void CWndView::SetViewpoint(const Viewpoint& camera) {
    Vec3 back = camera.eye - camera.target;
    double d = Length(back);
    Vec3 z = back * (1.0 / d);
    Vec3 x = Cross(camera.up, z);
    // When up is parallel to the line of sight the cross product is zero; with eye (0, 0, 5) and
    // up (0, 0, 1) both tries fail and (0, 1, 0) × z gives (1, 0, 0).
    if (Length(x) == 0) x = Cross({0, 0, 1}, z);
    if (Length(x) == 0) x = Cross({0, 1, 0}, z);
    x = Normalized(x);
    Vec3 y = Cross(z, x);
    Mat4 k = Mat4::Identity();
    const Vec3 columns[4] = {x * d, y * d, z * d, camera.target};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r) k.m[r][c] = columns[c][r];
    // userPart is the inverse of the eye-to-world matrix just built, so it maps world to eye.
    InvertByCofactors(k, userPart);
    // The mounted base part goes first, so the user camera acts inside the mount's frame.
    modelView = basePart * userPart;
    InvertByCofactors(modelView, modelViewInverse);
    std::fill(std::begin(lastMountCamera), std::end(lastMountCamera), 0.0);
}

void CWndView::SetModelView(const Mat4& m) {
    Mat4 baseInverse = Mat4::Identity();
    InvertByCofactors(basePart, baseInverse);
    modelView = m;
    // Solving modelView = basePart × userPart for userPart; with an identity base part userPart is
    // simply m.
    userPart = baseInverse * m;
    InvertByCofactors(modelView, modelViewInverse);
}

Viewpoint CWndView::GetViewpoint() const {
    Mat4 inverse;
    // A singular user part yields a default-constructed viewpoint.
    if (!InvertByCofactors(userPart, inverse)) return {};
    Vec3 target = inverse.Column(3);
    // For the identity user part this gives target 0, eye (0, 0, 1) and up (0, 1, 0), the
    // constructor's camera.
    return {target + inverse.Column(2), target, Normalized(inverse.Column(1))};
}

// Mirror and projection are written only when they differ from a new view's; a picture's files
// go relative to the save folder.
void CWndView::WriteAttributeLines(SceneLines& out) const {
    const char* v = varName.c_str();
    if (mirror != 0) out.Put("%s.mirror = %d\n", v, mirror);
    if (projection != 0) out.Put("%s.projection  = %g\n", v, projection);
    // fixH and fixZ are always written, since fixZ starts at 1 rather than 0.
    out.Put("%s.fixH = %d\n", v, fixH);
    out.Put("%s.fixZ = %d\n", v, fixZ);
    const ViewPicture& p = picture;
    if (!p.file.empty() || !p.maskFile.empty()) {
        // An empty name is written as "" so the line keeps its seven arguments.
        std::string file = p.file.empty() ? "" : out.FileName(p.file);
        std::string mask = p.maskFile.empty() ? "" : out.FileName(p.maskFile);
        out.Put("%s.SetPicture \"%s\" , \"%s\" , %d , %g , %g , %g , %g \n", v, file, mask, p.mode,
                p.values[0], p.values[1], p.values[2], p.values[3]);
    }
}

void CWndMusic::WriteAttributeLines(SceneLines& out) const {
    // One AddFile line per play-list entry, with the name made relative through FileName.
    for (const std::string& f : files) out.Put("%s.AddFile \"%s\" \n", varName, out.FileName(f));
}

}  // namespace korvan
