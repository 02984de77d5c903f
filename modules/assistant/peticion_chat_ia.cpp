#include "peticion_chat_ia.h"

#include "cliente_ia.h"
#include "sql_ia.h"

// (Being written: the datasets and the request's paths.)

QString AlmacenDataSetsIA::StoreDataSet(const QString &Description, const QString &DataSetText)
{
    ++FNextDataSetId;
    const QString id = QStringLiteral("@%1").arg(FNextDataSetId);
    FStoredDataSets.append({id, Description.trimmed(), DataSetText});
    return id;
}

QString AlmacenDataSetsIA::CollectDataSets(const QString &Question) const
{
    return QString();
}

void AlmacenDataSetsIA::Vaciar()
{
    FStoredDataSets.clear();
    FNextDataSetId = 0;
}

void ExecuteRequest(PeticionChatIA &Peticion, ContextoPeticionIA &Contexto)
{
    try {
        Peticion.LastResponseId = Peticion.PreviousResponseId;
        Peticion.Answer =
            Contexto.Cliente.AskAI(Peticion.Prompt, Peticion.LastResponseId, QString());
        Peticion.InputTokens += Contexto.Cliente.LastInputTokens();
        Peticion.OutputTokens += Contexto.Cliente.LastOutputTokens();
    } catch (const std::exception &e) {
        Peticion.ErrorMessage = QString::fromUtf8(e.what());
        Peticion.Answer = QStringLiteral("No es posible realizar esta consulta. Pruebe a "
                                         "reformular la pregunta. Motivo: ") +
                          Peticion.ErrorMessage;
    }
}
