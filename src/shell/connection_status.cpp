// The connection's display: the state text and picture in status panel 1,
// and the switches of the main window's timers.
#include <QLabel>

#include "core/picture_store.h"
#include "ecu/connection.h"
#include "platform/screen_pace.h"
#include "platform/vb_timer.h"
#include "shell/connection_status.h"
#include "shell/frm_main.h"

namespace {
int scan_picture = 0; // the scan pictures cycle 1, 2, 3, 4, 1, ...
}

void Show_Connection_Picture(int code)
{
    QLabel* picture = frm_Main::Instance().pic_Con_State;
    QImage image;
    switch (code) {
    case 0: image = Stored_Picture(Picture_Id::pic_Success); break;
    case 1: image = Stored_Picture(Picture_Id::pic_Fail); break;
    case 2:
        scan_picture = scan_picture >= 4 ? 1 : scan_picture + 1;
        image = Stored_Picture(Scan_Picture(scan_picture));
        break;
    case 4: image = Stored_Picture(Picture_Id::pic_OffLine); break;
    default: break;
    }
    if (image.isNull()) {
        picture->clear();
        picture->setFixedSize(0, 0);
    } else {
        picture->setPixmap(QPixmap::fromImage(image));
        picture->setFixedSize(image.size()); // sized to its picture
    }
    Repaint_Now(picture);
}

void Show_Connection_Status(const QString& text)
{
    Set_Status_Text(text.isEmpty() ? Connection_State_Text(Connection.Connection_State) : text, 1, 0);
}

void Disable_Status_Timer() { frm_Main::Instance().tmr_Status->Set_Enabled(false); }
void Enable_Status_Timer() { frm_Main::Instance().tmr_Status->Set_Enabled(true); }
