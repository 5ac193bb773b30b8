#pragma once
// A text viewer: prints a text in a fixed-pitch font and scrolls it with a
// vertical scroll bar or the Up and Down keys.
#include <QString>
#include <QWidget>

class QScrollBar;
class Picture_Box;

class User_Summary : public QWidget {
    Q_OBJECT
public:
    explicit User_Summary(QWidget* parent = nullptr);

    // Shows the text from its first line.
    void Show_Summary(const QString& Text);

    // The scroll maximum: text height less the view's height, negative for a
    // text shorter than the view (the keys then move the text down).
    int Scroll_Max() const { return scroll_max_; }
    int Line_Height() const { return line_height_; }
    Picture_Box* Back() const { return pic_Sum_Back; }
    Picture_Box* Text_Box() const { return txt_Summary; }
    QScrollBar* Scroll_Bar() const { return Scroll; }

    // The tallest text drawn, in pixels; lines below it are not shown.
    static constexpr int Text_Height_Limit = 16384;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool Handle_Key(int key);
    void Scroll_Changed(int value);

    Picture_Box* pic_Sum_Back = nullptr;
    Picture_Box* txt_Summary = nullptr;
    QScrollBar* Scroll = nullptr;
    int scroll_max_ = 0;
    int line_height_ = 0;
};
