#include "platform/settings_store.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sys/stat.h>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include "platform/folders.h"
#include "platform/numeric.h"

namespace {

bool Usable_Names(const QString& application, const QString& section, const QString& key)
{
    return !application.isEmpty() && !section.isEmpty() && !key.isEmpty();
}

// The identity of the file on disk; QSaveFile replaces it by a new file, so a
// changed identity proves that a write reached the disk.
std::optional<std::pair<dev_t, ino_t>> File_Identity(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return std::make_pair(info.st_dev, info.st_ino);
}

std::optional<double> Parse_Real(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    QLocale c_locale = QLocale::c();
    c_locale.setNumberOptions(QLocale::RejectGroupSeparator);
    double value = c_locale.toDouble(trimmed, &ok);
    if (!ok) {
        QLocale user_locale;
        user_locale.setNumberOptions(QLocale::RejectGroupSeparator);
        value = user_locale.toDouble(trimmed, &ok);
    }
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

QString Settings_File(const QString& application)
{
    // The name must stay a plain file name inside the config folder.
    QString name = application;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QChar(0), QLatin1Char('_'));
    return Config_Folder() + name + QStringLiteral(".ini");
}

QString Get_Setting(const QString& application, const QString& section, const QString& key,
                    const QString& default_value)
{
    if (!Usable_Names(application, section, key))
        return default_value;
    QSettings settings(Settings_File(application), QSettings::IniFormat);
    settings.beginGroup(section);
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return default_value;
    // An unquoted text with commas in a hand-edited file reads as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    if (!value.canConvert<QString>())
        return default_value;
    return value.toString();
}

bool Save_Setting(const QString& application, const QString& section, const QString& key,
                  const QString& value)
{
    if (!Usable_Names(application, section, key))
        return false;
    const QString path = Settings_File(application);
    const auto identity_before = File_Identity(path);
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(section);
    const QVariant old_value = settings.value(key);
    settings.setValue(key, value);
    settings.sync();
    const auto identity_after = File_Identity(path);
    const bool written = settings.status() != QSettings::AccessError && identity_after
                         && identity_after != identity_before;
    if (!written) {
        // QSettings keeps unsaved values in a cache shared by the whole
        // process; put the old value back so readers see what the file holds.
        if (old_value.isValid())
            settings.setValue(key, old_value);
        else
            settings.remove(key);
    }
    return written;
}

void Delete_Setting(const QString& application, const QString& section, const QString& key)
{
    if (!Usable_Names(application, section, key))
        return;
    QSettings settings(Settings_File(application), QSettings::IniFormat);
    settings.beginGroup(section);
    if (settings.contains(key))
        settings.remove(key);
}

int Get_Setting_Int(const QString& application, const QString& section, const QString& key,
                    int default_value, int minimum, int maximum)
{
    if (minimum > maximum)
        std::swap(minimum, maximum);
    const auto value = Parse_Real(Get_Setting(application, section, key));
    if (!value)
        return default_value;
    const double rounded = Round_Half_Even(*value);
    return Round_To<int>(std::clamp(rounded, static_cast<double>(minimum), static_cast<double>(maximum)));
}

double Get_Setting_Real(const QString& application, const QString& section, const QString& key,
                        double default_value, double minimum, double maximum)
{
    if (std::isnan(minimum) || std::isnan(maximum))
        return default_value;
    if (minimum > maximum)
        std::swap(minimum, maximum);
    const auto value = Parse_Real(Get_Setting(application, section, key));
    if (!value)
        return default_value;
    return std::clamp(*value, minimum, maximum);
}
