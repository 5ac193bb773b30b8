#pragma once
// The configuration screen: the one-byte configuration items of the fuel,
// trig and aux chips on eight tabs, read from the ECU's configuration page,
// edited with the value editors and written back item by item.
#include <array>
#include <map>
#include <optional>
#include <QString>
#include <QStringList>
#include <vector>

#include "configuration/config_items.h"
#include "configuration/settings_snapshot.h"
#include "core/program_window.h"
#include "ecu/ecu_frame.h"
#include "ecu/stray_steps.h"

class Key_Desc;
class key_Cust;
class key_Lambda;
class Picture_Box;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTabWidget;
class Vb_Timer;

class frm_Configtune : public Program_Window, public Config_Host {
    Q_OBJECT
public:
    static frm_Configtune& Instance();

    void Process_Link_Data() override;

    // Apply: writes every item the user changed, on every chip's tab, with
    // the progress shown, saves each chip in the ECU with "J", reads the
    // setup again and closes. False when an edit cannot be written (the user
    // is told before anything is sent) or an item could not be set (the
    // screen stays).
    bool Apply_Config();
    // The D key: writes the same without progress and keeps the screen; the
    // editor the user was on has the focus again afterwards.
    void Quick_Write();
    // Leaves without applying: the shared values go back to the snapshot.
    void Cancel();

    // What the tests and the user see.
    QTabWidget* SSTab = nullptr;
    QPushButton* com_Apply = nullptr;
    QPushButton* com_Close = nullptr;
    QLabel* lbl_prog_title = nullptr;
    QLabel* Label107 = nullptr;
    QLabel* lbl_Pro_Val = nullptr;
    QLabel* lbl_Setting = nullptr;
    QWidget* pic_Back = nullptr;
    Picture_Box* Pro = nullptr;
    Vb_Timer* tmr_keylock = nullptr;

    bool Config_Half_Range = false;
    int Last_Progress_Percent = 0;
    Settings_Snapshot Snapshot;

    // The editor of an item by name; nullptr when the screen has none.
    key_Cust* Numeric(const QString& editor) const;
    Key_Desc* List(const QString& editor) const;
    key_Lambda* Lambda(const QString& editor) const;
    QLabel* Label(const QString& name) const;
    // Whether the chip's items were read from the ECU in this opening.
    bool Chip_Read(Config_Chip chip) const { return chip_read_[static_cast<size_t>(chip)]; }
    bool Writing() const { return writing_; }

    // Config_Host
    int Raw(const QString& editor) const override;
    int Chip_Code() const override;
    int Switch_Inputs() const override;
    QString Model_Name() const override;
    bool Half_Range() const override { return Config_Half_Range; }
    void Set_Half_Range(bool half) override { Config_Half_Range = half; }
    void Set_Label_Text(const QString& label, const QString& text) override;
    void Reset_Editor(const QString& editor) override;
    void Show_Editor(const QString& editor, bool shown) override;
    void Show_Label(const QString& label, bool shown) override;
    void Enable_Editor(const QString& editor, bool enabled) override;
    void Set_Units(const QString& editor, const QString& units) override;
    void Set_Raw(const QString& editor, int raw) override;
    void Setup_Editor(const QString& editor) override { Setup_Item(editor); }

protected:
    void On_Load() override;
    void On_Unload() override;
    // The next tab (or the one before), for Ctrl+Tab and Ctrl+Shift+Tab.
    void Step_Tab(bool back);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void Mdi_Activated(QMdiSubWindow* window) override;

private:
    frm_Configtune();

    struct Editor {
        const Config_Item* Item = nullptr;
        key_Cust* Cust = nullptr;
        Key_Desc* Desc = nullptr;
        key_Lambda* Lamb = nullptr;
        QWidget* Widget() const;
    };

    // configtune_build.cpp: the tabs' pages from the item tables, made anew
    // at each opening, and the rules bound to the editors.
    void Build_Tabs();
    void Drop_Tabs();
    QWidget* Build_Page(const Config_Tab& tab);
    void Bind(const QString& name, const Config_Item& item, QWidget* page);
    void Setup_Item(const QString& editor);
    void Value_Changed(const QString& editor);
    void Focus_Editor(const QString& editor);
    // The first of the two that can take the focus (shown and enabled), or
    // the first further along the ring in the arrow's direction that can.
    void Focus_Either(const QString& editor, const QString& otherwise, bool forward);
    bool Can_Take_Focus(const QString& editor) const;
    // The widget of the screen with the keyboard focus (nullptr: none), and
    // the editor it belongs to (empty: none).
    QWidget* Focus_In_Screen() const;
    QString Editor_Holding(const QWidget* widget) const;
    // Gives the focus back after the screen was disabled: to the editor, or
    // the next along its ring when it can no longer take it; to the widget
    // when it was on no editor.
    void Return_Focus(const QString& editor, QWidget* widget);
    void Watch_Keys(QWidget* widget);

    // configtune_tabs.cpp: reading and chip switching.
    bool Read_Fuel_Chip();
    void Setup_All_Main_Items();
    void Setup_Engine_Items();
    void Setup_Chip_Items(Config_Chip chip);
    void Tab_Switch(int index);
    void Chip_Switch_Failed();

    // configtune_write.cpp
    // One byte of a chip as a write goes over it: only a changed one is sent.
    struct Planned_Item {
        int Byte = 0;
        int Value = 0;
        QString Name;
        bool Changed = false;
        QString Editor; // the editor whose value it writes
    };
    struct Chip_Plan {
        Config_Chip Chip = Config_Chip::Fuel;
        std::vector<Planned_Item> Items;
        bool Changed = false;
    };
    // Every chip's items, and the edits no write can carry (a chip not read,
    // the editor of a byte that another editor writes now).
    struct Write_Plan {
        std::vector<Chip_Plan> Chips;
        QStringList Unwritable;
    };
    Write_Plan Plan_Write() const;
    // Whether the user changed an editor since its byte was read or written.
    bool Edited(const QString& editor) const;
    // True when the plan may go out; else the user is told what cannot.
    bool Plan_Writable(const Write_Plan& plan) const;
    bool Write_Config(const Write_Plan& plan, bool silent);
    bool Write_Config_Item(const Planned_Item& item, bool silent);
    // Every item written to the chip, read back from a fresh frame of its
    // configuration page: true when each holds the value chosen; otherwise
    // the user is told which hold what, and nothing is kept.
    bool Read_Back(const Chip_Plan& chip);
    // After an item failed: steps the chip's items back to the values they
    // had before the write (`stepped` in the order written, the failed one
    // last), and tells the user what each holds now.
    void Put_Back(Config_Chip chip, const std::vector<std::pair<Planned_Item, int>>& stepped);
    // Whether the user was told why the write ended without saving: the
    // items the ECU holds otherwise or that were put back, or, the connection
    // lost or ended by Disconnect, what it was left at (said now). Otherwise
    // the screen's own box says it.
    bool Told_Write_Failure();
    // Shows the configuration page of a chip, as its tab does.
    bool Show_Chip_Config(Config_Chip chip);
    void Note_Chip_Read(Config_Chip chip);
    // The quick write of the D key, between keeping and returning the focus.
    void Write_Without_Progress();
    void Show_Progress_Percent(int percent);
    void Show_Progress();
    void Hide_Progress();
    void After_Write();

    void Activate_Screen();
    void Pause_Screen();
    bool Key(const QKeyEvent& key);

    std::map<QString, Editor> editors_;
    std::map<QString, QLabel*> labels_;
    std::array<bool, 3> chip_read_{};
    // Each editor's raw value as its byte was last read from the ECU or
    // written to it: a value that differs is the user's edit.
    std::map<QString, int> loaded_raw_;
    // Each chip's configuration page as it was read.
    std::array<std::array<uint8_t, Frame_Cells>, 3> chip_bytes_{};
    // The chips the last write saved.
    std::vector<Config_Chip> written_chips_;
    // The item the last write was setting (none between items), and whether
    // its failure was told already.
    std::optional<Planned_Item> writing_item_;
    bool failure_told_ = false;
    // Steps of the last write that a move of the ECU's own overtook, and
    // what became of them.
    std::vector<Stray_Steps> strays_;
    // Sets an item's byte, keeping what became of steps that went astray.
    bool Set_Item_Byte(int byte, int value);
    // How the user knows the cell stray steps may have reached: an item where
    // it is a configuration byte.
    QString Stray_Place(const Stray_Steps& stray) const;
    bool switching_tabs_ = false;
    bool writing_ = false;
    class Tab_Keys;
    Tab_Keys* tab_keys_ = nullptr;
    bool close_after_write_ = false;
    bool applied_ = false;
};
