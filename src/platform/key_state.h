#pragma once
// The polled key state: an application-wide event filter records which keys
// are held. Auto-repeat is ignored, and every key reads as up while the
// program is not the active application.
#include <QObject>

class QWidget;

class Key_State : public QObject {
    Q_OBJECT
public:
    // Installs the filter on the application once; later calls do nothing.
    static void Install();
    // qt_key is a Qt::Key value (letters as Qt::Key_A .. Qt::Key_Z, Qt::Key_Control, ...).
    static bool Is_Down(int qt_key);
    static void Release_All();
    static QWidget* Active_Window();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit Key_State(QObject* parent);
};
