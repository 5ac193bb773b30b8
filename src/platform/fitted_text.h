#pragma once
// Texts drawn whole in fixed geometry.
#include <QString>

class QFontMetricsF;
class QLabel;

// Texts drawn whole where the geometry is fixed: a number never loses digits
// to its label, nor a caption its end. A label that fits its text draws it at
// the size it was designed with while the text has room, and in the largest
// smaller size (quarter points) that the label's inside holds otherwise:
// across, its inside less the indent a border brings; down, the height of the
// text's strokes. Every label of fixed size whose text can outgrow it follows
// this one rule.
//
// Makes the label fit its text from now on, up to `points`.
void Set_Fitted_Font_Size(QLabel* label, double points);
// The size the label was designed with; its font's size when it does not fit its text.
double Designed_Font_Size(const QLabel* label);
bool Fits_Its_Text(const QLabel* label);
// Sets the text; a label that fits its text takes the size the text needs.
void Set_Fitted_Text(QLabel* label, const QString& text);
// Fits the label's text again after the label was moved or resized (a
// Panel_Label does so itself).
void Fit_Font_To_Text(QLabel* label);

// A path shortened to `width` pixels by leaving out folders from its middle
// ("/home/…/maps/run1.kvf"), never any of the file name; at the shortest,
// "…/run1.kvf". A path that fits, or has no folders, is returned as it is.
QString Shortened_Path(const QString& path, const QFontMetricsF& metrics, double width);
