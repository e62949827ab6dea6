#pragma once
// The main window's menu bar and key table as data: the menu builder makes the Qt menus from it,
// and the tests compare the built menus against it. Texts are the source texts of the
// translation context "Menu"; "\t" separates the key shown at the right of an item.
#include <span>

namespace korvan {

// When an entry of a body's context menu is there: items and separators marked with a body kind
// or Factory are inserted only for that kind or in factory mode; sub-menus marked with a Needs
// condition are greyed without it, and those marked Factory carry "(ﾌｧｸﾄﾘｰﾓｰﾄﾞのみ)" in play mode.
enum MenuCondition : unsigned {
    kAlways = 0,
    kFactory = 1,
    kGroundBody = 2,
    kDifferentialBody = 4,
    kSpringBody = 8,
    kNeedsFacePick = 16,
    kNeedsConnectionPick = 32,
};

struct MenuEntry {
    enum Kind { Item, Separator, SubmenuBegin, SubmenuEnd };
    Kind kind;
    int id = 0;             // Item only
    const char* text = "";  // Item and SubmenuBegin
    unsigned when = kAlways;
};

// What a body's context menu depends on, from the body the right click picked.
struct BodyMenuState {
    bool factory = false;
    unsigned bodyKind = 0;        // kGroundBody, kDifferentialBody, kSpringBody or 0
    bool facePicked = false;      // the body itself or a face, not a handle
    bool connectionPick = false;  // a connection point, with no connect pending

    bool Includes(const MenuEntry& entry) const;
    bool Enables(const MenuEntry& submenu) const;
    // The sub-menu's title says it works in factory mode only.
    bool MarkedFactoryOnly(const MenuEntry& submenu) const;
};

struct MenuDefinition {
    const char* title;
    std::span<const MenuEntry> entries;
};

// A key of the key table: the key sequence in Qt's portable text form and its command.
struct KeyBinding {
    const char* keys;
    int id;
};

std::span<const MenuDefinition> MainMenuBar();
std::span<const KeyBinding> MainKeyTable();
std::span<const MenuEntry> SceneContextMenu();
std::span<const MenuEntry> BodyContextMenu();
// Appended to the title of a factory-mode sub-menu in play mode.
inline constexpr const char* kFactoryOnlySuffix = "(ﾌｧｸﾄﾘｰﾓｰﾄﾞのみ)";

}  // namespace korvan
