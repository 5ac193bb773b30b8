#include "transfer/read_window.h"

#include "platform/text_file.h"

Read_Window::Read_Window(const Look& look, const Read_Plan& plan) : Transfer_Window(look), plan_(plan) {}

Transfer_Window::Outcome Read_Window::Run_Transfer()
{
    Start_Progress();
    if (const Outcome taken = Take_Port(); taken != Outcome::None)
        return taken;
    // On the window's own port: a letter written just before the main port
    // closes may never reach the line.
    Send_Own(plan_.Letter);
    // The answer to the letter, whatever it holds, and the frames still on their way.
    if (!Wait_For_Quiet_Line()) {
        if (Line_Cut()) {
            // The ECU may have taken the letter: all of it is still to come.
            Interrupt_Read(plan_.Length + 1);
            return Outcome::Interrupted;
        }
        Fail(QStringLiteral("The Engine Control Unit did not start the %1 (its frames never stopped).").arg(plan_.Action),
             true);
        return Outcome::Failed;
    }
    Byte_Count = 0;
    Data_Phase = true;
    Start_Exchange(plan_.Length + 1);
    Ask(".");
    const Outcome outcome = Transfer_Loop([this] { return Byte_Count > plan_.Length; });
    if (outcome == Outcome::Interrupted) {
        Interrupt_Read(Answers_Left());
        return Outcome::Interrupted;
    }
    if (outcome == Outcome::Failed) {
        // What came is not the whole of it, or not only it: no file is
        // written, and one there already keeps what it held.
        Fail(QStringLiteral("The Engine Control Unit stopped answering the %1 part way: %2. Nothing was written to %3.")
                 .arg(plan_.Action, Fault_Reason(), Transfer_File),
             true);
        return Outcome::Failed;
    }
    Give_Back_After_Read();
    if (plan_.Zero_Count_After)
        Byte_Count = 0;

    const QString failure = Write_Byte_Lines_File(Transfer_File, plan_.Buffer + 1, static_cast<size_t>(plan_.Length));
    Hide_Progress();
    if (!failure.isEmpty()) {
        Fail(QStringLiteral("The %1 %2 could not be written: %3").arg(plan_.File_Kind, Transfer_File, failure), false);
        return Outcome::Failed;
    }
    return Outcome::Completed;
}

void Read_Window::Data_Step(uint8_t byte)
{
    plan_.Buffer[Byte_Count] = byte;
    // The answer first: the ECU sends the next character while the progress is drawn.
    Ask_Next_Char();
    Set_Progress(Percent(Byte_Count, plan_.Length));
}

void Read_Window::Answer_Missing() { Ask_Again(); }
