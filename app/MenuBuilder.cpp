/*
 * Builds Qt menus and shortcuts from the menu and key tables, tying each action to a command id.
 * Every menu made through AddMenu refreshes its own direct items from Commands just before it
 * shows, so sub-menus refresh themselves as they open. Triggering an action or a shortcut runs its
 * command id.
 */
#include "app/MenuBuilder.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <span>
#include <vector>

#include "app/Commands.h"
#include "app/MenuTable.h"

namespace korvan {

namespace {

QString TrMenu(const char* text) {
    return QCoreApplication::translate("Menu", text);
}

QMenu* AddMenu(QWidget* parent, const QString& title, Commands& commands) {
    auto* menu = new QMenu(title, parent);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, &commands] { RefreshMenu(menu, commands); });
    return menu;
}

void AddItem(QMenu* menu, const MenuEntry& entry, Commands& commands) {
    QAction* action = menu->addAction(TrMenu(entry.text));
    const int id = entry.id;
    action->setData(id);
    // The untranslated text is kept on the action beside the translated label, which RefreshMenu
    // may replace.
    action->setProperty("sourceText", QString::fromUtf8(entry.text));
    // An action is checkable from the start only if its command reports a check state at build
    // time. RefreshMenu can make it checkable later but never undoes it.
    action->setCheckable(commands.IsChecked(id).has_value());
    QObject::connect(action, &QAction::triggered, action, [id, &commands] { commands.Run(id); });
}

// Fills `top` with the entries, opening a sub-menu at each SubmenuBegin; a body's menu leaves out
// and greys what its state says.
void FillMenu(QMenu* top, std::span<const MenuEntry> entries, Commands& commands,
              const BodyMenuState* body = nullptr) {
    // A stack of open menus: each SubmenuBegin pushes its sub-menu, so the entries that follow go
    // into it until the matching SubmenuEnd pops it.
    std::vector<QMenu*> open{top};
    for (const MenuEntry& entry : entries) {
        QMenu* menu = open.back();
        // With a body's state, entries it does not include are skipped entirely, separators and
        // sub-menu markers too.
        if (body && !body->Includes(entry)) continue;
        switch (entry.kind) {
            case MenuEntry::Item:
                AddItem(menu, entry, commands);
                break;
            case MenuEntry::Separator:
                menu->addSeparator();
                break;
            case MenuEntry::SubmenuBegin: {
                QString title = TrMenu(entry.text);
                if (body && body->MarkedFactoryOnly(entry)) title += TrMenu(kFactoryOnlySuffix);
                QMenu* sub = AddMenu(menu, title, commands);
                menu->addMenu(sub);
                if (body) sub->setEnabled(body->Enables(entry));
                open.push_back(sub);
                break;
            }
            case MenuEntry::SubmenuEnd:
                open.pop_back();
                break;
        }
    }
}

}  // namespace

void BuildMenuBar(QMenuBar* bar, Commands& commands) {
    for (const MenuDefinition& definition : MainMenuBar()) {
        QMenu* top = AddMenu(bar, TrMenu(definition.title), commands);
        bar->addMenu(top);
        FillMenu(top, definition.entries, commands);
    }
}

QMenu* BuildSceneContextMenu(QWidget* parent, Commands& commands) {
    QMenu* menu = AddMenu(parent, QString(), commands);
    FillMenu(menu, SceneContextMenu(), commands);
    return menu;
}

QMenu* BuildBodyContextMenu(QWidget* parent, Commands& commands, const BodyMenuState& state) {
    QMenu* menu = AddMenu(parent, QString(), commands);
    FillMenu(menu, BodyContextMenu(), commands, &state);
    return menu;
}

void RefreshMenu(QMenu* menu, const Commands& commands) {
    for (QAction* action : menu->actions()) {
        // Separators and sub-menu entries are skipped here, because each sub-menu refreshes its
        // own items when it opens.
        if (action->isSeparator() || action->menu()) continue;
        const int id = action->data().toInt();
        action->setEnabled(commands.IsEnabled(id));
        if (auto checked = commands.IsChecked(id)) {
            action->setCheckable(true);
            action->setChecked(*checked);
        }
        // Without a text from the commands, the label set at build time stays.
        if (auto text = commands.TextOf(id)) action->setText(QString::fromStdString(*text));
        action->setVisible(commands.IsShown(id));
    }
}

void BindKeyTable(QWidget* window, Commands& commands) {
    for (const KeyBinding& binding : MainKeyTable()) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(binding.keys)), window);
        shortcut->setContext(Qt::WindowShortcut);
        // Without auto-repeat, a held key runs its command once rather than repeatedly.
        shortcut->setAutoRepeat(false);
        const int id = binding.id;
        QObject::connect(shortcut, &QShortcut::activated, window, [id, &commands] { commands.Run(id); });
    }
}

QAction* FindCommandAction(QMenuBar* bar, int id) {
    std::vector<QMenu*> menus;
    for (QAction* a : bar->actions())
        if (a->menu()) menus.push_back(a->menu());
    // Depth-first search with an explicit stack over all sub-menus. The last top-level menu is
    // searched first, and the first action with the id found in that order is returned.
    while (!menus.empty()) {
        QMenu* menu = menus.back();
        menus.pop_back();
        for (QAction* a : menu->actions()) {
            if (a->menu())
                menus.push_back(a->menu());
            else if (!a->isSeparator() && a->data().toInt() == id)
                return a;
        }
    }
    return nullptr;
}

}  // namespace korvan
