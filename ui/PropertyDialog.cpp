/*
 * Builds a two-tab property dialog on top of BodyDialog. The size page has one labelled field per
 * kSizeRows entry. BodyChosen shows only the fields for the chosen body's kind and fills them with
 * its values. Apply first validates the visible fields of the page on show through PageProblem. It
 * then writes only that page to the body inside RunEdit and refills the fields.
 */
#include "ui/PropertyDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>
#include <cmath>

#include "script/SceneDocument.h"
#include "sim/ObjBox.h"
#include "sim/ObjCylinder.h"
#include "sim/ObjDef.h"
#include "sim/ObjSpring.h"
#include "ui/BodyEditing.h"
#include "ui/DialogPlacement.h"

namespace korvan {

namespace {

// What a size field holds and which numbers it takes.
enum class Takes { Positive, NotNegative, Whole, Any };
struct SizeRow {
    const char* label;
    Takes takes;
};
// ApplySize reads these values by position (v[0] to v[10]), so the order of the rows must not
// change.
constexpr SizeRow kSizeRows[] = {
    {"X", Takes::Positive},         {"Y", Takes::Positive},  {"Z", Takes::Positive},
    {"半径", Takes::Positive},      {"幅", Takes::Positive}, {"バネ定数", Takes::NotNegative},
    {"減衰力", Takes::NotNegative}, {"歯数", Takes::Whole},  {"歯高", Takes::Any},
    {"歯幅", Takes::Any},           {"歯角", Takes::Any},
};

// %g gives at most six significant digits, while Width always gives five decimals, so 0.1 shows as
// "0.10000".
QString Number(double v) {
    return QString::asprintf("%g", v);
}
QString Width(double v) {
    return QString::asprintf("%.5f", v);
}

// The field's number when it is one the field takes.
bool Read(const QLineEdit* field, Takes takes, double& value) {
    if (!ReadNumber(field, value)) return false;
    switch (takes) {
        case Takes::Positive:
            return value > 0;
        case Takes::NotNegative:
            return value >= 0;
        case Takes::Whole:
            // A tooth count must be a whole number from 3 to 1000, so 2 and 12.5 are both refused.
            return value >= 3 && value <= 1000 && value == std::floor(value);
        case Takes::Any:
            return true;
    }
    return false;
}

}  // namespace

PropertyDialog::PropertyDialog(SceneDocument& document, QWidget* parent)
    : BodyDialog(document, "物性の詳細", parent) {
    pages = new QTabWidget;
    pages->addTab(MakeSizePage(), QString::fromUtf8("サイズ"));
    pages->addTab(MakeMaterialPage(), QString::fromUtf8("物性"));
    Build(nullptr, pages);
}

QWidget* PropertyDialog::MakeSizePage() {
    auto* page = new QWidget;
    sizeGrid_ = new QGridLayout(page);
    int row = 0;
    for (const SizeRow& r : kSizeRows) {
        auto* field = new QLineEdit;
        sizeGrid_->addWidget(new QLabel(QString::fromUtf8(r.label)), row, 0);
        sizeGrid_->addWidget(field, row, 1);
        // The label text is kept with each field so SizeField can find it; the QLabel is found
        // later by its grid row.
        sizeFields.emplace_back(r.label, field);
        ++row;
    }
    // The stretch in the row after the last field keeps the fields packed at the top.
    sizeGrid_->setRowStretch(row, 1);
    return page;
}

QWidget* PropertyDialog::MakeMaterialPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    densityField = new QLineEdit;
    fixedBox = new QCheckBox(QString::fromUtf8("完全固定"));
    massLabel = new QLabel;
    grid->addWidget(new QLabel(QString::fromUtf8("密度 (kg/m^3)")), 0, 0);
    grid->addWidget(densityField, 0, 1, 1, 3);
    grid->addWidget(fixedBox, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QString::fromUtf8("質量 (kg)")), 2, 0);
    grid->addWidget(massLabel, 2, 1, 1, 3);
    grid->addWidget(new QLabel(QString::fromUtf8("色 (赤 緑 青, 0 ～ 1)")), 3, 0);
    for (int k = 0; k < 3; ++k) {
        colourFields[k] = new QLineEdit;
        grid->addWidget(colourFields[k], 3, 1 + k);
    }
    transparencyField = new QLineEdit;
    grid->addWidget(new QLabel(QString::fromUtf8("透明度 (0 ～ 1)")), 4, 0);
    grid->addWidget(transparencyField, 4, 1, 1, 3);
    grid->setRowStretch(5, 1);
    return page;
}

// This is a linear search that returns null for an unknown label; callers dereference the result,
// so their labels must match kSizeRows.
QLineEdit* PropertyDialog::SizeField(const std::string& label) const {
    for (const auto& [name, field] : sizeFields)
        if (name == label) return field;
    return nullptr;
}

void PropertyDialog::ShowOn(const CObj* body, Page page) {
    Reload();
    SelectBody(body);
    // The Page values equal the tab indices.
    pages->setCurrentIndex(page);
    ShowAtPointer(*this);
}

// The fields of the body's kind, filled with its values.
void PropertyDialog::BodyChosen() {
    const CObj* body = Body();
    // Each cast is null when the body is of another kind, or when no body is chosen; in that case
    // every size row is hidden.
    const auto* box = dynamic_cast<const CObjBox*>(body);
    const auto* cylinder = dynamic_cast<const CObjCylinder*>(body);
    const auto* spring = dynamic_cast<const CObjSpring*>(body);
    const auto* def = dynamic_cast<const CObjDef*>(body);
    auto show = [this](const char* label, bool shown, const QString& text) {
        QLineEdit* field = SizeField(label);
        field->setText(shown ? text : QString());
        field->setVisible(shown);
        // This finds the field's grid row so the label in column 0 of the same row is hidden or
        // shown with it.
        const int index = sizeGrid_->indexOf(field);
        int row = 0, column = 0, rows = 0, columns = 0;
        sizeGrid_->getItemPosition(index, &row, &column, &rows, &columns);
        if (QLayoutItem* label_ = sizeGrid_->itemAtPosition(row, 0)) label_->widget()->setVisible(shown);
    };
    show("X", box, box ? Width(box->widthX) : QString());
    show("Y", box, box ? Width(box->widthY) : QString());
    show("Z", box, box ? Width(box->widthZ) : QString());
    show("半径", cylinder, cylinder ? Width(cylinder->widthR) : QString());
    show("幅", cylinder, cylinder ? Width(cylinder->widthW) : QString());
    show("バネ定数", spring, spring ? Number(spring->springConstant) : QString());
    show("減衰力", spring, spring ? Number(spring->springDamping) : QString());
    show("歯数", def, def ? QString::number(def->GearNUM) : QString());
    show("歯高", def, def ? Number(def->GearDEPTH) : QString());
    show("歯幅", def, def ? Number(def->GearWIDTH) : QString());
    show("歯角", def, def ? Number(def->GearSLOPE) : QString());

    // A fixed body stores its density as a negative number (see ApplyMaterial), so the magnitude
    // is shown.
    densityField->setText(body ? Number(std::fabs(body->RHO)) : QString());
    fixedBox->setChecked(body && body->IsFixed());
    massLabel->setText(body ? Number(body->mass) : QString());
    const double colour[3] = {body ? body->colorR : 0, body ? body->colorG : 0, body ? body->colorB : 0};
    for (int k = 0; k < 3; ++k) colourFields[k]->setText(body ? Number(colour[k]) : QString());
    // The field shows transparency, which is 1 minus opacity: an opacity of 0.25 shows as 0.75.
    transparencyField->setText(body ? Number(1 - body->opacity) : QString());
    applyButton->setEnabled(body != nullptr);
}

// What keeps the page on show from being applied, or nothing.
std::string PropertyDialog::PageProblem() const {
    double v = 0;
    if (pages->currentIndex() == kSizePage) {
        for (const SizeRow& r : kSizeRows) {
            const QLineEdit* field = SizeField(r.label);
            // Only fields of the body's kind are checked; isVisibleTo judges them relative to the
            // dialog, not the screen.
            if (field->isVisibleTo(this) && !Read(field, r.takes, v)) return UnusableValue(r.label);
        }
        return {};
    }
    if (!Read(densityField, Takes::NotNegative, v)) return UnusableValue("密度");
    for (const QLineEdit* f : colourFields)
        if (!Read(f, Takes::NotNegative, v) || v > 1) return UnusableValue("色");
    if (!Read(transparencyField, Takes::NotNegative, v) || v > 1) return UnusableValue("透明度");
    return {};
}

// The page on show goes to the body as one step; a value the page cannot use changes nothing and
// is named.
void PropertyDialog::Apply() {
    CObj* body = Body();
    // If the body has gone, the list is reloaded instead.
    if (!body) return Reload();
    if (const std::string problem = PageProblem(); !problem.empty()) return Tell(problem);
    auto apply = [&] {
        if (pages->currentIndex() == kSizePage)
            ApplySize(*body);
        else
            ApplyMaterial(*body);
    };
    RunEdit(apply);
    // Refilling the fields shows the body's values as they stand after the edit.
    BodyChosen();
}

void PropertyDialog::ApplySize(CObj& body) {
    // Rows that are hidden stay 0 and are not written to a body of another kind.
    double v[std::size(kSizeRows)] = {};
    for (std::size_t i = 0; i < std::size(kSizeRows); ++i) {
        const QLineEdit* field = SizeField(kSizeRows[i].label);
        // The result is ignored because PageProblem has already accepted every visible field.
        if (field->isVisibleTo(this)) Read(field, kSizeRows[i].takes, v[i]);
    }
    if (auto* spring = dynamic_cast<CObjSpring*>(&body))
        spring->springConstant = v[5], spring->springDamping = v[6];
    if (auto* def = dynamic_cast<CObjDef*>(&body)) {
        // The Whole check guarantees an integer, so this cast loses nothing.
        def->GearNUM = static_cast<int>(v[7]);
        def->GearDEPTH = v[8], def->GearWIDTH = v[9], def->GearSLOPE = v[10];
    }
    if (auto* box = dynamic_cast<CObjBox*>(&body))
        box->SetSize(v[0], v[1], v[2]);
    else if (auto* cylinder = dynamic_cast<CObjCylinder*>(&body))
        cylinder->SetSize(v[4], v[3]);
    UpdateConstantsWithPartners(body);
}

void PropertyDialog::ApplyMaterial(CObj& body) {
    double density = 0, colour[3] = {}, transparency = 0;
    Read(densityField, Takes::NotNegative, density);
    Read(transparencyField, Takes::NotNegative, transparency);
    for (int k = 0; k < 3; ++k) Read(colourFields[k], Takes::NotNegative, colour[k]);
    // A fixed body keeps the mass it has; a free one takes the mass of its density.
    body.RHO = fixedBox->isChecked() ? -std::max(density, 1e-300) : density;
    body.colorR = colour[0], body.colorG = colour[1], body.colorB = colour[2];
    // A transparency of 0.75 becomes an opacity of 0.25.
    body.opacity = 1 - transparency;
    body.MakeModel();
    UpdateConstantsWithPartners(body);
}

}  // namespace korvan
