#include "platform/fitted_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QStringList>
#include <QStyle>

namespace {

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

// The characters read-outs are made of.
constexpr std::array<char16_t, 16> Number_Chars{u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7',
                                                u'8', u'9', u'.', u',', u'-', u'+', u' ', u'%'};

// A read-out's extent in a font measured from its characters, without
// shaping the text: the characters' advances and ink are measured once per
// font, and the font is used so only when no two of them are kerned or
// joined (then a text's advance is the sum of its characters', and its ink
// spans theirs, as Qt measures a shaped text).
class Number_Metrics {
public:
    explicit Number_Metrics(const QFont& font)
    {
        const QFontMetricsF metrics(font);
        for (size_t i = 0; i < Number_Chars.size(); ++i) {
            const QString one(QChar(Number_Chars[i]));
            advance_[i] = metrics.horizontalAdvance(one);
            const QRectF ink = metrics.tightBoundingRect(one);
            top_[i] = ink.top();
            bottom_[i] = ink.bottom();
        }
        usable_ = true;
        for (size_t a = 0; a < Number_Chars.size() && usable_; ++a) {
            for (size_t b = 0; b < Number_Chars.size() && usable_; ++b) {
                const QString pair = QString(QChar(Number_Chars[a])) + QChar(Number_Chars[b]);
                usable_ = metrics.horizontalAdvance(pair) == advance_[a] + advance_[b];
            }
        }
    }

    // The advance and ink height of `text`; nothing when it holds another
    // character or the font joins these.
    std::optional<QSizeF> Extent(const QString& text) const
    {
        if (!usable_)
            return std::nullopt;
        double across = 0;
        double top = 0;
        double bottom = 0;
        for (const QChar c : text) {
            const auto found = std::find(Number_Chars.begin(), Number_Chars.end(), c.unicode());
            if (found == Number_Chars.end())
                return std::nullopt;
            const auto i = static_cast<size_t>(found - Number_Chars.begin());
            across += advance_[i];
            top = std::min(top, top_[i]);
            bottom = std::max(bottom, bottom_[i]);
        }
        return QSizeF(across, bottom - top);
    }

private:
    bool usable_ = false;
    std::array<double, Number_Chars.size()> advance_{};
    std::array<double, Number_Chars.size()> top_{};
    std::array<double, Number_Chars.size()> bottom_{};
};

// By font: a screen's labels use a handful.
const Number_Metrics& Number_Metrics_Of(const QFont& font)
{
    static QHash<QFont, std::shared_ptr<const Number_Metrics>> by_font;
    auto found = by_font.constFind(font);
    if (found == by_font.constEnd())
        found = by_font.insert(font, std::make_shared<const Number_Metrics>(font));
    return **found;
}

// The text's advance and the height of its ink in the font.
QSizeF Text_Extent(const QFont& font, const QString& text)
{
    if (const std::optional<QSizeF> extent = Number_Metrics_Of(font).Extent(text))
        return *extent;
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance(text), metrics.tightBoundingRect(text).height()};
}

bool Fits(const QLabel* label, const QFont& font, const QString& text)
{
    if (text.trimmed().isEmpty())
        return true;
    const QSizeF extent = Text_Extent(font, text);
    return extent.width() <= Room_Across(label, font) && extent.height() <= Room_Down(label);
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
    const QSizeF extent = Text_Extent(font, text);
    const double advance = extent.width();
    const double across = advance > 0 ? Room_Across(label, font) / advance : 1.0;
    const double ink = extent.height();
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

// The sizes the labels that fit their texts were designed with, by label: a
// read-out's text is fitted each time it changes, and a look-up by pointer
// costs far less than one of a property by name.
// Never destroyed: a label may go after the program's statics.
QHash<const QLabel*, double>& Designed_Sizes()
{
    static auto* sizes = new QHash<const QLabel*, double>;
    return *sizes;
}

std::optional<double> Designed_Size_Of(const QLabel* label)
{
    const QHash<const QLabel*, double>& sizes = Designed_Sizes();
    const auto found = sizes.constFind(label);
    if (found == sizes.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace

void Set_Fitted_Font_Size(QLabel* label, double points)
{
    if (!label)
        return;
    QHash<const QLabel*, double>& sizes = Designed_Sizes();
    if (!sizes.contains(label))
        QObject::connect(label, &QObject::destroyed, [label] { Designed_Sizes().remove(label); });
    sizes.insert(label, std::isfinite(points) && points > 0 ? points : Smallest_Point_Size);
    Fit_Font_To_Text(label);
}

double Designed_Font_Size(const QLabel* label)
{
    if (!label)
        return 0;
    return Designed_Size_Of(label).value_or(label->font().pointSizeF());
}

void Set_Fitted_Text(QLabel* label, const QString& text)
{
    if (!label || label->text() == text)
        return;
    label->setText(text);
    Fit_Font_To_Text(label);
}

bool Fits_Its_Text(const QLabel* label) { return label && Designed_Size_Of(label); }

void Fit_Font_To_Text(QLabel* label)
{
    if (!label)
        return;
    const std::optional<double> designed = Designed_Size_Of(label);
    if (!designed)
        return;
    const QString text = label->text();
    QFont font = label->font();
    const double designed_size = *designed;
    font.setPointSizeF(designed_size);
    // A read-out that fits as designed is told so by its characters' metrics,
    // cheaper than a look-up; the memo keeps the rest.
    const bool read_out_fits =
        !text.trimmed().isEmpty() && Number_Metrics_Of(font).Extent(text) && Fits(label, font, text);
    if (!read_out_fits) {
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
    }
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
