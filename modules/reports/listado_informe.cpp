#include "listado_informe.h"

#include "printing/almacen_paginas.h"

#include "base/errors.h"

// The engine is not laid out yet: a run produces no page.
class TfGENELPRO::Impl
{
public:
    InformeQR informe;
};

TfGENELPRO::TfGENELPRO(plat::Component *Propietario)
    : plat::Component(Propietario)
    , d(std::make_unique<Impl>())
{
    setObjectName(QStringLiteral("fGENELPRO"));
    d->informe.Informe = this;
}

TfGENELPRO::~TfGENELPRO() = default;

void TfGENELPRO::IniciarGeneracion(TAlmacenPaginas &Almacen)
{
    Almacen.Vaciar();
}

bool TfGENELPRO::GenerarPagina()
{
    return false;
}

bool TfGENELPRO::Generando() const
{
    return false;
}

bool TfGENELPRO::Cancelado() const
{
    return false;
}

int TfGENELPRO::PaginasGeneradas() const
{
    return 0;
}

int TfGENELPRO::Progreso() const
{
    return 0;
}

void TfGENELPRO::Generar(QPagedPaintDevice &, int, int)
{
    throw plat::Error(QStringLiteral("El listado no está disponible."));
}

InformeQR &TfGENELPRO::Informe()
{
    d->informe.Titulo = Titulo;
    d->informe.DataSet = DataSet;
    return d->informe;
}

void TfGENELPRO::ExportarFiltro(const QString &, const QString &)
{
    throw plat::Error(QStringLiteral("El listado no está disponible."));
}

void TfGENELPRO::Imprimir() {}

int TfGENELPRO::AnchoTitulo() const
{
    return 750;
}

QList<plat::Field *> TfGENELPRO::CamposColumnas() const
{
    return {};
}
