#pragma once

#include "cliente_ia.h"

#include <QString>

// Where the assistant's settings come from. The key is the setting "ChatGPTAPIKey" of the
// section "Asistente IA" of DAZEVE.INI (never PARAGENE, which every user reads); the model is
// "LangModel" of the company's CfgIAG; the service's address and the authorities that sign its
// certificate, and the public geocoding and map services, are settings of the same section of
// DAZEVE.INI with the public services as defaults:
//
//   [Asistente IA]
//   ChatGPTAPIKey=...
//   URLServicio=https://api.openai.com
//   CertificadosServicio=          (a PEM file; empty: the system's authorities)
//   URLGeocodificacion=https://nominatim.openstreetmap.org
//   URLMapas=https://www.openstreetmap.org
//
// Read on the main thread (the data module and the INI reader belong to it); a thread is given
// the values it needs.
struct AjustesAsistenteIA
{
    AjustesClienteIA Cliente;
    QString UrlGeocodificacion;
    QString UrlMapas;
};

AjustesAsistenteIA AjustesIAPrograma();

inline const QString kUrlServicioIA = QStringLiteral("URLServicio");
inline const QString kCertificadosServicioIA = QStringLiteral("CertificadosServicio");
inline const QString kUrlGeocodificacionIA = QStringLiteral("URLGeocodificacion");
inline const QString kUrlMapasIA = QStringLiteral("URLMapas");
