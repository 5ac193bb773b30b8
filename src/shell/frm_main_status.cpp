// The main window's status bar: three panels on a grey strip, the
// connection picture in the first, and the routine that writes their texts.
#include <algorithm>
#include <QLabel>
#include <QLayout>

#include "core/shell_services.h"
#include "platform/fitted_text.h"
#include "platform/numeric.h"
#include "platform/picture_box.h"
#include "platform/screen_pace.h"
#include "platform/vb_color.h"
#include "shell/frm_main.h"

namespace {

constexpr int Status_Bar_Height_Px = 23; // 345 twips

void Fill(QWidget* widget, const QColor& colour)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

} // namespace

void frm_Main::Build_Status_Bar()
{
    pic_Status = new QWidget(centralWidget());
    pic_Status->setFixedHeight(Status_Bar_Height_Px);
    pic_Status->hide(); // until the window is first activated
    pic_Status_Back = new QWidget(pic_Status);
    Fill(pic_Status_Back, Vb_Color(Vb_Rgb(128, 128, 128)));
    for (size_t i = 0; i < panels_.size(); ++i) {
        panels_[i] = new QWidget(pic_Status_Back);
        Fill(panels_[i], palette().color(QPalette::Window));
        panel_labels_[i] = new QLabel(panels_[i]);
        panel_labels_[i]->setAttribute(Qt::WA_TranslucentBackground);
        panel_labels_[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        panel_labels_[i]->setTextFormat(Qt::PlainText);
    }
    panel_labels_[0]->setFont(Vb_Font(QStringLiteral("Arial"), 8.25, true));
    panel_labels_[1]->setFont(Vb_Font(QStringLiteral("Arial"), 8.25, true));
    panel_labels_[2]->setFont(Vb_Font(QStringLiteral("MS Sans Serif"), 8.25, true));
    // A text longer than its third of the bar is drawn smaller, never cut.
    for (QLabel* label : panel_labels_)
        Set_Fitted_Font_Size(label, 8.25);
    panel_labels_[2]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette white_text = panel_labels_[2]->palette();
    white_text.setColor(QPalette::WindowText, Qt::white);
    panel_labels_[2]->setPalette(white_text);
    panel_labels_[2]->installEventFilter(this); // its click while logging
    pic_Con_State = new QLabel(panels_[0]);
    pic_Con_State->setFixedSize(0, 0);
}

QWidget* frm_Main::pic_Panel(int panel) const
{
    return panel >= 1 && panel <= 3 ? panels_[static_cast<size_t>(panel - 1)] : nullptr;
}

QLabel* frm_Main::lbl_Panel(int panel) const
{
    return panel >= 1 && panel <= 3 ? panel_labels_[static_cast<size_t>(panel - 1)] : nullptr;
}

void frm_Main::Layout_Status_Bar()
{
    // A hidden bar has no width of its own yet: it takes its place along the
    // bottom first, or the panels would be measured from a stale size.
    if (pic_Status->isHidden()) {
        pic_Status->show();
        if (centralWidget()->layout())
            centralWidget()->layout()->activate();
    }
    // No size ever goes below 0, however small the window.
    const int back_width = std::max(0, pic_Status->width() - 2);
    const int back_height = std::max(0, pic_Status->height());
    pic_Status_Back->setGeometry(1, 1, back_width, back_height);
    const int w = std::max(0, Round_To<int>((back_width - 2) / 3.0));
    for (int i = 0; i < 3; ++i)
        panels_[static_cast<size_t>(i)]->setGeometry(i * (w + 1), 0, w, back_height);
    pic_Con_State->move(0, 0);
    const int picture_width = pic_Con_State->width();
    panel_labels_[0]->setGeometry(picture_width, 2, std::max(0, w - picture_width), back_height);
    panel_labels_[1]->setGeometry(0, 2, w, back_height);
    panel_labels_[2]->setGeometry(0, 2, w, back_height);
    for (QLabel* label : panel_labels_)
        Fit_Font_To_Text(label);
    pic_Status->show();
}

void frm_Main::Show_Status_Text(const QString& text, int panel, int mode, bool at_once)
{
    QLabel* label = lbl_Panel(panel);
    if (!label)
        return;
    const QString blanks = QStringLiteral("  ");
    const QString before = label->text();
    if (mode == 1) {
        Set_Fitted_Text(label, blanks + Saved_Status_Text);
    } else if (mode == 2 || text.isEmpty()) {
        Set_Fitted_Text(label, blanks);
        Saved_Status_Text.clear();
    } else {
        const QString shown = label->text().trimmed();
        if (shown == text)
            return;
        Saved_Status_Text = shown;
        Set_Fitted_Text(label, blanks + text);
    }
    // A text that did not change is not drawn again (the panels are set on
    // every tick).
    if (at_once && label->text() != before)
        Repaint_Now(label);
}

QString frm_Main::Status_Text(int panel) const
{
    const QLabel* label = lbl_Panel(panel);
    return label ? label->text() : QString();
}
