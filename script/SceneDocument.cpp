/*
 * Keeps the scene's frames (views, meters, music players) and the mounts that tie views to bodies.
 * Each body stores its mounts as two parallel vectors, `mountedViews` holding view indices and
 * `viewpoints` holding the camera in that body's coordinates; every erase here removes the same
 * slot from both. Because mounts and meter links refer to frames by index, removing frames drops
 * the entries that point at them. Removing a single view also shifts later indices down.
 */
#include "script/SceneDocument.h"

#include <algorithm>

namespace korvan {

namespace {

std::string Numbered(const char* prefix, int n) {
    return prefix + std::to_string(n);
}

// Matches by pointer identity and returns -1 when the item is not in the list.
template <class T>
int IndexIn(const std::vector<std::unique_ptr<T>>& list, const T* item) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == item) return static_cast<int>(i);
    return -1;
}

}  // namespace

CWndView* SceneDocument::AddView(const std::string& name) {
    // The counter is incremented first, so the first view is named "View1". Clearing frames does
    // not reset the counters, so later views keep counting up.
    views.push_back(std::make_unique<CWndView>(Numbered("View", ++viewCounter), name));
    return views.back().get();
}

CWndMeter* SceneDocument::AddMeter(const std::string& name) {
    meters.push_back(std::make_unique<CWndMeter>(Numbered("Meter", ++meterCounter), name));
    return meters.back().get();
}

CWndMusic* SceneDocument::AddMusic(const std::string& name) {
    musics.push_back(std::make_unique<CWndMusic>(Numbered("Music", ++musicCounter), name));
    return musics.back().get();
}

int SceneDocument::IndexOf(const CWndView* view) const {
    return IndexIn(views, view);
}
int SceneDocument::IndexOf(const CWndMeter* meter) const {
    return IndexIn(meters, meter);
}

void SceneDocument::MountView(CObj* body, int index, const _VIEWPOINT& camera) {
    for (int i = 0; i < scene.Count(); ++i) {
        CObj* other = scene.Body(i);
        // `k` advances only when nothing was erased, so neighbouring duplicates are all removed. A
        // view that this body already carries is removed and then appended again.
        for (std::size_t k = 0; k < other->mountedViews.size();) {
            if (other->mountedViews[k] == index) {
                other->mountedViews.erase(other->mountedViews.begin() + static_cast<long>(k));
                other->viewpoints.erase(other->viewpoints.begin() + static_cast<long>(k));
            } else {
                ++k;
            }
        }
    }
    body->mountedViews.push_back(index);
    body->viewpoints.push_back(camera);
}

void SceneDocument::PlaceCamera(CWndView& view, const Viewpoint& camera) {
    view.SetViewpoint(camera);
    if (view.mouseLock) return;
    const int index = IndexOf(&view);
    const Viewpoint now = view.GetViewpoint();
    for (int i = 0; i < scene.Count(); ++i) {
        CObj* body = scene.Body(i);
        for (std::size_t k = 0; k < body->mountedViews.size(); ++k) {
            if (body->mountedViews[k] != index) continue;
            // Eye and target are converted as points and up as a direction. The nine values use
            // the eye, target, up layout that `MountCamera` also writes.
            const Vec3 parts[3] = {body->ToBodyPoint(0, now.eye), body->ToBodyPoint(0, now.target),
                                   body->ToBodyVector(0, now.up)};
            double* v = body->viewpoints[k].values;
            for (int p = 0; p < 3; ++p)
                for (int c = 0; c < 3; ++c) v[3 * p + c] = parts[p][c];
        }
    }
}

CObj* SceneDocument::MountOf(int index) const {
    for (int i = 0; i < scene.Count(); ++i) {
        const auto& m = scene.Body(i)->mountedViews;
        // This returns the first carrier in scene order; `MountView` keeps at most one.
        if (std::find(m.begin(), m.end(), index) != m.end()) return scene.Body(i);
    }
    return nullptr;
}

void SceneDocument::RemoveView(int index) {
    if (index < 0 || index >= static_cast<int>(views.size())) return;
    for (int i = 0; i < scene.Count(); ++i) {
        CObj* body = scene.Body(i);
        for (std::size_t k = 0; k < body->mountedViews.size();) {
            int& mounted = body->mountedViews[k];
            if (mounted == index) {
                body->mountedViews.erase(body->mountedViews.begin() + static_cast<long>(k));
                body->viewpoints.erase(body->viewpoints.begin() + static_cast<long>(k));
                continue;
            }
            // Example: removing view 1 from mounts {0, 1, 2} erases 1 and renumbers 2 to 1,
            // leaving {0, 1}. The `continue` keeps `k` on the slot that moved in.
            if (mounted > index) --mounted;
            ++k;
        }
    }
    views.erase(views.begin() + index);
}

void SceneDocument::ClearFrames() {
    TruncateFrames(0, 0, 0);
}

void SceneDocument::TruncateFrames(std::size_t keepViews, std::size_t keepMeters, std::size_t keepMusics) {
    for (int i = 0; i < scene.Count(); ++i) {
        CObj* body = scene.Body(i);
        for (std::size_t k = 0; k < body->mountedViews.size();) {
            // Mounts of views at index `keepViews` or above are dropped, and so are links to
            // meters at or above `keepMeters`. With all three limits at zero this clears every
            // mount and meter link.
            if (static_cast<std::size_t>(body->mountedViews[k]) >= keepViews) {
                body->mountedViews.erase(body->mountedViews.begin() + static_cast<long>(k));
                body->viewpoints.erase(body->viewpoints.begin() + static_cast<long>(k));
            } else {
                ++k;
            }
        }
        std::erase_if(body->meterLinks,
                      [&](const MeterLink& l) { return static_cast<std::size_t>(l.meter) >= keepMeters; });
    }
    // This only ever shrinks the lists, which destroys the trailing frames.
    if (views.size() > keepViews) views.resize(keepViews);
    if (meters.size() > keepMeters) meters.resize(keepMeters);
    if (musics.size() > keepMusics) musics.resize(keepMusics);
}

}  // namespace korvan
