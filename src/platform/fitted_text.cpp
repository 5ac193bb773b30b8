#include "platform/fitted_text.h"

#include <algorithm>
#include <cmath>
#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QStringList>
#include <QStyle>

namespace {

// Where a label that fits its text keeps the size it was designed with.
constexpr const char* Designed_Size_Property = "designed_point_size";
constexpr double Smallest_Point_Size = 1;
constexpr double Size_Step = 0.25;

// The room the label gives its text across with this font: its inside less
// the margins, and less the indent that QLabel keeps from a border on the
// side the text is aligned to.
double Room_Across(const QLabel* label, const QFont& font)
{
    const int margin = label->margin();
    double room = label->contentsRect().width() - 2.0 * margin;
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = QFontMetrics(font).horizontalAdvance(QLatin1Char('x')) / 2 - margin;
    if (indent > 0) {
        const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
        if (align & Qt::AlignLeft)
            room -= indent;
        if (align & Qt::AlignRight)
            room -= indent;
    }
    return room;
}

double Room_Down(const QLabel* label) { return label->contentsRect().height() - 2.0 * label->margin(); }

bool Fits(const QLabel* label, const QFont& font, const QString& text)
{
    if (text.trimmed().isEmpty())
        return true;
    const QFontMetricsF metrics(font);
    return metrics.horizontalAdvance(text) <= Room_Across(label, font)
           && metrics.tightBoundingRect(text).height() <= Room_Down(label);
}

// The size a text fits at depends on nothing but the text, the font and the
// label's room; a panel shows the same few values again and again, each tick,
// and shaping a text to measure it costs far more than looking it up.
struct Fit_Key {
    QString Text;
    QFont Font;
    QSize Room;
    int Margin = 0;
    int Indent = 0;
    int Frame_Width = 0;
    int Alignment = 0;
    bool operator==(const Fit_Key& other) const
    {
        return Text == other.Text && Room == other.Room && Margin == other.Margin && Indent == other.Indent
               && Frame_Width == other.Frame_Width && Alignment == other.Alignment && Font == other.Font;
    }
};

size_t qHash(const Fit_Key& key, size_t seed = 0)
{
    return qHashMulti(seed, key.Text, key.Font, key.Room.width(), key.Room.height(), key.Margin, key.Indent,
                      key.Frame_Width, key.Alignment);
}

constexpr qsizetype Fit_Memo_Limit = 4096;

QHash<Fit_Key, double>& Fit_Memo()
{
    static QHash<Fit_Key, double> memo;
    return memo;
}

double Fitted_Size(const QLabel* label, QFont font, const QString& text, double designed)
{
    double size = designed;
    if (Fits(label, font, text))
        return size;
    // Straight to about the size the room allows, then down a step at a time.
    const QFontMetricsF metrics(font);
    const double advance = metrics.horizontalAdvance(text);
    const double across = advance > 0 ? Room_Across(label, font) / advance : 1.0;
    const double ink = metrics.tightBoundingRect(text).height();
    const double down = ink > 0 ? Room_Down(label) / ink : 1.0;
    const double share = std::clamp(std::min(across, down), 0.0, 1.0);
    size = std::max(std::floor(size * share / Size_Step) * Size_Step, Smallest_Point_Size);
    font.setPointSizeF(size);
    while (size > Smallest_Point_Size && !Fits(label, font, text)) {
        size = std::max(size - Size_Step, Smallest_Point_Size);
        font.setPointSizeF(size);
    }
    return size;
}

} // namespace

void Set_Fitted_Font_Size(QLabel* label, double points)
{
    if (!label)
        return;
    label->setProperty(Designed_Size_Property, std::isfinite(points) && points > 0 ? points : Smallest_Point_Size);
    Fit_Font_To_Text(label);
}

double Designed_Font_Size(const QLabel* label)
{
    if (!label)
        return 0;
    const QVariant designed = label->property(Designed_Size_Property);
    return designed.isValid() ? designed.toDouble() : label->font().pointSizeF();
}

void Set_Fitted_Text(QLabel* label, const QString& text)
{
    if (!label || label->text() == text)
        return;
    label->setText(text);
    Fit_Font_To_Text(label);
}

bool Fits_Its_Text(const QLabel* label) { return label && label->property(Designed_Size_Property).isValid(); }

void Fit_Font_To_Text(QLabel* label)
{
    if (!label)
        return;
    const QVariant designed = label->property(Designed_Size_Property);
    if (!designed.isValid())
        return;
    const QString text = label->text();
    QFont font = label->font();
    const double designed_size = designed.toDouble();
    font.setPointSizeF(designed_size);
    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    const Fit_Key key{text,           font, label->contentsRect().size(), label->margin(), label->indent(),
                      label->frameWidth(), static_cast<int>(align)};
    QHash<Fit_Key, double>& memo = Fit_Memo();
    auto found = memo.constFind(key);
    if (found == memo.constEnd()) {
        if (memo.size() >= Fit_Memo_Limit)
            memo.clear();
        found = memo.insert(key, Fitted_Size(label, font, text, designed_size));
    }
    font.setPointSizeF(*found);
    if (label->font() != font)
        label->setFont(font);
}

QString Shortened_Path(const QString& path, const QFontMetricsF& metrics, double width)
{
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    QStringList folders = path.split(QLatin1Char('/'));
    if (folders.size() < 2)
        return path;
    const QString name = folders.takeLast();
    const QString gap = QStringLiteral("\u2026");
    // Fewer and fewer folders kept, half from the front (the root, home) and
    // half from the back (the folders nearest the file).
    for (qsizetype kept = folders.size() - 1; kept > 0; --kept) {
        const qsizetype front = (kept + 1) / 2;
        const qsizetype back = kept / 2;
        QStringList shown = folders.mid(0, front);
        shown << gap << folders.mid(folders.size() - back) << name;
        const QString text = shown.join(QLatin1Char('/'));
        if (metrics.horizontalAdvance(text) <= width)
            return text;
    }
    return gap + QLatin1Char('/') + name;
}
