#pragma once

#include "base/component.h"

#include <QWidget>

#include <functional>

class TOKTDatabase;

// The progress window of long operations. The listings build it, name it with the prefix
// "fGENEPROG", and install its maker with InstalarFabricaVentanaProgreso; the services form
// opens, updates and closes it through this interface.
class VentanaProgreso
{
public:
    virtual ~VentanaProgreso() = default;
    // Shows the progress text, sizing the window to it.
    virtual void SetTextoProgreso(const QString &Texto) = 0;
};
using FabricaVentanaProgreso = std::function<VentanaProgreso *(plat::Component &owner)>;
// Installs the maker of progress windows (nullptr for none: progress is then not shown).
void InstalarFabricaVentanaProgreso(FabricaVentanaProgreso fabrica);

// The hidden services form: one instance, named "fGENEINIC" and owned by the application
// object, created at start-up and kept for the run. It owns the database connections, shows
// every message of the framework and keeps the silent mode of the running process.
//
// Silent mode: while GradoSilencioProceso is exactly "Silenciosa", the message routines of the
// common set collect their texts in MensajeProceso (each after CR LF) instead of showing them,
// questions take their default answer and prompts keep their value. Mensaje itself always shows.
class TfGENEINIC : public QWidget, public plat::Component
{
    Q_OBJECT

public:
    // The one instance: throws plat::Error when one exists already.
    explicit TfGENEINIC(plat::Component *owner);
    ~TfGENEINIC() override;

    // Creates the instance as a component of the application object; Destruir frees it (for
    // the start-up and for tests).
    static TfGENEINIC &Crear();
    static void Destruir();
    static TfGENEINIC *Instancia() { return s_instancia; }

    // The connections, in this component order: the active company's database (the model
    // database until a company is activated), the general database, and a second company's.
    TOKTDatabase *const Database;
    TOKTDatabase *const DatabaseGeneral;
    TOKTDatabase *const DatabaseAlt;

    QString GradoSilencioProceso; // "Silenciosa" switches the silent mode on
    QString MensajeProceso;       // the messages collected in the silent mode

    // The framework's message box. Tipo: "I" information, "A" warning, "E" fatal error (the
    // application is asked to end once it is closed; the caller's code still runs), "C" yes/no
    // question (Respuesta becomes "SI" or "NO"; ValorDefecto "SI" puts the focus on yes), "P"
    // prompt (starts from Respuesta, "Password" for a hidden entry that starts empty; Respuesta
    // becomes the accepted text, or empty when cancelled). A Texto holding "TRADUCIR:" loses its
    // first ten characters and has known English engine texts put into Spanish.
    void Mensaje(const QString &Tipo, const QString &Texto, QString &Respuesta,
                 const QString &ValorDefecto);
    // Drives the progress window: "ON" opens it with the caption Titulo and the text Mensaje,
    // "OFF" closes it, the empty text updates its text. Pending window messages are processed
    // before it returns. Valor is not used.
    void MensajeProgreso(const QString &Funcion, const QString &Titulo, const QString &Valor,
                         const QString &Mensaje);
    // Sets the degree of silence and empties the collected messages; Opciones is not used.
    void SetGradoSilencioProceso(const QString &Grado, const QString &Opciones = QString());
    bool EnModoSilencioso() const;

    // A fatal error asked the application to end (it ends when control reaches the event loop).
    bool TerminacionSolicitada() const { return m_terminacionSolicitada; }

private:
    void SolicitarTerminacion();

    static TfGENEINIC *s_instancia;
    bool m_terminacionSolicitada = false;
};

// The services form; throws plat::FatalError when it has not been created.
TfGENEINIC &fGENEINIC();

// Creates the services form for the life of the guard (tests, tools that run without the
// program's start-up).
class AmbitoGENEINIC
{
public:
    AmbitoGENEINIC() { TfGENEINIC::Crear(); }
    ~AmbitoGENEINIC() { TfGENEINIC::Destruir(); }
    AmbitoGENEINIC(const AmbitoGENEINIC &) = delete;
    AmbitoGENEINIC &operator=(const AmbitoGENEINIC &) = delete;
    TfGENEINIC *operator->() const { return &fGENEINIC(); }
};
