#pragma once
// A list of the scene's bodies by display name, each ticked as one of its flags says (shown,
// selected); a tick the user changes writes the flag at once. While it is visible the list follows
// the scene: bodies added, deleted or renamed, and flags changed elsewhere.
#include <QListWidget>
#include <functional>
#include <vector>

class QTimer;

namespace korvan {

class CObj;
class SceneDocument;

class BodyCheckList : public QListWidget {
  public:
    // `flag` is the body's field the tick shows; `tickable` says whose tick the user may change
    // (all when empty).
    BodyCheckList(SceneDocument& document, int CObj::*flag, QWidget* parent = nullptr);
    ~BodyCheckList() override;

    std::function<bool(const CObj&)> tickable;

    // Reads the bodies, ticks and names again, keeping the selection of rows.
    void Reload();
    // The rows are the scene's bodies in its order (ticks and names aside).
    bool SameBodies() const;
    // The bodies of the selected rows, in order; none when the list is behind the scene.
    std::vector<CObj*> SelectedBodies() const;
    void Select(const CObj* body);

  private:
    SceneDocument& document_;
    int CObj::*flag_;
    std::vector<CObj*> shown_;
    QTimer* followTimer_ = nullptr;
    bool filling_ = false;

    bool IsCurrent() const;
};

}  // namespace korvan
