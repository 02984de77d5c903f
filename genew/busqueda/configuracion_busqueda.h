#pragma once

#include <QString>
#include <QStringList>

// The general search's settings of a user, kept in his USUARIO column DatosBusquedaG as one text:
// entries separated by ",", each the table key, ":" and the table's value; a table's value is the
// run of its settings, each "(" + short key + ":" + value + ")":
//   ARTICULO:(NMRMostrar:100)(TEMáximo:5)(MBDefecto:Auto>>Comprehensiva)(MRSiempre:NO)...
// A value may hold any character: "%", ",", ":", "(", ")", "=" and line breaks are written as
// "%" and two hexadecimal digits, so a grid layout whose column names hold them reads back
// whole. Texts written before (without such characters) read the same.

// The settings in their order: name, default and the values offered.
struct AjusteBusqueda
{
    QString Nombre;
    QString Defecto;
    QString Valores; // offered values, one a line
};
const QList<AjusteBusqueda> &AjustesBusqueda();
// The default settings as "Name=Value" lines.
QStringList ConfiguracionInicialBusqueda();
// The short key a setting is stored under ("Número Máximo de Registros a Mostrar": NMRMostrar).
QString ClaveCortaAjuste(const QString &Nombre);

// The table key of a table or function name: without owner and without the argument list.
QString ClaveTablaBusqueda(const QString &NombreTabla);

QString CodificarValorAjuste(const QString &Valor);
QString DecodificarValorAjuste(const QString &Valor);

// The value stored for ClaveTabla in Almacenado (the whole column); empty when none.
QString ValorTablaBusqueda(const QString &Almacenado, const QString &ClaveTabla);
// Almacenado with ClaveTabla's entry replaced by Valor (added at the end when missing).
QString SustituirValorTablaBusqueda(const QString &Almacenado, const QString &ClaveTabla,
                                    const QString &Valor);
// One setting's value (decoded) in a table's value; false when the table's value lacks it.
bool LeerAjusteTabla(const QString &ValorTabla, const QString &ClaveCorta, QString &Valor);
// A table's value from (short key, value) pairs, in order.
QString ValorTablaDeAjustes(const QList<std::pair<QString, QString>> &Ajustes);
