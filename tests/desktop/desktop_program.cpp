#include "desktop/desktop_program.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <QDir>
#include <sys/wait.h>
#include <QDirIterator>
#include <QFile>

#include "support/test_environment.h"
#include "support/wait_bound.h"

#if !defined(OSTREVANE_PROGRAM_PATH) || !defined(OSTREVANE_LEAK_SUPPRESSIONS)
#error "the desktop tests need the path of the built program and of the leak suppressions"
#endif

namespace {

constexpr int Chip_Pages = 64;
constexpr int Map_Pages = 48; // the setup pages above them stay as set below
constexpr uint8_t Cell_Start = 100; // room to step both ways
// The main window's title begins so; the connection adds to it.
const std::string Main_Title = "Zelt(Version 1.0)";

// Every map cell of the three chips at one value, and the setup values a
// tuned engine has (no boot error to report).
void Set_Engine(Test_Ecu& ecu)
{
    for (const Ecu_Chip chip : {Ecu_Chip::Trig, Ecu_Chip::Fuel, Ecu_Chip::Aux})
        for (int page = 0; page < Map_Pages; ++page)
            ecu.Set_Page(chip, page, std::string(32, static_cast<char>(Cell_Start)));
    ecu.Set_Cell(Ecu_Chip::Fuel, 62, 0, 11); // six cylinders
    ecu.Set_Cell(Ecu_Chip::Fuel, 62, 1, 1);  // ignition divide
    ecu.Set_Cell(Ecu_Chip::Fuel, 63, 15, 40); // trigger degrees
}

bool Write_File(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

std::string Tail(const QString& path, int lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> all = file.readAll().split('\n');
    std::string text;
    for (qsizetype i = std::max<qsizetype>(0, all.size() - lines); i < all.size(); ++i)
        text += all[i].toStdString() + "\n";
    return text;
}

} // namespace

Desktop_Program::Desktop_Program(const Desktop_Start& start) : folder_(Test_Root() + QStringLiteral("/desktop-XXXXXX"))
{
    const QString root = folder_.path();
    for (const char* sub : {"home", "config", "data", "state", "runtime", "files"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    desktop_ = std::make_unique<X_Desktop>(root.toStdString(), start.Width, start.Height);
    if (!desktop_->Ready()) {
        failure_ = desktop_->Failure();
        return;
    }
    std::vector<std::string> arguments;
    QByteArray ports = "[Ports]\n";
    if (start.Offline) {
        arguments.push_back("--offline");
    } else {
        ecu_ = std::make_unique<Test_Ecu>(start.Ecu);
        Set_Engine(*ecu_);
        ports += "COM1=" + QByteArray::fromStdString(ecu_->Device_Path()) + "\n";
    }
    // No other number has a device: the program finds nothing of this machine's.
    for (int number = start.Offline ? 1 : 2; number <= 15; ++number)
        ports += "COM" + QByteArray::number(number) + "=\n";
    if (!Write_File(root + QStringLiteral("/config/Ostrevane/Ostrevane.ini"), ports)) {
        failure_ = "the program's settings could not be written";
        return;
    }
    const std::string r = root.toStdString();
    program_ = std::make_unique<Child_Process>(
        OSTREVANE_PROGRAM_PATH, arguments,
        std::map<std::string, std::string>{{"DISPLAY", desktop_->Display_Name()},
                                           {"QT_QPA_PLATFORM", "xcb"},
                                           {"HOME", r + "/home"},
                                           {"XDG_CONFIG_HOME", r + "/config"},
                                           {"XDG_DATA_HOME", r + "/data"},
                                           {"XDG_STATE_HOME", r + "/state"},
                                           {"XDG_RUNTIME_DIR", r + "/runtime"},
                                           // Under the sanitizers: what the system's libraries keep is theirs.
                                           {"LSAN_OPTIONS", "suppressions=" OSTREVANE_LEAK_SUPPRESSIONS}},
        r + "/program.log");
    if (!program_->Started() || !Wait_Active_Other(Main_Title, 0, true))
        failure_ = "the program's main window did not come up\n" + Describe();
}

Desktop_Program::~Desktop_Program()
{
    // The program first: it lets its port go while the ECU is still there.
    program_.reset();
    ecu_.reset();
    desktop_.reset();
}

std::string Desktop_Program::Folder() const { return folder_.path().toStdString() + "/files"; }

bool Desktop_Program::Shown(const std::string& title)
{
    for (const X_Window& window : desktop_->Shown_Windows())
        if (window.Title == title)
            return true;
    return false;
}

bool Desktop_Program::Wait_Active(const std::string& title) { return Wait_Active_Other(title, 0) != 0; }

X_Window_Id Desktop_Program::Wait_Active_Other(const std::string& title, X_Window_Id before, bool title_start)
{
    X_Window_Id found = 0;
    Wait_Until(
        [&] {
            const X_Window active = desktop_->Active_Window();
            const bool named = title_start ? active.Title.rfind(title, 0) == 0 : active.Title == title;
            if (named && active.Id != before && desktop_->Focus_Window() == active.Id)
                found = active.Id;
            return found != 0;
        },
        20000);
    return found;
}

bool Desktop_Program::Wait_Gone(const std::string& title)
{
    return Wait_Until([&] { return !Shown(title); }, 20000);
}

Desktop_Program::Key_Answer Desktop_Program::Tap_Key(const char* key, const std::function<bool()>& acted,
                                                      int timeout_ms, bool again_if_dropped)
{
    const int bells = desktop_->Bells();
    const size_t sent = ecu_ ? ecu_->Received().size() : 0;
    const int64_t frames = ecu_ ? ecu_->Frames_Sent() : 0;
    desktop_->Tap(key);
    Key_Answer answer = Key_Answer::Nothing;
    int taps = 1;
    Wait_Until(
        [&] {
            if (acted())
                answer = Key_Answer::Acted;
            else if (desktop_->Bells() > bells)
                answer = Key_Answer::Refused;
            // A cursor key is dropped while the screen waits for the frame of
            // the key before (one move a frame): it is tapped again once
            // frames went by and nothing went out for it.
            else if (again_if_dropped && taps < 3 && ecu_ && ecu_->Received().size() == sent
                     && ecu_->Frames_Sent() > frames + Wait_Bound(40) * taps) {
                desktop_->Tap(key);
                ++taps;
            }
            return answer != Key_Answer::Nothing;
        },
        timeout_ms);
    return answer;
}

bool Desktop_Program::Wait_Tuning_Screen()
{
    if (!ecu_)
        return false;
    // Until the tuning screen is up a key goes nowhere, and nothing tells:
    // each tap waits a while for the ECU's cursor to move.
    return Wait_Until(
        [&] {
            const int cursor = ecu_->Cursor();
            return Tap_Key("Right", [&] { return ecu_->Cursor() != cursor; }, 3000) == Key_Answer::Acted;
        },
        60000);
}

bool Desktop_Program::Press(const char* key, const std::function<bool()>& acted,
                            const std::function<void()>& before_each_tap)
{
    // As a user who hears the beep, waits a moment and tries again.
    int nothing = 0;
    return Wait_Until(
        [&] {
            if (before_each_tap)
                before_each_tap();
            const Key_Answer answer = Tap_Key(key, acted, 3000);
            if (answer == Key_Answer::Refused)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return answer == Key_Answer::Acted || (answer == Key_Answer::Nothing && ++nothing == 3);
        },
        20000)
           && acted();
}

std::string Desktop_Program::Tuning_Keys_Act()
{
    if (!ecu_)
        return "no ECU";
    // A user types once the main window is active again: a key typed while
    // the window manager still moves the focus from a window that closed
    // goes wherever the focus is at that moment.
    if (!Wait_Active_Other(Main_Title, 0, true))
        return "every key (the main window was not made active)";
    const auto cell = [&] { return ecu_->Memory(Ecu_Chip::Fuel, ecu_->Page() * 32 + ecu_->Cursor()); };
    // While the exchange before ends, or the ECU is taken back to the page
    // the screen shows, an editing key is refused with a beep and sends
    // nothing; one that does neither went nowhere.
    int start = 0;
    if (!Press("Up", [&] { return cell() == start + 1; }, [&] { start = cell(); }))
        return "every key (Up did not act, though tapped again after each beep)";
    std::string failed;
    const auto note = [&](const char* key, Key_Answer answer) {
        if (answer != Key_Answer::Acted)
            failed += std::string(failed.empty() ? "" : ", ") + key
                      + (answer == Key_Answer::Refused ? " (refused)" : " (nothing)");
    };
    const int cursor = ecu_->Cursor();
    note("Right", Tap_Key("Right", [&] { return ecu_->Cursor() == cursor + 1; }, 10000, true));
    // An edit is refused while the frame of the key before has not shown yet
    // (on a busy machine it may come late): the user hears it, and types again.
    const auto edit = [&](const char* key, const std::function<bool()>& acted) {
        Key_Answer answer = Key_Answer::Refused;
        for (int tries = 0; tries < 10 && answer == Key_Answer::Refused; ++tries) {
            if (tries > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            answer = Tap_Key(key, acted, 10000);
        }
        return answer;
    };
    const int before = cell();
    note("Insert", edit("Insert", [&] { return cell() == before + 8; }));
    const int page = ecu_->Page();
    note("PgUp", edit("Prior", [&] { return ecu_->Page() == page + 2; }));
    return failed;
}

bool Desktop_Program::Work_Area_Empty()
{
    // Inside the menu bar above and the status bar below.
    for (const X_Window& window : desktop_->Shown_Windows())
        if (window.Title.rfind(Main_Title, 0) == 0)
            return desktop_->Uniform_Inside(window.Id, 8, 40, 8, 40);
    return false;
}

std::string Desktop_Program::Find_File(const std::string& name) const
{
    QDirIterator files(folder_.path(), {QString::fromStdString(name)}, QDir::Files, QDirIterator::Subdirectories);
    return files.hasNext() ? files.next().toStdString() : std::string();
}

std::string Desktop_Program::End()
{
    if (!program_)
        return "the program was not started";
    if (!program_->Stop(Wait_Bound(20000)))
        return "the program did not end on SIGTERM\n" + Describe();
    const int status = program_->Status();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    const std::string how = WIFEXITED(status) ? "with status " + std::to_string(WEXITSTATUS(status))
                                              : "by signal " + std::to_string(WTERMSIG(status));
    return "the program ended " + how + "\n" + Describe();
}

std::string Desktop_Program::Describe()
{
    std::ostringstream text;
    text << "windows shown:";
    for (const X_Window& window : desktop_->Shown_Windows())
        text << " \"" << window.Title << "\"";
    const X_Window active = desktop_->Active_Window();
    text << "; active: \"" << active.Title << "\" (0x" << std::hex << active.Id << std::dec << "); input focus "
         << (desktop_->Focus_Window() == active.Id && active.Id ? "on it" : "elsewhere") << " ("
         << desktop_->Focus_Details() << ")";
    if (ecu_) {
        text << "; ECU on chip code " << ecu_->Chip_Code() << ", page " << ecu_->Page() << ", cursor "
             << ecu_->Cursor() << "; the last bytes it received:";
        const std::string received = ecu_->Received();
        for (size_t i = received.size() > 40 ? received.size() - 40 : 0; i < received.size(); ++i)
            text << " " << static_cast<int>(static_cast<uint8_t>(received[i]));
    }
    text << "\nprogram output (last lines):\n" << Tail(folder_.path() + QStringLiteral("/program.log"), 40);
    text << "\nits debug log (last lines):\n"
         << Tail(folder_.path() + QStringLiteral("/state/Ostrevane/ostrevane.log"), 40);
    return text.str();
}
