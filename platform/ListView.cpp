#include "ComCtrls.h"

#include "qt/Bridge.h"
#include "qt/FormWidget.h"
#include "qt/Handles.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>

// Rows live in TListItems and change at once; the view hears of appended rows once per frame of
// the window, right before it is painted. A batch appends a row and dispatches the event queue
// once per file: if every append reached the view, each dispatch would lay out the view and
// its scroll bar, a cost far above a small file's digest. So the model shows the view the
// first FShown rows, and the rows appended since then (always the last ones) are announced
// together when the next frame is painted: every frame shows every row appended before it, the
// row of the file being read included. A change to a row that is not announced yet needs no
// signal: the view will read it when it learns of the row.
class ListModel : public QAbstractTableModel {
public:
    explicit ListModel(TListView* view) : FView(view) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : FShown; }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(FView->Columns().size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        const TListItem* item = (*FView->Items())[index.row()];
        if (role != Qt::DisplayRole)
            return Look(const_cast<TListItem*>(item), index.column(), role);
        if (index.column() == 0)
            return ToQString(item->Caption());
        const int sub = index.column() - 1;
        return sub < item->SubItems.Count() ? ToQString(item->SubItems[sub]) : QString();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return ToQString(FView->Columns().at(static_cast<size_t>(section)).Caption);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // A row was appended to the items.
    void Appended() {
        if (FCatchUpAsked)
            return;
        QWidget* list = QtWidget(FView);
        auto* window = dynamic_cast<TFormWidget*>(list->window());
        if (!window) {
            CatchUp();
            return;
        }
        FCatchUpAsked = true;
        window->BeforeNextFrame(this, [this] { CatchUp(); });
        static_cast<QTableView*>(list)->viewport()->update();
    }
    // Tells the view of every row appended since it last heard; for whoever needs the view and
    // the items to agree now (the selection).
    void CatchUp() {
        FCatchUpAsked = false;
        const int count = FView->Items()->Count();
        if (count <= FShown)
            return;
        beginInsertRows({}, FShown, count - 1);
        FShown = count;
        endInsertRows();
    }
    // Around the removal of one row from the items.
    bool BeginRemove(int row) {
        if (row >= FShown)
            return false;
        beginRemoveRows({}, row, row);
        return true;
    }
    void EndRemove() {
        --FShown;
        endRemoveRows();
    }
    // Columns come and go at the end, so the rows, the selection and the scrolling stay.
    void ChangeColumns(std::vector<TListColumn>& columns, const std::vector<TListColumn>& to) {
        const int before = static_cast<int>(columns.size());
        const int after = static_cast<int>(to.size());
        if (after > before)
            beginInsertColumns({}, before, after - 1);
        else if (after < before)
            beginRemoveColumns({}, after, before - 1);
        columns = to;
        if (after > before)
            endInsertColumns();
        else if (after < before)
            endRemoveColumns();
        if (after > 0)
            emit headerDataChanged(Qt::Horizontal, 0, after - 1);
    }
    void BeginReset() { beginResetModel(); }
    void EndReset() {
        FShown = FView->Items()->Count();
        endResetModel();
    }
    void RowChanged(int row) {
        if (row < FShown)
            emit dataChanged(index(row, 0), index(row, columnCount({}) - 1));
    }

private:
    QVariant Look(TListItem* item, int column, int role) const {
        if (role == Qt::ForegroundRole && FView->OnItemColor) {
            const TColor font = FView->Font().Color;
            TColor color = font;
            FView->OnItemColor(FView, item, color);
            return color == font ? QVariant() : QVariant(QBrush(ToQColor(color)));
        }
        if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) {
            std::string tip;
            if (FView->OnInfoTip)
                FView->OnInfoTip(FView, item, tip);
            // The caption is cut where its column ends, and a long path loses its file name
            // there; its cell's tip gives it whole.
            if (column == 0)
                tip = tip.empty() ? item->Caption() : item->Caption() + "\n" + tip;
            return tip.empty() ? QVariant() : QVariant(ToQString(tip));
        }
        return {};
    }

    TListView* FView;
    int FShown = 0;
    bool FCatchUpAsked = false;
};

namespace {

class ListWidget : public Bridged<QTableView> {
public:
    explicit ListWidget(TListView* view) : Bridged(view) {}

protected:
    void mousePressEvent(QMouseEvent* e) override {
        FPressed = indexAt(e->position().toPoint());
        Bridged::mousePressEvent(e);
    }
    // A press on the selected row leaves the selecting to the release, which selects the row
    // under the pointer then. When the pressed row went in between (Clear Selected from the menu
    // that the press opened), the row now there was never pressed: nothing is selected.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override {
        if (event && event->type() == QEvent::MouseButtonRelease && FPressed != index)
            return QItemSelectionModel::NoUpdate;
        return Bridged::selectionCommand(index, event);
    }

private:
    QPersistentModelIndex FPressed;
};

// Rows are selected whole: no cell of a row is ever framed on its own as the current one.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
    }
};

// A report view's headers: captions at the left, on the button face, flat, one line between
// sections and one beneath them; the same under every style and desktop palette.
class FlatHeader : public QHeaderView {
public:
    explicit FlatHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

    static constexpr int TextMargin = 6;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), ToQColor(clBtnFace));
        p.setFont(font());
        for (int section = 0; section < count(); ++section)
            if (!isSectionHidden(section))
                Section(p, section);
        p.setPen(ToQColor(clBtnShadow));
        const int bottom = viewport()->height() - 1;
        p.drawLine(0, bottom, viewport()->width() - 1, bottom);
    }

private:
    void Section(QPainter& p, int section) const {
        const QRect r(sectionViewportPosition(section), 0, sectionSize(section),
                      viewport()->height());
        p.setPen(ToQColor(clBtnShadow));
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        p.setPen(ToQColor(clBtnText));
        const QString text = model()->headerData(section, orientation()).toString();
        const QRect box = r.adjusted(TextMargin, 0, -TextMargin, -1);
        p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(text, Qt::ElideRight, box.width()));
    }
};

// Before `row` is removed. The view would make the next row current in place of a removed one
// and, with single selection, select it too; the platform's list leaves no row selected until
// the user picks one.
void ForgetCurrent(const TListView& list, int row) {
    QItemSelectionModel* selection = static_cast<QTableView*>(QtWidget(&list))->selectionModel();
    if (selection->currentIndex().isValid() && selection->currentIndex().row() == row)
        selection->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
}

} // namespace

void TListSubItems::Add(std::string text) {
    FItems.push_back(std::move(text));
    FItem->Changed();
}

void TListSubItems::Put(int index, std::string text) {
    FItems.at(static_cast<size_t>(index)) = std::move(text);
    FItem->Changed();
}

void TListSubItems::SetCapacity(int count) {
    const auto wanted = static_cast<size_t>(std::max(count, 0));
    if (wanted < FItems.size() || wanted == FItems.capacity())
        return;
    std::vector<std::string> items;
    items.reserve(wanted);
    for (auto& item : FItems)
        items.push_back(std::move(item));
    FItems.swap(items);
}

std::string TListSubItems::Text() const {
    std::string text;
    for (const auto& s : FItems)
        text += s + "\r\n";
    return text;
}

void TListItem::SetCaption(const std::string& value) {
    FCaption = value;
    Changed();
}

void TListItem::MakeVisible() {
    if (!FOwner)
        return;
    const int row = Index();
    FOwner->FView->Model()->CatchUp();
    auto* view = static_cast<QTableView*>(QtWidget(FOwner->FView));
    view->scrollTo(view->model()->index(row, 0));
}

int TListItem::Index() const {
    return FOwner ? FOwner->IndexOf(this) : -1;
}

bool TListItem::Selected() const {
    return FOwner && FOwner->FView->Selected() == this;
}

void TListItem::Delete() {
    if (FOwner)
        FOwner->Delete(Index());
}

void TListItem::Changed() {
    if (!FOwner)
        return;
    const int row = Index();
    if (row >= 0)
        FOwner->FView->Model()->RowChanged(row);
}

TListItems::~TListItems() {
    for (auto& row : FRows)
        row->FOwner = nullptr;
}

TListItem* TListItems::Add() {
    FRows.push_back(std::make_shared<TListItem>(this));
    FView->Model()->Appended();
    return FRows.back().get();
}

void TListItems::Delete(int index) {
    if (index < 0 || index >= Count())
        return;
    ForgetCurrent(*FView, index);
    const bool shown = FView->Model()->BeginRemove(index);
    FRows[static_cast<size_t>(index)]->FOwner = nullptr;
    FRows.erase(FRows.begin() + index);
    if (shown)
        FView->Model()->EndRemove();
}

void TListItems::Clear() {
    FView->Model()->BeginReset();
    for (auto& row : FRows)
        row->FOwner = nullptr;
    FRows.clear();
    FView->Model()->EndReset();
}

// From the end: the rows that change are nearly always the newest.
int TListItems::IndexOf(const TListItem* item) const {
    for (int i = Count() - 1; i >= 0; --i)
        if (FRows[static_cast<size_t>(i)].get() == item)
            return i;
    return -1;
}

TListView::TListView(TComponent* AOwner)
    : TControl(AOwner), FItems(std::make_unique<TListItems>(this)) {
    auto* view = new ListWidget(this);
    view->setHorizontalHeader(new FlatHeader(view));
    view->setModel(new ListModel(this));
    view->model()->setParent(view);
    view->setItemDelegate(new RowDelegate(view));
    // Tab leaves the list for the window's next control; arrows move within it.
    view->setTabKeyNavigation(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->setFrameStyle(QFrame::Box | QFrame::Plain);
    view->setLineWidth(1);
    SetQtWidget(this, view);
    ApplySettings();
}

TListView::~TListView() {
    // The view asks the model about rows while it goes; let it go first.
    DestroyWidget();
    FItems.reset();
}

ListModel* TListView::Model() const {
    return static_cast<ListModel*>(static_cast<QTableView*>(QtWidget(this))->model());
}

void TListView::SetColumns(const std::vector<TListColumn>& columns) {
    Model()->ChangeColumns(FColumns, columns);
    auto* header = static_cast<QTableView*>(QtWidget(this))->horizontalHeader();
    for (size_t i = 0; i < FColumns.size(); ++i)
        header->resizeSection(static_cast<int>(i), FColumns[i].Width);
}

TListItem* TListView::Selected() const {
    Model()->CatchUp();
    auto* view = static_cast<QTableView*>(QtWidget(this));
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : (*FItems)[rows.first().row()];
}

void TListView::SetSelected(TListItem* item) {
    Model()->CatchUp();
    auto* view = static_cast<QTableView*>(QtWidget(this));
    const int row = item ? FItems->IndexOf(item) : -1;
    if (row < 0)
        view->clearSelection();
    else
        view->selectRow(row);
}

void TListView::ApplySettings() {
    auto* view = static_cast<QTableView*>(QtWidget(this));
    view->setShowGrid(GridLines);
    view->setSelectionBehavior(RowSelect ? QAbstractItemView::SelectRows
                                         : QAbstractItemView::SelectItems);
    view->setSelectionMode(MultiSelect ? QAbstractItemView::ExtendedSelection
                                       : QAbstractItemView::SingleSelection);
    view->setEditTriggers(ReadOnly ? QAbstractItemView::NoEditTriggers
                                   : QAbstractItemView::DoubleClicked);
    auto* header = view->horizontalHeader();
    header->setSectionsClickable(ColumnClick);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    QPalette p = view->palette();
    p.setColor(QPalette::Base, ToQColor(Color()));
    p.setColor(QPalette::Text, ToQColor(Font().Color));
    if (HideSelection) {
        p.setColor(QPalette::Inactive, QPalette::Highlight, ToQColor(Color()));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, ToQColor(Font().Color));
    }
    view->setPalette(p);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
}

void TListView::ColorChanged() {
    ApplySettings();
}

void TListView::FontChanged() {
    TControl::FontChanged();
    ApplySettings();
}
