#include "platform/vb_font.h"

#include <cmath>
#include <QApplication>

namespace {

struct Face {
    QLatin1String Program_Name;
    QLatin1String Drawn;
    QFont::StyleHint Hint;
};

// Liberation Sans has Arial's widths; "MS Sans Serif" at its sizes is nearest
// Arial too. Liberation Mono stands for the fixed-pitch "Fixedsys".
constexpr Face Faces[] = {
    {QLatin1String("MS Sans Serif"), QLatin1String("Liberation Sans"), QFont::SansSerif},
    {QLatin1String("Arial"), QLatin1String("Liberation Sans"), QFont::SansSerif},
    {QLatin1String("Fixedsys"), QLatin1String("Liberation Mono"), QFont::Monospace},
};

const Face* Face_Of(const QString& family)
{
    for (const Face& face : Faces) {
        if (family.compare(face.Program_Name, Qt::CaseInsensitive) == 0)
            return &face;
    }
    return nullptr;
}

} // namespace

QString Drawn_Family(const QString& program_family)
{
    const Face* face = Face_Of(program_family);
    return face != nullptr ? QString(face->Drawn) : program_family;
}

QFont Vb_Font(const QString& family, double point_size, bool bold)
{
    const Face* face = Face_Of(family);
    QFont font(Drawn_Family(family));
    font.setStyleHint(face != nullptr ? face->Hint : QFont::SansSerif);
    // Hinting changes the widths of glyphs; a desktop's own choice must not
    // change what fits a control.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    font.setPointSizeF(std::isfinite(point_size) && point_size > 0.0 ? point_size : 8.25);
    font.setBold(bold);
    return font;
}

void Install_Program_Fonts()
{
    for (const Face& face : Faces)
        QFont::insertSubstitution(face.Program_Name, face.Drawn);
    QApplication::setFont(Vb_Font(QStringLiteral("MS Sans Serif"), 8.25));
}
