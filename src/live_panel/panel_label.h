#pragma once
// A label of the panel: a caption with the program's packed colours
// (&HBBGGRR), an optional single border, a see-through mode, and a click
// (a left press released over the label).
#include <cstdint>
#include <QLabel>
#include <QString>

#include "platform/fitted_text.h"
#include "platform/kept_label_text.h"
#include "platform/picture_box.h"

class Panel_Label : public QLabel {
    Q_OBJECT
public:
    explicit Panel_Label(QWidget* parent, const QString& caption = QString());

    void Set_Back_Color(uint32_t bbggrr); // also ends the see-through mode
    void Set_Transparent();
    void Set_Fore_Color(uint32_t bbggrr);
    uint32_t Back_Color() const { return back_; }
    uint32_t Fore_Color() const { return fore_; }
    bool Transparent() const { return transparent_; }

    void Set_Border(bool single);
    // The size set here is the one the label was designed with; a label that
    // fits its text (below) may draw it smaller.
    void Set_Font(const QString& family, double point_size, bool bold);
    void Set_Font_Size(double point_size);
    double Font_Size() const;
    // From now on the text is drawn whole: see Set_Fitted_Font_Size.
    void Fit_Text();

    void Set_Caption(const QString& caption);
    QString Caption() const { return text(); }

    // Places the label by real coordinates, rounded to whole pixels.
    void Place(double left, double top, double width, double height);

signals:
    void Clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A caption under a moving needle or beside a changing value is painted
    // again with them: its text is drawn from a kept picture once it has
    // been painted twice.
    void paintEvent(QPaintEvent* event) override;

private:
    void Apply_Palette();

    uint32_t back_ = 0xFFFFFF;
    uint32_t fore_ = 0;
    bool transparent_ = true;
    bool pressed_ = false;
    Kept_Label_Text kept_text_{Kept_Label_Text::Keep::When_Painted_Twice};
};

// Places any widget by real coordinates in pixels, rounded half to even;
// negative sizes are held at 0.
void Place_Widget(QWidget* widget, double left, double top, double width, double height);

// Sets a box's overlay item only when it differs from what the box holds:
// each tick sets every needle and frame again, and a box whose instruments
// stand still must not be recomposed and repainted.
void Set_Overlay_If_Changed(Picture_Box* box, int index, const Picture_Box::Overlay_Item& item);
