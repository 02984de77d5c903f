#pragma once

#include "base/component.h"
#include "base/datetime.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <optional>

class QPushButton;
namespace plat {
class Edit;
class SpeedButton;
namespace sql {
class Connection;
} // namespace sql
} // namespace plat

// "Responsabilidad Documental" (TfGENERESP): who registered, carried out and approved one
// record, each with a date, kept in RESPDOC (company database) under the record's table name and
// key text. CONFRESP says per table which of the six items are asked for
// (CamposSolicitados: one item a line, "RealizadoPor" and "AprobadoPor" optionally followed by
// ":" and the operator numbers allowed to sign as such).
//
// Signing rules, the same for the performer's and the approver's band:
// - a user signs only as his own operator (the OPERARIO row whose CodigoUsuario is his); a user
//   without one signs nothing;
// - with a list of operators for the band, only an operator of the list signs; a list whose
//   elements are not whole numbers authorises nobody (it is never read as "anyone");
// - a band signed by another operator is neither overwritten nor cleared by this user;
// - the performer and the approver are different operators.
// The registration (RegistradoPor, FechaRegistro) is stamped once, when the record gets its row;
// opening the dialog again only to look does not change it.

// The operators a band accepts: any when not restricted; otherwise only those listed.
struct OperariosAutorizados
{
    bool Restringida = false;
    QList<int> Codigos;
};
// Reads "3, 7" into a restricted list of 3 and 7; the empty text is an unrestricted one.
// Elements that are not whole numbers of an operator's range are left out.
OperariosAutorizados LeerOperariosAutorizados(const QString &Lista);
bool OperarioAutorizado(int Operario, const OperariosAutorizados &Lista);

class TfGENERESP : public QDialog, public plat::Component
{
    Q_OBJECT

public:
    enum class Banda { Realizacion, Aprobacion };

    // Reads the record's configuration and row from the company database Empresa for
    // Servicios().TablaResponsabilidadDocumental and ClaveResponsabilidadDocumental, stamps the
    // registration of a record that has no row yet, and prepares the dialog.
    TfGENERESP(plat::sql::Connection &Empresa, plat::Component *owner, QWidget *parent = nullptr);

    plat::Edit *RegistradoPor = nullptr;
    plat::Edit *FechaRegistro = nullptr;
    plat::Edit *RealizadoPor = nullptr;
    plat::Edit *FechaRealizacion = nullptr;
    plat::Edit *AprobadoPor = nullptr;
    plat::Edit *FechaAprobacion = nullptr;
    plat::SpeedButton *pbAsignar_RealizadoPor = nullptr;
    plat::SpeedButton *pbCancelar_RealizadoPor = nullptr;
    plat::SpeedButton *pbAsignar_AprobadoPor = nullptr;
    plat::SpeedButton *pbCancelar_AprobadoPor = nullptr;
    QPushButton *pbGrabar = nullptr;
    QPushButton *pbCancelar = nullptr;

    QStringList ListaCamposSolicitados;
    OperariosAutorizados OperariosPorDefectoRealizadoPor;
    OperariosAutorizados OperariosPorDefectoAprobadoPor;
    // Whether the dialog is to be shown: some item other than the registration is asked for.
    bool MostrarResponsabilidadDocumental = false;

    // The row as it stands in the dialog (0 for no operator and for no date).
    struct Fila
    {
        int RegistradoPor = 0;
        plat::DateTime FechaRegistro;
        int RealizadoPor = 0;
        plat::DateTime FechaRealizacion;
        int AprobadoPor = 0;
        plat::DateTime FechaAprobacion;
    };
    const Fila &Valores() const { return m_fila; }
    // The signed-on user's operator; none when he has no OPERARIO row.
    std::optional<int> OperarioUsuario() const { return m_operarioUsuario; }

    Q_INVOKABLE void pbAsignar_RealizadoPorClick() { Asignar(Banda::Realizacion); }
    Q_INVOKABLE void pbCancelar_RealizadoPorClick() { Desasignar(Banda::Realizacion); }
    Q_INVOKABLE void pbAsignar_AprobadoPorClick() { Asignar(Banda::Aprobacion); }
    Q_INVOKABLE void pbCancelar_AprobadoPorClick() { Desasignar(Banda::Aprobacion); }
    // Checks the signatures and stores the row; the dialog closes when stored or when the
    // store failed (warned), and stays open when a check fails.
    Q_INVOKABLE void pbGrabarClick();
    Q_INVOKABLE void pbCancelarClick();

    // The signatures' check for one band, or for the whole record (std::nullopt), which also
    // clears a requested date whose requested operator is 0. False (warned) when an operator is
    // not authorised for his band, or the performer is also the approver.
    bool ValidarResponsables(std::optional<Banda> BandaValidada);

    void Asignar(Banda Cual);
    void Desasignar(Banda Cual);

protected:
    void done(int r) override;

private:
    bool Solicitado(const QString &Item) const { return ListaCamposSolicitados.contains(Item); }
    void LeerConfiguracion();
    void LeerOperarioUsuario();
    // Finds the record's row under its key or its key followed by "|"; false when none.
    bool LocalizarResponsabilidad();
    void RegistrarResponsabilidad();
    void PrepararControles();
    void MostrarValores();
    QString NombreOperario(int Codigo) const;
    bool GrabarFila();

    plat::sql::Connection &m_empresa;
    QString m_tabla;
    QString m_clave;
    QString m_claveFila; // the key form the row is stored under
    bool m_filaNueva = true;
    Fila m_fila;
    Fila m_leida; // as read, for the check that nobody changed the row meanwhile
    std::optional<int> m_operarioUsuario;
};

// Creates the dialog for the record that Servicios().TablaResponsabilidadDocumental and
// ClaveResponsabilidadDocumental name on the current company's database, shows it modally
// when it asks to be shown, and frees it. Nothing without a services form.
void ResponsabilidadDocumental();
// Installs ResponsabilidadDocumental behind FormulariosDocumentos(). Called by the start-up.
void InstalarResponsabilidadDocumental();
