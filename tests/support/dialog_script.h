#pragma once
// Answers the program's message boxes and file dialogs from a script and
// records every one, so tests never block and can assert what the user saw.
#include <deque>
#include <functional>
#include <string>
#include <vector>
#include <QString>

#include "platform/dialogs.h"

class Dialog_Script {
public:
    Dialog_Script();  // becomes the active script
    ~Dialog_Script(); // the previous script (or the default one) is active again

    // Answers for the next boxes, in order. With none queued a box gets its
    // first button (OK, Yes, Abort or Retry).
    void Answer(Box_Result result);
    // Runs once while the next box is open, before it is answered: what the
    // user does while a modal box is up (the program's events still run).
    void While_Next_Box_Open(std::function<void()> action) { box_action_ = std::move(action); }
    // Paths for the next file dialogs, in order; with none queued a dialog is cancelled.
    void Answer_File(const QString& path);

    const std::vector<Box_Request>& Boxes() const { return boxes_; }
    const std::vector<File_Dialog_Request>& File_Dialogs() const { return file_dialogs_; }
    int Beeps() const { return beeps_; }
    // Every box so far as "title: text | ...", for a failing test's message.
    std::string Box_Texts() const;
    void Clear();

    // The script that test binaries run under when no test made its own.
    static void Install_Default();
    static void Remove_Default();

private:
    Box_Result On_Box(const Box_Request& request);
    QString On_File(const File_Dialog_Request& request);

    Dialog_Script* previous_ = nullptr;
    std::deque<Box_Result> answers_;
    std::function<void()> box_action_;
    std::deque<QString> file_answers_;
    std::vector<Box_Request> boxes_;
    std::vector<File_Dialog_Request> file_dialogs_;
    int beeps_ = 0;
};
