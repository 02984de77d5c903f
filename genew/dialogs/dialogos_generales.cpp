/*
 * Sets two hooks, one in the record of the standard keys' tools and one in that of the standard
 * handlers, to lambdas that forward to the dialogs and replace earlier hooks.
 */
#include "dialogos_generales.h"

#include "calculadora.h"
#include "services/seleccion_opciones.h"

#include "services/manejadores_estandar.h"
#include "services/teclas_estandar.h"

#include <optional>

void InstalarDialogosGenerales()
{
    HerramientasTeclas().Calculadora = [](double Valor) -> std::optional<double> {
        return Calculadora(Valor);
    };
    HerramientasManejadores().SeleccionOpciones = [](const QString &Parametros,
                                                     const QString &Datos) {
        return SeleccionOpciones(Parametros, Datos);
    };
}
