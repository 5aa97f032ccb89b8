// Reads a window's layout, a JSON description in the program's resources, into live controls:
// what a form designer's file does for a form, kept as data rather than code.
#include "Buttons.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "FlatControls.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "qt/Convert.h"
#include "qt/FormWidget.h"
#include "qt/Handles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <functional>
#include <map>

namespace {

// Throws, so a layout error ends the load at once. Being noreturn, it lets callers use a looked-up
// iterator straight after their check, with no return of their own.
[[noreturn]] void Fail(const std::string& what) {
    throw Exception("Layout: " + what);
}

// A value that is missing or not a string comes out empty instead of failing here; where the text
// is looked up in a table, it is the lookup that reports it.
std::string Str(const QJsonValue& v) {
    return v.toString().toStdString();
}
std::string Bytes(const QJsonValue& v) {
    return v.toString().toUtf8().toStdString();
}

// Takes either an array of red, green and blue or one of the names in the table: [255, 128, 0]
// becomes RGB(255, 128, 0). An element the array lacks reads as 0, while a name not in the table
// ends the load.
TColor Color(const QJsonValue& v) {
    if (v.isArray()) {
        const QJsonArray a = v.toArray();
        return RGB(a.at(0).toInt(), a.at(1).toInt(), a.at(2).toInt());
    }
    static const std::map<std::string, TColor> named = {
        {"clBlack", clBlack}, {"clWhite", clWhite},     {"clBlue", clBlue},
        {"clNavy", clNavy},   {"clBtnFace", clBtnFace}, {"clWindowText", clWindowText},
    };
    const auto it = named.find(Str(v));
    if (it == named.end())
        Fail("unknown colour " + Str(v));
    return it->second;
}

// Lays the keys that are present over the font passed in and leaves the rest of it alone, so a
// control can change one trait of the form's font. A value that is no object returns the font
// unchanged.
TFont Font(const QJsonValue& v, TFont font) {
    const QJsonObject o = v.toObject();
    if (o.contains("Name"))
        font.Name = Bytes(o["Name"]);
    if (o.contains("Height"))
        font.Height = o["Height"].toInt();
    if (o.contains("Color"))
        font.Color = Color(o["Color"]);
    // Styles are only ever added: a font that comes in bold stays bold whatever the list holds.
    for (const QJsonValue& style : o["Style"].toArray()) {
        font.Bold |= style.toString() == "fsBold";
        font.Italic |= style.toString() == "fsItalic";
    }
    return font;
}

// State for one LoadLayout call. Components are built one by one, while links that need other
// controls to exist are collected here and made at the end. Events is a reference to the caller's
// bindings, so a Loader must not outlive that call.
struct Loader {
    TForm* Form;
    const TEventBindings& Events;
    TFont FormFont;
    // Held by name because a control may stand in the layout before the menu it refers to.
    std::vector<std::pair<TControl*, std::string>> PopupRefs;
    std::vector<std::pair<int, TControl*>> TabStops; // by tab order

    // Works for each of the binding maps, whatever their handler type, and returns a copy, so the
    // control's handler does not depend on the map afterwards. A name with no binding fails during
    // loading rather than on the first click.
    template <class Map> auto Handler(const Map& map, const QJsonValue& v) const {
        const auto it = map.find(Str(v));
        if (it == map.end())
            Fail("no handler " + Str(v));
        return it->second;
    }

    // Properties every control has; false when the key is not one of them.
    bool Common(TControl* c, const QString& key, const QJsonValue& v) {
        // Most keys take effect at once through a setter. TabOrder and PopupMenu are only noted,
        // since the controls they concern may not exist yet, and Align only sets a flag that the
        // form's resizeEvent acts on. Font starts from the control's present font, which Component
        // has set to the form's.
        if (key == "Left")
            c->SetLeft(v.toInt());
        else if (key == "Top")
            c->SetTop(v.toInt());
        else if (key == "Width")
            c->SetWidth(v.toInt());
        else if (key == "Height")
            c->SetHeight(v.toInt());
        else if (key == "Caption")
            c->SetCaption(Bytes(v));
        else if (key == "Hint")
            c->SetHint(Bytes(v));
        else if (key == "ShowHint")
            c->SetShowHint(v.toBool());
        else if (key == "AccessibleName")
            c->SetAccessibleName(Bytes(v));
        else if (key == "Color")
            c->SetColor(Color(v));
        else if (key == "Font")
            c->SetFont(Font(v, c->Font()));
        else if (key == "Align")
            c->AlignClient = v.toString() == "alClient";
        else if (key == "Enabled")
            c->SetEnabled(v.toBool());
        else if (key == "Visible")
            c->SetVisible(v.toBool());
        else if (key == "Cursor")
            c->SetCursor(v.toString() == "crHandPoint" ? TCursor::crHandPoint : TCursor::crDefault);
        else if (key == "TabOrder")
            TabStops.emplace_back(v.toInt(), c);
        else if (key == "OnClick")
            c->OnClick = Handler(Events.Notify, v);
        else if (key == "OnMouseEnter")
            c->OnMouseEnter = Handler(Events.Notify, v);
        else if (key == "OnMouseLeave")
            c->OnMouseLeave = Handler(Events.Notify, v);
        else if (key == "OnMouseDown")
            c->OnMouseDown = Handler(Events.Mouse, v);
        else if (key == "OnMouseUp")
            c->OnMouseUp = Handler(Events.Mouse, v);
        else if (key == "OnMouseMove")
            c->OnMouseMove = Handler(Events.MouseMove, v);
        else if (key == "PopupMenu")
            PopupRefs.emplace_back(c, Str(v));
        else
            return false;
        return true;
    }

    // Plain fields of one class, by the name the layout uses for them.
    template <class T> struct Fields {
        // The map a key stands in decides how its JSON value is read: as a colour, a boolean or an
        // integer. The pointers to members let one Set serve every class.
        std::map<QString, TColor T::*> Colors;
        std::map<QString, bool T::*> Flags;
        std::map<QString, int T::*> Numbers;

        bool Set(TComponent* c, const QString& key, const QJsonValue& v) const {
            // Another class's component is turned down here, which lets PlainField offer the same
            // component to each table in turn.
            T* t = dynamic_cast<T*>(c);
            if (!t)
                return false;
            // The comma stores the value first and then returns true; the same form is used in
            // Specific.
            if (const auto it = Colors.find(key); it != Colors.end())
                return t->*(it->second) = Color(v), true;
            if (const auto it = Flags.find(key); it != Flags.end())
                return t->*(it->second) = v.toBool(), true;
            if (const auto it = Numbers.find(key); it != Numbers.end())
                return t->*(it->second) = v.toInt(), true;
            return false;
        }
    };

    static bool PlainField(TComponent* c, const QString& key, const QJsonValue& v) {
        // The tables are static, so they are built on the first call and shared by later ones. A
        // new plain property needs only an entry in its class's table.
        static const Fields<TShape> shape{
            {{"BrushColor", &TShape::BrushColor}, {"PenColor", &TShape::PenColor}}, {}, {}};
        static const Fields<TImage> image{{},
                                          {{"Stretch", &TImage::Stretch},
                                           {"Center", &TImage::Center},
                                           {"Transparent", &TImage::Transparent},
                                           {"AutoSize", &TImage::AutoSize}},
                                          {}};
        static const Fields<TLabel> label{{}, {{"AutoSize", &TLabel::AutoSize}}, {}};
        static const Fields<TSpeedButton> speedButton{{}, {{"Flat", &TSpeedButton::Flat}}, {}};
        static const Fields<TFlatSpeedButton> flatButton{
            {{"ColorFocused", &TFlatSpeedButton::ColorFocused},
             {"ColorDown", &TFlatSpeedButton::ColorDown},
             {"ColorBorder", &TFlatSpeedButton::ColorBorder},
             {"ColorHighLight", &TFlatSpeedButton::ColorHighLight},
             {"ColorShadow", &TFlatSpeedButton::ColorShadow}},
            {},
            {}};
        static const Fields<TFlatCheckBox> checkBox{{{"ColorFocused", &TFlatCheckBox::ColorFocused},
                                                     {"ColorDown", &TFlatCheckBox::ColorDown},
                                                     {"ColorBorder", &TFlatCheckBox::ColorBorder}},
                                                    {},
                                                    {}};
        static const Fields<TFlatGauge> gauge{
            {{"BarColor", &TFlatGauge::BarColor}, {"BorderColor", &TFlatGauge::BorderColor}},
            {{"ShowText", &TFlatGauge::ShowText}},
            {{"MinValue", &TFlatGauge::MinValue}, {"MaxValue", &TFlatGauge::MaxValue}}};
        static const Fields<TListView> listView{{},
                                                {{"GridLines", &TListView::GridLines},
                                                 {"RowSelect", &TListView::RowSelect},
                                                 {"MultiSelect", &TListView::MultiSelect},
                                                 {"ReadOnly", &TListView::ReadOnly},
                                                 {"ColumnClick", &TListView::ColumnClick},
                                                 {"HideSelection", &TListView::HideSelection}},
                                                {}};
        static const Fields<TFlatHint> hint{
            {{"ColorBackground", &TFlatHint::ColorBackground},
             {"ColorBorder", &TFlatHint::ColorBorder},
             {"ColorArrowBackground", &TFlatHint::ColorArrowBackground},
             {"ColorArrow", &TFlatHint::ColorArrow}},
            {},
            {{"MaxHintWidth", &TFlatHint::MaxHintWidth}}};
        // Stops at the first table that takes the key. The same key may stand in several tables,
        // as AutoSize does for images and labels; the class check in Set tells them apart.
        return shape.Set(c, key, v) || image.Set(c, key, v) || label.Set(c, key, v) ||
               speedButton.Set(c, key, v) || flatButton.Set(c, key, v) || checkBox.Set(c, key, v) ||
               gauge.Set(c, key, v) || listView.Set(c, key, v) || hint.Set(c, key, v);
    }

    // Properties that do more than store a value.
    static bool Specific(TComponent* c, const QString& key, const QJsonValue& v) {
        // Storing a field runs no setter, so a list view is told to apply its settings after each
        // one: a layout with GridLines and RowSelect makes two calls.
        if (PlainField(c, key, v)) {
            if (auto* list = dynamic_cast<TListView*>(c))
                list->ApplySettings();
            return true;
        }
        // Only loads the picture; Component calls PictureChanged once the remaining keys are in.
        if (auto* i = dynamic_cast<TImage*>(c); i && key == "Picture")
            return i->Picture.LoadFromResource(Str(v)), true;
        // Accepted without effect, because a key that nobody takes ends the load.
        if (dynamic_cast<TLabel*>(c) && key == "Transparent")
            return true; // labels are always transparent
        if (auto* b = dynamic_cast<TFlatCheckBox*>(c); b && key == "Checked")
            return b->SetChecked(v.toBool()), true;
        if (auto* b = dynamic_cast<TFlatSpeedButton*>(c); b && key == "Default")
            return b->SetDefault(v.toBool()), true;
        if (auto* b = dynamic_cast<TFlatSpeedButton*>(c); b && key == "Cancel")
            return b->SetCancel(v.toBool()), true;
        if (auto* g = dynamic_cast<TFlatGauge*>(c); g && key == "Progress")
            return g->SetProgress(v.toInt()), true;
        // The array's order is the order of the columns, and the whole set is handed over in one
        // call. A column without a Width gets 0.
        if (auto* l = dynamic_cast<TListView*>(c); l && key == "Columns") {
            std::vector<TListColumn> columns;
            for (const QJsonValue& col : v.toArray())
                columns.push_back({Bytes(col["Caption"]), col["Width"].toInt()});
            return l->SetColumns(columns), true;
        }
        if (auto* d = dynamic_cast<TFileDialog*>(c)) {
            if (key == "Title")
                return d->Title = Bytes(v), true;
            if (key == "Filter")
                return d->Filter = Bytes(v), true;
            if (key == "DefaultExt")
                return d->DefaultExt = Bytes(v), true;
        }
        if (auto* h = dynamic_cast<TFlatHint*>(c); h && key == "Font")
            return h->Font = Font(v, h->Font), true;
        if (dynamic_cast<TBevel*>(c) && key == "Shape")
            return true; // the bevel draws its top line only
        // Component turns this into an error naming the component and the key, so a misspelt
        // property is noticed instead of dropped.
        return false;
    }

    TComponent* Create(const std::string& cls) {
        // The names a layout may use in "class". A new class needs an entry here, and its own
        // properties need a place in PlainField or Specific, or loading fails on them.
        static const std::map<std::string, std::function<TComponent*(TComponent*)>> factory = {
            {"TShape", [](TComponent* o) { return new TShape(o); }},
            {"TImage", [](TComponent* o) { return new TImage(o); }},
            {"TBevel", [](TComponent* o) { return new TBevel(o); }},
            {"TLabel", [](TComponent* o) { return new TLabel(o); }},
            {"TSpeedButton", [](TComponent* o) { return new TSpeedButton(o); }},
            {"TFlatSpeedButton", [](TComponent* o) { return new TFlatSpeedButton(o); }},
            {"TFlatCheckBox", [](TComponent* o) { return new TFlatCheckBox(o); }},
            {"TFlatGauge", [](TComponent* o) { return new TFlatGauge(o); }},
            {"TListView", [](TComponent* o) { return new TListView(o); }},
            {"TOpenDialog", [](TComponent* o) { return new TOpenDialog(o); }},
            {"TSaveDialog", [](TComponent* o) { return new TSaveDialog(o); }},
            {"TPopupMenu", [](TComponent* o) { return new TPopupMenu(o); }},
            {"TFlatHint", [](TComponent* o) { return new TFlatHint(o); }},
        };
        const auto it = factory.find(cls);
        if (it == factory.end())
            Fail("unknown class " + cls);
        // The form is passed as the owner, so the raw pointer needs no delete here, even when a
        // later key makes the load fail.
        return it->second(Form);
    }

    // A menu's items, and each item's own items (its submenu), in the layout's order.
    template <class Menu> void MenuItems(Menu* menu, const QJsonArray& items) {
        // Serves both the popup menu and, by calling itself, each item that has Items. Keys it
        // does not read are passed over without an error, unlike those of a component.
        for (const QJsonValue& v : items) {
            const QJsonObject o = v.toObject();
            // Items at every depth are created with the form as owner, not the menu they are added
            // to.
            auto* item = new TMenuItem(Form);
            item->SetName(Str(o["name"]));
            item->SetCaption(Bytes(o["Caption"]));
            // Only Enabled defaults to true: an item that leaves it out can be chosen, while the
            // other flags stay off unless the layout sets them.
            item->SetEnabled(o["Enabled"].toBool(true));
            item->SetRadioItem(o["RadioItem"].toBool(false));
            item->SetGroupIndex(o["GroupIndex"].toInt(0));
            item->AutoCheck = o["AutoCheck"].toBool(false);
            if (o.contains("OnClick"))
                item->OnClick = Handler(Events.Notify, o["OnClick"]);
            menu->Add(item);
            // Marked once it stands among the items it shares its group with.
            item->SetChecked(o["Checked"].toBool(false));
            if (o.contains("Items"))
                MenuItems(item, o["Items"].toArray());
        }
    }

    void Component(const QJsonObject& o) {
        TComponent* c = Create(Str(o["class"]));
        // Named before its properties are read, so that the error below can say which component
        // was at fault.
        c->SetName(Str(o["name"]));
        auto* control = dynamic_cast<TControl*>(c);
        if (control) {
            // Set before the keys are read, so that Font changes the form's font instead of
            // replacing it: with a form font of height -11, a control giving only fsBold gets -11
            // and bold.
            control->SetFont(FormFont);
            SetQtParent(control, QtWidget(Form));
        }
        // QJsonObject yields its keys sorted, not as written in the layout. A gauge therefore gets
        // MaxValue, MinValue and then Progress, and no property may count on its place in the
        // file.
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QString key = it.key();
            // Both were used above; passed on, they would fail as unknown properties.
            if (key == "class" || key == "name")
                continue;
            // Keys of a popup menu that are not handled here fall through to the general path.
            if (auto* menu = dynamic_cast<TPopupMenu*>(c)) {
                if (key == "Items") {
                    MenuItems(menu, it.value().toArray());
                    continue;
                }
                if (key == "OnPopup") {
                    menu->OnPopup = Handler(Events.Notify, it.value());
                    continue;
                }
                if (key == "AutoHotkeys")
                    continue; // captions never get accelerator letters made for them
            }
            // Common goes first, so for a control a key it knows never reaches Specific.
            if (control && Common(control, key, it.value()))
                continue;
            if (!Specific(c, key, it.value()))
                Fail(c->Name() + " has no property " + key.toStdString());
        }
        // Waits for the end of the loop because the sorted keys put Picture before Stretch and
        // Transparent; told earlier, the image would not yet have all its fields. The label's
        // bounds likewise wait for its caption and font.
        if (auto* image = dynamic_cast<TImage*>(c))
            image->PictureChanged();
        if (auto* label = dynamic_cast<TLabel*>(c))
            label->AdjustBounds();
        // Each control goes on top of those before it, so the layout's order is the stacking order
        // until LoadLayout lifts the windowed ones.
        if (control)
            QtWidget(control)->raise();
    }
};

// Tab and Shift+Tab go round the controls that have a tab order, in that order.
void ChainTabStops(std::vector<std::pair<int, TControl*>> stops) {
    // The sort is stable, so controls with equal numbers keep the order in which they were
    // created.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Links each control to the one before it: A, B and C with orders 2, 0 and 1 sort to B, C, A
    // and give the links B to C and C to A. With fewer than two stops nothing is linked.
    for (size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(QtWidget(stops[i - 1].second), QtWidget(stops[i].second));
}

} // namespace

// Builds the form from the resource in passes: form properties, components, popup links, stacking,
// then tab order. It only stores OnCreate and OnShow; DoCreate and DoShow run them. Any error
// throws and leaves what was built so far with the form. Nothing built earlier is cleared, so it
// is meant for one call on a fresh form.
void TForm::LoadLayout(const std::string& name, const TEventBindings& events) {
    QFile file(QString::fromStdString(":/layouts/" + name + ".json"));
    if (!file.open(QIODevice::ReadOnly))
        Fail("cannot read " + name);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (doc.isNull())
        Fail(name + ": " + error.errorString().toStdString());
    const QJsonObject form = doc.object();

    // A form without a Font falls back to a default TFont. The result is the base for the font of
    // every control.
    Loader loader{this, events, Font(form["Font"], TFont{}), {}, {}};
    FCaption = Bytes(form["Caption"]);
    // The window's name in window lists; the main window's becomes the application's title.
    FWidget->setWindowTitle(ToQString(FCaption));
    // The form's window is frameless, so the client size is the whole size. On a form not yet
    // shown, Qt holds back the resize event until showing, when the controls that resizeEvent
    // stretches over the client area exist.
    FixFormSize(FWidget.get(), QSize(form["ClientWidth"].toInt(), form["ClientHeight"].toInt()));
    FWidget->setFont(ToQFont(loader.FormFont));
    const QString position = form["Position"].toString();
    // DoShow reads these two flags on the first showing only. Any other Position leaves both
    // false, and the window is not moved.
    FCenterOnFirstShow = position == "poScreenCenter";
    FCenterOverMainForm = position == "poMainFormCenter";
    if (form.contains("OnCreate"))
        OnCreate = loader.Handler(events.Notify, form["OnCreate"]);
    if (form.contains("OnShow"))
        OnShow = loader.Handler(events.Notify, form["OnShow"]);

    for (const QJsonValue& v : form["Components"].toArray())
        loader.Component(v.toObject());
    // Runs once every component exists, so a menu may stand anywhere in the layout.
    for (auto& [control, menuName] : loader.PopupRefs) {
        // The cast gives null both for a name not found and for a component that is no popup menu,
        // so both end in the same error.
        auto* menu = dynamic_cast<TPopupMenu*>(FindComponent(menuName));
        if (!menu)
            Fail("no popup menu " + menuName);
        control->SetPopupMenu(menu);
    }
    // Controls with windows of their own lie above the painted ones.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* c = dynamic_cast<TControl*>(Components(i)); c && c->IsWindowed())
            QtWidget(c)->raise();
    // Needs the full list of stops, and each widget already inside the form's window, as Qt links
    // only widgets of one window.
    ChainTabStops(loader.TabStops);
}
