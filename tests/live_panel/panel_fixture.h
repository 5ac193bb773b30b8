#pragma once
// A stand-in for the tuning screen as the panel meets it: the analog column,
// the graph area and the side panel placed as the screen's load places them,
// a panel on them, and the shared state the panel reads reset around each test.
#include <array>
#include <memory>
#include <ostream>
#include <gtest/gtest.h>
#include <QLabel>
#include <QWidget>

#include "ecu/ecu_frame.h"
#include "live_panel/live_panel.h"
#include "platform/picture_box.h"
#include "support/frame_builder.h"

// Failure messages show texts as text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

struct Panel_Screen {
    // A screen of `width` x `height` pixels, laid out as the tuning screen's load does.
    Panel_Screen(int width, int height);
    ~Panel_Screen();

    QWidget Screen;
    QWidget* Label42 = nullptr;
    QWidget* pic_Back = nullptr;
    QWidget* Ignition_Graph = nullptr;
    Picture_Box* pic_Panel = nullptr;
    std::array<QLabel*, 9> Label26{};
    std::array<QLabel*, 9> Analog{};
    Panel_Context Context;
    int Page_Caption_Calls = 0;
    int Ramp_Stops = 0;
    std::unique_ptr<Live_Panel> Panel;
};

// Setup values of a four-cylinder fuel chip as a connection reads them.
void Set_Typical_Setup();
// Every shared value the panel reads back to its start value.
void Reset_Panel_Globals();

class Panel_Test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the frame the last one received, then runs one tick.
    void Tick(const Frame_Builder& frame);
    QString Row(int k) const;
    QString Caption(int k) const;

    std::unique_ptr<Panel_Screen> screen;
    Live_Panel* panel = nullptr;
};
