/*
 * Implements the Host interface over Qt for the main window. Each dialog first calls TakeScripted,
 * which logs the text and may supply a queued answer or, when unattended, a default. Only when
 * neither applies does a real Qt dialog open, run through RunModal inside a ModalScope. The status
 * bar and message window start as null, so status and progress calls do nothing until SetWindow
 * supplies them.
 */
#include "app/QtHost.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QStatusBar>
#include <QUrl>
#include <cstdio>

#include "app/MessageWindow.h"

namespace korvan {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Translates under the context "Host", which is separate from the menu table's "Menu".
QString Tr(const char* text) {
    return QCoreApplication::translate("Host", text);
}

QString SceneFilter() {
    return Tr("TXT ファイル (*.txt);;すべてのファイル (*)");
}

}  // namespace

void QtHost::SetWindow(QWidget* window, QStatusBar* statusBar, MessageWindow* messages) {
    window_ = window;
    statusBar_ = statusBar;
    messages_ = messages;
}

// Returns true when the dialog is settled without opening: either a queued answer was taken, or
// the run is unattended and answer is left "". False means nothing is queued and a real dialog
// must open.
bool QtHost::TakeScripted(const std::string& shown, std::string& answer) {
    log.push_back(shown);
    if (scriptedAnswers.empty()) {
        answer.clear();
        // Nobody sees the dialog: like the console runner, say on standard error what it said.
        if (unattended) std::fprintf(stderr, "KORVAN3: %s\n", shown.c_str());
        return unattended;
    }
    answer = scriptedAnswers.front();
    scriptedAnswers.pop_front();
    return true;
}

template <class Dialog>
auto QtHost::RunModal(Dialog&& dialog) {
    // The scope calls the hook with true before the dialog runs and with false when it is
    // destroyed, also when the dialog throws.
    ModalScope modal(modalHook);
    return dialog();
}

void QtHost::ShowMessage(const std::string& text) {
    std::string answer;
    if (TakeScripted(text, answer)) return;
    RunModal([&] { return QMessageBox::information(window_, QStringLiteral("KORVAN3"), Q(text)); });
}

void QtHost::ShowScriptMessage(const std::string& text) {
    // Flushed before ShowMessage, which may block in a modal box, so a reader of standard output
    // sees the text at once.
    std::fprintf(stdout, "%s\n", text.c_str());
    std::fflush(stdout);
    ShowMessage(text);
}

Answer QtHost::Ask(const std::string& text, Answer preferred) {
    std::string answer;
    // Example: "yes" gives Yes, "" gives the preferred answer (as an unattended run does), and any
    // other text such as "no" or "ok" gives No.
    if (TakeScripted(text, answer))
        return answer == "yes" || (answer.empty() && preferred == Answer::Yes) ? Answer::Yes : Answer::No;
    const auto def = preferred == Answer::Yes ? QMessageBox::Yes : QMessageBox::No;
    const auto pressed = RunModal([&] {
        return QMessageBox::question(window_, QStringLiteral("KORVAN3"), Q(text),
                                     QMessageBox::Yes | QMessageBox::No, def);
    });
    return pressed == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

Choice QtHost::AskYesNoCancel(const std::string& text) {
    std::string answer;
    // Here "" gives No, whatever the default button is; only "yes" and "cancel" are recognised.
    if (TakeScripted(text, answer))
        return answer == "yes" ? Choice::Yes : answer == "cancel" ? Choice::Cancel : Choice::No;
    const auto pressed = RunModal([&] {
        return QMessageBox::question(window_, QStringLiteral("KORVAN3"), Q(text),
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                     QMessageBox::Yes);
    });
    // Any other result, such as closing the box, counts as Cancel.
    return pressed == QMessageBox::Yes  ? Choice::Yes
           : pressed == QMessageBox::No ? Choice::No
                                        : Choice::Cancel;
}

void QtHost::SetStatus(const std::string& text) {
    if (statusBar_) statusBar_->showMessage(Q(text));
}

void QtHost::OpenForEditing(const std::string& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(Q(path)));
}

void QtHost::ShowProgress(const std::string& title, const std::string& text, int percent) {
    if (messages_) messages_->ShowProgress(title, text, percent);
}

void QtHost::HideProgress() {
    if (messages_) messages_->HideProgress();
}

bool QtHost::KeepWaitingForScript(double seconds) {
    const std::string text = Tr("スクリプトが %1 秒以上実行されたまま終わりません。\n\n"
                                "このまま実行を続けますか?\n(「いいえ」でスクリプトを中止します)")
                                 .arg(static_cast<int>(seconds))
                                 .toStdString();
    // With No preferred, an unattended run stops the script.
    return Ask(text, Answer::No) == Answer::Yes;
}

std::string QtHost::OpenSceneFile(const std::string& folder) {
    std::string answer;
    // The log entry carries the prefix "open: " before the folder. A queued answer is returned as
    // the path, so "" stands for a cancel.
    if (TakeScripted("open: " + folder, answer)) return answer;
    return RunModal([&] {
        return QFileDialog::getOpenFileName(window_, QString(), Q(folder), SceneFilter()).toStdString();
    });
}

std::string QtHost::OpenImageFile(const std::string& folder, bool heightImage) {
    std::string answer;
    if (TakeScripted("image: " + folder, answer)) return answer;
    const QString filter = heightImage
                               ? Tr("高さ画像ファイル (*.bmp *.png *.jpg *.jpeg *.gif);;すべてのファイル (*)")
                               : Tr("画像ファイル (*.bmp *.png *.jpg *.jpeg *.gif);;すべてのファイル (*)");
    return RunModal(
        [&] { return QFileDialog::getOpenFileName(window_, QString(), Q(folder), filter).toStdString(); });
}

std::string QtHost::SaveSceneFile(const std::string& initialPath) {
    std::string answer;
    if (TakeScripted("save: " + initialPath, answer)) return answer;
    return RunModal([&] {
        QFileDialog dialog(window_, QString(), Q(initialPath), SceneFilter());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        dialog.selectFile(Q(initialPath));
        // Rejecting the dialog, or accepting it with no file chosen, gives "".
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().front().toStdString()
                   : std::string();
    });
}

}  // namespace korvan
