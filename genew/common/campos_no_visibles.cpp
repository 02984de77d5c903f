// The signed-on user's hidden fields, applied to the components of a form.
#include "campos_no_visibles.h"

#include "metodos_publicados.h"

#include "common/valores_servicios.h"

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
