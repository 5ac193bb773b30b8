/*
 * Checks that text painted through Kept_Label_Text matches a plain QLabel pixel for pixel. Each
 * test gives a QLabel and a Kept_Label the same settings, renders both through Drawn and compares
 * the images. Equal images alone would prove little, because Kept_Label falls back to QLabel's own
 * painting, so Kept_Paints also counts how often the kept path did the work.
 */
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <QLabel>
#include <QPainter>
#include <QWidget>

#include "platform/kept_label_text.h"
#include "platform/vb_font.h"

namespace {

// A label that paints its text as the panel's labels do.
class Kept_Label : public QLabel {
public:
    explicit Kept_Label(Kept_Label_Text::Keep keep) : kept_(keep) {}
    // Counts the paints in which Paint reported success; those left to QLabel do not add to it.
    int Kept_Paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!Kept_Label_Text::Can_Paint(*this)) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        // QLabel::paintEvent is bypassed on this path, so the frame it would have drawn must be
        // drawn here.
        drawFrame(&painter);
        if (kept_.Paint(*this, painter))
            ++Kept_Paints;
    }

private:
    Kept_Label_Text kept_;
};

// One look for a label. Set_Up applies it to the plain and the kept label alike, so any difference
// in the images comes from the painting.
struct Case {
    const char* Name;
    const char* Family;
    double Points;
    bool Bold;
    Qt::Alignment Align;
    bool Framed;
    QColor Back; // invalid: see-through
    QColor Fore;
    const char* Text;
};

void Set_Up(QLabel* label, const Case& c)
{
    label->setFont(Vb_Font(QString::fromLatin1(c.Family), c.Points, c.Bold));
    label->setAlignment(c.Align);
    if (c.Framed)
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, c.Fore);
    if (c.Back.isValid())
        palette.setColor(QPalette::Window, c.Back);
    label->setPalette(palette);
    // Without a background colour the label fills nothing, and the parent's pattern shows between
    // the letters.
    label->setAutoFillBackground(c.Back.isValid());
    label->setText(QString::fromLatin1(c.Text));
}

// The label over a parent with a pattern under it (see-through labels show
// it), drawn through the parent as the window draws it, over `region`.
QImage Drawn(QLabel* label, const QRegion& region)
{
    QWidget parent;
    parent.resize(120, 60);
    QImage ground(parent.size(), QImage::Format_RGB32);
    // Neighbouring pixels differ in colour, so a background that is missing or shifted by a single
    // pixel makes the images unequal.
    for (int y = 0; y < ground.height(); ++y)
        for (int x = 0; x < ground.width(); ++x)
            ground.setPixelColor(x, y, QColor((x * 9) % 256, (y * 13) % 256, ((x + y) * 5) % 256));
    QPalette palette;
    palette.setBrush(QPalette::Window, QBrush(ground));
    parent.setPalette(palette);
    parent.setAutoFillBackground(true);
    label->setParent(&parent);
    // Placed away from the parent's corner, so that mixing up label and parent coordinates would
    // show.
    label->setGeometry(7, 5, 100, 44);
    // setParent() hides a widget, so it has to be shown again to be included in the rendering.
    label->show();
    QImage image(parent.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Filling it makes those that the region leaves out equal
    // in both images.
    image.fill(Qt::black);
    parent.render(&image, QPoint(), region);
    // The label belongs to the caller. Left as a child, it would be deleted by the parent's
    // destructor at the end of this function.
    label->setParent(nullptr);
    return image;
}

TEST(Kept_Label_Text, LooksExactlyAsAPlainLabelAtEveryPaint)
{
    const Case cases[] = {
        {"caption", "Arial", 8.25, true, Qt::AlignCenter, false, QColor(), QColor(255, 255, 255), "AIR TMP"},
        {"value", "Arial Black", 18, true, Qt::AlignCenter, false, QColor(), QColor(0, 255, 0), "11.8"},
        {"scale number", "Small Fonts", 6, false, Qt::AlignLeft | Qt::AlignTop, false, QColor(), QColor(0, 0, 0), "-0.5"},
        {"framed row", "MS Sans Serif", 8.25, false, Qt::AlignLeft | Qt::AlignVCenter, true, QColor(255, 255, 255),
         QColor(0, 0, 128), "Inj. Factor"},
        {"right, framed", "Arial", 9.75, false, Qt::AlignRight | Qt::AlignBottom, true, QColor(), QColor(255, 128, 0),
         "3820 rpm"},
        {"wider than its room", "Arial", 20, true, Qt::AlignHCenter | Qt::AlignVCenter, false, QColor(200, 0, 0),
         QColor(255, 255, 255), "X 100 Kpa wide"},
    };
    // The whole parent, and a region of two pieces across the text, as a
    // needle's or a neighbour's repaint leaves.
    const QRegion regions[] = {QRegion(0, 0, 120, 60), QRegion(10, 0, 20, 60) + QRegion(40, 20, 50, 12)};
    for (const Kept_Label_Text::Keep keep : {Kept_Label_Text::Keep::At_Once, Kept_Label_Text::Keep::When_Painted_Twice}) {
        for (const Case& c : cases) {
            // New labels for every case, so nothing kept from an earlier one can influence the
            // result.
            QLabel plain;
            Kept_Label kept(keep);
            Set_Up(&plain, c);
            Set_Up(&kept, c);
            for (int paint = 0; paint < 2; ++paint) {
                for (const QRegion& region : regions)
                    EXPECT_EQ(Drawn(&kept, region), Drawn(&plain, region)) << c.Name << ", paint " << paint;
            }
            // Two rounds of two regions make four paints, and all of them must take the kept path,
            // in both modes.
            EXPECT_EQ(kept.Kept_Paints, 4) << c.Name;
        }
    }
}

TEST(Kept_Label_Text, ANewTextFontOrColourIsDrawnAfresh)
{
    const Case c{"caption", "Arial", 8.25, true, Qt::AlignCenter, false, QColor(), QColor(255, 255, 255), "MAP"};
    QLabel plain;
    Kept_Label kept(Kept_Label_Text::Keep::At_Once);
    Set_Up(&plain, c);
    Set_Up(&kept, c);
    const QRegion whole(0, 0, 120, 60);
    // This first drawing comes before any change, so text kept from it and wrongly reused would
    // show in the comparisons below.
    ASSERT_EQ(Drawn(&kept, whole), Drawn(&plain, whole));
    const std::function<void(QLabel*)> changes[] = {
        [](QLabel* label) { label->setText(QStringLiteral("TPS")); },
        [](QLabel* label) { label->setFont(Vb_Font(QStringLiteral("Arial"), 12, false)); },
        [](QLabel* label) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, QColor(10, 200, 30));
            label->setPalette(palette);
        },
        [](QLabel* label) { label->setAlignment(Qt::AlignRight | Qt::AlignTop); },
    };
    // The changes add up: by the third, the label shows "TPS" in 12 point Arial in the new colour.
    for (const auto& change : changes) {
        change(&plain);
        change(&kept);
        EXPECT_EQ(Drawn(&kept, whole), Drawn(&plain, whole));
    }
    // Rich text and a disabled label are the label's own to draw.
    const int kept_paints = kept.Kept_Paints;
    for (const auto& change : {std::function<void(QLabel*)>([](QLabel* label) { label->setText(QStringLiteral("<b>MAP</b>")); }),
                               std::function<void(QLabel*)>([](QLabel* label) {
                                   // Plain text is put back first, so that being disabled is the
                                   // only reason left for the fallback.
                                   label->setText(QStringLiteral("MAP"));
                                   label->setEnabled(false);
                               })}) {
        change(&plain);
        change(&kept);
        EXPECT_EQ(Drawn(&kept, whole), Drawn(&plain, whole));
    }
    // An unchanged count shows that QLabel drew both of these itself.
    EXPECT_EQ(kept.Kept_Paints, kept_paints);
}

} // namespace
