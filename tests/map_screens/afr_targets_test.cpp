// The air-fuel ratio targets: the keys of the edit mode write the settings
// store as the program always wrote it, the values are read back (also after
// the screen is opened again) and drawn as eight points over the fuel graph,
// on the scale of the lambda type that the fuel chip's configuration names.
#include <algorithm>
#include <QFile>

#include "ecu/conversions.h"
#include "map_screens/afr_targets.h"
#include "map_screens/tuner_fixture.h"
#include "platform/numeric.h"
#include "platform/settings_store.h"
#include "support/file_size_limit.h"

namespace {

class Afr_Targets_Test : public Tuner_Fixture {
protected:
    void SetUp() override
    {
        Tuner_Fixture::SetUp();
        QFile::remove(Settings_File(Afr_Target_Application()));
    }
    void TearDown() override
    {
        QFile::remove(Settings_File(Afr_Target_Application()));
        Tuner_Fixture::TearDown();
    }
    static QString Stored(int page, int point)
    {
        return Get_Setting(Afr_Target_Application(), Afr_Key_Text(page), Afr_Key_Text(point), QStringLiteral("none"));
    }
    // The fuel chip's configuration byte that names the lambda sensor type.
    static void Set_Lambda_Byte(Test_Ecu& ecu, uint8_t value) { ecu.Set_Cell(Ecu_Chip::Fuel, 63, 9, value); }
    // Connected to a fuel chip whose configuration names the sensor type
    // (1: narrow band, table 0..46).
    void Connect_With_Lambda(Test_Ecu& ecu, uint8_t type = 1)
    {
        Set_Lambda_Byte(ecu, type);
        Connect(ecu);
        ASSERT_EQ(Current_Lambda.Lambda_Index, type);
    }
    static std::string Settings_Content()
    {
        QFile file(Settings_File(Afr_Target_Application()));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "missing";
    }
};

} // namespace

TEST_F(Afr_Targets_Test, UpStoresThePointOfThePageOrOfThePagesTheRangeModeChanges)
{
    Test_Ecu ecu;
    Connect_With_Lambda(ecu);
    Show(ecu, 4, 3);
    Press(Qt::Key_V);
    ASSERT_TRUE(Tuner().Afr_Edit_Mode);
    EXPECT_FALSE(Tuner().pic_INJ_AFR->isHidden());
    Press(Qt::Key_Up);
    EXPECT_EQ(Stored(4, 1), QStringLiteral(" 1"));
    EXPECT_EQ(Stored(5, 1), QStringLiteral("none"));
    EXPECT_EQ(ecu.Received(), ""); // targets never go to the ECU

    // Range mode '2': pages 4 to 7, whatever they held.
    Save_Afr_Target(4, 3, 10);
    Save_Afr_Target(6, 3, 40);
    Show(ecu, 4, 3, '2');
    Press(Qt::Key_Right);
    Press(Qt::Key_Right);
    Press(Qt::Key_Up);
    for (int page : {4, 5, 6, 7})
        EXPECT_EQ(Stored(page, 3), QStringLiteral(" 11")) << page;
    EXPECT_EQ(Stored(8, 3), QStringLiteral("none"));

    // Range mode '1' from a page above row 26 writes nothing.
    Show(ecu, 30, 3, '1');
    Press(Qt::Key_Up);
    EXPECT_EQ(Stored(30, 3), QStringLiteral("none"));

    // Ctrl does not stop the target keys; V leaves the mode.
    Show(ecu, 4, 3, '0');
    Press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Stored(4, 3), QStringLiteral(" 12"));
    Press(Qt::Key_V);
    EXPECT_FALSE(Tuner().Afr_Edit_Mode);
    EXPECT_TRUE(Tuner().pic_INJ_AFR->isHidden());
    EXPECT_EQ(Tuner().lbl_INJ_0->text(), QStringLiteral("0"));
}

TEST_F(Afr_Targets_Test, PointsAndStepsStayWithinTheirRanges)
{
    Test_Ecu ecu;
    Connect_With_Lambda(ecu);
    Show(ecu, 4, 3);
    Press(Qt::Key_V);
    Press(Qt::Key_Left);
    EXPECT_EQ(Tuner().Afr_Point, 1);
    for (int i = 0; i < 8; ++i)
        Press(Qt::Key_Right);
    EXPECT_EQ(Tuner().Afr_Point, 8);

    Save_Afr_Target(4, 8, 46 - 3);
    Press(Qt::Key_Insert);
    EXPECT_EQ(Stored(4, 8), QStringLiteral(" 46"));
    Save_Afr_Target(4, 8, 2);
    Press(Qt::Key_Delete);
    EXPECT_EQ(Stored(4, 8), QStringLiteral(" 0"));
    Press(Qt::Key_Down);
    EXPECT_EQ(Stored(4, 8), QStringLiteral(" 0"));
    Press(Qt::Key_Escape); // leaves the mode, not the screen
    EXPECT_FALSE(Tuner().Afr_Edit_Mode);
    EXPECT_TRUE(Tuner().Is_Loaded());
}

TEST_F(Afr_Targets_Test, DamagedOrTooLargeValuesAreReadSafely)
{
    Current_Lambda = Get_Lambda_Type(1);
    const QString app = Afr_Target_Application();
    Save_Setting(app, QStringLiteral(" 4"), QStringLiteral(" 1"), QStringLiteral("12x"));
    Save_Setting(app, QStringLiteral(" 4"), QStringLiteral(" 2"), QStringLiteral(" 300"));
    Save_Setting(app, QStringLiteral(" 4"), QStringLiteral(" 3"), QStringLiteral("-7"));
    Save_Setting(app, QStringLiteral(" 4"), QStringLiteral(" 4"), QStringLiteral(" 12"));
    EXPECT_EQ(Get_Afr_Target(4, 1), 0);
    EXPECT_EQ(Get_Afr_Target(4, 2), 46);
    EXPECT_EQ(Get_Afr_Target(4, 3), 0);
    EXPECT_EQ(Get_Afr_Target(4, 4), 12);
    EXPECT_EQ(Get_Afr_Target(4, 5), 0); // missing
    // Without a sensor type every target reads 0 and shows the ratio 0.
    Current_Lambda = Lambda_Type{};
    EXPECT_EQ(Get_Afr_Target(4, 4), 0);
    EXPECT_EQ(Afr_Target_Ratio(Get_Afr_Target(4, 4)), 0.0f);
}

TEST_F(Afr_Targets_Test, StoredTargetsAreDrawnOverTheFuelGraphAfterARestart)
{
    {
        Test_Ecu ecu;
        Connect_With_Lambda(ecu);
        Show(ecu, 6, 3);
        Press(Qt::Key_V);
        for (int i = 0; i < 3; ++i)
            Press(Qt::Key_Up); // point 1: 3
        Press(Qt::Key_Right);
        for (int i = 0; i < 4; ++i)
            Press(Qt::Key_Insert); // point 2: 20
        Press(Qt::Key_Escape);
        // The program ends.
        Tuner().Unload();
        Tuner().Reset_Window_State();
        Program_Fixture::TearDown();
    }

    // Started again: the targets come from the store.
    Test_Ecu ecu;
    Connect_With_Lambda(ecu);
    Show(ecu, 6, 3);
    Press(Qt::Key_V);
    Wait_For_Frame(ecu);

    frm_Tuner& t = Tuner();
    const int margin = t.pic_afr_point[1]->height() + t.lbl_afr_val[1]->height();
    const int h = t.pic_INJ_AFR->height() - 2 * margin;
    const float step = static_cast<float>(h) / 46.0f;
    const double w = t.pic_INJ_AFR->width() / 8.0;
    const int targets[] = {0, 3, 20, 0, 0, 0, 0, 0, 0};
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(t.pic_afr_point[static_cast<size_t>(i)]->x(), Round_To<int>(w * i - w / 2 - 5)) << i;
        EXPECT_EQ(t.pic_afr_point[static_cast<size_t>(i)]->y(), Round_To<int>(h - (step * targets[i] - margin))) << i;
        EXPECT_EQ(t.lbl_afr_val[static_cast<size_t>(i)]->text(), Number_Text(Afr_From_Lambda(targets[i], -1))) << i;
    }
    EXPECT_LT(t.pic_afr_point[2]->y(), t.pic_afr_point[1]->y()); // a larger target is higher
    EXPECT_EQ(t.pic_INJ_AFR->ln_afr[1].p2(), QPointF(t.pic_afr_point[2]->x() + 5, t.pic_afr_point[2]->y() + 5));
    // The selected point is red, the read-out its ratio.
    EXPECT_EQ(t.pic_afr_point[1]->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(t.lbl_Inj_Value->text(), Number_Text(Afr_From_Lambda(3, -1)) + QStringLiteral(":1"));
    Press(Qt::Key_Right);
    Wait_For_Frame(ecu);
    EXPECT_EQ(t.pic_afr_point[1]->palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_EQ(t.lbl_Inj_Value->text(), Number_Text(Afr_From_Lambda(20, -1)) + QStringLiteral(":1"));
}

TEST_F(Afr_Targets_Test, AnInvertedSensorReadsItsTableFromTheFarEnd)
{
    Test_Ecu ecu;
    Connect_With_Lambda(ecu, 2); // inverted, table 0..255
    ASSERT_TRUE(Current_Lambda.Lambda_Inverted);
    Show(ecu, 4, 3);
    Press(Qt::Key_V);
    EXPECT_EQ(Tuner().lbl_INJ_0->text(), Number_Text(Afr_From_Lambda(255, -1)));
    EXPECT_EQ(Tuner().lbl_INJ_Max->text(), Number_Text(Afr_From_Lambda(0, -1)));
    Wait_For_Frame(ecu);
    EXPECT_EQ(Tuner().lbl_afr_val[1]->text(), Number_Text(Afr_From_Lambda(255, -1)));
}

TEST_F(Afr_Targets_Test, TheOverlayFollowsTheStoreAndAFailedSaveIsReported)
{
    Test_Ecu ecu;
    Connect_With_Lambda(ecu);
    Save_Afr_Target(6, 1, 10);
    Save_Afr_Target(8, 1, 30);
    Show(ecu, 6, 3);
    Press(Qt::Key_V);
    Wait_For_Frame(ecu);
    auto shown = [] { return Tuner().lbl_afr_val[1]->text(); };
    auto ratio = [](int target) { return Number_Text(Afr_From_Lambda(static_cast<uint8_t>(target), -1)); };
    EXPECT_EQ(shown(), ratio(10));

    // A step shows with the next frame; another page shows its own targets.
    Press(Qt::Key_Up);
    Wait_For_Frame(ecu);
    EXPECT_EQ(shown(), ratio(11));
    Show(ecu, 8, 3);
    EXPECT_EQ(shown(), ratio(30));
    EXPECT_EQ(Tuner().lbl_Inj_Value->text(), ratio(30) + QStringLiteral(":1"));

    // The disk is full: the user is told, and the target stays as stored
    // and as drawn.
    {
        File_Size_Limit full(1);
        Press(Qt::Key_Up);
    }
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].Title, QStringLiteral("Settings Not Saved"));
    EXPECT_TRUE(script.Boxes()[0].Text.contains(Settings_File(Afr_Target_Application())))
        << script.Boxes()[0].Text.toStdString();
    EXPECT_EQ(Stored(8, 1), QStringLiteral(" 30"));
    Wait_For_Frame(ecu);
    EXPECT_EQ(shown(), ratio(30));
    EXPECT_TRUE(Tuner().Afr_Edit_Mode);
}

TEST_F(Afr_Targets_Test, TheScaleIsTheTypeTheFuelChipNamesAndWithoutOneTheKeysStoreNothing)
{
    Test_Ecu ecu;
    Connect(ecu); // byte 41 is 0: no type
    ASSERT_EQ(Current_Lambda.Lambda_Index, 0);
    const int32_t stored[] = {0, 0, 10, 30, 46, 50, 100, 255}; // points 1-7
    for (int i = 1; i <= 7; ++i)
        Save_Afr_Target(4, i, stored[i]);
    Show(ecu, 4, 3);
    Press(Qt::Key_V);
    for (int i = 1; i < 8; ++i)
        Press(Qt::Key_Right); // point 8 is the one the keys step

    // The user changes the type on the ECU and looks at its configuration page.
    const struct {
        const char* Name;
        uint8_t Byte;
        int32_t Index; // the type taken, 0 for none
    } cases[] = {
        {"none at the connection", 0, 0},
        {"narrow band: 50 reads as its last index 46", 1, 1},
        {"LSU4 1 V: a longer table, 50 reads as stored", 4, 4},
        {"Innovate: inverted", 2, 2},
        {"WBo2: as long as Innovate, other ratios", 3, 3},
        {"LSU4 2 V", 5, 5},
        {"a value no type has", 6, 0},
        {"the largest byte", 255, 0},
        {"a type again", 4, 4},
        {"0 after a type", 0, 0},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Set_Lambda_Byte(ecu, c.Byte);
        if (!first)
            Show(ecu, 62, 0);
        first = false;
        ASSERT_EQ(Current_Lambda.Lambda_Index, c.Index);
        Show(ecu, 4, 3);

        // Drawn with the type's own table, read from its far end when inverted.
        const Lambda_Type type = Get_Lambda_Type(c.Index);
        const int32_t last = type.Lambda_Last;
        auto ratio = [&](int32_t k) {
            return Number_Text(Afr_From_Lambda(static_cast<uint8_t>(type.Lambda_Inverted ? last - k : k), c.Index));
        };
        frm_Tuner& t = Tuner();
        EXPECT_EQ(t.lbl_INJ_0->text(), ratio(0));
        EXPECT_EQ(t.lbl_INJ_Max->text(), ratio(last));
        const int margin = t.pic_afr_point[1]->height() + t.lbl_afr_val[1]->height();
        const int h = t.pic_INJ_AFR->height() - 2 * margin;
        const float step = last > 0 ? static_cast<float>(h) / static_cast<float>(last) : 0.0f;
        for (int i = 1; i <= 7; ++i) {
            const int32_t k = std::min(stored[i], last);
            EXPECT_EQ(t.pic_afr_point[static_cast<size_t>(i)]->y(), Round_To<int>(h - (step * k - margin))) << i;
            EXPECT_EQ(t.lbl_afr_val[static_cast<size_t>(i)]->text(), ratio(k)) << i;
        }

        // A known type: a key steps the target. None: every target key
        // leaves the store as it was, and none reaches the ECU.
        Save_Afr_Target(4, 8, 45);
        const std::string before = Settings_Content();
        if (c.Index != 0) {
            Press(Qt::Key_Up);
            EXPECT_EQ(Stored(4, 8), QStringLiteral(" 46"));
        } else {
            for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Insert, Qt::Key_Delete})
                Press(key);
            EXPECT_EQ(Settings_Content(), before);
        }
        EXPECT_EQ(ecu.Received(), "");
        EXPECT_TRUE(t.Afr_Edit_Mode);
    }
}
