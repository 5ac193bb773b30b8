#pragma once
// The per-user settings store: application -> one INI file in the config
// folder, section -> [section], key -> key=value. A value is read as the text
// the file holds after "=" (a path with a comma stays one path); only a value
// that cannot stand on a line as it is (line breaks, blanks at either end, a
// leading quote) is written between quotes with backslash escapes. A save
// changes only its own line and leaves every other line of a hand-edited file
// as it was. The validated readers turn a damaged text into the caller's
// default instead of a surprise.
#include <QString>
#include <vector>

// The file that holds one application's settings.
QString Settings_File(const QString& application);

QString Get_Setting(const QString& application, const QString& section, const QString& key,
                    const QString& default_value = QString());

// The outcome of a save. A failed save leaves the file as it was.
struct Setting_Save {
    bool Saved = false;
    QString Error; // why not, in words for the user; empty when saved
    explicit operator bool() const { return Saved; }
};

Setting_Save Save_Setting(const QString& application, const QString& section, const QString& key,
                          const QString& value);

struct Setting_Entry {
    QString Section;
    QString Key;
    QString Value;
};
// Several settings in one write: all are kept, or none.
Setting_Save Save_Settings(const QString& application, const std::vector<Setting_Entry>& entries);

// Tells the user in a message box that a setting was not saved, and why.
void Report_Setting_Not_Saved(const Setting_Save& result);

void Delete_Setting(const QString& application, const QString& section, const QString& key);

// A whole number: a missing, damaged or non-numeric text gives default_value,
// a number outside minimum..maximum is clamped, a fraction rounds half to even.
int Get_Setting_Int(const QString& application, const QString& section, const QString& key,
                    int default_value, int minimum, int maximum);

// A real number written with "." or with the user's decimal separator;
// missing, damaged, NaN or infinite gives default_value, otherwise clamped.
double Get_Setting_Real(const QString& application, const QString& section, const QString& key,
                        double default_value, double minimum, double maximum);
