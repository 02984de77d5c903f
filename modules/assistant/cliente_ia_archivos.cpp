#include "cliente_ia.h"

// (Being written: the uploads, the local caches, the core store and the clean-up calls.)

namespace {
[[noreturn]] void pendiente()
{
    throw ErrorClienteIA(QStringLiteral("Operación del asistente no disponible."));
}
} // namespace

QString TOpenAIClient::UploadFile(const QString &, const QString &)
{
    pendiente();
}
QString TOpenAIClient::UploadFileCached(const QString &, const QString &)
{
    pendiente();
}
void TOpenAIClient::SeedCoreVectorStore(const QString &, const QString &, const QStringList &) {}
bool TOpenAIClient::IsSupportedForRetrieval(const QString &)
{
    return false;
}
void TOpenAIClient::ResetAllContext() {}
void TOpenAIClient::DeleteVectorStore() {}
void TOpenAIClient::DeleteVectorStoreFile(const QString &) {}
void TOpenAIClient::DeleteUploadedFile(const QString &) {}
void TOpenAIClient::LoadUploadCache() {}
void TOpenAIClient::SaveUploadCache() {}
bool TOpenAIClient::TryGetCoreVectorStore(const AjustesClienteIA &, const QStringList &, QString &,
                                          QStringList &, QString &)
{
    return false;
}
void TOpenAIClient::WarmUpCoreVectorStore(const AjustesClienteIA &, const QStringList &) {}
void TOpenAIClient::ClearVectorStoreCacheFile() {}
QString TOpenAIClient::FileCacheKey(const QString &)
{
    return QString();
}
QString TOpenAIClient::ComputeCoreCacheKey(const QString &, const QStringList &)
{
    return QString();
}
bool TOpenAIClient::ReadVectorStoreCache(const QString &, QString &, QStringList &)
{
    return false;
}
void TOpenAIClient::WriteVectorStoreCache(const QString &, const QString &, const QStringList &) {}
void TOpenAIClient::RemoveVectorStoreCacheEntry(const QString &) {}
bool TOpenAIClient::VectorStoreExists(const QString &)
{
    return false;
}
