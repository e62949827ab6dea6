#pragma once
// A dialog test's scene, loaded from text, and its dialog, made on it once the application is
// there; the dialog's edits are counted and its messages kept.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/script/SceneFixture.h"
#include "tests/ui/WidgetApplication.h"

namespace korvan::testing {

template <class Dialog>
class DialogFixture : public SceneFixture {
  protected:
    // The dialog's constructor takes the document and then `args`.
    template <class... Args>
    void Open(const char* scene, Args&... args) {
        WidgetApplication();
        ASSERT_TRUE(Load(scene));
        dialog = std::make_unique<Dialog>(document, args...);
        dialog->runEdit = [this](const std::function<void()>& edit) { ++edits, edit(); };
        dialog->showMessage = [this](const std::string& text) { messages.push_back(text); };
    }

    std::unique_ptr<Dialog> dialog;
    int edits = 0;
    std::vector<std::string> messages;
};

}  // namespace korvan::testing
