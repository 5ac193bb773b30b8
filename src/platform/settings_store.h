#pragma once
// The per-user settings store: application -> one INI file in the config
// folder, section -> group, key -> key. Values are texts kept exactly as
// given (leading blanks included); the validated readers turn a damaged
// text into the caller's default instead of a surprise.
#include <QString>

// The file that holds one application's settings.
QString Settings_File(const QString& application);

QString Get_Setting(const QString& application, const QString& section, const QString& key,
                    const QString& default_value = QString());

// False when the value could not be written (the file keeps its old content).
bool Save_Setting(const QString& application, const QString& section, const QString& key,
                  const QString& value);

void Delete_Setting(const QString& application, const QString& section, const QString& key);

// A whole number: a missing, damaged or non-numeric text gives default_value,
// a number outside minimum..maximum is clamped, a fraction rounds half to even.
int Get_Setting_Int(const QString& application, const QString& section, const QString& key,
                    int default_value, int minimum, int maximum);

// A real number written with "." or with the user's decimal separator;
// missing, damaged, NaN or infinite gives default_value, otherwise clamped.
double Get_Setting_Real(const QString& application, const QString& section, const QString& key,
                        double default_value, double minimum, double maximum);
