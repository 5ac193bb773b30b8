/*
 * Adds one entry to Painted for each paint event sent to a widget of the given window, using an
 * event filter on the whole application, so the application object must exist before and outlive
 * it.
 */
#pragma once
// Counts the paintings of every widget of one window, by class and name.
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QWidget>

class Window_Paints : public QObject {
public:
    explicit Window_Paints(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~Window_Paints() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == window_)
            Painted << watched->metaObject()->className() + QStringLiteral(" ") + watched->objectName();
        // False lets the event go on to its widget.
        return false;
    }
    QStringList Painted;

private:
    QWidget* window_;
};
