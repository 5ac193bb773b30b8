#pragma once
// A named track gauge: a name and a value text above a colour-scale track that
// is uncovered from the left up to the value; the value text takes the
// scale's colour at that point.
#include <QString>
#include <QWidget>

class QLabel;
class Picture_Box;

class Disp_Panel : public QWidget {
    Q_OBJECT
public:
    explicit Disp_Panel(QWidget* parent = nullptr);

    // With a text: shows it in white over a covered scale. Otherwise draws the
    // value when it differs from the one drawn last.
    void Set_Value(double Value, const QString& Text = QString());
    // Used from the next drawn value.
    void Set_Max(double Value) { max_ = Value; }
    void Set_Name(const QString& Value);
    void Set_Ext(const QString& Value) { unit_ = Value; }
    // 0 danger, 1 inverse temperature, 2 voltage, 3 air-fuel ratio; other
    // numbers leave the track as it is. The next value is drawn whatever it is.
    void Set_Pic(int16_t Value);

    QLabel* Name_Label() const { return lbl_Name; }
    QLabel* Value_Label() const { return lbl_Val; }
    Picture_Box* Track() const { return pic_Track; }
    Picture_Box* Cover() const { return lbl_Track; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Draw_Value();
    void Cover_All(const QString& text);
    void Layout_Controls();
    void Set_Value_Color(const QColor& colour);

    Picture_Box* pic_Back = nullptr;
    QLabel* lbl_Name = nullptr;
    QLabel* lbl_Val = nullptr;
    Picture_Box* pic_Track = nullptr;
    Picture_Box* lbl_Track = nullptr;
    QString unit_;
    double max_ = 0;
    double last_value_ = 0;
};
