#include "modulo_sistema_impresion.h"

#include "editor_impresos.h"
#include "fuentes_impreso.h"

#include "services/teclas_estandar.h"

QString ModuloSistemaImpresion::Nombre() const
{
    return QStringLiteral("Impresion");
}

// No data module of its own yet: creating the module makes the formats' fonts resolve, and
// finishing it frees nothing.
void ModuloSistemaImpresion::Crear(plat::Component &, SesionEmpresa &)
{
    InstalarFuentesImpreso();
}

void ModuloSistemaImpresion::Finalizar() {}

// Ctrl+P on a form's print-format field opens the print-format editor on that format.
void ModuloSistemaImpresion::InstalarServicios()
{
    HerramientasTeclas().EditorFormatosImpresos = AbrirEditorFormatosImpresos;
}
