// The checklist: a report-style list view of rows with a caption and sub-items.
#pragma once

#include "Controls.h"
#include "Graphics.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TListItems;
class TListView;

class TListItem;

// A row's texts after its caption.
class TListSubItems {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    const std::string& operator[](int index) const { return FItems.at(static_cast<size_t>(index)); }
    // Both take the text by value: one handed over as a temporary is moved in, not copied.
    void Add(std::string text);
    // Replaces the text at `index`.
    void Put(int index, std::string text);
    // Room for `count` texts, so that adding up to that many takes no more memory than they need.
    void SetCapacity(int count);
    // The sub-items joined, each followed by a line end; empty when there are none.
    std::string Text() const;

private:
    friend class TListItem;
    explicit TListSubItems(TListItem* item) : FItem(item) {}
    TListItem* FItem;
    std::vector<std::string> FItems;
};

class TListItem : public std::enable_shared_from_this<TListItem> {
public:
    explicit TListItem(TListItems* owner) : SubItems(this), FOwner(owner) {}
    TListItem(const TListItem&) = delete;
    TListItem& operator=(const TListItem&) = delete;

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& value);
    TListSubItems SubItems;
    int Index() const;
    bool Selected() const;
    void Delete();
    // Null once the row is removed from its list.
    TListItems* Owner() const { return FOwner; }
    // A handle that tells whether the row still stands: lock() gives null once it is removed,
    // so a batch that waited on the event loop never touches a removed row.
    std::weak_ptr<TListItem> Ref() { return weak_from_this(); }
    // Scrolls the list so that the row is seen whole.
    void MakeVisible();

private:
    friend class TListItems;
    friend class TListSubItems;
    void Changed();
    std::string FCaption;
    TListItems* FOwner;
};

class TListItems {
public:
    explicit TListItems(TListView* view) : FView(view) {}
    ~TListItems();
    int Count() const { return static_cast<int>(FRows.size()); }
    TListItem* operator[](int index) const { return FRows.at(static_cast<size_t>(index)).get(); }
    // Appends a row at the end and returns it.
    TListItem* Add();
    void Delete(int index);
    void Clear();
    int IndexOf(const TListItem* item) const;

private:
    friend class TListItem;
    friend class ListModel;
    TListView* FView;
    std::vector<std::shared_ptr<TListItem>> FRows;
};

// A row's tooltip, which screen readers are also told as the description of each of its cells;
// left empty, the row has none. The first cell's tip and description begin with the row's whole
// caption, on a line of its own, whatever the handler gives.
using TLVInfoTipEvent = std::function<void(TObject* Sender, TListItem* Item, std::string& InfoTip)>;
// The colour of a row's texts; left as it comes, the list's font colour.
using TLVItemColorEvent = std::function<void(TObject* Sender, TListItem* Item, TColor& Color)>;

struct TListColumn {
    std::string Caption;
    int Width = 50;
};

class TListView : public TControl {
public:
    explicit TListView(TComponent* AOwner);
    ~TListView() override;
    bool IsWindowed() const override { return true; }

    TListItems* Items() const { return FItems.get(); }
    void SetColumns(const std::vector<TListColumn>& columns);
    const std::vector<TListColumn>& Columns() const { return FColumns; }
    // The selected row, or null.
    TListItem* Selected() const;
    void SetSelected(TListItem* item);
    int SelCount() const { return Selected() ? 1 : 0; }

    bool GridLines = true;
    bool RowSelect = true;
    bool MultiSelect = false;
    bool ReadOnly = true;
    bool ColumnClick = false;
    bool HideSelection = true;
    // Applies the settings above to the view.
    void ApplySettings();

    // Asked whenever the view shows a row; rows cost nothing more for them.
    TLVInfoTipEvent OnInfoTip;
    TLVItemColorEvent OnItemColor;

protected:
    void ColorChanged() override;
    void FontChanged() override;

private:
    friend class TListItems;
    friend class TListItem;
    class ListModel* Model() const;
    std::unique_ptr<TListItems> FItems;
    std::vector<TListColumn> FColumns;
};
