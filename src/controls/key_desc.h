#pragma once
// The list-choice editor: one configuration byte chosen from a drop-down list
// of texts with raw values. Every change of the chosen entry, also one made by
// the editor's own operations, is reported with ValChange; filling and
// clearing the list report nothing. The arrow keys raise exit events so the
// host can move the focus on.
#include <cstdint>
#include <QColor>
#include <QString>
#include <QWidget>

#include "controls/editor_frame.h"

class QComboBox;

class Key_Desc : public QWidget {
    Q_OBJECT
public:
    explicit Key_Desc(QWidget* parent = nullptr);

    bool Enabled = false;
    int16_t var_Raw_value = 0;

    int16_t var_Raw() const { return var_Raw_value; }
    // Sets the raw value; the selection stays.
    void var_Raw(int16_t Value) { var_Raw_value = Value; }

    // Binds a raw value: clamped into the limits (the lower one wins when they
    // cross), then the first entry with that value is selected. With no such
    // entry the former selection stays on view and the raw value is kept.
    void Set_Start_Value(int16_t Value, int16_t Value_Min = 0, int32_t Value_Max = 255);
    // The same for frame cell `Value` (above 63 reads 63).
    void Set_Bar(Frame_View frame, int16_t Value, int16_t Value_Min = 0, int32_t Value_Max = 255);
    // The raw value that Disable restores.
    void Set_Default(int32_t Value);
    void Hide();
    void Show();
    void Clear();
    void Enable();
    void Disable();
    // Reports the current raw value and the selected text again.
    void Reset();
    // A negative value gives the entry its own position as raw value.
    void Add_Line(const QString& line, int32_t Value = -1);
    void BackColor(uint32_t lColor);
    void BackColor(const QColor& lColor);
    QString var_txt() const;

    QComboBox* List() const { return cmb_Val; }
    int32_t Default_Value() const { return default_value_; }

signals:
    void ValChange(int16_t Index, const QString& Text);
    void ExitLeft();
    void ExitRight();
    void ExitUp();
    void ExitDown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Bind(int32_t raw, int16_t Value_Min, int32_t Value_Max);
    int Find_Entry(int32_t value) const;
    void Select(int index);
    void Choice_Made(int index);
    bool Handle_Key(int key);
    void Lay_Out_List();
    // Every entry whole: the open list as wide as its widest entry, and the
    // chosen one drawn smaller where the closed field cannot hold it.
    void Fit_Entries();
    void Set_List_Colors(const QColor& back, const QColor& fore);

    QComboBox* cmb_Val = nullptr;
    int16_t lower_ = 0;
    int16_t upper_ = 0;
    int32_t default_value_ = 0;
    QColor back_;
};
