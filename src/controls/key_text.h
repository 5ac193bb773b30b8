#pragma once
// The option-line list: a scrollable column of bordered option lines of which
// one is chosen. Each line carries a raw value, can be disabled on its own and
// has a second caption; the whole list switches between its two caption sets.
// A click or PageUp/PageDown chooses (always reported with ValChange); the
// arrow keys raise exit events so the host can move the focus on.
#include <cstdint>
#include <vector>
#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class QScrollBar;
class Picture_Box;

class key_Text : public QWidget {
    Q_OBJECT
public:
    explicit key_Text(QWidget* parent = nullptr);

    int32_t var_Raw_value = 0;
    int32_t var_Val = 0; // position of the selected line

    int16_t var_Raw() const;
    // Sets the raw value; the selection stays.
    void var_Raw(int16_t Value) { var_Raw_value = Value; }

    // An empty Line2 repeats Line1; a negative Raw_Val takes the line's position.
    void Add_Line(const QString& Line1, const QString& Line2 = QString(), int16_t Raw_Val = -1);
    // Clamps the raw value into the limits, reports it, shows the first
    // captions and selects the first line carrying that value (if any).
    void Set_Start_Pos(int16_t Value, int16_t Value_Min = 0, int16_t Value_Max = 255);
    // Positions of lines that do not exist are refused.
    void Enable_Line(int32_t Value);
    void Disable_Line(int32_t Value);
    void Activate_Secondary_Lines();
    void Activate_Primary_Lines();
    // Moves the selection off a disabled line and reports the raw value.
    void Refresh();
    void Clear();

    int Line_Count() const { return static_cast<int>(lines_.size()); }
    // Nullptr for a position that does not exist.
    QLabel* Line_Box(int position) const;
    QLabel* Line_Shade(int position) const;
    QScrollBar* Scroll_Bar() const { return Scroll; }
    Picture_Box* Viewport() const { return pic_Control; }
    Picture_Box* Panel() const { return pic_Back; }

signals:
    void ExitUp();
    void ExitDown();
    void ExitLeft();
    void ExitRight();
    void ValChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Option_Line {
        QLabel* Box = nullptr;
        QLabel* Shade = nullptr;
        int16_t Raw = 0;
        bool Enabled = true;
    };

    bool Valid(int position) const { return position >= 0 && position < Line_Count(); }
    void Lay_Out();
    void Choose(int position);
    void Step_To(int direction);
    void Swap_Captions();
    void Paint_Lines();
    void Show_Selected();
    void Scroll_Changed(int value);

    QScrollBar* Scroll = nullptr;
    Picture_Box* pic_Control = nullptr;
    Picture_Box* pic_Back = nullptr;
    std::vector<Option_Line> lines_;
    QColor select_fore_ = Qt::black;
    QColor select_back_ = QColor(192, 192, 192);
    int16_t lower_ = 0;
    int16_t upper_ = 255;
    bool primary_shown_ = false;
};
