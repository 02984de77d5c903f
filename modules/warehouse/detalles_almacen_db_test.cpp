// The detail lists on each engine, shown in the framework's list window as the program installs
// it (offscreen): what each gathers, how a partner's documents are ordered, values holding the
// list's separators, and the checks on a document's number.
#include "pedidos_almacen_db_test_support.h"

#include "app/composicion.h"
#include "data/table.h"
#include "dialogs/mantenimiento_lista.h"
#include "services/seleccion_opciones.h"

#include "base/scripted_presenter.h"
#include "dataset/field.h"
#include "forms/controls.h"

#include <QDialog>
#include <QListWidgetItem>

#include <functional>
#include <optional>

// Each test seeds rows, runs a detail through ver() and checks the returned Vista. The window
// closes inside that call, so its contents are copied out while the modal answer runs.
class DetallesAlmacenDb : public PedidosAlmacenDbTest
{
protected:
    void SetUp() override
    {
        // A skip or fatal failure in the base SetUp returns from that function alone, so the state
        // is tested here. Without the test, the services would be installed over a fixture that
        // was not fully prepared.
        PedidosAlmacenDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InstalarServicios();
    }

    // What the list window showed: its caption, its fields and its rows (values by field).
    struct Vista
    {
        // Stays false when no list window was answered, which tells "nothing opened" apart from
        // "opened with no rows"; in both cases filas is empty.
        bool mostrada = false;
        QString titulo;
        QStringList campos;
        QList<QStringList> filas;

        // Gives one entry per row, in display order, so comparing the whole list checks the
        // values, the row count and the ordering at once.
        QStringList columna(const QString &Campo) const
        {
            QStringList valores;
            // For an unknown field indexOf gives -1 and value(-1) an empty string, so a misspelt
            // name yields empty entries instead of a crash. An expectation of empty values
            // therefore doesn't prove that the field exists.
            const qsizetype i = campos.indexOf(Campo);
            for (const QStringList &fila : filas)
                valores << fila.value(i);
            return valores;
        }
    };

    // Runs a detail; a partner's list first asks for the ordering, which chooses Orden (empty:
    // cancels).
    Vista ver(const std::function<void()> &Detalle, std::optional<QString> Orden = std::nullopt,
              const QString &Captura = QString())
    {
        // Shared with the handler, which captures it by value: the Vista stays valid for as long
        // as the presenter keeps the handler, even after this function has returned.
        auto vista = std::make_shared<Vista>();
        auto lista = [vista, Captura](QDialog &d) {
            // A dialog of another type is rejected and leaves the Vista untouched, so the test
            // then sees mostrada as false.
            auto *f = dynamic_cast<TfGENEMLIS *>(&d);
            if (!f)
                return int(QDialog::Rejected);
            vista->mostrada = true;
            vista->titulo = f->windowTitle();
            for (int c = 0; c < f->Temporal->FieldCount(); ++c)
                vista->campos << f->Temporal->Fields(c)->FieldName();
            // Walks the list's own table with its cursor, so rows arrive in the order the window
            // holds them. Values are read as text, which is why the tests compare quantities with
            // strings such as "6".
            for (f->Temporal->First(); !f->Temporal->Eof(); f->Temporal->Next()) {
                QStringList fila;
                for (int c = 0; c < f->Temporal->FieldCount(); ++c)
                    fila << f->Temporal->Fields(c)->AsString();
                vista->filas << fila;
            }
            // A picture is saved only when a path was given; the result of save() is not checked,
            // so a failed write doesn't fail the test.
            if (!Captura.isEmpty()) {
                f->resize(900, 400);
                f->show();
                f->grab().save(Captura);
            }
            return int(QDialog::Accepted);
        };
        // Reset on each run, so it tells whether this detail asked for an ordering. opcionesOrden
        // is cleared only when that window is answered; otherwise it keeps the options of an
        // earlier run.
        ordenPedido = false;
        // No value and an empty string differ: with std::nullopt no answer for the ordering window
        // is registered, while an empty string registers one that cancels it.
        if (Orden) {
            presentador->answerModal([this, Orden](QDialog &d) {
                auto *s = dynamic_cast<TfGENESELE *>(&d);
                if (!s)
                    return int(QDialog::Rejected);
                ordenPedido = true;
                opcionesOrden.clear();
                for (int i = 0; i < s->ListBox1->count(); ++i) {
                    opcionesOrden << s->ListBox1->item(i)->text();
                    // Sets every item, not just the match, so a selection the dialog started with
                    // is cleared. If no text equals Orden, nothing is selected and the dialog is
                    // still accepted.
                    s->ListBox1->item(i)->setSelected(s->ListBox1->item(i)->text() == *Orden);
                }
                return int(Orden->isEmpty() ? QDialog::Rejected : QDialog::Accepted);
            });
        }
        // Registered after the ordering's answer because the windows open in that order: first the
        // choice, then the list.
        presentador->answerModal(lista);
        // The detail must run after the answers are registered and before the Vista is read, since
        // the list handler fills it during this call.
        Detalle();
        return *vista;
    }

    bool ordenPedido = false;
    QStringList opcionesOrden;
};
// TEST_P cases run only for instantiated parameters, so this line is what makes the tests below
// execute.
INSTANTIATE_FOR_ENGINES(DetallesAlmacenDb);

TEST_P(DetallesAlmacenDb, MovimientosDeUnDocumento)
{
    mov(1, "EC", "2026-03-05", "10:00", 5, QStringLiteral("NumeroDocumento, LineaDocumento"),
        QStringLiteral("120, 3"));
    mov(2, "SDC", "2026-03-01", "10:00", 2, QStringLiteral("NumeroDocumento, LineaDocumento"),
        QStringLiteral("120, 3"));
    mov(3, "SV", "2026-03-02", "10:00", 1, QStringLiteral("NumeroDocumento, LineaDocumento"),
        QStringLiteral("120, 3"));
    mov(4, "EC", "2026-03-03", "10:00", 7, QStringLiteral("NumeroDocumento, LineaDocumento"),
        QStringLiteral("120, 4"));
    mov(5, "EC", "2026-03-04", "10:00", 9, QStringLiteral("NumeroDocumento, LineaDocumento"),
        QStringLiteral("121, 3"));
    // The part before the slash is the document and the part after it the line; the second
    // argument is a comma-separated list of movement types.
    const Vista v = ver([this] {
        almacen->VerDetalleMovimientosDocumento(QStringLiteral("120/3"), QStringLiteral("EC,SDC"));
    });
    ASSERT_TRUE(v.mostrada);
    EXPECT_EQ(v.titulo, QStringLiteral("Detalle de Movimientos del Documento: 120/3"));
    // The comparison starts at the second field, so the first one is left unchecked.
    EXPECT_EQ(v.campos.mid(1, 9),
              QStringList({QStringLiteral("CodigoArticulo"), QStringLiteral("Descripcion"),
                           QStringLiteral("Fecha"), QStringLiteral("TipoMovimiento"),
                           QStringLiteral("CodigoCuenta"), QStringLiteral("CodigoAlmacen"),
                           QStringLiteral("Cantidad"), QStringLiteral("Version"),
                           QStringLiteral("NumeroLote")}));
    // SDC comes first because it is dated 1 March and EC 5 March, although EC was inserted
    // earlier: rows follow the date, not the movement number.
    EXPECT_EQ(v.columna(QStringLiteral("TipoMovimiento")),
              QStringList({QStringLiteral("SDC"), QStringLiteral("EC")}));
    EXPECT_EQ(v.columna(QStringLiteral("Descripcion")),
              QStringList({QStringLiteral("Tornillo"), QStringLiteral("Tornillo")}));

    // Without a line or types, neither filters: all four movements of document 120 appear by date,
    // with quantities 2 (1 March), 1 (2 March), 7 (3 March) and 5 (5 March). The 9 belongs to
    // document 121 and stays out.
    const Vista todas =
        ver([this] { almacen->VerDetalleMovimientosDocumento(QStringLiteral("120"), QString()); });
    EXPECT_EQ(todas.columna(QStringLiteral("Cantidad")),
              QStringList({QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("7"),
                           QStringLiteral("5")}));
}

// A document and line are numbers: anything else is said and nothing reaches a statement.
TEST_P(DetallesAlmacenDb, DocumentoQueNoEsUnNumero)
{
    // One matching movement exists, so an empty result can't be the reason that no list opens, and
    // the final count has a known value.
    mov(1, "EC", "2026-03-05", "10:00", 5, QStringLiteral("NumeroDocumento"),
        QStringLiteral("120"));
    // The cases cover text after the number, letters in either part, a third part, an empty line
    // after the slash, and a sign.
    for (const char *documento : {"120 OR 1=1", "12a/3", "120/3/4", "120/", "-1", "120/x"}) {
        // Drops the previous case's messages, so the count of one below belongs to this document
        // alone.
        presentador->clear();
        const Vista v = ver([this, documento] {
            almacen->VerDetalleMovimientosDocumento(QLatin1String(documento), QString());
        });
        EXPECT_FALSE(v.mostrada) << documento;
        // Fatal on purpose: first() below needs a non-empty list.
        ASSERT_EQ(presentador->texts(plat::Presenter::Kind::Warning).size(), 1) << documento;
        EXPECT_TRUE(presentador->texts(plat::Presenter::Kind::Warning)
                        .first()
                        .contains(QStringLiteral("no es válido")));
    }
    EXPECT_EQ(filas(*db, QStringLiteral("SELECT COUNT(*) FROM MOVIMTO")),
              QStringList{QStringLiteral("1")});
}

// A customer's name with ";" and "|" stays one value; an order that no longer exists leaves
// its customer's values empty.
TEST_P(DetallesAlmacenDb, PendienteDeEnviarConSeparadoresEnLosValores)
{
    // Order 11 gets a header with its customer, while order 12 has a line below but no header. The
    // name holds both separators, so splitting it would shift or cut the columns.
    ejecutar({QStringLiteral("INSERT INTO PEDIDO (NumeroRegistro, CodigoClie"
                             "nte, Nombre) VALUES (11, 4, 'Hierros; Aceros | Cía')")});
    lineaPedido(11, 1, "A1", 10, "Pendiente", "2026-04-02");
    lineaPedido(12, 2, "A1", 3, "Pendiente", "2026-04-01");
    entrega(1, 1, 11, 1, 4);
    const Vista v =
        ver([this] { almacen->VerDetalleCantidadPendienteEnviar(QStringLiteral("A1")); },
            std::nullopt, QStringLiteral("/tmp/detalle_pendiente_enviar.png"));
    // On failure the presenter's messages are printed, as they may say why no list opened.
    ASSERT_TRUE(v.mostrada) << presentador->texts().join(u'\n').toStdString();
    EXPECT_EQ(v.titulo, QStringLiteral("Detalle de Cantidad Pendiente de Enviar del Artículo: A1"));
    // Order and line are joined as "12/2". It precedes "11/1" because its delivery date, 1 April,
    // is a day earlier.
    EXPECT_EQ(v.columna(QStringLiteral("NumeroRegistro")),
              QStringList({QStringLiteral("12/2"), QStringLiteral("11/1")}));
    EXPECT_EQ(v.columna(QStringLiteral("Cantidad")),
              QStringList({QStringLiteral("3"), QStringLiteral("6")}));
    // The missing header shows as 0 in this numeric field and as an empty string in the name
    // below.
    EXPECT_EQ(v.columna(QStringLiteral("CodigoCliente")),
              QStringList({QStringLiteral("0"), QStringLiteral("4")}));
    EXPECT_EQ(v.columna(QStringLiteral("Nombre")),
              QStringList({QString(), QStringLiteral("Hierros; Aceros | Cía")}));
    // The first row is 12/2, so its delivery date must come from the order line: there is no
    // header to supply it.
    EXPECT_FALSE(v.columna(QStringLiteral("FechaEntrega")).first().isEmpty());

    // Nothing for an empty article.
    const Vista nada = ver([this] { almacen->VerDetalleCantidadPendienteEnviar(QString()); });
    EXPECT_FALSE(nada.mostrada);
}

TEST_P(DetallesAlmacenDb, PedidosPendientesDeUnCliente)
{
    // The two headers differ in Cambio, 2 against 1, so the amounts expected below show whether
    // the header's rate was applied.
    ejecutar({QStringLiteral("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, Cambio) VALUES "
                             "(10, 4, 2)"),
              QStringLiteral("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, Cambio) VALUES "
                             "(11, 4, 1)")});
    lineaPedido(10, 1, "A1", 10, "Pendiente", "2026-04-09",
                QStringLiteral("CodigoCliente, Importe"), QStringLiteral("4, 50"));
    lineaPedido(11, 1, "A1", 2, "Previsto", "2026-04-01", QStringLiteral("CodigoCliente, Importe"),
                QStringLiteral("4, 8"));
    // Same customer and order as the line above, but its state Terminado keeps it out of the list;
    // the next line is left out because it belongs to customer 5.
    lineaPedido(11, 2, "A1", 2, "Terminado", "2026-04-01", QStringLiteral("CodigoCliente, Importe"),
                QStringLiteral("4, 8"));
    lineaPedido(12, 1, "A1", 2, "Pendiente", "2026-04-01", QStringLiteral("CodigoCliente, Importe"),
                QStringLiteral("5, 8"));
    entrega(1, 1, 10, 1, 4);

    const Vista porEntrega = ver([this] { almacen->VerDetallePedidosPendientesCliente(4); },
                                 QStringLiteral("FechaEntrega"));
    EXPECT_TRUE(ordenPedido);
    // The window offers nine columns to order by, fewer than the eleven fields checked below.
    EXPECT_EQ(opcionesOrden.size(), 9);
    ASSERT_TRUE(porEntrega.mostrada);
    EXPECT_EQ(porEntrega.titulo,
              QStringLiteral("Detalle de Pedidos Pendientes de Enviar del Cliente: 4"));
    EXPECT_EQ(porEntrega.campos.mid(1, 11),
              QStringList({QStringLiteral("NumeroRegistro"), QStringLiteral("Linea"),
                           QStringLiteral("Fecha"), QStringLiteral("CodigoArticulo"),
                           QStringLiteral("Descripcion"), QStringLiteral("Cantidad"),
                           QStringLiteral("CantidadPendiente"), QStringLiteral("FechaEntrega"),
                           QStringLiteral("Importe"), QStringLiteral("ImportePendiente"),
                           QStringLiteral("Estado")}));
    // Order 11 is due on 1 April and order 10 on 9 April, so ordering by delivery reverses the
    // numbers.
    EXPECT_EQ(porEntrega.columna(QStringLiteral("NumeroRegistro")),
              QStringList({QStringLiteral("11"), QStringLiteral("10")}));
    // Order 10 has 10 ordered and 4 delivered, so 6 remain; order 11 has no delivery and keeps its
    // full 2.
    EXPECT_EQ(porEntrega.columna(QStringLiteral("CantidadPendiente")),
              QStringList({QStringLiteral("2"), QStringLiteral("6")}));
    // The line's amount times the header's Cambio: 50 × 2 = 100 for order 10, and 8 × 1 = 8 for
    // order 11.
    EXPECT_EQ(porEntrega.columna(QStringLiteral("Importe")),
              QStringList({QStringLiteral("8"), QStringLiteral("100")}));
    // The converted amount in proportion to what is pending: 100 × 6 / 10 = 60. With nothing
    // delivered, order 11 keeps its whole 8.
    EXPECT_EQ(porEntrega.columna(QStringLiteral("ImportePendiente")),
              QStringList({QStringLiteral("8"), QStringLiteral("60")}));

    // The same rows in the opposite order, which shows that the chosen column decides and not a
    // fixed sort.
    const Vista porNumero = ver([this] { almacen->VerDetallePedidosPendientesCliente(4); },
                                QStringLiteral("NumeroRegistro"));
    EXPECT_EQ(porNumero.columna(QStringLiteral("NumeroRegistro")),
              QStringList({QStringLiteral("10"), QStringLiteral("11")}));
    // Cancelled: the database's own order, the same rows.
    const Vista sinOrden =
        ver([this] { almacen->VerDetallePedidosPendientesCliente(4); }, QString());
    // Only the number of rows is checked, because engines may return unsorted rows in different
    // orders.
    EXPECT_EQ(sinOrden.filas.size(), 2);

    // A customer without open orders: the list with its fields and no rows.
    const Vista vacia =
        ver([this] { almacen->VerDetallePedidosPendientesCliente(9); }, QStringLiteral("Linea"));
    ASSERT_TRUE(vacia.mostrada);
    EXPECT_TRUE(vacia.filas.isEmpty());
    EXPECT_TRUE(vacia.campos.contains(QStringLiteral("ImportePendiente")));
    // Customer 0 opens no list, unlike customer 9 above, who has no orders but still gets an empty
    // one. No ordering answer is registered for this call.
    EXPECT_FALSE(ver([this] { almacen->VerDetallePedidosPendientesCliente(0); }).mostrada);
}

// Choosing a date orders by the header's date; any other column by the line's.
TEST_P(DetallesAlmacenDb, AlbaranesOrdenadosPorLaFechaDeLaCabecera)
{
    // The delivery note lines are inserted without a date of their own, so only the headers can
    // put note 2 (1 March) before note 1 (9 March). The last line carries invoice number 77 and so
    // is no longer pending.
    ejecutar({QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, Cambio) "
                             "VALUES (1, '2026-03-09 00:00:00.000', 4, 1)"),
              QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, Cambio) "
                             "VALUES (2, '2026-03-01 00:00:00.000', 4, 1)"),
              QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, "
                             "Cantidad, Importe) VALUES (1, 1, 'B', 1, 10)"),
              QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, "
                             "Cantidad, Importe) VALUES (2, 1, 'A', 2, 20)"),
              QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, "
                             "Cantidad, Importe, NumeroFactura) VALUES (2, 2, 'C', 3, 30, 77)")});
    const Vista porFecha =
        ver([this] { almacen->VerDetalleAlbaranesPendientesCliente(4); }, QStringLiteral("Fecha"));
    // Note 2 appears once: its second line, already invoiced, is left out.
    EXPECT_EQ(porFecha.columna(QStringLiteral("NumeroRegistro")),
              QStringList({QStringLiteral("2"), QStringLiteral("1")}));
    EXPECT_EQ(porFecha.titulo,
              QStringLiteral("Detalle de Albaranes Pendientes de Facturar del Cliente: 4"));
    const Vista porArticulo = ver([this] { almacen->VerDetalleAlbaranesPendientesCliente(4); },
                                  QStringLiteral("CodigoArticulo"));
    // Article C is missing for the same reason, so the invoice filter holds whichever ordering is
    // chosen.
    EXPECT_EQ(porArticulo.columna(QStringLiteral("CodigoArticulo")),
              QStringList({QStringLiteral("A"), QStringLiteral("B")}));
}

TEST_P(DetallesAlmacenDb, ReservadoYPendienteDeFabricar)
{
    // Order 300 makes 2 of P1, and each P1 takes 5 of A1, which gives the reserved quantity.
    // Orders 301 and 400 make A1 itself, one stored in OORDEN and the other in ORDENF, and feed
    // the second list.
    ejecutar({QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (4, 'Talleres')"),
              QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('P1', "
                             "'Conjunto')"),
              QStringLiteral("INSERT INTO ORDEN (Numero, FechaEntrega, CodigoCliente) VALUES "
                             "(300, '2026-05-01 00:00:00.000', 4)"),
              QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, NumeroOperacion, "
                             "CodigoComponente, SituacionOrden, Cantidad) VALUES (300, 10, 1, "
                             "'P1', 'Abierta', 2)"),
              QStringLiteral("INSERT INTO CORDEN (NumeroOrden, CodigoArticulo, NumeroOperacion, "
                             "CodigoComponente, SituacionOrden, Cantidad) VALUES (300, 'P1', 1, "
                             "'A1', 'Abierta', 5)"),
              QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, NumeroOperacion, "
                             "CodigoComponente, SituacionOrden, Cantidad) VALUES (301, 10, 1, "
                             "'A1', 'Abierta', 4)"),
              QStringLiteral("INSERT INTO ORDENF (NumeroOrden, CodigoArticulo, CodigoCliente, "
                             "Cantidad, Situacion) VALUES (400, 'A1', 4, 3, 'Abierta')")});
    const Vista reservado =
        ver([this] { almacen->VerDetalleCantidadReservadaFabricacion(QStringLiteral("A1")); });
    ASSERT_TRUE(reservado.mostrada);
    ASSERT_EQ(reservado.filas.size(), 1);
    // The number joins the order and its sequence, 300 and 10.
    EXPECT_EQ(reservado.columna(QStringLiteral("NumeroOrden")),
              QStringList{QStringLiteral("300/10")});
    // Units to make times the component needed for each: 2 × 5 = 10.
    EXPECT_EQ(reservado.columna(QStringLiteral("Cantidad")), QStringList{QStringLiteral("10")});
    // The name is reached through the order: ORDEN gives customer 4, and CLIENTE gives its name.
    EXPECT_EQ(reservado.columna(QStringLiteral("Nombre")), QStringList{QStringLiteral("Talleres")});
    // The article shown is the one being made, P1, not the component A1 that was asked for; the
    // description below is P1's as well.
    EXPECT_EQ(reservado.columna(QStringLiteral("CodigoArticulo")),
              QStringList{QStringLiteral("P1")});
    EXPECT_EQ(reservado.columna(QStringLiteral("Descripcion")),
              QStringList{QStringLiteral("Conjunto")});

    // Order 301 is not in ORDEN: its number and quantity, the rest empty.
    const Vista fabricar =
        ver([this] { almacen->VerDetalleCantidadPendienteFabricar(QStringLiteral("A1")); });
    // The list joins both sources, 301 from OORDEN and 400 from ORDENF. Here the order number
    // stands without its sequence, unlike in the reserved list.
    EXPECT_EQ(fabricar.columna(QStringLiteral("NumeroOrden")),
              QStringList({QStringLiteral("301"), QStringLiteral("400")}));
    EXPECT_EQ(fabricar.columna(QStringLiteral("Cantidad")),
              QStringList({QStringLiteral("4"), QStringLiteral("3")}));
    // Order 400 carries its customer in ORDENF itself, so it gets a name without a row in ORDEN.
    EXPECT_EQ(fabricar.columna(QStringLiteral("Nombre")),
              QStringList({QString(), QStringLiteral("Talleres")}));
}
