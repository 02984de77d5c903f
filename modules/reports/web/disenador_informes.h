#pragma once

#include "reports/definicion_informe.h"

#include "base/component.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>

class NavegadorIncrustado;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class TPaginaFormatoInforme;

// "Configuración de Informes Personalizados" (fGENECINF): the designer of the custom reports
// kept in FILTRO (almacen_informes.h). One report is open at a time, named in the read-only name
// box; its state is the seven lists of the "Configuración" page, the "Formato" page and the
// access settings. Every change builds the report's SQL again (ConstruirSentenciaSQL), shows it
// coloured below the pages and rebuilds the format page's columns when the text changed.
//
// Files: disenador_informes.cpp (the window, the lists and what adding, removing, moving and
// retitling an element does; the SQL view and the validation), disenador_informes_almacen.cpp
// (choosing, creating, saving, deleting and loading reports, the access settings, the copies,
// the exchange file and the run of the open report).
//
// The open report is "modified" while its stored row differs from what the window would store
// (InformeModificado); every action that leaves it (choosing another, a new one, leaving,
// running) offers to save it first.
class TfGENECINF : public QWidget, public plat::Component
{
    Q_OBJECT

public:
    explicit TfGENECINF(plat::Component *owner = nullptr, QWidget *parent = nullptr);
    ~TfGENECINF() override;

    // The lists in the order of the page, with the definition key each one fills.
    enum Lista { Tablas, Columnas, Restricciones, Ordenacion, Vinculos, Grupos, Sumatorios };
    static constexpr int kListas = 7;
    QListWidget *ListaDe(Lista L) const { return m_listas.at(size_t(L)); }

    // --- The open report ---------------------------------------------------------------------
    QString NombreInforme() const;
    // The report as the window holds it, and its stored text.
    DefinicionInforme GetDefinicion() const;
    QString GetDefinicionInforme() const { return GetDefinicion().Texto(); }
    // The SQL text of the open report (the hidden memo's).
    QString SentenciaSQL() const;
    // The lists, the format page and the access settings back to a new report's.
    void LimpiarDefinicion();
    // Puts a definition into the lists, the format page and the access settings.
    void AplicarDefinicion(const DefinicionInforme &Definicion);
    // The SQL text built again; the view and the format grid follow when it changed or when
    // Opcion is "Forzado".
    void ActualizarSentenciaSQL(const QString &Opcion = QString());

    // --- Lists (disenador_informes.cpp) ---------------------------------------------------------
    void AgregarElemento(Lista L);
    void EliminarElemento(Lista L);
    void SubirElemento(Lista L);
    void BajarElemento(Lista L);
    void AgregarTablas();
    void AgregarColumnas();
    void AgregarRestriccion();
    void AgregarVinculo();
    void AgregarOrdenacion();
    void AgregarGrupos();
    void AgregarSumatorios();
    // The title of the selected column, asked for.
    void LBColumnasDblClick();
    // The selected order ascending or descending.
    void LBOrdenacionDblClick();
    // Every field of the report's tables in list order, "TABLA.Campo".
    QStringList TodosLosCampos() const;
    // The type name of "TABLA.Campo" in the structure files ("ftString", ...); empty if unknown.
    QString TipoCampo(const QString &Campo) const;

    // --- Validation and SQL view (disenador_informes.cpp) --------------------------------------
    // The test run's answer: its first value, or a text starting with "Error". Asks to correct
    // an order that does not begin with the groups; "Silenciosa" shows no result.
    QString ValidarInforme(const QString &Opciones = QString());
    void pbValidar_InformeClick() { ValidarInforme(); }

    // --- Storage and administration (disenador_informes_almacen.cpp) ---------------------------
    bool InformeModificado();
    // Stores the open report under Nombre ("Nuevo": without validating first); false when it
    // was not stored (the user was told why, or chose not to).
    bool GuardarInforme(const QString &Nombre, const QString &Opciones = QString());
    void CargarInforme(const QString &Nombre);
    void BuscarDatosDBEdit();
    void pbNuevoClick();
    void pbGuardarClick();
    void pbGuardar2_ComoClick();
    void pbEliminarClick();
    void pbUsuarios_RestringirAUsuariosClick();
    void pbConfigurar_PersonalizarMenuClick();
    void pbCopiar_ConfiguracionClick();
    void pbCopiar2_AOtrasEmpresasClick();
    void pbMaximizarClick();
    void pbExportarClick();
    void pbImportarClick();
    void pbImprimirClick();
    void pbSalirClick();
    // The exchange file's path is asked through these; tests and callers with a path of their
    // own set them (empty: the shared file dialog).
    QString ArchivoExportacion;
    QString ArchivoImportacion;

    // The access settings of the open report.
    QString UsuariosAutorizados;
    QString AplicacionesContenedoras;

    // Controls (names as the designer's).
    QToolButton *pbNuevo = nullptr;
    QToolButton *pbGuardar = nullptr;
    QToolButton *pbGuardar2_Como = nullptr;
    QToolButton *pbEliminar = nullptr;
    QToolButton *pbValidar_Informe = nullptr;
    QToolButton *pbUsuarios_RestringirAUsuarios = nullptr;
    QToolButton *pbConfigurar_PersonalizarMenu = nullptr;
    QToolButton *pbCopiar_Configuracion = nullptr;
    QToolButton *pbCopiar2_AOtrasEmpresas = nullptr;
    QToolButton *pbMaximizar = nullptr;
    QToolButton *pbImportar = nullptr;
    QToolButton *pbExportar = nullptr;
    QToolButton *pbImprimir = nullptr;
    QToolButton *pbSalir = nullptr;
    QToolButton *pbBuscar = nullptr;
    QLineEdit *edNombreInforme = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *PagConfiguracion = nullptr;
    TPaginaFormatoInforme *PagFormato = nullptr;
    QListWidget *LBTablas = nullptr;
    QListWidget *LBColumnas = nullptr;
    QListWidget *LBRestricciones = nullptr;
    QListWidget *LBOrdenacion = nullptr;
    QListWidget *LBVinculos = nullptr;
    QListWidget *LBGrupos = nullptr;
    QListWidget *LBSumatorios = nullptr;
    QMenu *PopMenuLB = nullptr;
    NavegadorIncrustado *WebBrowser1 = nullptr;
    QPlainTextEdit *MemoSentenciaSQL = nullptr;

    // The HTML the view shows now (what WebBrowser1 was given last).
    QString HtmlSentencia() const { return m_html; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *Objeto, QEvent *Evento) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Construir();
    QWidget *ConstruirLista(Lista L, const QString &Caption, const QString &Clausula);
    void PonerListas(const DefinicionInforme &Definicion);
    void Colorear();
    Lista ListaConFoco() const;
    // Replaces the list's items keeping the selected row in range.
    void PonerElementos(Lista L, const QStringList &Elementos, int Seleccion);
    QStringList Elementos(Lista L) const;
    // Appends the elements the list lacks (all of them with Repetir) and selects the last.
    void Anadir(Lista L, const QStringList &Nuevos, bool Repetir = false);
    QString Elegir(const QString &Parametros, const QStringList &Opciones) const;
    bool GuardarSiModificado(const QString &Pregunta);

    std::array<QListWidget *, kListas> m_listas{};
    // The SQL text of the open report as built (the memo shows it; a text widget would turn its
    // CR LF into line feeds).
    QString m_sql;
    QString m_html;
    bool m_cerrando = false;
    bool m_traducido = false;
};

// Opens the designer the way a program is opened ("fGENECINF"): the one open already, else a new
// one in the main form's MDI area. The user menu's "Configuración de Informes Personalizados".
void AbrirConfiguracionInformes();
