// The signed-on user's hidden fields, applied to the components of a form.
#include "campos_no_visibles.h"

#include "metodos_publicados.h"

#include "common/valores_servicios.h"
#include "data/grid.h"

#include "base/component.h"

#include <QStringList>
#include <QWidget>

namespace campos_no_visibles {

// The password column of USUARIO.
const QString kClaveAcceso = QStringLiteral("ClaveAcceso");

// The entries of the list up to the first empty one.
QStringList entradas(const QString &ListaCampos)
{
    QStringList resultado;
    for (const QString &entrada : ListaCampos.split(u',')) {
        if (entrada.isEmpty())
            break;
        resultado.append(entrada);
    }
    return resultado;
}

// The text of a published property read by name; empty when the object lacks it.
QString textoPropiedad(QObject *Objeto, const QString &Propiedad)
{
    return TienePropiedad(Objeto, Propiedad) ? GetValorPropiedad(Objeto, Propiedad).toString()
                                             : QString();
}

// A printable label of a report (see the header: recognised by its published properties).
bool esEtiquetaInforme(QObject *Objeto)
{
    if (TienePropiedad(Objeto, QStringLiteral("Expression")))
        return true;
    return !Objeto->isWidgetType() && TienePropiedad(Objeto, QStringLiteral("Enabled")) &&
           (TienePropiedad(Objeto, QStringLiteral("DataField")) ||
            TienePropiedad(Objeto, QStringLiteral("Caption")));
}

void deshabilitar(QObject *Objeto)
{
    if (auto *control = qobject_cast<QWidget *>(Objeto))
        control->setEnabled(false);
    else
        SetValorPropiedad(Objeto, QStringLiteral("Enabled"), false);
}

} // namespace campos_no_visibles

bool EsCampoNoVisible(const QString &NombreCampo, const QString &ListaCampos)
{
    const QStringList entradas = campos_no_visibles::entradas(ListaCampos);
    if (entradas.isEmpty())
        return false;
    const QString campo = NombreCampo.toUpper();
    if (ListaCampos.contains(u'-')) {
        for (const QString &entrada : entradas) {
            if (entrada.contains(u'-') && entrada.mid(1).toUpper() == campo)
                return false;
        }
    }
    for (const QString &entrada : entradas) {
        if (campo.contains(entrada.toUpper()))
            return true;
    }
    return false;
}

bool EsCampoNoVisibleUsuario(const QString &NombreCampo)
{
    const QString &lista = Servicios().CamposNoVisiblesUsuario;
    if (lista.isEmpty())
        return false;
    if (NombreCampo.contains(campos_no_visibles::kClaveAcceso, Qt::CaseInsensitive))
        return true;
    return EsCampoNoVisible(NombreCampo, lista);
}

void OcultarCamposNoVisiblesUsuario(plat::Component &Form)
{
    using namespace campos_no_visibles;
    if (Servicios().CamposNoVisiblesUsuario.isEmpty())
        return;
    for (int i = 0; i < Form.ComponentCount(); ++i) {
        plat::Component *componente = Form.Components(i);
        QObject *objeto = componente->AsQObject();
        if (!objeto)
            continue;
        const QString campo = textoPropiedad(objeto, QStringLiteral("DataField"));
        if (auto *control = qobject_cast<QWidget *>(objeto);
            control && TienePropiedad(objeto, QStringLiteral("DataField")) &&
            EsCampoNoVisibleUsuario(campo))
            control->setVisible(false);
        if (auto *rejilla = dynamic_cast<TOKTDBGrid *>(componente)) {
            ColumnasRejilla &columnas = rejilla->Columns();
            for (int c = 0; c < columnas.Count(); ++c) {
                if (EsCampoNoVisibleUsuario(columnas[c]->FieldName()))
                    columnas[c]->SetVisible(false);
            }
        }
        if (esEtiquetaInforme(objeto) &&
            (EsCampoNoVisibleUsuario(campo) ||
             EsCampoNoVisibleUsuario(textoPropiedad(objeto, QStringLiteral("Expression"))) ||
             EsCampoNoVisibleUsuario(componente->Name())))
            deshabilitar(objeto);
    }
}
