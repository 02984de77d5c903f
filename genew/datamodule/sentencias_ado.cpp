// The statement runner's companions: results answered from a buffer, and statements run on a
// plain connection with a reduced text result.
#include "sentencias_ado.h"

#include "buffer_sentencias.h"
#include "fallos_sentencias.h"
#include "modulo_datos.h"
#include "sentencias_sql.h"

#include "common/literales_sql.h"
#include "common/opciones.h"
#include "common/rutinas_texto.h"
#include "common/servicios_aplicacion.h"
#include "common/valores_servicios.h"
#include "data/component_routines.h"
#include "data/database.h"
#include "data/query.h"

#include "base/errors.h"
#include "dataset/dataset.h"
#include "sql/sql_error.h"

namespace sentencias_ado {

const QString kSentenciasAdoErrorEjecucion =
    QStringLiteral("Error. No es posible ejecutar la sentencia SQL. Motivo: ");
const QString kSentenciasAdoErrorLectura =
    QStringLiteral("Error. Se ha producido un error en la Sentencia SQL!. Motivo: ");

// The first word of a statement in capitals: the text before the first blank or line break,
// leading blanks skipped.
QString primeraPalabra(const QString &sentencia)
{
    const QString texto = sentencia.trimmed();
    qsizetype fin = 0;
    while (fin < texto.size() && !texto.at(fin).isSpace())
        ++fin;
    return texto.left(fin).toUpper();
}

// Whether a server named by an option is one of those the installation is configured for: the
// connections' own servers carry its stored credentials, which never go anywhere else.
bool servidorConfigurado(const QString &servidor)
{
    if (servidor.isEmpty() ||
        servidor.compare(Servicios().NombreServidorSQL, Qt::CaseInsensitive) == 0) {
        return true;
    }
    ServiciosAplicacion &servicios = Aplicacion();
    for (const TOKTDatabase *conexion : {&servicios.ConexionEmpresa(), &servicios.ConexionGeneral(),
                                         &servicios.ConexionAlternativa()}) {
        if (!conexion->ServerName().isEmpty() &&
            servidor.compare(conexion->ServerName(), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// The result of a failed run. Called while the failure is being handled, so that the result
// carries the failure itself for a caller that passes it on (outside a handler the caller gives
// it).
ResultadoSentenciaSQL falloSentencia(const QString &inicio, const std::exception &error)
{
    ResultadoSentenciaSQL resultado;
    resultado.Correcto = false;
    resultado.Motivo = TextoDeError(error);
    resultado.Texto = inicio + resultado.Motivo;
    resultado.Fallo = std::current_exception();
    if (const auto *sql = dynamic_cast<const plat::sql::SqlError *>(&error))
        resultado.TipoError = sql->kind();
    return resultado;
}

// The rows of an open query as text: values joined by "|", rows ended by CR LF; beside other
// columns a memo's line breaks become Salto.
QString textoSentencia(plat::DataSet &consulta, const QString &salto, bool ultimoSalto)
{
    QString texto;
    const int columnas = consulta.FieldCount();
    for (consulta.First(); !consulta.Eof(); consulta.Next()) {
        for (int c = 0; c < columnas; ++c) {
            const plat::Field *campo = consulta.Fields(c);
            QString valor = VariantATexto(campo->Value());
            if (columnas > 1 && campo->DataType() == plat::FieldType::Memo)
                valor.replace(CRLF, salto);
            texto += valor;
            if (c < columnas - 1)
                texto += u'|';
        }
        texto += CRLF;
    }
    return ultimoSalto ? texto : QuitarCRLFFinal(texto);
}

} // namespace sentencias_ado

const QString *BufferSentenciasSQL::Buscar(const QString &Clave) const
{
    const auto texto = m_textos.constFind(Clave);
    return texto == m_textos.cend() ? nullptr : &texto.value();
}

void BufferSentenciasSQL::Anadir(const QString &Clave, const QString &Texto)
{
    if (m_textos.contains(Clave)) {
        m_textos[Clave] = Texto;
        return;
    }
    m_textos.insert(Clave, Texto);
    m_orden.push_back(Clave);
    while (m_textos.size() > kMaximoEntradas) {
        m_textos.remove(m_orden.front());
        m_orden.pop_front();
    }
}

void BufferSentenciasSQL::Clear()
{
    m_textos.clear();
    m_orden.clear();
}

ResultadoSentenciaSQL TModuloDatos::EjecutarSentenciaSQLBuffer(const QString &SentenciaSQL,
                                                               BufferSentenciasSQL &Buffer,
                                                               const QString &NombreDatabase,
                                                               const QString &Opciones)
{
    if (!BufferActivado && !Opciones.contains(QLatin1String("BufferActivado")))
        return DatosSentencias::EjecutarSentenciaSQL(SentenciaSQL, NombreDatabase, Opciones);
    // The database by its real name, so that an answer never serves another company's database.
    const QChar separador(0x1f);
    const QString clave = DatosSentencias::NombreBaseDatosSentencia(NombreDatabase) + separador +
                          Opciones + separador + SentenciaSQL;
    if (const QString *texto = Buffer.Buscar(clave)) {
        ResultadoSentenciaSQL guardado;
        guardado.Texto = *texto;
        return guardado;
    }
    const ResultadoSentenciaSQL resultado =
        DatosSentencias::EjecutarSentenciaSQL(SentenciaSQL, NombreDatabase, Opciones);
    if (resultado.Correcto)
        Buffer.Anadir(clave, resultado.Texto);
    return resultado;
}

ResultadoSentenciaSQL DatosSentenciasADO::EjecutarSentenciaADOSQL(const QString &SentenciaSQL,
                                                                  const QString &NombreDatabase,
                                                                  const QString &Opciones)
{
    return DatosSentencias::EjecutarSentenciaSQL(SentenciaSQL, NombreDatabase, Opciones);
}

ResultadoSentenciaSQL
DatosSentenciasADO::EjecutarSentenciaADOSQL(plat::sql::Connection *ADOConnectionLocal,
                                            const QString &SentenciaSQL,
                                            const QString &NombreDatabase, const QString &Opciones)
{
    const bool silenciosa = Opciones.contains(QLatin1String("Silenciosa"));
    ServiciosAplicacion &servicios = Aplicacion();
    const QString sql = AjustarCondicionesVacias(SentenciaSQL);
    // Reports the failure being handled, with the text of the result it gives.
    const auto informar = [&](const QString &inicio, const std::exception &error) {
        ResultadoSentenciaSQL fallo = sentencias_ado::falloSentencia(inicio, error);
        AvisarFalloSentencia(error, fallo.Texto, sql, silenciosa);
        return fallo;
    };

    const QString servidor =
        Opciones.contains(QLatin1String("ServerName="))
            ? GetTextoEntre(Opciones, QStringLiteral("ServerName="), QStringLiteral(","))
            : QString();
    if (!ADOConnectionLocal && !sentencias_ado::servidorConfigurado(servidor)) {
        const plat::DatabaseError rechazo(QStringLiteral("El servidor ") + servidor +
                                          QStringLiteral(" no es ninguno de los servidores "
                                                         "configurados."));
        ResultadoSentenciaSQL fallo =
            informar(sentencias_ado::kSentenciasAdoErrorEjecucion, rechazo);
        fallo.Fallo = std::make_exception_ptr(rechazo);
        return fallo;
    }

    TOKTQuery consulta(&servicios.PropietarioComponentes()); // freed with the call
    if (ADOConnectionLocal)
        consulta.SetConnection(ADOConnectionLocal);
    else
        consulta.SetDatabaseName(DatosSentencias::NombreBaseDatosSentencia(NombreDatabase));
    consulta.SetCommandTimeout(0);
    const bool conFilas = sentencias_ado::primeraPalabra(sql) == QLatin1String("SELECT");
    try {
        if (conFilas) {
            consulta.SetSQL(DatosSentencias::CompararNulosSQL(
                sql, Opciones.contains(QLatin1String("ForzarNULL"))));
            consulta.Open();
        } else {
            consulta.SetSQL(sql);
            consulta.ExecSQL();
            return ResultadoSentenciaSQL();
        }
    } catch (const std::exception &error) {
        return informar(sentencias_ado::kSentenciasAdoErrorEjecucion, error);
    }

    QString salto = QStringLiteral(" ");
    if (Opciones.contains(QLatin1String("DelimitadorCRLFMemo"))) {
        QString lineas = Opciones;
        lineas.replace(u',', CRLF);
        salto = GetValorOpcionDefecto(QStringLiteral("DelimitadorCRLFMemo"), lineas, salto);
    }
    try {
        ResultadoSentenciaSQL resultado;
        resultado.Texto = sentencias_ado::textoSentencia(
            consulta, salto, Opciones.contains(QLatin1String("NoEliminarUltimoCRLF")));
        return resultado;
    } catch (const std::exception &error) {
        return informar(sentencias_ado::kSentenciasAdoErrorLectura, error);
    }
}

void DatosSentenciasADO::CrearParametro(plat::DataSet &Query, const QString &Nombre,
                                        plat::ParamDirection Direccion, plat::FieldType Tipo,
                                        int Tamano)
{
    Query.Parameters().CreateParameter(Nombre, Tipo, Direccion, Tamano);
}
