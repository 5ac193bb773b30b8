#pragma once
// A host for the configuration items' rules without the screen: the test
// sets other editors' raw values, the chip and the model; what the rules do
// to labels, units and other editors is noted.
#include <map>
#include <QString>
#include <QStringList>

#include "configuration/config_items.h"

class Fake_Host : public Config_Host {
public:
    int Raw(const QString& editor) const override
    {
        const auto found = Raws.find(editor);
        return found == Raws.end() ? 0 : found->second;
    }
    int Chip_Code() const override { return Chip; }
    int Switch_Inputs() const override { return Switches; }
    QString Model_Name() const override { return Model; }
    bool Half_Range() const override { return Half; }
    void Set_Half_Range(bool half) override { Half = half; }
    void Set_Label_Text(const QString& label, const QString& text) override { Labels[label] = text; }
    void Reset_Editor(const QString& editor) override { Resets << editor; }
    void Show_Editor(const QString&, bool) override {}
    void Show_Label(const QString&, bool) override {}
    void Enable_Editor(const QString& editor, bool enabled) override { Enabled[editor] = enabled; }
    void Set_Units(const QString& editor, const QString& units) override { Units[editor] = units; }
    void Set_Raw(const QString& editor, int raw) override { Raws[editor] = raw; }

    int Chip = 30;
    int Switches = 0;
    QString Model = QStringLiteral("Zelt V1.2");
    bool Half = false;
    std::map<QString, int> Raws;
    std::map<QString, QString> Labels;
    QStringList Resets;                 // in the order asked
    std::map<QString, QString> Units;   // the last unit text each editor was given
    std::map<QString, bool> Enabled;    // the last word on each editor
};
