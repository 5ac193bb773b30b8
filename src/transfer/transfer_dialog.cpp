#include "transfer/transfer_dialog.h"

#include "core/link_table.h"
#include "core/shutdown.h"
#include "core/top_most.h"
#include "ecu/connection.h"
#include "ecu/deadline.h"
#include "ecu/ecu_commands.h"
#include "ecu/line_hold.h"
#include "ecu/serial_link.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/vb_color.h"
#include "transfer/chip_selection.h"

namespace {

// As long as a chip selection may take: on the clock, and in frames on the line.
constexpr int Return_Limit_Ms = 5000;
// Whatever the line carried meanwhile, the return ends after this many limits.
constexpr int Return_Limit_Stretch = 6;

// The program's end counts as the connection's: the ECU is brought back
// nowhere by a program that ends.
bool Connected() { return Connection.Connection_State == State_Connected && !End_Requested(); }

} // namespace

Transfer_Dialog::Transfer_Dialog(const File_Dialog_Values& values) : File_Dialog_Frame(values) {}

void Transfer_Dialog::On_Load()
{
    File_Dialog_Frame::On_Load();
    connection_ = Connection.Connection_Count;
}

void Transfer_Dialog::On_Unload()
{
    // Closed without running: the place kept for the sequence goes with it.
    // A hand-over closes the dialog while its sequence runs.
    if (!Action_Running())
        kept_place_.reset();
    File_Dialog_Frame::On_Unload();
}

void Transfer_Dialog::Keep_Return_Place()
{
    // Opened already: the place noted before it opened stays.
    if (Is_Loaded() && kept_place_)
        return;
    kept_place_ = Place_Now();
}

void Transfer_Dialog::Run_Holding_The_Line(const QString& exchange)
{
    const Line_Exchange line(exchange);
    if (!line.Taken()) {
        Beep();
        return;
    }
    if (!Connection_Kept())
        return;
    const std::optional<Ecu_Place> place = kept_place_ ? kept_place_ : Place_Now();
    kept_place_.reset();
    Run_Sequence();
    if (place)
        Return_To(*place);
}

std::optional<Ecu_Place> Transfer_Dialog::Place_Now()
{
    const Deadline until = Settle_Deadline();
    while (Connected() && !Settled_Place() && !until.Passed())
        Serve_Frames();
    if (const std::optional<Ecu_Place> settled = Settled_Place())
        return settled;
    if (Link_Model().Frame_Known())
        return Link_Model().Place();
    return std::nullopt;
}

bool Transfer_Dialog::Back_At(const Ecu_Place& place)
{
    Shown_Place shown;
    shown.Chip = place.Chip;
    shown.Page = place.Page;
    if (!shown.Known())
        return true; // a frame without a chip code: nowhere to go back to
    if (!Confirm_Place(shown))
        return false; // the chip, then the page, is on its way
    if (Link_Model().In_Flight())
        return false;
    if (Link_Model().Place().Cursor == place.Cursor)
        return true;
    Select_Page_Cell(place.Cursor);
    return false;
}

void Transfer_Dialog::Return_To(const Ecu_Place& place)
{
    // On the connection the dialog was opened on only: a new one starts afresh.
    // The limit passes once the line too has carried that long a stretch of
    // frames: a machine too busy to serve the line at its speed (ours, or the
    // ECU's far end) is no reason to leave the user on another page.
    const int64_t start_ms = Now_Monotonic_Ms();
    const uint64_t start = Stream_Mark();
    const Deadline latest = Deadline::In(int64_t{Return_Limit_Stretch} * Return_Limit_Ms);
    auto gave_up = [&] { return latest.Passed() || Passed_On_Line(start_ms, start, Return_Limit_Ms); };
    while (Connected() && Connection.Connection_Count == connection_ && !Back_At(place) && !gave_up())
        Serve_Frames();
}

bool Transfer_Dialog::Connection_Kept()
{
    if (Connected() && Connection.Connection_Count == connection_)
        return true;
    if (!End_Requested())
        Tell(QStringLiteral("The connection to the ECU was lost while this dialog was open. Nothing was sent."));
    return false;
}

Transfer_Dialog::Hand_Over_Result Transfer_Dialog::Hand_Over(const QString& source, const QString& name,
                                                         Transfer_Kind kind)
{
    Transfer_Window_Access& access = Transfer_Access(kind);
    Link_Window* target = access.Window ? access.Window() : nullptr;
    if (!target) {
        Tell(QStringLiteral("The transfer window could not be opened. ") + name + QStringLiteral(" was not transferred."));
        return Hand_Over_Result::No_Window;
    }
    Set_Not_Top_Most(this);
    hide();
    const int slot = Set_Link(source, QStringLiteral("Start"));
    Link_Table[static_cast<size_t>(slot)].Link_File = name;
    Unload();
    target->Activate_Link_Processing();
    // A window that did not take its link must not leave it in use.
    Link_Entry& link = Link_Table[static_cast<size_t>(slot)];
    if (link.Link_Source == source && link.Link_File == name && link.Link_Command == QLatin1String("Start"))
        Clear_Link(slot);
    if (Connection.Connection_State != State_Connected)
        return Hand_Over_Result::Connection_Lost;
    if (!access.Succeeded || !access.Succeeded())
        return Hand_Over_Result::Failed;
    // Only a file the transfer completed heads the recent list.
    Add_Recent(name);
    Save_Recent_List();
    return Hand_Over_Result::Done;
}

// The save dialogs of map files and of the ECU's log look alike.
File_Dialog_Values Save_Dialog_Values(const QStringList& name_extensions)
{
    File_Dialog_Values values;
    values.Name_Extensions = name_extensions;
    values.Caption = QStringLiteral("Save to File");
    values.Action_Name = QStringLiteral("com_Save");
    values.Action_Caption = QStringLiteral("&Save");
    values.Action_Colour = Vb_Rgb(192, 192, 255);
    values.Recent_Limit = 30;
    values.Empty_List_Text = QStringLiteral("No Recently Saved files found.");
    values.Save_Box = true;
    values.Heading = QStringLiteral("Save to File from Engine Control Unit");
    values.Band_Text = QStringLiteral("Specifying the file to Save into from ECU's data block..");
    values.Band_Colour = Vb_Rgb(0, 0, 128);
    values.Help_Above_List = QStringLiteral(
        "Enter the Path of the target file to wich you want to save or select a map file from the Recent List box.");
    values.Help_Beside_Browse = QStringLiteral("If the file, which you want to save to from your ECU, is not on the "
                                               "Recent List, then Press the Browse button to look for it on disk.");
    return values;
}
