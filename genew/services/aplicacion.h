#pragma once

#include <QApplication>

// The program's application object. Every event, timer and queued slot is delivered through
// notify(), which catches whatever the receiver throws and hands it, with the receiver as its
// sender, to the global exception handler (plat::reportUnhandled): no exception crosses the
// event loop, and the loop goes on.
class AplicacionPrograma : public QApplication
{
    Q_OBJECT

public:
    AplicacionPrograma(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// Makes the services form's GestionExcepciones the global exception handler, for every failure
// that reaches the event loop (through AplicacionPrograma::notify and plat::guarded). The
// services form calls it at the end of its creation. While the services form does not exist
// the failure is shown through the presenter, as before the handler was installed.
void InstalarGestionExcepciones();
