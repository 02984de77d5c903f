#pragma once

#include <QList>
#include <QString>

#include <functional>

class EjecutorSqlIA;
class TOpenAIClient;

// A dataset the chat kept from a question: its id ("@" and its number in the conversation),
// the question, and its rows (a line of field names, then a line per row, fields split by "|").
struct TStoredDataSet
{
    QString Id;
    QString Description;
    QString DataSetText;
};

// The datasets of a conversation, which later questions name by "@" and their number.
class AlmacenDataSetsIA
{
public:
    // Keeps a dataset and gives its id.
    QString StoreDataSet(const QString &Description, const QString &DataSetText);
    // The datasets a question names ("@" and digits), each once, sorted as text; empty when it
    // names none that is kept.
    QString CollectDataSets(const QString &Question) const;
    void Vaciar();
    const QList<TStoredDataSet> &DataSets() const { return FStoredDataSets; }

private:
    QList<TStoredDataSet> FStoredDataSets;
    int FNextDataSetId = 0;
};

// One question of the chat as the request thread works on it.
struct PeticionChatIA
{
    // Given by the main thread.
    QString Prompt;
    QString Question;
    int TokenRow = -1;
    QString PreviousResponseId;
    QString Origin;
    QString QuestionMarkdown;
    // Filled by the request.
    QString Answer;
    QString Statement;
    QString DataSetText;
    QString DataSetLine;
    QString SqlMarker;
    QString ErrorMessage;
    QString LastResponseId;
    qint64 InputTokens = 0;
    qint64 OutputTokens = 0;
};

// What a request works with: the window's client, the runner of the statements the AI writes
// (none: no data is read), the conversation's datasets, and where status texts go (the caller
// makes it reach the main thread).
struct ContextoPeticionIA
{
    TOpenAIClient &Cliente;
    EjecutorSqlIA *Sql = nullptr;
    AlmacenDataSetsIA &DataSets;
    std::function<void(const QString &)> Estado;
};

// Answers one question, off the main thread: a plain question, or a statement the AI writes,
// run, and a second question about its rows. Never throws: a failure fills ErrorMessage and the
// Answer with the reason.
void ExecuteRequest(PeticionChatIA &Peticion, ContextoPeticionIA &Contexto);
