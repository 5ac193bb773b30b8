// The configuration screen's tab pages, built from the item tables at each
// opening, and the binding of every editor to its byte and rules.
#include <algorithm>
#include <set>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "configuration/frm_configtune.h"
#include "controls/key_cust.h"
#include "controls/key_desc.h"
#include "controls/key_lambda.h"
#include "ecu/ecu_frame.h"
#include "ecu/lambda_types.h"
#include "platform/picture_box.h"
#include "platform/vb_color.h"

namespace {

// Visual Basic colours hold blue in the high byte and red in the low one, so this is a blue; read
// as RGB it would be a dark red.
constexpr uint32_t Caption_Blue = 0xC00000; // item captions
constexpr uint32_t Header_Grey = 0x808080;

Frame_View Frame() { return Frame_View(Live_Frame.Bytes(), Frame_Length); }

// The lambda curve editor draws the type chosen for the whole program.
void Take_Current_Lambda(key_Lambda& editor)
{
    // Callers do this before Set_Bar or Reset, so that the editor has the curve of the present
    // type when it takes its value.
    Lambda_Curve curve;
    curve.Lambda_Index = Current_Lambda.Lambda_Index;
    curve.Lambda_Last = Current_Lambda.Lambda_Last;
    curve.Lambda_Inverted = Current_Lambda.Lambda_Inverted;
    curve.Lambda_Afr = Current_Lambda.Lambda_Afr;
    editor.Set_Lambda_Type(curve);
}

QLabel* Header(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(Vb_Font(QStringLiteral("Arial"), 8.25, true));
    // A child label does not paint its own background by default; without this the grey would be
    // missing behind the white text.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Vb_Color(Header_Grey));
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

QLabel* Item_Caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(Vb_Font(QStringLiteral("Arial"), 8.25, true));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Vb_Color(Caption_Blue));
    label->setPalette(palette);
    return label;
}

// A section shows while anything in it does: an emptied one leaves no frame.
void Fit_Section(QWidget* part)
{
    // Expects a widget placed straight into an item's frame by Build_Page. The cast also yields
    // null for a null parent, so one test covers both cases.
    QWidget* section = part ? part->parentWidget() : nullptr;
    if (!qobject_cast<QFrame*>(section))
        return;
    bool any = false;
    // Asks isHidden, not isVisible: children of a hidden section or of a tab at the back count as
    // not visible, and a section once hidden could then not come back.
    for (const QWidget* child : section->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        any = any || !child->isHidden();
    section->setVisible(any);
}

} // namespace

// Bind fills one of the three pointers, by the item's kind; an entry with none filled gives null.
QWidget* frm_Configtune::Editor::Widget() const
{
    if (Cust)
        return Cust;
    if (Desc)
        return Desc;
    return Lamb;
}

// Creates the editors and their links but loads no values: ranges, texts and bytes come with
// Setup_Item, which needs the editors to exist.
void frm_Configtune::Build_Tabs()
{
    Drop_Tabs();
    // Raised again because Drop_Tabs lowers it at its end. Adding the first page and choosing the
    // index can both raise a tab change that is not the user's.
    switching_tabs_ = true;
    for (const Config_Tab& tab : Config_Tabs())
        SSTab->addTab(Build_Page(tab), tab.Caption);
    SSTab->setCurrentIndex(0);
    switching_tabs_ = false;
    Watch_Keys(SSTab);
}

void frm_Configtune::Drop_Tabs()
{
    switching_tabs_ = true;
    while (SSTab->count() > 0) {
        QWidget* page = SSTab->widget(0);
        // removeTab takes the page out of the tabs without deleting it, so the page has to be
        // disposed of separately.
        SSTab->removeTab(0);
        // Later: an editor's own key handler may be what closed the screen.
        page->hide();
        page->deleteLater();
    }
    switching_tabs_ = false;
    // The maps are emptied at once although the widgets live until the event loop deletes them. No
    // lookup can then reach a dying editor, and a late signal from one finds no entry in
    // Value_Changed and ends there.
    editors_.clear();
    labels_.clear();
    loaded_raw_.clear();
}

// Gives each item a frame of its own holding a grid: an optional header across both columns, then
// caption and editor side by side, then an optional help text. Fit_Section relies on this nesting
// when it hides an emptied frame.
QWidget* frm_Configtune::Build_Page(const Config_Tab& tab)
{
    auto* page = new QWidget;
    auto* columns = new QHBoxLayout(page);
    // Thirty-two items must fit a tab: tight spacing.
    columns->setContentsMargins(6, 4, 6, 4);
    std::array<QVBoxLayout*, 2> column{new QVBoxLayout, new QVBoxLayout};
    for (QVBoxLayout* c : column) {
        c->setSpacing(2);
        columns->addLayout(c, 1);
    }

    // Items in the order they stand, column by column.
    std::vector<const Config_Item*> placed;
    for (const Config_Item& item : tab.Items)
        placed.push_back(&item);
    // Sorts pointers, not items, because Bind stores the address of the item in the table. On the
    // Trigger tab byte 15, in row 4, comes before byte 4, in row 5. Items with the same place keep
    // their table order.
    std::stable_sort(placed.begin(), placed.end(), [](const Config_Item* a, const Config_Item* b) {
        return a->Column != b->Column ? a->Column < b->Column : a->Row < b->Row;
    });
    for (const Config_Item* item : placed) {
        auto* section = new QFrame(page);
        section->setFrameShape(QFrame::StyledPanel);
        // Its own light ground: the screen's dark back must not show through
        // a caption that covers another.
        section->setAutoFillBackground(true);
        QPalette ground = section->palette();
        ground.setColor(QPalette::Window, Qt::white);
        section->setPalette(ground);
        auto* rows = new QGridLayout(section);
        rows->setContentsMargins(4, 1, 4, 1);
        rows->setVerticalSpacing(1);
        int row = 0;
        if (!item->Section.isEmpty()) {
            QLabel* header = Header(item->Section, section);
            rows->addWidget(header, row++, 0, 1, 2);
            if (!item->Section_Label.isEmpty())
                labels_[item->Section_Label] = header;
        }
        // The back caption shares its grid cell with the item's caption, so the row is not
        // advanced here. It is created first because later siblings are stacked on top of earlier
        // ones.
        if (!item->Back_Caption.isEmpty()) {
            QLabel* back = Item_Caption(item->Back_Caption, section);
            back->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            rows->addWidget(back, row, 0);
            if (!item->Back_Caption_Label.isEmpty())
                labels_[item->Back_Caption_Label] = back;
        }
        QLabel* caption = Item_Caption(item->Caption, section);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // In front of a caption behind it, covering it while shown.
        caption->setAutoFillBackground(!item->Back_Caption.isEmpty());
        rows->addWidget(caption, row, 0);
        if (!item->Caption_Label.isEmpty())
            labels_[item->Caption_Label] = caption;
        // Must come before the lookup in the next line: indexing the map with an unknown name
        // would insert an entry without a widget.
        Bind(item->Editor, *item, section);
        rows->addWidget(editors_[item->Editor].Widget(), row++, 1);
        if (!item->Help.isEmpty()) {
            auto* help = new QLabel(item->Help, section);
            help->setWordWrap(true);
            rows->addWidget(help, row++, 0, 1, 2);
            if (!item->Help_Label.isEmpty())
                labels_[item->Help_Label] = help;
        }
        // A column number outside 0 and 1 lands in the nearer column instead of indexing past the
        // array.
        column[static_cast<size_t>(std::clamp(item->Column, 0, 1))]->addWidget(section);
    }
    // The stretch at the end takes up the spare height, so the sections of a shorter column stay
    // at the top and are not spread out.
    for (QVBoxLayout* c : column)
        c->addStretch(1);
    return page;
}

// The handlers capture the editor's name, not the local Editor, which is gone after this method;
// they find the copy in editors_ when a signal arrives.
void frm_Configtune::Bind(const QString& name, const Config_Item& item, QWidget* page)
{
    Editor editor;
    // Only the address is kept, so the item tables must stay in place for as long as the tabs
    // exist.
    editor.Item = &item;
    switch (item.Kind) {
    case Editor_Kind::Numeric:
        editor.Cust = new key_Cust(page);
        editor.Cust->setFixedSize(200, 21); // room for the longest special text
        connect(editor.Cust, &key_Cust::ValChange, this, [this, name] { Value_Changed(name); });
        break;
    case Editor_Kind::List:
        editor.Desc = new Key_Desc(page);
        editor.Desc->setFixedSize(220, 21);
        // The value in the signal is ignored: Value_Changed reads it back through Raw, which works
        // alike for the three kinds.
        connect(editor.Desc, &Key_Desc::ValChange, this, [this, name](int16_t, const QString&) { Value_Changed(name); });
        break;
    case Editor_Kind::Lambda:
        editor.Lamb = new key_Lambda(page);
        editor.Lamb->setMinimumSize(300, 200);
        connect(editor.Lamb, &key_Lambda::ValChange, this, [this, name] { Value_Changed(name); });
        break;
    }
    const QString previous = item.Previous;
    const QString next = item.Next;
    const QString previous_else = item.Previous_Else;
    const QString next_else = item.Next_Else;
    // Makes the handler for one exit. The direction comes from comparing the target with Next, and
    // it selects both the alternative neighbour and the way Focus_Either goes on walking.
    auto to = [this, previous, next, previous_else, next_else](const QString& target) {
        const bool forward = target == next;
        const QString otherwise = forward ? next_else : previous_else;
        return [this, target, otherwise, forward] { Focus_Either(target, otherwise, forward); };
    };
    // Each kind raises the same four exits.
    if (editor.Cust) {
        connect(editor.Cust, &key_Cust::ExitLeft, this, to(previous));
        connect(editor.Cust, &key_Cust::ExitUp, this, to(previous));
        connect(editor.Cust, &key_Cust::ExitRight, this, to(next));
        connect(editor.Cust, &key_Cust::ExitDown, this, to(next));
    } else if (editor.Desc) {
        connect(editor.Desc, &Key_Desc::ExitLeft, this, to(previous));
        connect(editor.Desc, &Key_Desc::ExitUp, this, to(previous));
        connect(editor.Desc, &Key_Desc::ExitRight, this, to(next));
        connect(editor.Desc, &Key_Desc::ExitDown, this, to(next));
    } else {
        connect(editor.Lamb, &key_Lambda::ExitLeft, this, to(previous));
        connect(editor.Lamb, &key_Lambda::ExitUp, this, to(previous));
        connect(editor.Lamb, &key_Lambda::ExitRight, this, to(next));
        connect(editor.Lamb, &key_Lambda::ExitDown, this, to(next));
    }
    // Names must be unique across the tabs: a second item with the same name would replace the
    // first in the map and leave the first widget without lookups.
    editors_[name] = editor;
    // A starting entry from the fresh editor, replaced when Setup_Item has loaded the byte. Raw
    // searches editors_, so the entry above has to be there first.
    loaded_raw_[name] = Raw(name);
}

void frm_Configtune::Setup_Item(const QString& name)
{
    const auto found = editors_.find(name);
    if (found == editors_.end())
        return; // an item this screen does not show yet
    const Editor& editor = found->second;
    const Config_Item& item = *editor.Item;
    // A working copy, so that Prepare can change the range, options or alternate text for this
    // pass while the table keeps its own.
    Item_Setup setup{item.Min, item.Max, item.Options, std::nullopt};
    if (item.Prepare)
        item.Prepare(setup, *this);
    if (editor.Cust) {
        if (item.Inverted)
            editor.Cust->Set_Neg();
        editor.Cust->Set_Extention(item.Units);
        for (const Config_Option& special : item.Specials)
            editor.Cust->Set_Special(static_cast<float>(special.Raw), special.Text);
        if (setup.Alternate)
            editor.Cust->Set_Alternate(setup.Alternate->Raw, setup.Alternate->Text);
        editor.Cust->Set_Bar(Frame(), static_cast<int16_t>(item.Byte), static_cast<int16_t>(setup.Min),
                             static_cast<int16_t>(setup.Max));
    } else if (editor.Desc) {
        // An editor can be set up more than once, so the lines of an earlier pass have to go
        // before the options are added again.
        editor.Desc->Clear();
        for (const Config_Option& option : setup.Options)
            editor.Desc->Add_Line(option.Text, option.Raw);
        editor.Desc->Set_Bar(Frame(), static_cast<int16_t>(item.Byte), static_cast<int16_t>(setup.Min), setup.Max);
    } else if (editor.Lamb) {
        Take_Current_Lambda(*editor.Lamb);
        editor.Lamb->Set_Bar(Frame(), static_cast<int16_t>(item.Byte));
    }
    // Runs before the loaded value is noted, so whatever this hook does to the editor counts as
    // loaded and not as an edit.
    if (item.After_Setup)
        item.After_Setup(*this);
    // What the ECU holds as the editor shows it (clamped into its range):
    // only a change from here is the user's edit.
    loaded_raw_[name] = Raw(name);
}

// Handles ValChange of the three kinds: first the shown number is brought up to date, then the
// item's own rule runs. That rule receives the stored value, not the shown one.
void frm_Configtune::Value_Changed(const QString& name)
{
    const auto found = editors_.find(name);
    if (found == editors_.end())
        return;
    const Editor& editor = found->second;
    const Config_Item& item = *editor.Item;
    const int raw = Raw(name);
    if (editor.Cust) {
        // Without a display rule the raw value is shown as it is. With one, as for trig byte 5 on
        // wheel setting 4, a raw 12 is shown as 20.
        if (!item.Shown)
            editor.Cust->Set_Value(static_cast<float>(raw));
        else if (const std::optional<double> shown = item.Shown(raw, *this))
            editor.Cust->Set_Value(static_cast<float>(*shown));
        // Else the value it showed stays: it cannot be worked out now.
    }
    if (item.Changed)
        item.Changed(raw, *this);
}

void frm_Configtune::Focus_Editor(const QString& name)
{
    const auto found = editors_.find(name);
    if (found == editors_.end())
        return;
    // The lambda editor has its own Set_Focus, so it is asked before the general case.
    if (found->second.Lamb)
        found->second.Lamb->Set_Focus();
    else if (QWidget* widget = found->second.Widget())
        widget->setFocus(Qt::OtherFocusReason);
}

// Visibility is judged relative to this screen, so an editor does not fail merely because the
// screen itself is not shown yet. One on a tab at the back does fail, since the tab widget hides
// that page.
bool frm_Configtune::Can_Take_Focus(const QString& name) const
{
    const auto found = editors_.find(name);
    const QWidget* widget = found == editors_.end() ? nullptr : found->second.Widget();
    // A list editor may hide its list alone.
    const bool list_hidden = widget && found->second.Desc && found->second.Desc->List()->isHidden();
    return widget && widget->isVisibleTo(this) && !list_hidden && widget->isEnabled();
}

void frm_Configtune::Focus_Either(const QString& name, const QString& otherwise, bool forward)
{
    // Along the ring in the arrow's direction, past every editor that is
    // hidden or disabled now; the focus stays where it is when none can take it.
    for (QString candidate : {name, otherwise}) {
        // Names already visited from this start. The links form a ring, so without this a walk
        // past unusable editors would not end.
        std::set<QString> seen;
        while (!candidate.isEmpty() && seen.insert(candidate).second) {
            if (Can_Take_Focus(candidate)) {
                Focus_Editor(candidate);
                return;
            }
            // A name without an editor has no links to follow. The walk from this start ends and
            // the alternative, if not yet tried, gets its turn.
            const auto found = editors_.find(candidate);
            if (found == editors_.end())
                break;
            const Config_Item& item = *found->second.Item;
            const QString& further = forward ? item.Next : item.Previous;
            const QString& instead = forward ? item.Next_Else : item.Previous_Else;
            // The alternative link is followed only when its editor can take the focus right now;
            // otherwise the walk stays on the main ring. On the Trigger tab, going forward from
            // byte 3 with byte 15 hidden lands on byte 4.
            candidate = !instead.isEmpty() && Can_Take_Focus(instead) ? instead : further;
        }
    }
}

// Gives null when nothing has the focus, when it is in another window, and when the screen itself
// holds it, since a widget is not its own ancestor.
QWidget* frm_Configtune::Focus_In_Screen() const
{
    QWidget* focus = QApplication::focusWidget();
    return focus && isAncestorOf(focus) ? focus : nullptr;
}

// The focus may sit in a part inside an editor, so descendants count as the editor itself. An
// empty result tells Return_Focus to fall back on the widget.
QString frm_Configtune::Editor_Holding(const QWidget* widget) const
{
    if (!widget)
        return QString();
    for (const auto& [name, editor] : editors_) {
        const QWidget* own = editor.Widget();
        if (own && (own == widget || own->isAncestorOf(widget)))
            return name;
    }
    return QString();
}

// The name has priority because it still finds an editor after the tabs were rebuilt. The pointer
// is used directly, so the caller must pass null or a widget that still exists.
void frm_Configtune::Return_Focus(const QString& editor, QWidget* widget)
{
    if (!editor.isEmpty()) {
        // Along the ring past an editor the write hid or disabled.
        Focus_Either(editor, QString(), true);
        return;
    }
    if (widget && widget->isVisibleTo(this) && widget->isEnabled())
        widget->setFocus(Qt::OtherFocusReason);
}

void frm_Configtune::Show_Editor(const QString& name, bool shown)
{
    // Only its look: a hidden item keeps its value, which a write still sends.
    const auto found = editors_.find(name);
    if (found != editors_.end() && found->second.Widget()) {
        found->second.Widget()->setVisible(shown);
        // After the change of visibility, because the section is judged by the state its children
        // have now.
        Fit_Section(found->second.Widget());
    }
}

// Works on headers, captions, back captions and help texts alike, by the label names of the item
// table. Hiding a caption uncovers the back caption behind it.
void frm_Configtune::Show_Label(const QString& label, bool shown)
{
    if (QLabel* found = Label(label)) {
        found->setVisible(shown);
        Fit_Section(found);
    }
}

void frm_Configtune::Enable_Editor(const QString& name, bool enabled)
{
    const auto found = editors_.find(name);
    if (found == editors_.end())
        return;
    const Editor& editor = found->second;
    if (editor.Cust)
        enabled ? editor.Cust->Enable() : editor.Cust->Disable();
    else if (editor.Desc)
        enabled ? editor.Desc->Enable() : editor.Desc->Disable();
    else if (editor.Lamb)
        enabled ? editor.Lamb->Enable() : editor.Lamb->Disable();
}

// Limited to what a byte can hold, so 300 becomes 255 and -4 becomes 0. The item's own Min and Max
// are not applied here.
void frm_Configtune::Set_Raw(const QString& name, int raw)
{
    const auto found = editors_.find(name);
    if (found == editors_.end())
        return;
    const auto held = static_cast<int16_t>(std::clamp(raw, 0, 255));
    if (found->second.Cust)
        found->second.Cust->var_Raw(held);
    else if (found->second.Desc)
        found->second.Desc->var_Raw(held);
    else if (found->second.Lamb)
        found->second.Lamb->var_Raw(held);
}

void frm_Configtune::Set_Units(const QString& name, const QString& units)
{
    if (key_Cust* numeric = Numeric(name))
        numeric->Set_Extention(units);
}

// An unknown name reads as 0, the same as a real 0. Rules that ask for an editor not on the screen
// get that value: a missing wheel editor, for instance, counts as a wheel without an offset.
int frm_Configtune::Raw(const QString& name) const
{
    const auto found = editors_.find(name);
    if (found == editors_.end())
        return 0;
    if (found->second.Cust)
        return found->second.Cust->var_Raw_value;
    if (found->second.Desc)
        return found->second.Desc->var_Raw_value;
    return found->second.Lamb ? found->second.Lamb->var_Raw_value : 0;
}

void frm_Configtune::Reset_Editor(const QString& name)
{
    const auto found = editors_.find(name);
    if (found == editors_.end())
        return;
    if (found->second.Cust)
        found->second.Cust->Reset();
    else if (found->second.Desc)
        found->second.Desc->Reset();
    else if (found->second.Lamb) {
        // The program's lambda type may have changed since the editor was set up, so it is taken
        // again first.
        Take_Current_Lambda(*found->second.Lamb);
        found->second.Lamb->Reset();
    }
}

// Null both for an unknown name and for an editor of another kind, so callers test the result. The
// page owns the editor; do not keep the pointer beyond Drop_Tabs.
key_Cust* frm_Configtune::Numeric(const QString& name) const
{
    const auto found = editors_.find(name);
    return found == editors_.end() ? nullptr : found->second.Cust;
}

Key_Desc* frm_Configtune::List(const QString& name) const
{
    const auto found = editors_.find(name);
    return found == editors_.end() ? nullptr : found->second.Desc;
}

key_Lambda* frm_Configtune::Lambda(const QString& name) const
{
    const auto found = editors_.find(name);
    return found == editors_.end() ? nullptr : found->second.Lamb;
}
