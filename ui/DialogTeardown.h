#pragma once
// QDialog's destructor hides the dialog, which takes the focus from a line edit, which then
// reports editingFinished: by then the derived dialog's own part is gone, yet its connections
// live until QObject's destructor. A dialog that reacts to its children's signals calls this
// first thing in its destructor, so that none reaches it half destroyed.
#include <QObject>

namespace korvan {

inline void DisconnectChildrenFrom(QObject& receiver) {
    for (QObject* child : receiver.findChildren<QObject*>())
        QObject::disconnect(child, nullptr, &receiver, nullptr);
}

}  // namespace korvan
