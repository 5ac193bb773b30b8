#pragma once
// The lambda curve editor: the lambda preset, an index into the table of the
// chosen sensor type. Draws the type's air/fuel-ratio curve on a grid with a
// round cursor at the index and reads out its ratio and millivolts. PageUp and
// PageDown move the index and raise ValChange; the mouse moves it silently;
// the arrow keys raise exit events so the host can move the focus on.
#include <cstdint>
#include <QImage>
#include <QString>
#include <QWidget>

#include "controls/editor_frame.h"
#include "controls/key_lambda_curve.h"

class QLabel;
class Picture_Box;

class key_Lambda : public QWidget {
    Q_OBJECT
public:
    explicit key_Lambda(QWidget* parent = nullptr);

    bool Enabled = false;
    QString var_txt;           // "<ratio>:1 mv.: <millivolts>" of the index; empty until placed
    uint8_t var_Raw_value = 0; // the preset index

    int16_t var_Raw() const { return var_Raw_value; }
    // Values outside 0 to 255 are held at the nearer end; nothing is redrawn.
    void var_Raw(int16_t Value);

    // The chosen sensor type, read by every drawing and cursor placement from
    // now on; the host calls Reset afterwards to draw it.
    void Set_Lambda_Type(const Lambda_Curve& type) { type_ = type; }
    const Lambda_Curve& Lambda_Type() const { return type_; }

    // The index from byte `Value` of the frame (a position within the frame
    // record; one beyond it leaves the index as it is), then the layout and the curve.
    void Set_Bar(Frame_View frame, int16_t Value);
    void Reset();
    void Set_Focus();
    void Enable();
    void Disable();

    Picture_Box* Back() const { return pic_Lambda_Back; }
    Picture_Box* Graph() const { return pic_Graph_Lambda; }
    QLabel* Title() const { return lbl_Title; }
    QLabel* Value_Label() const { return lbl_Value; }

signals:
    void ExitLeft();
    void ExitRight();
    void ExitUp();
    void ExitDown();
    void ValChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout_Controls();
    void Redraw();
    void Draw_Background();
    void Draw_Grid();
    void Draw_Curve(const Curve_Frame& frame);
    void Show_Preset(int r);
    bool Handle_Key(int key);
    void Mouse_Pick(double y);
    void Show_Cursor();
    void Set_Focus_Look(bool focused);

    Picture_Box* pic_Lambda_Back = nullptr;
    Picture_Box* pic_Graph_Lambda = nullptr;
    QLabel* lbl_Title = nullptr;
    QLabel* lbl_Value = nullptr;
    int cursor_ = -1; // the overlay of the cursor circle
    bool cursor_shown_ = true;
    bool cursor_placed_ = false;
    QImage background_;
    Curve_Frame drawn_; // the drawing area of the last curve, which places the cursor
    Lambda_Curve type_;
};
