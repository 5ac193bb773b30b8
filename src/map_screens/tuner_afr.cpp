// The air-fuel ratio targets on the tuning screen: the edit mode with its
// keys, the overlay of eight points over the fuel graph, the read-out, and
// the lambda correction that nothing switches on.
#include <algorithm>
#include <QLabel>
#include <QPainter>

#include "core/picture_store.h"
#include "ecu/conversions.h"
#include "ecu/ecu_frame.h"
#include "ecu/lambda_types.h"
#include "ecu/serial_link.h"
#include "ecu/setup_read.h"
#include "map_screens/afr_targets.h"
#include "map_screens/cached_label_text.h"
#include "map_screens/frm_tuner.h"
#include "map_screens/tuner_controls.h"
#include "map_screens/tuner_pages.h"
#include "platform/numeric.h"

namespace {

constexpr uint32_t Red = 0xFF;
constexpr uint32_t Green = 0xFF00;
constexpr int Last_Row = 26;

QString Ratio_Text(int32_t index) { return Number_Text(Afr_Target_Ratio(index)); }

// The ratios at the two ends of the fuel graph's scale: the table's own
// ends, the bottom one the far end on an inverted sensor.
void Show_Afr_Scale_Ends(QLabel* bottom, QLabel* top)
{
    const QString low = Number_Text(Afr_From_Lambda(0, -1));
    const QString high = Number_Text(Afr_From_Lambda(static_cast<uint8_t>(Afr_Last_Index()), -1));
    Set_Label_Text(bottom, Current_Lambda.Lambda_Inverted ? high : low);
    Set_Label_Text(top, Current_Lambda.Lambda_Inverted ? low : high);
}

} // namespace

Afr_Overlay::Afr_Overlay(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Afr_Overlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(QColor(96, 96, 96), 1, Qt::DotLine));
    for (size_t i = 1; i <= 7; ++i)
        painter.drawLine(afr_dot_line[i]);
    painter.setPen(QPen(QColor(255, 0, 0), 2));
    for (size_t i = 1; i <= 7; ++i)
        painter.drawLine(ln_afr[i]);
}

bool frm_Tuner::Afr_Key(int key)
{
    const int page = Live_Frame.Page_Echo;
    const int32_t last = Afr_Last_Index();
    Afr_Point = std::clamp(Afr_Point, 1, Afr_Point_Count);
    // The stored value, read afresh: the store is the record, not the copy drawn.
    auto stored = [&] { return Get_Afr_Target(page, Afr_Point); };
    int32_t target = 0;
    switch (key) {
    case Qt::Key_Up: target = std::min(stored() + 1, last); break;
    case Qt::Key_Down: target = std::max(stored() - 1, 0); break;
    case Qt::Key_Insert: target = std::min(stored() + 5, last); break;
    case Qt::Key_Delete: target = std::max(stored() - 5, 0); break;
    case Qt::Key_Left:
        Afr_Point = std::max(Afr_Point - 1, 1);
        return true;
    case Qt::Key_Right:
        Afr_Point = std::min(Afr_Point + 1, Afr_Point_Count);
        return true;
    case Qt::Key_Escape:
    case Qt::Key_V: Leave_Afr_Edit_Mode(); return true;
    default: return false;
    }
    // Without a lambda type a target means nothing: the key is taken, but
    // what the user stored stays.
    if (!Afr_Scale_Known())
        return true;
    // The range mode that makes the ECU change several rows changes the
    // targets of those pages as well.
    Setting_Save saved;
    switch (Live_Frame.Range_Mode) {
    case '1': saved = Save_Afr_Target_Range(page, Afr_Point, target, Last_Row); break;
    case '2': saved = Save_Afr_Target_Range(page, Afr_Point, target, page + 3); break;
    default: saved = Save_Afr_Target(page, Afr_Point, target); break;
    }
    // The next frame draws what the store holds now.
    Afr_Targets.Forget();
    if (!saved)
        Report_Setting_Not_Saved(saved);
    return true;
}

void frm_Tuner::Enter_Afr_Edit_Mode()
{
    img_INJ->setPixmap(QPixmap::fromImage(Stored_Picture(Picture_Id::pic_bar_afr)));
    Show_Afr_Scale_Ends(lbl_INJ_0, lbl_INJ_Max);
    Afr_Edit_Mode = true;
    pic_INJ_AFR->show();
    pic_INJ_AFR->raise();
    Afr_Point = 1;
    Afr_Targets.Forget(); // read from the store once on entering
}

void frm_Tuner::Leave_Afr_Edit_Mode()
{
    img_INJ->setPixmap(QPixmap::fromImage(Stored_Picture(Picture_Id::Pic_Bar_Fuel)));
    Set_Label_Text(lbl_INJ_0, QStringLiteral("0"));
    Set_Label_Text(lbl_INJ_Max, Number_Text(Round_To<int>(Setup.Inj_Full_Scale_Ms)));
    Afr_Edit_Mode = false;
    pic_INJ_AFR->hide();
}

void frm_Tuner::Draw_AFR_Targets()
{
    const int page = Live_Frame.Page_Echo;
    const int32_t last = Afr_Last_Index();
    const int margin = Round_To<int>(pic_afr_point[1]->height() + lbl_afr_val[1]->height());
    const int height = Round_To<int>(pic_INJ_AFR->height() - 2.0 * margin);
    // Without a lambda type there is no scale: every point sits at the bottom.
    const float step = last != 0 ? static_cast<float>(height) / static_cast<float>(last) : 0.0f;
    const double column = pic_INJ_AFR->width() / 8.0;
    for (int i = 1; i <= Afr_Point_Count; ++i) {
        const int32_t target = Afr_Targets.Get(page, i);
        QFrame* point = pic_afr_point[static_cast<size_t>(i)];
        QLabel* value = lbl_afr_val[static_cast<size_t>(i)];
        Move_To(point, Round_To<int>(column * i - column / 2 - 5), Round_To<int>(height - (step * target - margin)));
        Move_To(value, point->x(), point->y() - value->height());
        Set_Label_Text(value, Ratio_Text(target));
    }
    bool moved = false;
    for (size_t i = 1; i <= 7; ++i) {
        const QFrame* from = pic_afr_point[i];
        const QFrame* to = pic_afr_point[i + 1];
        const QLineF line(from->x() + 5, from->y() + 5, to->x() + 5, to->y() + 5);
        if (pic_INJ_AFR->ln_afr[i] != line) {
            pic_INJ_AFR->ln_afr[i] = line;
            moved = true;
        }
    }
    // Painting the see-through overlay repaints the graph under it: only
    // when a line moved.
    if (moved)
        pic_INJ_AFR->update();
    if (Afr_Edit_Mode) {
        // A setup read or the configuration page can change the lambda type
        // while the mode lasts: the scale follows it.
        Show_Afr_Scale_Ends(lbl_INJ_0, lbl_INJ_Max);
        Afr_Point = std::clamp(Afr_Point, 1, Afr_Point_Count);
        Set_Back_Colour(pic_afr_point[static_cast<size_t>(Afr_Point)], Red);
        if (Afr_Point != Afr_Point_Marked) {
            if (Afr_Point_Marked >= 1 && Afr_Point_Marked <= Afr_Point_Count)
                Set_Back_Colour(pic_afr_point[static_cast<size_t>(Afr_Point_Marked)], Green);
            Afr_Point_Marked = Afr_Point;
        }
    }
}

void frm_Tuner::Place_AFR_Grid_Lines()
{
    // The value labels stand over the fuel graph's bars: each change of a bar
    // under one paints it again, from a picture of its text.
    auto* cache = pic_INJ_AFR->findChild<Cached_Label_Text*>(QString(), Qt::FindDirectChildrenOnly);
    if (!cache)
        cache = new Cached_Label_Text(pic_INJ_AFR);
    for (size_t i = 1; i <= Afr_Point_Count; ++i)
        cache->Attach(lbl_afr_val[i]);

    const double column = pic_INJ_AFR->width() / 8.0;
    for (size_t i = 1; i <= 7; ++i) {
        const double x = column * static_cast<double>(i) - 5;
        pic_INJ_AFR->afr_dot_line[i] = QLineF(x, 0, x, 2.0 * pic_INJ_AFR->height());
    }
}

void frm_Tuner::Show_Afr_Read_Out()
{
    Afr_Point = std::clamp(Afr_Point, 1, Afr_Point_Count);
    Set_Label_Text(lbl_Inj_Value, Ratio_Text(Afr_Targets.Get(Live_Frame.Page_Echo, Afr_Point)) + QStringLiteral(":1"));
}

void frm_Tuner::Auto_Lambda_Correct()
{
    const int cursor = Live_Frame.Cursor_Cell;
    if (cursor != Live_Frame.Load_Site || !Keeper.Confirm())
        return;
    const float measured = Afr_From_Lambda(Live_Frame.Lambda_Raw, -1);
    const int point = Floor_To<int>(cursor * 8 / 32.0) + 1;
    const float target = Afr_Target_Ratio(Afr_Targets.Get(Live_Frame.Page_Echo, point));
    if (Afr_Smoothed == 0)
        Afr_Smoothed = measured;
    Afr_Smoothed = (measured + Afr_Smoothed) / 2;
    const auto bound = [target](double offset) { return static_cast<float>(target + offset); };
    // Rich lowers the fuel cell by one, lean raises it; a dead band of 0.1.
    if (Afr_Smoothed < bound(-0.2)) {
        Send_Command("D");
    } else if (Afr_Smoothed < bound(-0.1)) {
        Send_Command("D");
        Wait_For_Frame_End();
    } else if (Afr_Smoothed > bound(0.2)) {
        Send_Command("I");
    } else if (Afr_Smoothed > bound(0.1)) {
        Send_Command("I");
        Wait_For_Frame_End();
    }
}
