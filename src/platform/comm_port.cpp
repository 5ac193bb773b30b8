#include "platform/comm_port.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>

#include "platform/clock.h"
#include "platform/com_port_table.h"

namespace {

// Bytes taken from the system before the program reads them; far above what
// the program lets pile up. Beyond it the system's own buffer holds the rest.
constexpr size_t Queue_Limit = 1 << 16;

speed_t Speed_Constant(int baud)
{
    switch (baud) {
    case 300: return B300;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return 0;
    }
}

struct Line_Settings {
    int Baud = 0;
    char Parity = 'N';
    int Data_Bits = 8;
    int Stop_Bits = 1;
};

bool Parse_Settings(const std::string& text, Line_Settings& out)
{
    // "<baud>,<parity>,<data bits>,<stop bits>"
    std::string parts[4];
    int index = 0;
    for (char c : text) {
        if (c == ',') {
            if (++index > 3)
                return false;
        } else if (c != ' ') {
            parts[index] += c;
        }
    }
    if (index != 3)
        return false;
    for (const std::string& part : parts)
        if (part.empty() || part.size() > 7)
            return false;
    for (char c : parts[0])
        if (c < '0' || c > '9')
            return false;
    out.Baud = std::stoi(parts[0]);
    if (Speed_Constant(out.Baud) == 0)
        return false;
    const char parity = static_cast<char>(std::toupper(static_cast<unsigned char>(parts[1][0])));
    if (parts[1].size() != 1 || (parity != 'N' && parity != 'E' && parity != 'O'))
        return false;
    out.Parity = parity;
    if (parts[2].size() != 1 || parts[2][0] < '5' || parts[2][0] > '8')
        return false;
    out.Data_Bits = parts[2][0] - '0';
    if (parts[3] != "1" && parts[3] != "2")
        return false;
    out.Stop_Bits = parts[3][0] - '0';
    return true;
}

} // namespace

Comm_Port::Comm_Port(QObject* parent) : QObject(parent) {}

Comm_Port::~Comm_Port() { Close_Fd(); }

int Comm_Port::Baud_Of_Settings(const std::string& text)
{
    Line_Settings settings;
    return Parse_Settings(text, settings) ? settings.Baud : 0;
}

int Comm_Port::Bits_Per_Byte_Of_Settings(const std::string& text)
{
    Line_Settings settings;
    if (!Parse_Settings(text, settings))
        return 0;
    return 1 + settings.Data_Bits + (settings.Parity == 'N' ? 0 : 1) + settings.Stop_Bits;
}

bool Comm_Port::Set_CommPort(int number)
{
    if (PortOpen()) {
        Refuse(Refusal::In_Use);
        return false;
    }
    if (number < 1 || number > 255) {
        Refuse(Refusal::Bad_Port_Number);
        return false;
    }
    comm_port_ = number;
    return true;
}

bool Comm_Port::Set_Settings(const std::string& text)
{
    Line_Settings parsed;
    if (!Parse_Settings(text, parsed)) {
        Refuse(Refusal::Bad_Settings);
        return false;
    }
    const std::string old = settings_;
    settings_ = text;
    if (PortOpen() && !Apply_Line_Settings()) {
        settings_ = old;
        Refuse(Refusal::Io_Error, errno);
        return false;
    }
    return true;
}

std::string Comm_Port::Device_Path() const { return Com_Port_Device(comm_port_); }

bool Comm_Port::Set_PortOpen(bool open)
{
    if (!open) {
        Close_Fd();
        return true;
    }
    if (PortOpen())
        return true;

    const std::string path = Device_Path();
    open_path_ = path;
    if (path.empty()) {
        Refuse(Refusal::Missing);
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == EACCES || error == EPERM)
            Refuse(Refusal::Not_Permitted, error);
        else if (error == EBUSY)
            Refuse(Refusal::In_Use, error);
        else if (error == ENOENT || error == ENXIO || error == ENODEV || error == ENOTDIR)
            Refuse(Refusal::Missing, error);
        else
            Refuse(Refusal::Io_Error, error);
        return false;
    }
    if (!isatty(fd)) {
        ::close(fd);
        Refuse(Refusal::Not_A_Port);
        return false;
    }
    // One program at a time on a port.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        Refuse(Refusal::In_Use, error);
        return false;
    }
    fd_ = fd;
    hung_up_ = false;
    // A terminal named by mistake in the COM table must not be left raw.
    found_settings_known_ = tcgetattr(fd_, &found_settings_) == 0;
    if (!Apply_Line_Settings()) {
        const int error = errno;
        Close_Fd();
        Refuse(Refusal::Io_Error, error);
        return false;
    }
    // A freshly opened port holds nothing received from before. Its output is
    // left alone: that is the line's, and bytes another end of it wrote just
    // before (the command ending one exchange, ahead of the next) may still
    // be on their way.
    tcflush(fd_, TCIFLUSH);
    queue_.Clear();
    comm_event_ = 0;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { On_Readable(); });
    refusal_ = Refusal::None;
    refusal_errno_ = 0;
    return true;
}

bool Comm_Port::Apply_Line_Settings()
{
    Line_Settings settings;
    if (!Parse_Settings(settings_, settings))
        settings = Line_Settings{9600, 'N', 8, 1};
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0)
        return false;
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= settings.Data_Bits == 5 ? CS5 : settings.Data_Bits == 6 ? CS6 : settings.Data_Bits == 7 ? CS7 : CS8;
    if (settings.Parity == 'E')
        tio.c_cflag |= PARENB;
    else if (settings.Parity == 'O')
        tio.c_cflag |= PARENB | PARODD;
    if (settings.Stop_Bits == 2)
        tio.c_cflag |= CSTOPB;
    // With O_NONBLOCK, VMIN 1 makes an empty read fail with EAGAIN, so a read
    // of 0 bytes means the device went away.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    const speed_t speed = Speed_Constant(settings.Baud);
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    return tcsetattr(fd_, TCSANOW, &tio) == 0;
}

void Comm_Port::Close_Fd(bool keep_input)
{
    watch_held_ = false;
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    if (fd_ >= 0) {
        if (!hung_up_) {
            tcdrain(fd_);
            if (found_settings_known_)
                tcsetattr(fd_, TCSANOW, &found_settings_);
        }
        found_settings_known_ = false;
        flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
    hung_up_ = false;
    if (!keep_input)
        queue_.Clear();
    emit Closed();
}

void Comm_Port::Lose_Device(int os_error)
{
    if (fd_ < 0)
        return;
    // Nothing more can come: every wait on the port ends now, rather than
    // each one polling a line that answers at once with nothing.
    hung_up_ = true;
    Close_Fd(true);
    Refuse(Refusal::Gone, os_error);
    emit Device_Gone();
}

void Comm_Port::Drain()
{
    if (fd_ < 0)
        return;
    char buffer[4096];
    for (;;) {
        const size_t unread = queue_.Size();
        if (unread >= Queue_Limit) {
            // Full: what else comes waits in the system's buffer (the device is
            // held back there) until the program reads.
            if (notifier_)
                notifier_->setEnabled(false);
            break;
        }
        const size_t room = std::min(sizeof buffer, Queue_Limit - unread);
        const ssize_t got = ::read(fd_, buffer, room);
        if (got > 0) {
            queue_.Append(buffer, static_cast<size_t>(got));
            if (static_cast<size_t>(got) < room)
                break; // a short read: the system's buffer is empty now
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // End of file (a hang-up: a pulled adapter, a pseudo-terminal whose
        // master closed) or a read error (EIO, ENXIO, ENODEV): the device
        // went away under us.
        Lose_Device(got < 0 ? errno : 0);
        break;
    }
}

void Comm_Port::Room_Made()
{
    if (notifier_ && !watch_held_ && !notifier_->isEnabled() && queue_.Size() < Queue_Limit)
        notifier_->setEnabled(true);
}

int Comm_Port::InBufferCount()
{
    Drain();
    return static_cast<int>(queue_.Size());
}

bool Comm_Port::Holds(int count)
{
    const size_t wanted = static_cast<size_t>(count < 0 ? 0 : count);
    if (queue_.Size() >= wanted)
        return true;
    Drain();
    return queue_.Size() >= wanted;
}

int Comm_Port::Clear_Input()
{
    // Read out and counted rather than flushed: the program keeps its place
    // in the stream, so it knows where the next frame starts.
    size_t cleared = 0;
    for (int pass = 0; pass < 4; ++pass) { // a device that never pauses cannot hold us here
        Drain();
        const size_t waiting = queue_.Clear();
        Room_Made();
        if (waiting == 0)
            break;
        cleared += waiting;
    }
    return static_cast<int>(std::min<size_t>(cleared, static_cast<size_t>(INT32_MAX)));
}

std::string Comm_Port::Take(int count)
{
    if (queue_.Size() < static_cast<size_t>(count < 0 ? 0 : count))
        Drain();
    std::string result = queue_.Take(count);
    Room_Made();
    return result;
}

std::string Comm_Port::Peek(int count)
{
    Drain();
    return queue_.Peek(count);
}

std::string Comm_Port::Input()
{
    Drain();
    std::string result = queue_.Take(input_len_ == 0 ? static_cast<int>(queue_.Size()) : input_len_);
    Room_Made();
    return result;
}

bool Comm_Port::Output(const std::string& bytes)
{
    if (fd_ < 0)
        return false;
    size_t written = 0;
    int waited_ms = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::write(fd_, bytes.data() + written, bytes.size() - written);
        if (put > 0) {
            written += static_cast<size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waited_ms < 2000) {
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, 10);
            waited_ms += 10;
            continue;
        }
        if (put < 0 && (errno == EIO || errno == ENXIO || errno == ENODEV))
            Lose_Device(errno);
        return false;
    }
    return true;
}

bool Comm_Port::Wait_For_Input(int ms)
{
    if (fd_ < 0)
        return false;
    // Bytes still in the system's buffer count as coming: the poll sees them
    // at once. One read fewer per wait matters in a byte-for-byte exchange.
    const size_t before = queue_.Size();
    if (!::Wait_Readable(fd_, ms))
        return false;
    Drain(); // a hang-up wakes the wait too: the read finds it
    return queue_.Size() > before;
}

void Comm_Port::On_Readable()
{
    const uint64_t seen = Bytes_Seen();
    Drain();
    emit Woken(Bytes_Seen() - seen);
    Raise_Receive_If_Due();
}

void Comm_Port::Hold_Watch(bool held)
{
    watch_held_ = held;
    if (!held)
        Room_Made();
    else if (notifier_)
        notifier_->setEnabled(false);
}

void Comm_Port::Raise_Waiting() { Raise_Receive_If_Due(queue_.Size()); }

void Comm_Port::Raise_Receive_If_Due(size_t at_once)
{
    const uint64_t start = queue_.Taken();
    for (;;) {
        if (raising_ || fd_ < 0 || r_threshold_ <= 0)
            return;
        const int waiting = static_cast<int>(queue_.Size());
        if (waiting < r_threshold_)
            return;
        raising_ = true;
        comm_event_ = Event_Receive;
        const uint64_t consumed_before = queue_.Taken();
        emit OnComm();
        raising_ = false;
        // Bytes that came while the handler ran raise no notification of
        // their own; look again when the handler took its share (a handler
        // that took nothing waits for new bytes instead of spinning).
        const int left = fd_ >= 0 ? static_cast<int>(queue_.Size()) : 0;
        if (left < r_threshold_ || queue_.Taken() == consumed_before)
            return;
        if (queue_.Taken() - start < at_once)
            continue;
        if (!recheck_posted_) {
            recheck_posted_ = true;
            QTimer::singleShot(0, this, [this] {
                recheck_posted_ = false;
                Drain();
                Raise_Receive_If_Due();
            });
        }
        return;
    }
}

void Comm_Port::Refuse(Refusal why, int os_error)
{
    refusal_ = why;
    refusal_errno_ = os_error;
}

QString Comm_Port::Refusal_Text() const
{
    const QString path = QString::fromStdString(open_path_.empty() ? Device_Path() : open_path_);
    const QString port = QStringLiteral("COM%1").arg(comm_port_);
    switch (refusal_) {
    case Refusal::None:
        return QString();
    case Refusal::Missing:
        return path.isEmpty() ? QStringLiteral("%1 has no device").arg(port)
                              : QStringLiteral("%1 (%2) does not exist").arg(port, path);
    case Refusal::Not_Permitted:
        return QStringLiteral("%1 (%2) may not be opened: add your user to the dialout group").arg(port, path);
    case Refusal::In_Use:
        return QStringLiteral("%1 (%2) is in use by another program").arg(port, path);
    case Refusal::Not_A_Port:
        return QStringLiteral("%1 (%2) is not a serial port").arg(port, path);
    case Refusal::Bad_Settings:
        return QStringLiteral("the settings are not valid for %1").arg(port);
    case Refusal::Bad_Port_Number:
        return QStringLiteral("no such port number");
    case Refusal::Io_Error:
        return QStringLiteral("%1 (%2): %3").arg(port, path, QString::fromLocal8Bit(std::strerror(refusal_errno_)));
    case Refusal::Gone:
        return QStringLiteral("%1 (%2) went away: unplugged, or the line hung up").arg(port, path);
    }
    return QString();
}
