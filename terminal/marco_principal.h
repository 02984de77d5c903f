#pragma once

#include "base/component.h"

#include <QMainWindow>

// The program's main frame: the window that holds the terminal's forms.
class TfZULTMENU : public QMainWindow, public plat::Component
{
    Q_OBJECT

public:
    explicit TfZULTMENU(plat::Component *owner);
};

// The application's title, shown by the task bar and by the main frame.
QString TituloAplicacion();
