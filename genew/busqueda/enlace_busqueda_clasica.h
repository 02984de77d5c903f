#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the search entry procedures hand to the classic search form when the installation uses it
// (BusquedaClasicaActivada), and how they reach it: the classic form's unit installs the hook.
struct ParametrosBusquedaClasica
{
    QString NombreTabla;    // as used in SQL
    QString Filtro;         // the caller's restrictive condition, empty for none
    QString CamposVisibles; // the column list of the search's SELECT, empty for all
    int IndiceBusqueda = 0;
    QString DatoABuscar; // the value in the search box when the form opens
};

// Shows the classic search modally. The chosen row's lines (its primary key, one value per line)
// when the user confirmed ("&Conforme"); nothing when he cancelled or closed the form.
using BusquedaClasica =
    std::function<std::optional<QStringList>(const ParametrosBusquedaClasica &)>;

// The installed classic search; empty until the classic form's unit installs it.
BusquedaClasica &EnlaceBusquedaClasica();
