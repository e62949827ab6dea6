/*
 * Holds the main window's menu bar, the two right-click menus and the key table as constexpr
 * arrays, and hands them out as spans over that static storage. Each menu is a flat list: the
 * entries between a SubmenuBegin and its SubmenuEnd form that sub-menu, so every Submenu here is
 * closed by a kSubmenuEnd. For each entry of the body menu, BodyMenuState decides whether it is
 * inserted (Includes), whether a sub-menu is enabled (Enables) and whether its title gets the
 * factory-only suffix (MarkedFactoryOnly). The caller fills the state from the picked body before
 * asking.
 */
#include "app/MenuTable.h"

#include <QtCore/QtGlobal>

#include "app/CommandIds.h"

namespace korvan {

namespace {

using E = MenuEntry;
// Builds an Item; without a condition it is kAlways, which is 0, and Includes keeps such an entry
// in every mode and for every body kind.
constexpr E Item(int id, const char* text, unsigned when = kAlways) {
    return {E::Item, id, text, when};
}
// An unconditional separator: id 0, empty text and kAlways all come from MenuEntry's member
// defaults.
constexpr E kSeparator{E::Separator};
// A separator with a condition, so it disappears together with the conditional items it closes
// off; in kBodyContextMenu the ground items' separator carries kFactory | kGroundBody just as they
// do.
constexpr E Separator(unsigned when) {
    return {E::Separator, 0, "", when};
}
// Opens a sub-menu titled text. The condition sits on this title entry, where Enables and
// MarkedFactoryOnly read it.
constexpr E Submenu(const char* text, unsigned when = kAlways) {
    return {E::SubmenuBegin, 0, text, when};
}
// Closes the nearest open sub-menu; it carries no text and no condition.
constexpr E kSubmenuEnd{E::SubmenuEnd};

// The first menu of the bar. The key after each tab (Ctrl+O, Ctrl+S, Ctrl+Z, Ctrl+Y, Ctrl+N) is
// only shown text; the binding itself comes from kKeyTable, which has an entry for each of these
// five.
constexpr MenuEntry kFileMenu[] = {
    Item(ID_FILE_OPEN, QT_TRANSLATE_NOOP("Menu", "シーン読込...\tCtrl+O")),
    Item(ID_FILE_SAVE, QT_TRANSLATE_NOOP("Menu", "シーン保存...\tCtrl+S")),
    Item(ID_VIDEO, QT_TRANSLATE_NOOP("Menu", "動画の保存...")),
    kSeparator,
    Item(ID_UNDO, QT_TRANSLATE_NOOP("Menu", "一段階もどる\tCtrl+Z")),
    Item(ID_REDO, QT_TRANSLATE_NOOP("Menu", "一段階すすむ\tCtrl+Y")),
    kSeparator,
    Item(ID_INITIALISE, QT_TRANSLATE_NOOP("Menu", "初期化...\tCtrl+N")),
    kSeparator,
    Item(ID_APP_EXIT, QT_TRANSLATE_NOOP("Menu", "アプリケーションの終了")),
};

// Two preset items, a nested sub-menu of two keep items, then the flag items; the F1 to F8, F11
// and F12 shown in the texts match entries of kKeyTable.
constexpr MenuEntry kViewMenu[] = {
    Item(ID_PLAY_PRESET, QT_TRANSLATE_NOOP("Menu", "プレイモード\tF11")),
    Item(ID_FACTORY_PRESET, QT_TRANSLATE_NOOP("Menu", "ファクトリーモード\tF12")),
    Submenu(QT_TRANSLATE_NOOP("Menu", "状態維持の切り替え")),
    Item(ID_PLAY_KEEP, QT_TRANSLATE_NOOP("Menu", "プレイモード\tF9")),
    Item(ID_FACTORY_KEEP, QT_TRANSLATE_NOOP("Menu", "ファクトリーモード \tF10")),
    kSubmenuEnd,
    kSeparator,
    Item(ID_FLAG_SOLID, QT_TRANSLATE_NOOP("Menu", "計算上の形\tF1")),
    Item(ID_FLAG_SKIN, QT_TRANSLATE_NOOP("Menu", "表示上の形(スキン優先)\tF2")),
    Item(ID_FLAG_BLENDALL, QT_TRANSLATE_NOOP("Menu", "全て半透明\tF3")),
    Item(ID_FLAG_WIREFRAME, QT_TRANSLATE_NOOP("Menu", "ワイヤーフレーム\tF4")),
    Item(ID_FLAG_CRASH, QT_TRANSLATE_NOOP("Menu", "衝突定義点")),
    Item(ID_FLAG_JOIN, QT_TRANSLATE_NOOP("Menu", "接続点")),
    Item(ID_FLAG_BACKGROUND, QT_TRANSLATE_NOOP("Menu", "背景")),
    Item(ID_FLAG_SEL, QT_TRANSLATE_NOOP("Menu", "ポイント中のオブジェクト名")),
    Item(ID_FLAG_DRAG, QT_TRANSLATE_NOOP("Menu", "マウスドラッグガイド\tF5")),
    Item(ID_FLAG_PANEL, QT_TRANSLATE_NOOP("Menu", "ウィンドウ上部操作パネル\tF6")),
    Item(ID_FLAG_SEAL, QT_TRANSLATE_NOOP("Menu", "説明画像\tF7")),
    Item(ID_FLAG_SHADE, QT_TRANSLATE_NOOP("Menu", "影\tF8")),
    Item(ID_FLAG_FORCE, QT_TRANSLATE_NOOP("Menu", "力")),
    Item(ID_FLAG_RANK, QT_TRANSLATE_NOOP("Menu", "CPUメーター")),
    Item(ID_FLAG_SPEED, QT_TRANSLATE_NOOP("Menu", "スピードメーター")),
    Item(ID_FLAG_BGM, QT_TRANSLATE_NOOP("Menu", "BGMウィンドウ")),
};

// Its three sub-menus follow one another without nesting, each closed before the next begins.
constexpr MenuEntry kSettingsMenu[] = {
    Item(ID_MULTITHREAD, QT_TRANSLATE_NOOP("Menu", "マルチスレッド")),
    Item(ID_DISPLAY_SETTINGS, QT_TRANSLATE_NOOP("Menu", "表示設定")),
    Item(ID_ACCURACY, QT_TRANSLATE_NOOP("Menu", "精度")),
    Item(ID_OCULUS_SETTINGS, QT_TRANSLATE_NOOP("Menu", "Oculus Rift DK2 起動設定")),
    kSeparator,
    Submenu(QT_TRANSLATE_NOOP("Menu", "背景")),
    Item(ID_BACKGROUND_CLEAR, QT_TRANSLATE_NOOP("Menu", "晴れ")),
    Item(ID_BACKGROUND_MARS, QT_TRANSLATE_NOOP("Menu", "火星")),
    Item(ID_BACKGROUND_MOON, QT_TRANSLATE_NOOP("Menu", "月面")),
    Item(ID_BACKGROUND_DUSK, QT_TRANSLATE_NOOP("Menu", "夕暮れ")),
    kSubmenuEnd,
    Submenu(QT_TRANSLATE_NOOP("Menu", "効果音")),
    Item(ID_SOUND_SPEED, QT_TRANSLATE_NOOP("Menu", "速度音")),
    Item(ID_SOUND_CRASH, QT_TRANSLATE_NOOP("Menu", "衝突音")),
    Item(ID_SOUND_SLIP, QT_TRANSLATE_NOOP("Menu", "スリップ音")),
    kSubmenuEnd,
    Submenu(QT_TRANSLATE_NOOP("Menu", "その他")),
    Item(ID_CONTROLLERS, QT_TRANSLATE_NOOP("Menu", "ゲームコントローラー")),
    Item(ID_ANTIALIASING, QT_TRANSLATE_NOOP("Menu", "アンチエイリアシング")),
    Item(ID_STEREO, QT_TRANSLATE_NOOP("Menu", "立体視")),
    Item(ID_SHADOW_SETTINGS, QT_TRANSLATE_NOOP("Menu", "影")),
    kSubmenuEnd,
};

// Two plain items with no key shown.
constexpr MenuEntry kHelpMenu[] = {
    Item(ID_MANUAL, QT_TRANSLATE_NOOP("Menu", "説明書")),
    Item(ID_APP_ABOUT, QT_TRANSLATE_NOOP("Menu", "バージョン")),
};

// The bar's menus in the order they appear. Each array converts to a span that carries its own
// length, so adding an entry needs no count kept anywhere else.
constexpr MenuDefinition kMenuBar[] = {
    {QT_TRANSLATE_NOOP("Menu", "ファイル"), kFileMenu},
    {QT_TRANSLATE_NOOP("Menu", "表示"), kViewMenu},
    {QT_TRANSLATE_NOOP("Menu", "環境設定"), kSettingsMenu},
    {QT_TRANSLATE_NOOP("Menu", "ヘルプ"), kHelpMenu},
};

// Right click on empty space of the main view; the same in both modes. The "このビュー..." items
// act on the active view.
constexpr MenuEntry kSceneContextMenu[] = {
    Item(ID_SHOW_HIDE_ALL, QT_TRANSLATE_NOOP("Menu", "シーンの、全オブジェクトの表示/非表示を設定する...")),
    kSeparator,
    Item(ID_FILE_OPEN, QT_TRANSLATE_NOOP("Menu", "シーンの、別の状態を新規に読み込む...")),
    Item(ID_FILE_SAVE, QT_TRANSLATE_NOOP("Menu", "シーンの、今の状態を保存...")),
    Item(ID_INITIALISE, QT_TRANSLATE_NOOP("Menu", "シーンを、地面だけにして初期化する")),
    Item(ID_MERGE, QT_TRANSLATE_NOOP("Menu", "シーンに、別のシーンを合成...")),
    kSeparator,
    Item(ID_ADD_VIEW, QT_TRANSLATE_NOOP("Menu", "シーンに、ビューを追加")),
    Submenu(QT_TRANSLATE_NOOP("Menu", "このビュー...")),
    Item(ID_VIEW_SETTINGS, QT_TRANSLATE_NOOP("Menu", "の、設定...")),
    Item(ID_VIEW_PROJECTION, QT_TRANSLATE_NOOP("Menu", "の、投影法を設定する...")),
    Item(ID_VIEW_FIX_VERTICAL, QT_TRANSLATE_NOOP("Menu", "の、鉛直を固定する")),
    Item(ID_VIEW_FIX_HORIZONTAL, QT_TRANSLATE_NOOP("Menu", "の、水平を固定する")),
    Item(ID_VIEW_RESET, QT_TRANSLATE_NOOP("Menu", "の、視点を初期化")),
    kSubmenuEnd,
    Item(ID_CANCEL, QT_TRANSLATE_NOOP("Menu", "キャンセル")),
};

// Right click on a body. The face, connection, skin and object sub-menus edit the model and work
// in factory mode only.
constexpr MenuEntry kBodyContextMenu[] = {
    Item(ID_GROUND_IMAGE, QT_TRANSLATE_NOOP("Menu", "この地面に、画像を割り当てる..."),
         kFactory | kGroundBody),
    Item(ID_GROUND_HEIGHT, QT_TRANSLATE_NOOP("Menu", "この地面に、高さを割り当てる..."),
         kFactory | kGroundBody),
    Separator(kFactory | kGroundBody),
    Item(ID_DEF_SETTINGS, QT_TRANSLATE_NOOP("Menu", "このデファレンシャルギア固有の設定..."),
         kFactory | kDifferentialBody),
    Separator(kFactory | kDifferentialBody),
    Item(ID_SPRING_SETTINGS, QT_TRANSLATE_NOOP("Menu", "このスプリング固有の設定..."),
         kFactory | kSpringBody),
    Separator(kFactory | kSpringBody),
    Item(ID_LOOK_SQUARELY, QT_TRANSLATE_NOOP("Menu", "きちんと見る(＝トリプルクリック)")),
    Item(ID_ROTATION_CENTRE, QT_TRANSLATE_NOOP("Menu", "ここを回転中心(＝ダブルクリック)")),
    Item(ID_VIEW_RESET, QT_TRANSLATE_NOOP("Menu", "視点の初期化")),
    kSeparator,
    Submenu(QT_TRANSLATE_NOOP("Menu", "この面..."), kFactory | kNeedsFacePick),
    Item(ID_ADD_JOIN1, QT_TRANSLATE_NOOP("Menu", "に、１点接続を追加")),
    Item(ID_ADD_JOIN2, QT_TRANSLATE_NOOP("Menu", "に、２点接続を追加")),
    Item(ID_ADD_JOIN2_VERTICAL, QT_TRANSLATE_NOOP("Menu", "に、２点接続を追加 (垂直)")),
    Item(ID_ADD_JOIN4, QT_TRANSLATE_NOOP("Menu", "に、４点接続を追加")),
    kSubmenuEnd,
    Submenu(QT_TRANSLATE_NOOP("Menu", "この接続..."), kFactory | kNeedsConnectionPick),
    Item(ID_CONNECT, QT_TRANSLATE_NOOP("Menu", "と、別の接続をつなぐ")),
    Item(ID_DISCONNECT, QT_TRANSLATE_NOOP("Menu", "を、解除する")),
    Item(ID_DELETE_JOIN, QT_TRANSLATE_NOOP("Menu", "を、削除する")),
    Item(ID_JOIN_DETAILS, QT_TRANSLATE_NOOP("Menu", "の、詳細...")),
    kSubmenuEnd,
    Submenu(QT_TRANSLATE_NOOP("Menu", "シーン...")),
    Item(ID_SHOW_HIDE_ALL, QT_TRANSLATE_NOOP("Menu", "の、全オブジェクトの表示/非表示を設定する...")),
    kSeparator,
    Item(ID_ADD_BOX, QT_TRANSLATE_NOOP("Menu", "に、直方体を追加"), kFactory),
    Item(ID_ADD_CYLINDER, QT_TRANSLATE_NOOP("Menu", "に、円柱を追加"), kFactory),
    Item(ID_ADD_SPRING, QT_TRANSLATE_NOOP("Menu", "に、バネを追加"), kFactory),
    Item(ID_ADD_DEF, QT_TRANSLATE_NOOP("Menu", "に、デファレンシャルを追加"), kFactory),
    Item(ID_ADD_VIEW, QT_TRANSLATE_NOOP("Menu", "に、ビューを追加"), kFactory),
    Separator(kFactory),
    Item(ID_FILE_OPEN, QT_TRANSLATE_NOOP("Menu", "の、別の状態を新規に読み込む...")),
    Item(ID_FILE_SAVE, QT_TRANSLATE_NOOP("Menu", "の、今の状態を保存...")),
    Item(ID_INITIALISE, QT_TRANSLATE_NOOP("Menu", "を、地面だけにして初期化する")),
    Item(ID_MERGE, QT_TRANSLATE_NOOP("Menu", "に、別のシーンを合成...")),
    kSubmenuEnd,
    Submenu(QT_TRANSLATE_NOOP("Menu", "このスキン..."), kFactory),
    Item(ID_SPLIT_SKIN, QT_TRANSLATE_NOOP("Menu", "を、オブジェクトに分離する...")),
    kSubmenuEnd,
    Submenu(QT_TRANSLATE_NOOP("Menu", "このオブジェクト..."), kFactory),
    Item(ID_RENAME, QT_TRANSLATE_NOOP("Menu", "の、名前を変更...")),
    Item(ID_COLLISION_SETTINGS, QT_TRANSLATE_NOOP("Menu", "の、衝突の設定...")),
    Item(ID_JOIN_DETAILS, QT_TRANSLATE_NOOP("Menu", "の、接続の設定...")),
    Item(ID_MATERIAL_SETTINGS, QT_TRANSLATE_NOOP("Menu", "の、物性を設定する...")),
    Item(ID_SIZE_SETTINGS, QT_TRANSLATE_NOOP("Menu", "の、サイズを設定する...")),
    Item(ID_SKIN_SETTINGS, QT_TRANSLATE_NOOP("Menu", "の、スキンを設定...")),
    Item(ID_ACTUATION_SETTINGS, QT_TRANSLATE_NOOP("Menu", "の、作動を設定する...")),
    Item(ID_FORCE_SETTINGS, QT_TRANSLATE_NOOP("Menu", "の、外力を設定する...")),
    Item(ID_CAMERA_SETTINGS, QT_TRANSLATE_NOOP("Menu", "の、カメラを設定する...")),
    kSeparator,
    Item(ID_SHOW_ONLY, QT_TRANSLATE_NOOP("Menu", "だけを、表示")),
    Item(ID_HIDE, QT_TRANSLATE_NOOP("Menu", "を、隠す")),
    Item(ID_SELECT, QT_TRANSLATE_NOOP("Menu", "を、選択する")),
    Item(ID_DELETE_BODY, QT_TRANSLATE_NOOP("Menu", "を、削除する")),
    Item(ID_DESELECT, QT_TRANSLATE_NOOP("Menu", "の、選択を解除する")),
    kSeparator,
    Item(ID_TELESCOPIC_ROD, QT_TRANSLATE_NOOP("Menu", "を元に、作動伸縮棒を作る")),
    Item(ID_ROTATING_ROD, QT_TRANSLATE_NOOP("Menu", "を元に、作動回転棒を作る")),
    Item(ID_BENDING_ROD, QT_TRANSLATE_NOOP("Menu", "を元に、作動折れ棒を作る")),
    Item(ID_HALVE, QT_TRANSLATE_NOOP("Menu", "の長辺を半分に切る")),
    Item(ID_MIRROR_COPY, QT_TRANSLATE_NOOP("Menu", "を中心にして、選択オブジェクトの対称コピーを行う...")),
    Item(ID_COPY, QT_TRANSLATE_NOOP("Menu", "と選択オブジェクトを、コピー作成する")),
    kSubmenuEnd,
    Submenu(QT_TRANSLATE_NOOP("Menu", "このビュー...")),
    Item(ID_VIEW_SETTINGS, QT_TRANSLATE_NOOP("Menu", "の、設定...")),
    Item(ID_VIEW_PROJECTION, QT_TRANSLATE_NOOP("Menu", "の、投影法を設定する...")),
    Item(ID_VIEW_FIX_VERTICAL, QT_TRANSLATE_NOOP("Menu", "の、鉛直を固定する")),
    Item(ID_VIEW_FIX_HORIZONTAL, QT_TRANSLATE_NOOP("Menu", "の、水平を固定する")),
    Item(ID_VIEW_RESET, QT_TRANSLATE_NOOP("Menu", "の、視点を初期化")),
    kSubmenuEnd,
    kSeparator,
    Item(ID_CANCEL, QT_TRANSLATE_NOOP("Menu", "キャンセル")),
};

// In the order of the accelerator table. F9 and F10 appear in item texts but are bound to nothing.
constexpr KeyBinding kKeyTable[] = {
    {"Ctrl+N", ID_INITIALISE}, {"Ctrl+O", ID_FILE_OPEN},   {"Ctrl+S", ID_FILE_SAVE}, {"F1", ID_FLAG_SOLID},
    {"F11", ID_PLAY_PRESET},   {"F12", ID_FACTORY_PRESET}, {"F2", ID_FLAG_SKIN},     {"F3", ID_FLAG_BLENDALL},
    {"F4", ID_FLAG_WIREFRAME}, {"F5", ID_FLAG_DRAG},       {"F6", ID_FLAG_PANEL},    {"F7", ID_FLAG_SEAL},
    {"F8", ID_FLAG_SHADE},     {"Ctrl+Y", ID_REDO},        {"Ctrl+Z", ID_UNDO},
};

}  // namespace

// The returned spans view the constexpr arrays above, which have static storage, so callers may
// keep them for the life of the program.
std::span<const MenuDefinition> MainMenuBar() {
    return kMenuBar;
}
std::span<const MenuEntry> SceneContextMenu() {
    return kSceneContextMenu;
}
std::span<const MenuEntry> BodyContextMenu() {
    return kBodyContextMenu;
}

// Decides whether a body-menu entry is inserted. Only kFactory and the three body kinds count
// here; the Needs conditions are left to Enables.
bool BodyMenuState::Includes(const MenuEntry& entry) const {
    // Begin and end always pass so the flat list stays balanced; a factory-only sub-menu is kept
    // in play mode and greyed by Enables instead.
    if (entry.kind == MenuEntry::SubmenuBegin || entry.kind == MenuEntry::SubmenuEnd) return true;
    // A kFactory entry is dropped outside factory mode, as ID_ADD_BOX inside the scene sub-menu is
    // in play mode.
    if ((entry.when & kFactory) && !factory) return false;
    // Masks out everything but the body kinds; an entry may name several, and any one matching is
    // enough.
    const unsigned kinds = entry.when & (kGroundBody | kDifferentialBody | kSpringBody);
    // Example: ID_DEF_SETTINGS has kFactory | kDifferentialBody, so kinds is 4. With bodyKind
    // kSpringBody (8), 4 & 8 is 0 and the entry is dropped; with bodyKind 4 it stays. An entry
    // with no kind bit gives 0 and is kept for every body, bodyKind 0 included.
    return kinds == 0 || (kinds & bodyKind) != 0;
}

// Decides whether a sub-menu title is enabled: every condition bit set on it must hold, and
// body-kind bits are ignored here.
bool BodyMenuState::Enables(const MenuEntry& submenu) const {
    if ((submenu.when & kFactory) && !factory) return false;
    // Example: the face sub-menu has kFactory | kNeedsFacePick (17); in factory mode it is greyed
    // while facePicked is false and enabled once it is true.
    if ((submenu.when & kNeedsFacePick) && !facePicked) return false;
    // A sub-menu without kNeedsConnectionPick passes; one with it needs connectionPick.
    return !(submenu.when & kNeedsConnectionPick) || connectionPick;
}

// True exactly when Enables fails on its kFactory test, so only a sub-menu greyed for play mode
// gets kFactoryOnlySuffix; one greyed in factory mode for a missing pick does not.
bool BodyMenuState::MarkedFactoryOnly(const MenuEntry& submenu) const {
    return (submenu.when & kFactory) && !factory;
}
// The key table as a span over static storage, in the table's own order rather than sorted by key.
std::span<const KeyBinding> MainKeyTable() {
    return kKeyTable;
}

}  // namespace korvan
