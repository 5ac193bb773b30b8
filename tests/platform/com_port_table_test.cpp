/*
 * Checks how COM numbers become device paths and which device files count as serial port
 * candidates. Com_Port_Setup supplies the number-to-path entries, and a value stored after that
 * shows once Refresh_Com_Port_Table has run.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/com_port_table.h"
#include "platform/settings_store.h"
#include "support/com_ports.h"

TEST(Com_Port_Table, SettingsNameTheDevicesAndEmptyMeansNone)
{
    Com_Port_Setup ports({{3, "/dev/pts/77"}, {15, "/dev/ttyS4"}});
    EXPECT_EQ(Com_Port_Device(3), "/dev/pts/77");
    EXPECT_EQ(Com_Port_Device(15), "/dev/ttyS4");
    EXPECT_EQ(Com_Port_Device(1), "");
    EXPECT_EQ(Com_Port_Device(0), "");
    EXPECT_EQ(Com_Port_Device(16), "");
}

TEST(Com_Port_Table, AStoredPathHoldingANulNamesNoDevice)
{
    Com_Port_Setup ports({{2, "/dev/pts/77"}});
    // Read as a C string this path would end at the NUL and pass for /dev/pts/77; the whole text
    // must be refused.
    ASSERT_TRUE(Save_Setting(QStringLiteral("Ostrevane"), QStringLiteral("Ports"), QStringLiteral("COM2"),
                             QStringLiteral("/dev/pts/77") + QChar(0) + QStringLiteral("x")));
    Refresh_Com_Port_Table();
    EXPECT_EQ(Com_Port_Device(2), "");
}

TEST(Com_Port_Table, CandidatesAreUsbThenAcmInNumericOrder)
{
    QTemporaryDir dev;
    for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyUSB0", "ttyS0", "ttyACM1", "ttyUSBx"})
        QFile(dev.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly);
    const std::vector<std::string> found = Serial_Device_Candidates(dev.path().toStdString());
    const std::string base = dev.path().toStdString() + "/";
    // Sorted as text, ttyUSB10 would come before ttyUSB2. ttyS0 and the numberless ttyUSBx are
    // left out.
    EXPECT_EQ(found, (std::vector<std::string>{base + "ttyUSB0", base + "ttyUSB2", base + "ttyUSB10", base + "ttyACM0",
                                               base + "ttyACM1"}));
}
