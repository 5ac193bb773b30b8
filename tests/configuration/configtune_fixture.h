#pragma once
// The configuration screen opened on a connected Test_Ecu, and what its
// editors show.
#include <QTabWidget>

#include "configuration/frm_configtune.h"
#include "controls/key_cust.h"
#include "controls/key_desc.h"
#include "map_screens/tuner_ramp_fixture.h"

class Configtune_Fixture : public Tuner_Ramp_Fixture {
protected:
    void TearDown() override
    {
        Screen().Unload();
        Tuner_Ramp_Fixture::TearDown();
    }

    static frm_Configtune& Screen() { return frm_Configtune::Instance(); }

    // F5, as the user opens the screen; waits until its tabs show.
    static void Press_F5()
    {
        QTest::keyClick(&Main_Window(), Qt::Key_F5);
        ASSERT_TRUE(Run_Until([] { return Screen().Is_Loaded() && Screen().SSTab->isVisible(); }, 10000));
        Run_For(50);
    }

    // The text an editor shows.
    static QString Shown(const QString& editor)
    {
        if (key_Cust* numeric = Screen().Numeric(editor))
            return numeric->var_txt();
        if (Key_Desc* list = Screen().List(editor))
            return list->var_txt();
        return QStringLiteral("(no editor)");
    }
    static QString Shown(const char* editor) { return Shown(QString::fromLatin1(editor)); }
};
