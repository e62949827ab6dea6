/*
 * Edits one collision definition of the chosen body at a time. BodyChosen lists the body's
 * interactions in entryBox, and FillFields copies the selected one's five contact values and the
 * body's crash-point counts into the widgets while filling_ is set, so their signals change
 * nothing. Each slider and its edit box keep each other in step under syncing_, and with "今すぐ適用"
 * checked they apply at once. Apply writes the page on show through RunEdit, and Delete removes a
 * definition. "追加" stores the body in pendingFrom_ until TakePendingPick takes the next click in
 * the view.
 */
#include "ui/CollisionDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <string_view>

#include "script/SceneDocument.h"
#include "sim/ObjBox.h"
#include "sim/ObjCylinder.h"
#include "ui/DialogPlacement.h"

namespace korvan {

namespace {

// One row of the properties page: the contact field it edits, its caption and the words at the
// slider's two ends.
struct ValueRow {
    ContactField field;
    const char* label;
    const char* low;   // the slider's left end
    const char* high;  // and its right end
};
// Index i of this table is index i of valueFields and sliders; MakePropertiesPage, FillFields and
// Apply all walk it from 0 to 4.
constexpr ValueRow kValueRows[] = {
    {ContactField::StaticLimitSpeed, "静止限界速度", "すべすべ", "粘着面"},
    {ContactField::StaticFriction, "静止摩擦係数", "金属", "ゴム"},
    {ContactField::DynamicFriction, "動摩擦係数", "浮上", "ざらざら"},
    {ContactField::Spring, "接触のバネ定数(相対比)", "泥沼", "タイル"},
    {ContactField::Damping, "接触の減衰率(相対比)", "ぼよん", "ずぶっ"},
};

// Each letter gets a row on the points page; CountOf decides which rows a given body shows.
constexpr char kCountAxes[] = {'X', 'Y', 'Z', 'R', 'W'};

// The crash-point count of the body's kind along an axis letter, or null.
int* CountOf(CObj& body, char axis) {
    // A box answers X, Y and Z and a cylinder R and W, so a box shows three count rows, a cylinder
    // two and any other kind none.
    if (auto* box = dynamic_cast<CObjBox*>(&body)) {
        if (axis == 'X') return &box->crashPointX;
        if (axis == 'Y') return &box->crashPointY;
        if (axis == 'Z') return &box->crashPointZ;
    }
    if (auto* cylinder = dynamic_cast<CObjCylinder*>(&body)) {
        if (axis == 'R') return &cylinder->crashPointR;
        if (axis == 'W') return &cylinder->crashPointW;
    }
    return nullptr;
}

}  // namespace

CollisionDialog::CollisionDialog(SceneDocument& document, QWidget* parent)
    : BodyDialog(document, "衝突の詳細", parent) {
    auto* selectors = new QWidget;
    auto* row = new QHBoxLayout(selectors);
    row->setContentsMargins(0, 0, 0, 0);
    entryBox = new QComboBox;
    addButton = DialogButton("追加");
    deleteButton = DialogButton("削除");
    row->addWidget(entryBox, 1);
    row->addWidget(addButton);
    row->addWidget(deleteButton);
    pages = new QTabWidget;
    pages->addTab(MakePointsPage(), QString::fromUtf8("衝突点"));
    pages->addTab(MakePropertiesPage(), QString::fromUtf8("物性"));
    Build(selectors, pages);
    // FillFields and BodyChosen change the combo themselves; the guard keeps those changes from
    // refilling the fields halfway.
    connect(entryBox, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) FillFields();
    });
    // The next click on a body in the view adds a collision with it.
    connect(addButton, &QPushButton::clicked, this, [this] {
        // With no body chosen pendingFrom_ stays null, so nothing waits and the button keeps its
        // caption.
        pendingFrom_ = Body();
        if (pendingFrom_) addButton->setText(QString::fromUtf8("相手をクリック..."));
    });
    connect(deleteButton, &QPushButton::clicked, this, [this] { Delete(); });
}

QWidget* CollisionDialog::MakePointsPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    int r = 0;
    for (char axis : kCountAxes) {
        auto* field = new QLineEdit;
        auto* label = new QLabel(QString::fromUtf8("衝突点の数 ") + QChar(axis));
        grid->addWidget(label, r, 0);
        grid->addWidget(field, r++, 1);
        countFields.emplace_back(axis, field);
        countLabels_.push_back(label);
    }
    // The stretch on the row after the last count pushes the rows to the top of the page.
    grid->setRowStretch(r, 1);
    return page;
}

QWidget* CollisionDialog::MakePropertiesPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // Each value takes two grid rows: row 2i holds its caption, row 2i+1 the low label, slider,
    // high label and edit box. The five values fill rows 0 to 9, leaving row 10 for the check box.
    for (int i = 0; i < 5; ++i) {
        const ValueRow& v = kValueRows[i];
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setRange(0, kContactSliderMax);
        auto* field = new QLineEdit;
        grid->addWidget(new QLabel(QString::fromUtf8(v.label)), 2 * i, 0, 1, 3);
        grid->addWidget(new QLabel(QString::fromUtf8(v.low)), 2 * i + 1, 0);
        grid->addWidget(slider, 2 * i + 1, 1);
        grid->addWidget(new QLabel(QString::fromUtf8(v.high)), 2 * i + 1, 2);
        grid->addWidget(field, 2 * i + 1, 3);
        sliders[static_cast<std::size_t>(i)] = slider;
        valueFields[static_cast<std::size_t>(i)] = field;
        // Each side follows the other, and neither answers the change it caused.
        connect(slider, &QSlider::valueChanged, this, [this, field, v](int p) {
            // A change caused by the box's own handler, or by FillFields, ends here, so neither
            // side echoes back.
            if (filling_ || syncing_) return;
            syncing_ = true;
            field->setText(QString::asprintf("%.4f", ContactSliderToValue(v.field, p)));
            syncing_ = false;
            // Apply reads all five boxes, so one slider move applies the whole page.
            if (applyNowBox->isChecked()) Apply();
        });
        connect(field, &QLineEdit::textEdited, this, [this, slider, v](const QString& text) {
            bool ok = false;
            // Text that is not a number leaves the slider where it is.
            const double value = text.trimmed().toDouble(&ok);
            if (filling_ || syncing_ || !ok) return;
            syncing_ = true;
            slider->setValue(ContactValueToSlider(v.field, value));
            syncing_ = false;
            if (applyNowBox->isChecked()) Apply();
        });
    }
    applyNowBox = new QCheckBox(QString::fromUtf8("今すぐ適用"));
    grid->addWidget(applyNowBox, 10, 0, 1, 4);
    grid->setRowStretch(11, 1);
    return page;
}

int CollisionDialog::Entry() const {
    const CObj* body = Body();
    const int i = entryBox->currentIndex();
    // BodyChosen adds one item per interaction in list order, so the combo index is the
    // interaction index. An empty combo (index -1) or an index past the list gives -1.
    return body && i >= 0 && i < static_cast<int>(body->interactions.size()) ? i : -1;
}

void CollisionDialog::Reload() {
    // The index is read before the base reload refills the combo, then picked again if it still
    // exists.
    const int entry = Entry();
    BodyDialog::Reload();
    SelectEntry(entry);
}

void CollisionDialog::SelectEntry(int entry) {
    // An index out of range, -1 included, leaves the current item as it is.
    if (entry >= 0 && entry < entryBox->count()) entryBox->setCurrentIndex(entry);
}

void CollisionDialog::ShowOn(const CObj* body, int entry) {
    // Reload first, so the body and entry lists are current before they are searched.
    Reload();
    SelectBody(body);
    SelectEntry(entry);
    ShowAtPointer(*this);
}

// The definitions of the chosen body: "衝突 n : 相手" or "ギア n : 相手".
void CollisionDialog::BodyChosen() {
    // Set while the combo is cleared and refilled, so each added item does not run FillFields; it
    // runs once at the end.
    filling_ = true;
    entryBox->clear();
    if (const CObj* body = Body()) {
        int n = 0;
        for (const _INTRACT& it : body->interactions) {
            const QString kind = QString::fromUtf8(it.kind == kInteractionGear ? "ギア" : "衝突");
            const QString other = it.other ? QString::fromStdString(it.other->displayName) : QString();
            // Gears and collisions share one count: a gear followed by a collision shows "ギア 1"
            // and "衝突 2".
            entryBox->addItem(QString("%1 %2 : %3").arg(kind).arg(++n).arg(other));
        }
    }
    filling_ = false;
    FillFields();
}

void CollisionDialog::FillFields() {
    CObj* body = Body();
    const int entry = Entry();
    filling_ = true;
    for (int i = 0; i < 5; ++i) {
        const ContactField f = kValueRows[i].field;
        QLineEdit* field = valueFields[static_cast<std::size_t>(i)];
        if (entry < 0) {
            field->clear();
            continue;
        }
        const double v = ContactDisplayedValue(f, body->interactions[static_cast<std::size_t>(entry)]);
        // A field whose display format is "%.4f" shows four decimals, any other three.
        const int decimals = std::string_view(ContactDisplayFormat(f)) == "%.4f" ? 4 : 3;
        field->setText(QString::number(v, 'f', decimals));
        // filling_ is set, so the slider's valueChanged handler returns without writing the box or
        // applying.
        sliders[static_cast<std::size_t>(i)]->setValue(ContactValueToSlider(f, v));
    }
    // Only the counts of the body's kind are shown.
    for (std::size_t i = 0; i < countFields.size(); ++i) {
        // With no body every count row is hidden, label included.
        const int* count = body ? CountOf(*body, countFields[i].first) : nullptr;
        countFields[i].second->setText(count ? QString::number(*count) : QString());
        countFields[i].second->setEnabled(count != nullptr);
        countFields[i].second->setVisible(count != nullptr);
        countLabels_[i]->setVisible(count != nullptr);
    }
    deleteButton->setEnabled(entry >= 0);
    // Apply needs only a body, because the points page does not depend on a definition.
    applyButton->setEnabled(body != nullptr);
    filling_ = false;
}

// The page on show goes to the body as one step; a value the page cannot use changes nothing.
void CollisionDialog::Apply() {
    CObj* body = Body();
    if (!body) return Reload();
    if (pages->currentIndex() == kPropertiesPage) {
        const int entry = Entry();
        if (entry < 0) return;
        // All five values are read before anything changes; the first unreadable or negative one
        // is reported and the definition stays as it was.
        std::array<double, 5> typed{};
        for (int i = 0; i < 5; ++i)
            if (!ReadNumber(valueFields[static_cast<std::size_t>(i)], typed[static_cast<std::size_t>(i)]) ||
                typed[static_cast<std::size_t>(i)] < 0)
                return Tell(UnusableValue(kValueRows[i].label));
        RunEdit([&] {
            for (int i = 0; i < 5; ++i)
                ApplyContactValue(kValueRows[i].field, typed[static_cast<std::size_t>(i)],
                                  body->interactions[static_cast<std::size_t>(entry)]);
        });
        // The stored values are shown again in the display format.
        return FillFields();
    }
    // The counts are tried on the body first: one that would lay too many points is refused.
    std::vector<std::pair<int*, int>> counts;
    for (auto& [axis, field] : countFields) {
        int* count = CountOf(*body, axis);
        if (!count) continue;
        double v = 0;
        // A count must be a whole number from 1 to 100000: "2.5" or "0" is refused.
        if (!ReadNumber(field, v) || v < 1 || v != std::floor(v) || v > 100000)
            return Tell(UnusableValue("衝突点の数"));
        counts.emplace_back(count, static_cast<int>(v));
    }
    std::vector<int> before;
    // The new counts are set only to ask the body for its crash-point ceiling, then put back, so
    // the check runs outside RunEdit and a refusal leaves the body unchanged.
    for (auto& [count, value] : counts) before.push_back(*count), *count = value;
    const bool tooMany = body->CrashPointCeiling() > CObj::kMostCrashPoints;
    for (std::size_t i = 0; i < counts.size(); ++i) *counts[i].first = before[i];
    if (tooMany) return Tell(UnusableValue("衝突点の数"));
    RunEdit([&] {
        for (auto& [count, value] : counts) *count = value;
        // The model is rebuilt after the counts are set, then the derived constants are updated
        // from it.
        body->MakeModel();
        body->UpdateDerivedConstants();
    });
    FillFields();
}

void CollisionDialog::Delete() {
    CObj* body = Body();
    const int entry = Entry();
    if (!body || entry < 0) return;
    RunEdit([&] {
        // The partner is read before erase, which shifts the later definitions down.
        const CObj* other = body->interactions[static_cast<std::size_t>(entry)].other;
        body->interactions.erase(body->interactions.begin() + entry);
        // Points that touched the other body let go of it, unless another definition keeps it.
        if (!body->InteractsWith(other))
            for (_CRASHINFO& c : body->crashPoints)
                if (c.contactBody == other) {
                    // Each point keeps its local position and sliding flag; everything else goes
                    // back to its default.
                    const bool sliding = c.sliding;
                    const Vec3 local = c.localPoint;
                    c = _CRASHINFO{};
                    c.localPoint = local, c.sliding = sliding;
                }
    });
    BodyChosen();
    // The same index stays selected, or the last one when the deleted definition was the last;
    // with an empty list count - 1 is -1 and SelectEntry leaves the combo alone.
    SelectEntry(std::min(entry, entryBox->count() - 1));
}

bool CollisionDialog::TakePendingPick(CObj* clicked) {
    if (!pendingFrom_) return false;
    const CObj* from = pendingFrom_;
    // The wait ends at the first click, whether or not it adds anything.
    pendingFrom_ = nullptr;
    addButton->setText(QString::fromUtf8("追加"));
    // The body may have left the scene since "追加" was pressed; it is used only if the scene still
    // holds it.
    CObj* body = document_.scene.Contains(from) ? const_cast<CObj*>(from) : nullptr;
    // True even when nothing is added, so the click counts as taken.
    if (!body || !clicked || clicked == body) return true;
    RunEdit([&] { body->AddCrash(clicked); });
    // The definition just added is shown as the last one in the body's list.
    ShowOn(body, static_cast<int>(body->interactions.size()) - 1);
    return true;
}

}  // namespace korvan
