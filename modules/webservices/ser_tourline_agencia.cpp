// The carrier's types of agency data and holidays, services and vehicle types, labels as
// text or images, incident actions, operative incidences with their action rules, reference
// lists, report and billing documents.

#include "ser_tourline_tabla.h"

namespace soap::tourline::tabla {

// Data types come first and messages after them, because `t.De` throws for a type not yet defined.
// Among the data types, those used by others must also stand above them. There is no shared base
// for the error fields, so each response lists `ErrorCode`, `ErrorMessage` and `HasError` itself.
void TiposAgencia(Tabla &t)
{
    // As with every `Datos` call, this also defines the alias, here "Holiday". The members are
    // written with their full names; only the type's name loses its "2".
    t.Datos("Holiday2",
            {Texto("HolidayAgencyCode"), Texto("HolidayAgencyName"), Texto("HolidayCountry"),
             FechaHora("HolidayDate"), Texto("HolidayDescription"), Texto("HolidayType")});
    t.Datos("Service2",
            {Texto("ShipmentType"), Texto("ShippingTypeCode"), Texto("ShippingTypeDescription")});
    t.Datos("Vehicle2", {Texto("VehicleTypeCode"), Texto("VehicleTypeDescription")});
    // Of the two dates only `FechaLeido` is wrapped in `Nil`; `FechaAccion` may be absent but not
    // nil.
    t.Datos("ShippingIncidentAction2",
            {FechaHora("FechaAccion"), Texto("Agencia"), Texto("DirigidoA"), Texto("TextoAccion"),
             Texto("Accion"), Texto("Descripcion"), Texto("CreadoPor"), Texto("LeidoPor"),
             Nil(FechaHora("FechaLeido")), Texto("CodigoIncidencia"),
             Texto("DescripcionIncidencia")});
    // Must stay above `RefIncidenceInfo2`, which lists it, and `OperativeIncidenceActionRules2`,
    // which derives from it.
    t.Datos("OperativeIncidenceAction2", {Texto("ActionCode"), Texto("ActionName")});
    // `ActionTimeLimit` is declared as a text, so a caller that needs a time has to interpret it.
    t.Datos("IncidenceActionRule2",
            {Texto("ActionTimeLimit"), Logico("HasDebtCost"), Logico("HasDifferentRouting"),
             Logico("HasKmCost"), Logico("HasRoutingKm"), Texto("ShippingType"),
             Texto("SubActionCode"), Texto("SubActionName")});
    t.Datos("ShippingAddress2",
            {Texto("ContactName"), Texto("DestinationPostalCode"), Texto("DestinationTownName"),
             Texto("RecipientAddress"), Texto("RecipientName"), Texto("RecipientPhone"),
             Texto("RecipientPhone2"), Texto("ReferralName")});
    t.Datos("FreightType2", {Texto("FreightTypeCode"), Texto("FreightTypeName")});
    // Not the `AdditionalService2` that `kArrays` also names: this is the entry of the reference
    // list, with flags for whether a text or a value goes with the service.
    t.Datos("AdditionalServiceRef2",
            {Texto("AdditionalServiceCode"), Texto("AdditionalServiceName"), Logico("HasText"),
             Logico("HasValue"), Texto("TrafficType")});
    // The coordinates are texts, not `Decimal`, so they are handed over as written.
    t.Datos("Pudo2", {Texto("Address"), Texto("Code"), Texto("CoordLatitude"),
                      Texto("CoordLongitude"), Texto("Description"), Texto("PhoneNumber"),
                      Texto("PostalCode"), Texto("TimetableRaw"), Texto("Town")});
    // The null base is spelled out only to reach the fourth argument, the common-model namespace.
    // `ArrayOfDocument` takes its namespace from this type, so a change here moves both.
    t.Datos("Document2", {Bytes("FileContent"), Texto("FileName")}, nullptr, kEspacioComun);
    // Each entry carries its own list of actions, which makes the reference answer below a list of
    // lists.
    t.Datos("RefIncidenceInfo2",
            {Texto("IncidenceCode"), Texto("IncidenceName"), Texto("TrafficType"),
             Lista("OperativeIncidenceActions", t.De("OperativeIncidenceAction2"),
                   "OperativeIncidenceAction")});
    // Inherits `ActionCode` and `ActionName` and adds just the list of rules, so an entry is an
    // action together with its rules.
    t.Datos("OperativeIncidenceActionRules2",
            {Lista("IncidenceActionRules", t.De("IncidenceActionRule2"), "IncidenceActionRule")},
            &t.De("OperativeIncidenceAction2"));

    t.Mensaje("GetAgenciaInfoRequest", {Texto("AgencyClientCode")});
    // The agency's data lie directly in the response, with no nested element or list around them.
    t.Mensaje("GetAgenciaInfoResponse",
              {Texto("AgencyAddress"), Texto("AgencyBusinessName"), Texto("AgencyCIF"),
               Texto("AgencyCode"), Texto("AgencyEmail"), Texto("AgencyFax"), Texto("AgencyName"),
               Texto("AgencyPhone"), Texto("AgencyPostalCode"), Texto("AgencyProvince"),
               Texto("AgencyTown"), Texto("ErrorCode"), Texto("ErrorMessage"), Logico("HasError"),
               FechaHora("ResponseTimestamp")});
    // `UseWarnings` is the one boolean in this function that may be nil, so it can be absent, nil,
    // true or false.
    t.Mensaje("GetAgenciaCanRequest", {Texto("AgencyClientCode"), Texto("PostalCode"),
                                       Texto("Town"), Nil(Logico("UseWarnings"))});
    t.Mensaje("GetAgenciaCanResponse",
              {Texto("AgencyCode"), Texto("AgencyKm"), Texto("AgencyName"),
               Texto("AgencyPostalCode"), Texto("AgencyTown"), Texto("AgencyZone"),
               Texto("ErrorCode"), Texto("ErrorMessage"), Logico("HasError"),
               FechaHora("ResponseTimestamp")});
    t.Mensaje("GetServicesRequest", {Texto("AgencyClientCode"), Texto("ClientCode")});
    t.Mensaje("GetServicesResponse",
              {Texto("ErrorCode"), Texto("ErrorMessage"), Logico("HasError"),
               FechaHora("ResponseTimestamp"), Lista("Services", t.De("Service2"), "Service")});
    // Also the request of `GetEtiquetaTxtPT`; a member added here appears in both operations.
    t.Mensaje("GetEtiquetaTxtRequest",
              {Texto("AgencyClientCode"), Texto("ClientCode"), Texto("ClientReference"),
               Logico("HistoryLevel"), Logico("Image"), Texto("ImageName"), Texto("ShipmentCode"),
               Texto("ShipmentLabelType")});
    // Answers three operations: `GetEtiquetaTxt`, `GetEtiquetaTxtPT` and `GetEtiquetaAgenciaTxt`.
    // `Xml` changes just the written name of the list, whose items are `string` elements.
    t.Mensaje("GetEtiquetaResponse", {Texto("ErrorCode"), Texto("ErrorMessage"), Logico("HasError"),
                                      Textos("Label_", "string").Xml(QStringLiteral("Label")),
                                      FechaHora("ResponseTimestamp")});
    t.Mensaje("GetVehicleTypeRequest", {Texto("AgencyClientCode"), Texto("ClientCode")});
    t.Mensaje("GetVehicleTypeResponse",
              {Texto("ErrorCode"), Texto("ErrorMessage"), Logico("HasError"),
               FechaHora("ResponseTimestamp"), Lista("Vehicles", t.De("Vehicle2"), "Vehicle")});
    // Asks by `AgencyCode`, unlike most requests here, which carry `AgencyClientCode`. Neither
    // date can be sent as nil; one that is not wanted is left unset.
    t.Mensaje("GetAgenciaFestivosRequest",
              {Texto("AgencyCode"), FechaHora("HolidayStartDate"), FechaHora("HolidayEndDate")});
    t.Mensaje("GetAgenciaFestivosResponse",
              {Texto("ErrorCode"), Texto("ErrorMessage"), Logico("HasError"),
               Lista("Holidays", t.De("Holiday2"), "Holiday"), FechaHora("ResponseTimestamp")});
    // Shared by `GetEtiquetaImg` and `GetEtiquetaImgPt`. The format members are texts, so the
    // tables do not restrict their values.
    t.Mensaje("GetEtiquetaImgRequest",
              {Texto("AgencyClientCode"), Texto("ClientCode"), Texto("ClientReference"),
               Logico("HistoryLevel"), Texto("ImageFormat"), Texto("LabelFormat"),
               Texto("ShipmentCode")});
    // Differs from `GetEtiquetaResponse` in the item element, `base64Binary`. The items are
    // declared as texts, whereas `FileContent` in `Document2` is declared as `Bytes`.
    t.Mensaje("GetEtiquetaImgResponse",
              {Texto("ErrorCode"), Texto("ErrorMessage"), Logico("HasError"),
               Textos("Label_", "base64Binary").Xml(QStringLiteral("Label")),
               FechaHora("ResponseTimestamp")});
    t.Mensaje("GetShippingIncidentActionsRequest",
              {Texto("AgencyClientCode"), Texto("ClientCode"), Texto("ShippingCode")});
    t.Mensaje("GetShippingIncidentActionsResponse",
              {Texto("ErrorCode"), Texto("ErrorMessage"), Logico("HasError"),
               Lista("IncidentActions", t.De("ShippingIncidentAction2"), "ShippingIncidentAction"),
               FechaHora("ResponseTimestamp")});
    t.Mensaje("PutShippingIncidentActionRequest",
              {Texto("AgencyClientCode"), Texto("ClientCode"), Texto("IncidentActionCode"),
               Texto("IncidentActionDescription"), Texto("IncidentActionReasonCode"),
               Texto("ShippingCode")});
    // Carries two separate flags, `HasError` and `OperationSuccessful`; the tables do not link one
    // to the other.
    t.Mensaje("PutShippingIncidentActionResponse",
              {Texto("ErrorCode"), Texto("ErrorMessage"), Logico("HasError"),
               Logico("OperationSuccessful"), FechaHora("ResponseTimestamp")});
    // Serves the four reference operations: incidence information, freight types, additional
    // services and pick-up points. Their responses are separate types.
    t.Mensaje("GetRefRequest", {Texto("AgencyClientCode"), Texto("ClientCode")});
    t.Mensaje("GetRefOperativeIncidenceInfoResponse",
              {Texto("ErrorCode"), Texto("ErrorMessage"), Logico("HasError"),
               Lista("OperativeIncidenceInfo", t.De("RefIncidenceInfo2"), "RefIncidenceInfo"),
               FechaHora("ResponseTimestamp")});
    t.Mensaje("GetOperativeIncidenceRulesRequest",
              {Texto("ActionType"), Texto("AgencyClientCode"), Texto("ClientCode"),
               Texto("IncidenceType"), Texto("ShippingType"), Texto("TrafficType")});
    // The list and its items have the same element name, so an `OperativeIncidenceActionRules`
    // element holds others called the same. Inside each of those, `IncidenceActionRules` holds the
    // single rules.
    t.Mensaje("GetOperativeIncidenceRulesResponse",
              {Texto("ErrorCode"), Texto("ErrorMessage"), Logico("HasError"),
               FechaHora("ResponseTimestamp"), Texto("IncidenceCode"), Texto("TrafficType"),
               Lista("OperativeIncidenceActionRules", t.De("OperativeIncidenceActionRules2"),
                     "OperativeIncidenceActionRules")});
    // The address is one nested element, not a list, and may be absent or nil when the action
    // needs none.
    t.Mensaje("PutIncidenceActionRequest",
              {Texto("AgencyClientCode"), Texto("ClientCode"), Texto("IncidenceActionCode1"),
               Texto("IncidenceActionCode2"),
               Elemento("NewShippingAddress", t.De("ShippingAddress2")), Texto("ShippingCode"),
               Texto("ShippingComments")});
    t.Mensaje("PutIncidenceActionResponse",
              {Texto("ErrorCode"), Texto("ErrorMessage"), Logico("HasError"),
               Logico("OperationSuccessful"), FechaHora("ResponseTimestamp")});
    t.Mensaje("GetRefFreightTypesResponse",
              {Texto("ErrorCode"), Texto("ErrorMessage"),
               Lista("FreightTypes", t.De("FreightType2"), "FreightType"), Logico("HasError"),
               FechaHora("ResponseTimestamp")});
    // The items are `AdditionalServiceRef` elements, although the list itself is called
    // `AdditionalServices`.
    t.Mensaje("GetRefAdditionalServicesResponse",
              {Lista("AdditionalServices", t.De("AdditionalServiceRef2"), "AdditionalServiceRef"),
               Texto("ErrorCode"), Texto("ErrorMessage"), Logico("HasError"),
               FechaHora("ResponseTimestamp")});
    t.Mensaje("GetPickUpDropOffPointsResponse",
              {Texto("ErrorCode"), Texto("ErrorMessage"), Logico("HasError"),
               Lista("Pudos", t.De("Pudo2"), "Pudo"), FechaHora("ResponseTimestamp")});
    t.Mensaje("GetReportShippingRequest",
              {Texto("AgencyClientCode"), Texto("ClientCode"), Texto("DocumentKindCode")});
    // Each item is a `Document2`, whose namespace is not the models namespace of the other lists
    // in this function.
    t.Mensaje("GetReportShippingResponse",
              {Lista("Documents", t.De("Document2"), "Document"), Texto("ErrorCode"),
               Texto("ErrorMessage"), Logico("HasError"), FechaHora("ResponseTimestamp")});
    // Has neither `AgencyClientCode` nor `ClientCode`; the agency is given by
    // `PrintingAgencyCode`. The answer is the common `GetEtiquetaResponse`.
    t.Mensaje("GetEtiquetaAgenciaRequest",
              {Logico("Image"), Texto("ImageName"), Texto("PrintingAgencyCode"),
               Texto("ProviderLabelType"), Texto("ShipmentCode"), Texto("ShipmentLabelType")});
    t.Mensaje("GetBillingDocRequest",
              {Texto("AgencyClientCode"), Texto("ClientCode"), Texto("ShipmentCode")});
    // `BillingDoc` is a list even though its name is singular: its content is a series of
    // `base64Binary` elements, declared as texts. It needs no `Xml` call because its name is
    // written as it stands.
    t.Mensaje("GetBillingDocResponse",
              {Textos("BillingDoc", "base64Binary"), Texto("ErrorCode"), Texto("ErrorMessage"),
               Logico("HasError"), FechaHora("ResponseTimestamp")});
}

} // namespace soap::tourline::tabla
