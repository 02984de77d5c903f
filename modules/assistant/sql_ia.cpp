#include "sql_ia.h"

// (Being written: the read-only connection, the statement check and the caps.)

namespace {

class EjecutorSinBase : public EjecutorSqlIA
{
public:
    QString Ejecutar(const QString &) override
    {
        return QStringLiteral("Error: la consulta de datos no está disponible.");
    }
};

} // namespace

std::shared_ptr<EjecutorSqlIA> EjecutorSqlIA::DeLaEmpresa()
{
    return std::make_shared<EjecutorSinBase>();
}
