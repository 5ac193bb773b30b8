#pragma once
// The numeric value editor: one configuration byte, stepped with the keys
// between two limits and shown as the host's display value with a unit. The
// host turns the raw byte into the display value on each ValChange; the arrow
// keys raise exit events so the host can move the focus on.
#include <cstdint>
#include <vector>
#include <QColor>
#include <QString>
#include <QWidget>

#include "controls/editor_frame.h"
#include "controls/key_cust_rules.h"

class QLabel;

class key_Cust : public QWidget {
    Q_OBJECT
public:
    explicit key_Cust(QWidget* parent = nullptr);

    float var_Val = 0;          // the display value, written by the host during ValChange
    bool Enabled = false;       // set by Set_Bar, read nowhere here
    bool Keylock = false;       // value keys ignored; the arrows still raise their exits
    int16_t var_Raw_value = 0;  // the raw byte being edited

    // The mapped side of the first pair whose raw side is the raw value, else the raw value.
    int16_t var_Raw() const;
    // Sets the raw value; nothing is adjusted or redrawn.
    void var_Raw(int16_t Value);

    // Loads frame cell `Value` (above 63 reads 63), clamps it into the limits,
    // takes a mapped value back to its raw side, adjusts it to the mode and shows it.
    void Set_Bar(Frame_View frame, int16_t Value, int16_t Value_Min = 0, int16_t Value_Max = 255);
    void Enable();
    void Disable();
    void Reset();
    void Set_Neg();
    void Set_Skip(float var_Raw_value);
    void Set_Mapping(float var_Raw_value, int32_t var_Map_Value);
    void Set_Alternate(int32_t Value, const QString& Text, bool isShared = false);
    void Set_Special(float Value, const QString& Text);
    void Set_Extention(const QString& Value);
    void Set_Value(float Value);
    void Set_Default(int32_t Value);
    // Alternate mode on or off; the raw value is adjusted, the caption is not rebuilt.
    void Show_Alternate();
    void Hide_Alternate();
    // Until the next change of focus.
    void BackColor(uint32_t lColor);
    void BackColor(const QColor& lColor);
    QString var_txt() const;

    QLabel* Label() const { return txt_Value; }
    const Cust_Rules& Rules() const { return rules_; }
    int32_t Default_Value() const { return default_value_; }
    bool Has_Default() const { return has_default_; }

signals:
    void ValChange();
    void ExitLeft();
    void ExitRight();
    void ExitUp();
    void ExitDown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Show_Value();
    void Lay_Out_Label();
    void Set_Colors(const QColor& back, const QColor& fore);

    QLabel* txt_Value = nullptr;
    Cust_Rules rules_;
    std::vector<Cust_Entry> specials_;
    QString unit_;
    int32_t default_value_ = 0;
    bool has_default_ = false;
};
