/*
 * Edits one connection group of a body, the group being a run of consecutive records in its join
 * list. BodyChosen lists the groups and keeps each one's first record in groups_, so combo index
 * and group start go together. FillFields fills the pages from the group's placement and its first
 * record. ShowEffective recomputes the effective value whenever a setting changes. Apply builds
 * one edit closure for the page on show, checks the typed values, runs the closure through
 * RunEdit, then rebuilds the list.
 */
#include "ui/ConnectionDialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <algorithm>
#include <cmath>

#include "script/SceneDocument.h"
#include "ui/BodyEditing.h"
#include "ui/DialogPlacement.h"

namespace korvan {

namespace {

// Fixed gives six decimals, General the shortest form, Exponent scientific notation; each is used
// for a different kind of field below.
QString Fixed(double v) {
    return QString::asprintf("%f", v);
}
QString General(double v) {
    return QString::asprintf("%g", v);
}
QString Exponent(double v) {
    return QString::asprintf("%e", v);
}

}  // namespace

ConnectionDialog::ConnectionDialog(SceneDocument& document, GroupSpacings& spacings, QWidget* parent)
    : BodyDialog(document, "接続の詳細", parent), spacings_(spacings) {
    groupBox = new QComboBox;
    pages = new QTabWidget;
    pages->addTab(MakePositionPage(), QString::fromUtf8("位置"));
    // The tabs must stay in the order of Page (position 0, force 1, breaking 2), because Apply
    // goes by currentIndex.
    pages->addTab(MakeValuePage({{"接続の強さ", &strength}, {"摩擦の強さ", &friction}}, true),
                  QString::fromUtf8("力"));
    pages->addTab(MakeValuePage({{"ちぎれ閾値", &breaking}}, false), QString::fromUtf8("ちぎれ"));
    Build(groupBox, pages);
    connect(groupBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) FillFields();
    });
}

QWidget* ConnectionDialog::MakePositionPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    auto row = [&](int r, const char* label, std::array<QLineEdit*, 3>& fields, bool readOnly) {
        grid->addWidget(new QLabel(QString::fromUtf8(label)), r, 0);
        for (int k = 0; k < 3; ++k) {
            fields[static_cast<std::size_t>(k)] = new QLineEdit;
            fields[static_cast<std::size_t>(k)]->setReadOnly(readOnly);
            grid->addWidget(fields[static_cast<std::size_t>(k)], r, 1 + k);
        }
    };
    row(0, "中心座標", centreFields, false);
    // Normal and base direction are only shown; Apply reads the centre, angle and lengths.
    row(1, "参照面の法線", normalFields, true);
    row(2, "基準向き", baseFields, true);
    auto single = [&](int r, const char* label) {
        auto* field = new QLineEdit;
        grid->addWidget(new QLabel(QString::fromUtf8(label)), r, 0);
        grid->addWidget(field, r, 1);
        return field;
    };
    angleField = single(3, "現在の向き");
    length1Field = single(4, "長さ１");
    length2Field = single(5, "長さ２");
    grid->setRowStretch(6, 1);
    return page;
}

QWidget* ConnectionDialog::MakeValuePage(std::initializer_list<std::pair<const char*, ValueRow*>> rows,
                                         bool withRotation) {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    int r = 0;
    // Each value takes three grid rows: its caption, the column headings, then base, setting, kind
    // buttons, factor and effective value.
    for (const auto& [label, row] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(label)), r++, 0, 1, 4);
        grid->addWidget(new QLabel(QString::fromUtf8("基準値")), r, 0);
        grid->addWidget(new QLabel(QString::fromUtf8("設定値")), r, 1);
        grid->addWidget(new QLabel(QString::fromUtf8("精度")), r, 3);
        grid->addWidget(new QLabel(QString::fromUtf8("実効値")), r++, 4);
        row->base = new QLabel;
        row->setting = new QLineEdit;
        row->factor = new QLabel;
        row->effective = new QLabel;
        row->multiplier = new QRadioButton(QString::fromUtf8("設定値(倍率)"));
        row->absolute = new QRadioButton(QString::fromUtf8("設定値(絶対値)"));
        // The group makes each row's two kind buttons exclusive, apart from the other rows.
        auto* group = new QButtonGroup(page);
        group->addButton(row->multiplier);
        group->addButton(row->absolute);
        grid->addWidget(row->base, r, 0);
        grid->addWidget(row->setting, r, 1);
        auto* kind = new QVBoxLayout;
        kind->addWidget(row->multiplier);
        kind->addWidget(row->absolute);
        grid->addLayout(kind, r, 2);
        grid->addWidget(row->factor, r, 3);
        grid->addWidget(row->effective, r++, 4);
        // The effective value follows every change of the setting or its kind.
        ValueRow* shown = row;
        auto follow = [this, shown] {
            bool ok = false;
            // The base is read back from its label; when the label is empty it counts as 0.
            const double base = shown->base->text().toDouble(&ok);
            if (!filling_) ShowEffective(*shown, ok ? base : 0);
        };
        connect(row->setting, &QLineEdit::textChanged, this, follow);
        // In an exclusive group, checking "絶対値" unchecks "倍率", which also emits toggled, so one
        // connection covers both buttons.
        connect(row->multiplier, &QRadioButton::toggled, this, follow);
    }
    if (withRotation) {
        rotResistanceField = new QLineEdit;
        grid->addWidget(new QLabel(QString::fromUtf8("回転抵抗")), r, 0);
        grid->addWidget(rotResistanceField, r++, 1);
    }
    grid->setRowStretch(r, 1);
    return page;
}

int ConnectionDialog::Group() const {
    const CObj* body = Body();
    const int i = groupBox->currentIndex();
    if (!body || i < 0 || i >= static_cast<int>(groups_.size())) return -1;
    const int first = groups_[static_cast<std::size_t>(i)];
    // The combo index leads through groups_ to the group's first record, which must still lie
    // inside the body's joins.
    return first < static_cast<int>(body->joins.size()) ? first : -1;
}

void ConnectionDialog::Reload() {
    const int group = Group();
    BodyDialog::Reload();
    SelectGroup(group);
}

void ConnectionDialog::SelectGroup(int first) {
    const auto g = std::find(groups_.begin(), groups_.end(), first);
    // Groups are found by first record, not by combo position; a group that is gone leaves the
    // selection as it is.
    if (g != groups_.end()) groupBox->setCurrentIndex(static_cast<int>(g - groups_.begin()));
}

void ConnectionDialog::ShowOn(const CObj* body, int record) {
    Reload();
    SelectBody(body);
    // GroupOf maps any record to the start of its group, so a record in the middle of a group
    // selects that group.
    if (const CObj* b = Body(); b && record >= 0) SelectGroup(GroupOf(*b, record).first);
    ShowAtPointer(*this);
}

// The groups of the selected body: "接続 n : k点 (相手)".
void ConnectionDialog::BodyChosen() {
    filling_ = true;
    groupBox->clear();
    groups_.clear();
    if (const CObj* body = Body()) {
        for (int i = 0; i < static_cast<int>(body->joins.size());) {
            const GroupRange group = GroupOf(*body, i);
            const _JOININFO& first = body->joins[static_cast<std::size_t>(group.first)];
            // A group with no partner is listed as "未接続".
            const std::string partner = first.partner ? first.partner->displayName : std::string("未接続");
            groupBox->addItem(QString::fromUtf8("接続 %1 : %2点 (%3)")
                                  .arg(groups_.size() + 1)
                                  .arg(group.size)
                                  .arg(QString::fromStdString(partner)));
            groups_.push_back(group.first);
            // The loop jumps to the record after the group; max(1, ...) keeps it moving when a
            // group reports size 0. Groups of 4 and 2 records give i = 0, then 4, then 6, which
            // ends it.
            i = group.first + std::max(1, group.size);
        }
    }
    filling_ = false;
    FillFields();
}

void ConnectionDialog::ShowEffective(ValueRow& row, double base) {
    double v = 0;
    const double factor = document_.scene.settings.AccuracyFactor();
    row.factor->setText(Fixed(factor));
    // With "倍率" the effective value is setting x base x factor, otherwise setting x factor:
    // setting 2, base 1e3, factor 0.5 shows 1.000000e+03. An unreadable setting clears it.
    row.effective->setText(ReadNumber(row.setting, v)
                               ? Exponent((row.multiplier->isChecked() ? v * base : v) * factor)
                               : QString());
}

void ConnectionDialog::FillFields() {
    const CObj* body = Body();
    const int first = Group();
    filling_ = true;
    const bool any = body && first >= 0;
    applyButton->setEnabled(any);
    const GroupPlacement p = any ? PlacementOf(*body, first) : GroupPlacement{};
    // The values of the force and breaking pages come from the group's first record.
    const _JOININFO record = any ? body->joins[static_cast<std::size_t>(first)] : _JOININFO{};
    for (int k = 0; k < 3; ++k) {
        centreFields[static_cast<std::size_t>(k)]->setText(any ? Fixed(p.centre[k]) : QString());
        normalFields[static_cast<std::size_t>(k)]->setText(any ? Fixed(p.normal[k]) : QString());
        baseFields[static_cast<std::size_t>(k)]->setText(any ? Fixed(p.base[k]) : QString());
    }
    angleField->setText(any ? Fixed(p.angle) : QString());
    length1Field->setText(any ? Fixed(p.length1) : QString());
    // The second length applies only to groups of four records.
    const bool four = any && GroupOf(*body, first).size == 4;
    length2Field->setText(four ? Fixed(p.length2) : QString());
    length2Field->setEnabled(four);
    auto fill = [&](ValueRow& row, double base, double setting) {
        row.base->setText(any ? Exponent(base) : QString());
        // A negative setting means a multiplier: -2 shows "2" with "倍率" checked, while 0 counts as
        // absolute.
        row.setting->setText(any ? General(std::fabs(setting)) : QString());
        row.multiplier->setChecked(setting < 0);
        row.absolute->setChecked(setting >= 0);
        // filling_ is set, so the follow handlers return early and this call fills the effective
        // value.
        ShowEffective(row, base);
    };
    fill(strength, record.baseStrength, record.strengthSetting);
    fill(friction, record.baseFriction, record.frictionSetting);
    fill(breaking, record.baseBreak, record.breakSetting);
    rotResistanceField->setText(any ? General(record.rotResistance) : QString());
    filling_ = false;
}

// The page on show goes to the group as one step; a value the page cannot use changes nothing.
void ConnectionDialog::Apply() {
    CObj* body = Body();
    const int first = Group();
    // With no group the dialog only reloads.
    if (!body || first < 0) return Reload();
    const int page = pages->currentIndex();
    // The closure is built in any case but runs only if no problem was found.
    std::function<void()> edit;
    std::string problem;
    if (page == kPositionPage) {
        GroupPlacement p = PlacementOf(*body, first);
        bool ok = true;
        for (int k = 0; k < 3; ++k)
            ok = ok && ReadNumber(centreFields[static_cast<std::size_t>(k)], p.centre[k]);
        // The angle can be any number; lengths must not be negative.
        ok = ok && ReadNumber(angleField, p.angle) && ReadNumber(length1Field, p.length1) && p.length1 >= 0;
        if (length2Field->isEnabled()) ok = ok && ReadNumber(length2Field, p.length2) && p.length2 >= 0;
        if (!ok) problem = UnusableValue("位置");
        edit = [this, body, first, p] { PlaceGroup(*body, first, p, spacings_); };
    } else {
        // A setting: minus that many times the base value with the multiplier, else absolute.
        auto setting = [&](const ValueRow& row, const char* label, double& value) {
            // Stores the message and returns false, so the caller's && chain stops at the first
            // bad setting.
            if (!ReadNumber(row.setting, value) || value < 0) return problem = UnusableValue(label), false;
            if (row.multiplier->isChecked()) value = -value;
            return true;
        };
        double s = 0, f = 0, b = 0, r = 0;
        if (page == kForcePage) {
            // The rotation resistance is checked only when both settings were readable; a bad
            // setting has already set the message.
            if (setting(strength, "接続の強さ", s) && setting(friction, "摩擦の強さ", f) &&
                (!ReadNumber(rotResistanceField, r) || r < 0))
                problem = UnusableValue("回転抵抗");
            edit = [body, first, s, f, r] {
                SetGroupValue(*body, first, JoinValue::Strength, s);
                SetGroupValue(*body, first, JoinValue::Friction, f);
                SetGroupRotResistance(*body, first, r);
            };
        } else {
            setting(breaking, "ちぎれ閾値", b);
            edit = [body, first, b] { SetGroupValue(*body, first, JoinValue::Break, b); };
        }
    }
    if (!problem.empty()) return Tell(problem);
    RunEdit(edit);
    // Rebuilds the labels, whose partner and point counts may have changed, then selects the same
    // group again by its first record.
    BodyChosen();
    SelectGroup(first);
}

}  // namespace korvan
